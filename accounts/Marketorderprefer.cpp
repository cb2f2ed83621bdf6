/*
 * Moves the page's values between the global order key options and the texts and flags its
 * controls edit. The tick count is text while it is edited, so the text must pass
 * ValidateMarketOrderPrefer before StoreMarketOrderPrefer turns it back into a number; storing
 * does no check of its own.
 */
#include "accounts/Marketorderprefer.h"

#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "services/Prefernumbers.h"

TMarketOrderPreferRights MarketOrderPreferRights()
{
    TMarketOrderPreferRights r;
    // The auto-liquidation right alone shows the page but neither of the two controls below.
    r.visible = HasRight(Right::ClientMarketOrder) || HasRight(Right::AutoLiquidation);
    r.clientMOVisible = HasRight(Right::ClientMarketOrder);
    r.quickCloseVisible = HasRight(Right::QuickClose);
    return r;
}

TMarketOrderPreferValues LoadMarketOrderPrefer()
{
    return {OrderKeys.EnableClientMarketOrder, PreferIntText(OrderKeys.ClientMarketOrderTicks),
            OrderKeys.EnableQuickClose};
}

std::optional<std::string> ValidateMarketOrderPrefer(const TMarketOrderPreferValues& values)
{
    // The ticks are checked even while clientMO is off.
    if (!IsNonNegativePreferInteger(values.clientMOTicks))
        return std::string(GetLangText(txt::InvalidMarketOrderTicks));
    return std::nullopt;
}

void StoreMarketOrderPrefer(const TMarketOrderPreferValues& values)
{
    OrderKeys.EnableClientMarketOrder = values.clientMO;
    OrderKeys.ClientMarketOrderTicks = PreferTextToInt(values.clientMOTicks);
    OrderKeys.EnableQuickClose = values.quickClose;
}
