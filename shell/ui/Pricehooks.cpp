#include "shell/ui/Pricehooks.h"

#include "links/Clientlog.h"
#include "links/Linktable.h"
#include "links/Qpchooks.h"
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
        }
    };
    TQpcHooks& prices = QpcHooks();
    prices.broadcastPriceReady = BroadcastPriceReady;
    prices.broadcastLongPriceReady = BroadcastLongPriceReady;
}
