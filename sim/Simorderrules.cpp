#include "sim/Simorderrules.h"

#include "core/Clock.h"
#include "sim/Simaccount.h"
#include "sim/Simmatching.h"

namespace qm::sim {

namespace {

bool IsStopKind(uint8_t kind)
{
    return kind == 'U' || kind == 'D' || kind == 'L' || kind == 'P';
}

std::optional<SimOrderRefusal> RefusePrice(const SimOrder& order)
{
    switch (order.orderType) {
    case kSimLimitOrder:
    case kSimOddLotOrder:
        // Any price but the auction's mark: a spread may go below 0, and a
        // sell at 0 takes whatever the book bids.
        if (order.price == kSimAuctionPrice)
            return SimOrderRefusal{kSimBadPrice, "Invalid price"};
        return std::nullopt;
    case kSimAuctionOrder:
        if (SimWaitsForStop(order))
            return SimOrderRefusal{kSimBadStop, "An auction order takes no stop"};
        return std::nullopt;
    case kSimMarketOrder:
        return std::nullopt; // the price is the market's
    default:
        return SimOrderRefusal{kSimBadOrderType, "Order type not supported"};
    }
}

std::optional<SimOrderRefusal> RefuseLot(const SimOrder& order, int32_t lot)
{
    if (lot <= 1)
        return std::nullopt;
    const bool wholeLots = order.qty % lot == 0;
    if (order.orderType == kSimOddLotOrder && wholeLots)
        return SimOrderRefusal{kSimNotOddLot, "Odd-lot order in whole lots"};
    if (order.orderType != kSimOddLotOrder && !wholeLots)
        return SimOrderRefusal{kSimNotBoardLot, "Quantity is not a multiple of the lot size"};
    return std::nullopt;
}

std::optional<SimOrderRefusal> RefuseStop(const SimOrder& order)
{
    if (order.condType != 1)
        return std::nullopt;
    if (order.stopPrice <= 0 || order.stopPrice == kSimAuctionPrice)
        return SimOrderRefusal{kSimBadStop, "Invalid stop price"};
    if (!IsStopKind(order.stopType))
        return SimOrderRefusal{kSimBadStop, "Invalid stop type"};
    return std::nullopt;
}

// Only a dated order needs today's date: mktime behind it costs more than
// the rest of an order's checks.
std::optional<SimOrderRefusal> RefuseValidity(const SimOrder& order)
{
    if (order.validType > kSimValidToDate)
        return SimOrderRefusal{kSimBadValidity, "Invalid validity"};
    if (order.validType != kSimValidToDate)
        return std::nullopt;
    if (order.specTime <= 0)
        return SimOrderRefusal{kSimBadValidity, "Validity date missing"};
    if (order.specTime < qm::TodayLocalMidnight())
        return SimOrderRefusal{kSimBadValidity, "Validity date has passed"};
    return std::nullopt;
}

} // namespace

bool SimWaitsForStop(const SimOrder& order)
{
    return order.condType == 1 || (order.condType == 0 && order.stopPrice != 0);
}

std::optional<SimOrderRefusal> RefuseNewOrder(const SimOrder& order, int32_t lot)
{
    if (order.side != 'B' && order.side != 'S')
        return SimOrderRefusal{kSimBadSide, "Invalid side"};
    if (auto refusal = RefusePrice(order))
        return refusal;
    if (auto refusal = RefuseLot(order, lot))
        return refusal;
    if (auto refusal = RefuseStop(order))
        return refusal;
    return RefuseValidity(order);
}

} // namespace qm::sim
