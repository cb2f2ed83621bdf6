#include "shell/ui/Pricehooks.h"

#include <string>
#include <utility>

#include "core/Options.h"
#include "links/Clientlog.h"
#include "links/Linktable.h"
#include "links/Pricedata.h"
#include "links/Qpchooks.h"
#include "links/Updateacc.h"
#include "session/Loginhooks.h"
#include "shell/ui/Fanout.h"

void InstallPriceLinkHooks()
{
    LoginLinkHooks.notifyLinkState = [](int kind, bool up) {
        if (kind == kLinkPrice)
            NotifyPriceLinkState(up);
        else if (kind == kLinkLongPrice)
            NotifyLongPriceLinkState(up);
        else if (kind == kLinkInformation) {
            ResetTickerRequests(); // the poll subscribes them again once the link is logged in
            NotifyTickerLinkState(up);
        } else if (kind == kLinkMarginCheck)
            NotifyMarginLinkState(up);
        else if (kind == kLinkTradeBlotter)
            NotifyTradeBlotterLinkState(up);
    };
    TQpcHooks& prices = QpcHooks();
    prices.broadcastPriceReady = BroadcastPriceReady;
    prices.broadcastLongPriceReady = BroadcastLongPriceReady;

    // Trade classes the broker sends after the start reach the market trees,
    // which add the products of a trade class.
    TPriceDataHooks store;
    store.broadcastTradeClassLoaded = [](const std::string& instrument) {
        if (!TradeClassList)
            return;
        char key[kCodeSize];
        qm::CopyCode(key, instrument.c_str());
        if (const TTradeClassData* tradeClass = TradeClassList->FindRecord(key))
            BroadcastTradeClassLoaded(*tradeClass);
    };
    store.fillSentOrderProductNames = FillSentOrderProductNames;
    store.fillTradeProductNames = FillTradeLogNames;
    store.fillCompanyTradeProductNames = FillCompanyTradeNames;
    store.newPriceTree = [] { return MachineOptions.NewPriceTree; };
    SetPriceDataHooks(std::move(store));
}
