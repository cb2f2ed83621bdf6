/*
 * Decides whether a new order is acceptable, from the order and its product alone. RefuseNewOrder
 * runs the checks for side, price, lot, stop and validity in turn and returns the first refusal,
 * so an order with several faults reports just one; an empty result means it passed. Nothing is
 * stored or changed here.
 */
#include "sim/Simorderrules.h"

#include "core/Clock.h"
#include "sim/Simaccount.h"
#include "sim/Simdata.h"
#include "sim/Simmatching.h"

namespace qm::sim {

namespace {

bool IsStopKind(uint8_t kind)
{
    return kind == 'U' || kind == 'D' || kind == 'L' || kind == 'P';
}

// Spreads and combinations trade the difference of their legs' prices.
bool IsSpreadProduct(const SimProduct& product)
{
    return product.type == 3 || product.type == 11 || product.type == 13;
}

// The order type decides what the price must be, and a type outside the four cases is refused
// here, so the later checks see only known types.
std::optional<SimOrderRefusal> RefusePrice(const SimOrder& order, const SimProduct& product)
{
    switch (order.orderType) {
    case kSimLimitOrder:
    case kSimOddLotOrder:
        // A limit needs its price: 0 is no price, but for a spread, which may
        // trade at 0 or below.
        if (order.price == kSimAuctionPrice || (order.price <= 0 && !IsSpreadProduct(product)))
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

// With lot 400, a quantity of 300 or 500 passes only as an odd-lot order and 800 only as another
// type. A lot of 1 or less has no odd part, so no quantity is refused.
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
    // kSimAuctionPrice stands for "no price", so it cannot serve as a trigger either.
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
    // A date equal to today's midnight is not below it, so an order valid until today is accepted.
    if (order.specTime < qm::TodayLocalMidnight())
        return SimOrderRefusal{kSimBadValidity, "Validity date has passed"};
    return std::nullopt;
}

} // namespace

bool SimWaitsForStop(const SimOrder& order)
{
    // Condition type 1 waits whatever the stop price; type 0 waits only when a stop price is set;
    // other types do not wait.
    return order.condType == 1 || (order.condType == 0 && order.stopPrice != 0);
}

std::optional<SimOrderRefusal> RefuseNewOrder(const SimOrder& order, const SimProduct& product)
{
    if (order.side != 'B' && order.side != 'S')
        return SimOrderRefusal{kSimBadSide, "Invalid side"};
    if (auto refusal = RefusePrice(order, product))
        return refusal;
    if (auto refusal = RefuseLot(order, product.lot))
        return refusal;
    if (auto refusal = RefuseStop(order))
        return refusal;
    // Stays last because it may need the costly date lookup, which orders refused earlier then
    // avoid.
    return RefuseValidity(order);
}

} // namespace qm::sim
