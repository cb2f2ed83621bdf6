// The trade server's odd-lot market: per stock the odd-lot bids and asks of
// other brokers. An odd-lot text query (3177, kind 'O') is answered, then the
// product's list is pushed (3178) in messages of at most kOddLotsPerMessage
// entries, the last with more-follows 0. An add-trade action (3135, request
// type 21, order type 5) against a listed order takes that order off the
// list, and the account books the other side of it. A malformed query or
// action is answered with a refusal.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/Simdata.h"
#include "sim/Simtradeaction.h"
#include "sim/Simwire.h"

namespace qm::sim {

struct SimOrder;

constexpr uint16_t kSimTextQuery = 3177;
constexpr uint16_t kSimOddLotList = 3178;
constexpr int kOddLotsPerMessage = 20;

struct SimOddLot {
    int64_t orderNo = 0;
    int32_t broker = 0;
    int32_t price = 0;
    int32_t qty = 0;
    char side = 'B'; // 'B' a bid, 'S' an ask
};

class SimOddLotBook {
  public:
    // Every stock of the data with a lot above 1 and a last price starts with
    // a bid and an ask of part of a lot, one unit off the last price.
    explicit SimOddLotBook(const SimData& data);

    // Test control: the product's list as it stands.
    void Set(const std::string& product, std::vector<SimOddLot> orders)
    {
        books_[product] = std::move(orders);
    }
    const std::vector<SimOddLot>& Orders(const std::string& product) { return books_[product]; }

    // 3177: 548 fixed 16, 535 query text (the product), 534 int8 kind.
    void OnTextQuery(const TMsgData& body, std::string& refusal, std::vector<SimFrame>& out);
    // An odd-lot 3135 (IsOddLotTradeAction) of the session's account; a
    // trade done fills `done` with the account's side of it (order type 5)
    // for the account to book.
    void OnTradeAction(const std::string& sessionAccount, const TMsgData& body, std::string& refusal,
                       std::vector<SimFrame>& out, SimOrder* done = nullptr);

  private:
    const SimData& data_;
    std::map<std::string, std::vector<SimOddLot>> books_;
};

// The reply to a text query: 535 the query text, 534 the kind, 32, 42.
SimFrame TextQueryReply(const std::string& query, char kind, int32_t code, const std::string& text);
// The list pushes of a product; one push with no entries for an empty list.
std::vector<SimFrame> OddLotListPushes(const std::string& product, uint8_t decimals,
                                       const std::vector<SimOddLot>& orders);

} // namespace qm::sim
