#include "orders/Sinicismorder.h"

#include "orders/Newordermarket.h"

#include <charconv>

TSiniOrderControls SiniOrderControlsFor(const TSiniOrderState& s)
{
    TSiniOrderControls c;
    const bool p = s.product;
    const int32_t v = s.validity;
    c.stop = s.stop && v != 1 && v != 2;
    const bool stopMarket = s.stopMarketRight && c.stop && s.stopIndex == 3;
    c.lockId = p;
    c.productReadOnly = s.productLocked;
    c.qtyAndSides = p;
    c.validity = p && (s.stopMarketRight || !c.stop) && !s.auction && !s.market;
    c.specDate = c.validity && v == 4;
    c.specDateShown = v == 4;
    const bool stopValidity = s.stopMarketRight ? v == 0 || v == 3 || v == 4 : v == 0;
    c.stopTick = p && !s.auction && !s.market && stopValidity;
    c.auction = p && !c.stop && !s.market && v == 0;
    c.auctionShown = p;
    c.market = p && !s.auction && !c.stop && v == 0;
    c.marketShown = p && (s.marketOrderRight || s.stopMarketRight);
    c.price = p && !s.auction && !s.market && !stopMarket;
    c.stopList = c.stopTick && c.stop;
    if (c.auction && s.auction)
        c.priceText = txt::Auction;
    else if ((c.market && s.market) || stopMarket)
        c.priceText = txt::MarketOrder;
    c.accountPanel = s.accountPanelRight;
    c.tPlus1Shown = s.tPlus1Right;
    c.reverseShown = s.futuresMode;
    c.inactiveShown = s.normalTab;
    c.buyShown = s.selSide != 'S';
    c.sellShown = s.selSide != 'B';
    c.escBuyShown = c.sellShown;
    c.escSellShown = c.buyShown;
    return c;
}

bool SiniHitJoinPrice(const TProduct& product, char side, int32_t kind, const std::string& ticksText,
                      int32_t* price)
{
    int32_t ticks = 0;
    const char* end = ticksText.data() + ticksText.size();
    const auto [at, error] = std::from_chars(ticksText.data(), end, ticks);
    if (ticksText.empty() || error != std::errc() || at != end)
        return false;
    return MarketOrderPrice(product, side, kind, ticks, price) == 0;
}
