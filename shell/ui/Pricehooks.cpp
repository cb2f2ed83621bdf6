#include "shell/ui/Pricehooks.h"

#include <string>

#include "base/seam/Installation.h"
#include "links/Clientlog.h"
#include "links/Linktable.h"
#include "links/Pricedata.h"
#include "links/Qpchooks.h"
#include "session/Loginhooks.h"
#include "shell/ui/Fanout.h"

namespace {

// The price links' lists reach the windows through the fan-out.
class TFanoutPriceBroadcasts final : public TQpcBroadcasts {
  public:
    void PriceReady() override { BroadcastPriceReady(); }
    void LongPriceReady() override { BroadcastLongPriceReady(); }
};

} // namespace

void InstallPriceLinkHooks(qm::Installation& program)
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
    program.Install<TFanoutPriceBroadcasts>(QpcBroadcasts);

    // Trade classes the broker sends after the start reach the market trees,
    // which add the products of a trade class.
    program.Connect(PriceDataHooks().broadcastTradeClassLoaded, [](const std::string& instrument) {
        if (!TradeClassList)
            return;
        char key[kCodeSize];
        qm::CopyCode(key, instrument.c_str());
        if (const TTradeClassData* tradeClass = TradeClassList->FindRecord(key))
            BroadcastTradeClassLoaded(*tradeClass);
    });
}
