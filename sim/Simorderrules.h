// What the simulated exchange takes as a new order: the order types it
// trades (limit, auction, odd lot, market), a limit with a price (no auction
// mark, and not 0 but for a spread, whose price may be 0 or below), the
// lot rule of board-lot and odd-lot orders, a stop with its trigger price
// and kind, and a validity it knows (a dated order valid until today or
// later). A refused order is answered with one of these codes and texts.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>

namespace qm::sim {

struct SimOrder;
struct SimProduct;

// Return codes of the order rules' refusals.
enum : int32_t {
    kSimBadOrderType = -1108,
    kSimBadPrice = -1109,
    kSimNotBoardLot = -1110,
    kSimNotOddLot = -1111,
    kSimBadStop = -1112,
    kSimBadValidity = -1113,
    kSimBadSide = -1114,
};

// The price of an auction order without a limit.
constexpr int32_t kSimAuctionPrice = INT32_MAX;

constexpr uint8_t kSimValidToday = 0;
constexpr uint8_t kSimFillAndKill = 1;
constexpr uint8_t kSimFillOrKill = 2;
constexpr uint8_t kSimValidToDate = 4;

struct SimOrderRefusal {
    int32_t code = 0;
    const char* text = "";
};

// Why the exchange refuses `order` as a new order of `product`, today (the
// program's clock, local time); nothing when it takes it.
std::optional<SimOrderRefusal> RefuseNewOrder(const SimOrder& order, const SimProduct& product);

// Whether the order waits for a stop price (a stop condition, or a stop
// price without a condition).
bool SimWaitsForStop(const SimOrder& order);

} // namespace qm::sim
