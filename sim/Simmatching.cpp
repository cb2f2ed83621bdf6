/*
 * Works out what an order would take from a book and whether a stop is reached, without changing
 * either. SimMatch reduces the order types to limit or market and goes through the opposite side
 * from the front, relying on levels sorted best first.
 */
#include "sim/Simmatching.h"

#include <algorithm>
#include <climits>

namespace qm::sim {

std::vector<SimFill> SimMatch(const SimQuote& book, char side, uint8_t orderType, int32_t limitPrice,
                              int32_t openQty)
{
    std::vector<SimFill> fills;
    if (orderType == kSimAuctionOrder)
        orderType = limitPrice == INT32_MAX ? kSimMarketOrder : kSimLimitOrder;
    else if (orderType == kSimOddLotOrder)
        orderType = kSimLimitOrder;
    if ((orderType != kSimLimitOrder && orderType != kSimMarketOrder) || (side != 'B' && side != 'S'))
        return fills;
    const std::vector<SimLevel>& levels = side == 'B' ? book.asks : book.bids;
    for (const SimLevel& level : levels) {
        if (openQty <= 0)
            break;
        // Skipped, not the end: a usable level may follow.
        if (level.quantity <= 0 || level.price <= 0)
            continue;
        const bool crosses = orderType == kSimMarketOrder ||
                             (side == 'B' ? level.price <= limitPrice : level.price >= limitPrice);
        // Levels further back are priced worse, so none of them can cross either.
        if (!crosses)
            break;
        const int32_t qty = std::min(openQty, level.quantity);
        fills.push_back({qty, level.price});
        openQty -= qty;
        if (orderType == kSimMarketOrder)
            break; // the touch only; the rest waits for the next one
    }
    return fills;
}

bool SimStopTriggered(char stopType, char side, int32_t stopPrice, int32_t last)
{
    const bool up = stopType == 'U' || (stopType == 'L' && side == 'B') || (stopType == 'P' && side == 'S');
    const bool down = stopType == 'D' || (stopType == 'L' && side == 'S') || (stopType == 'P' && side == 'B');
    if (up)
        return last >= stopPrice;
    // A last price of 0 means no trade yet and would otherwise set off every downward stop.
    return down && last > 0 && last <= stopPrice;
}

} // namespace qm::sim
