// The trade server's reading and answering of the trade actions (3135) and
// reallocations (3180) a terminal sends for a done trade or a manual fill.
// The odd-lot market and the dealer's trade input both receive 3135; which
// one answers is told by the content (IsOddLotTradeAction).
#pragma once

#include <cstdint>
#include <string>

#include "sim/Simwire.h"

namespace qm::sim {

constexpr uint16_t kSimTradeAction = 3135;
constexpr uint16_t kSimReallocTrade = 3180;

// Request types of a trade action.
enum : uint8_t {
    kSimAddTrade = 21,
    kSimChangeTrade = 22,
    kSimDeleteTrade = 23,
    kSimAllocateTrade = 24,
};

// The fields of a trade action, as the terminal writes them.
struct SimTradeAction {
    std::string account;
    uint8_t action = 0;
    char side = 0;
    std::string product;
    int32_t qty = 0;
    int32_t price = 0;
    int64_t orderNo = 0; // the order id (tag 15)
    uint8_t orderType = 0;
    std::string attributes; // tag 28, 16 characters
    uint8_t decimals = 0;
    int64_t tradeNo = 0;
};

// The fields of a reallocation.
struct SimRealloc {
    std::string account;
    std::string target;
    char side = 0;
    std::string product;
    int32_t qty = 0;
    int32_t price = 0;
    int64_t orderId = 0;
    int32_t orderNo = 0;
    std::string ref;
    std::string code548;
    uint8_t decimals = 0;
    int64_t tradeNo = 0;
};

// False when a field is missing or of the wrong width.
bool ParseTradeAction(const TMsgData& body, SimTradeAction& action);
bool ParseRealloc(const TMsgData& body, SimRealloc& realloc);
// An add-trade against an odd-lot order (order type 5).
bool IsOddLotTradeAction(const TMsgData& body);

// 3135 reply: 3, 2, the order fields 17, 16, 18, 19, 15, 25, 28, then 43 and
// 533, 32 and 42.
SimFrame TradeActionReply(const SimTradeAction& action, int32_t code, const std::string& text);
// 3180 reply: 3, 581, the order fields 17, 16, 18, 19, 15, 77, 27, 548, then
// 43, 32 and 42.
SimFrame ReallocReply(const SimRealloc& realloc, int32_t code, const std::string& text);

} // namespace qm::sim
