// The simulated exchange's matching against the market's book: a limit
// order takes the levels it crosses, best first, each at the level's price
// and at most the quantity the level shows; a market order takes the touch.
// An auction order is a limit at its price, or takes the touch as a market
// order when it carries none; an odd-lot order is a limit. A stop waits for
// the last trade price to reach its stop price.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/Priceenc.h"

namespace qm::sim {

struct SimFill {
    int32_t qty = 0;
    int32_t price = 0;
};

constexpr uint8_t kSimLimitOrder = 0;
constexpr uint8_t kSimAuctionOrder = 2;
constexpr uint8_t kSimOddLotOrder = 5;
constexpr uint8_t kSimMarketOrder = 6;

// The fills of an order with `openQty` open against `book`; none for other
// order types or an order that crosses nothing. An auction order's price of
// the largest int32 means none.
std::vector<SimFill> SimMatch(const SimQuote& book, char side, uint8_t orderType, int32_t limitPrice,
                              int32_t openQty);

// Whether the last trade price triggers a stop: up for kind 'U', a buy 'L'
// and a sell 'P' (last at or above the stop price), down for 'D', a sell
// 'L' and a buy 'P' (last above 0 and at or below it).
bool SimStopTriggered(char stopType, char side, int32_t stopPrice, int32_t last);

} // namespace qm::sim
