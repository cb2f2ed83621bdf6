// The stored orders table: the rows the stored orders window shows (one
// title row, then the stored orders in list order), the prices of orders
// that follow the market, and the sending of stored orders as order
// requests of the current account (by short-cut key or by a row's button),
// with the checks and confirmations every order form asks.
//
// A send never changes the stored record: the request is a copy. GUI thread.
#pragma once

#include "links/Pricedata.h"
#include "strategy/Storeorderdefine.h"

#include <cstdint>
#include <optional>
#include <string>

constexpr int32_t kStoreOrderColumns = 10;
constexpr int32_t kStoreOrderButtonColumn = 9;

// "A", "B" or "L" and the offset: "A" at 0, "A-0.20", "A+0.50".
std::string FollowText(uint32_t follow, int32_t amount, int32_t decimals, int32_t tick);

// Moves a following order's prices to the market: the order price, and the
// stop, trigger or OCO level (keeping the OCO distance). False when the
// order does not follow or its product is not in the store.
bool FollowPrice(TStoreOrder& order);

// The request a stored order sends: the ticket copied field by field; a
// trailing stop takes the product's default price as its reference level.
TAccOrder BuildStoredRequest(const TStoreOrder& stored);

class TStoreOrderTbl {
  public:
    explicit TStoreOrderTbl(TStoreOrderStore& store) : store_(store) {}
    ~TStoreOrderTbl();
    TStoreOrderTbl(const TStoreOrderTbl&) = delete;
    TStoreOrderTbl& operator=(const TStoreOrderTbl&) = delete;

    // Title row and one row per stored order; two rows (one empty) without any.
    int32_t RowCount() const;
    std::string CellText(int32_t row, int32_t col) const;
    // "Ctrl+A" for an order with a short cut; "" without (the button stays).
    bool HasButton(int32_t row) const;
    std::string ButtonCaption(int32_t row) const;
    // The stored order of a row, copied out; none for the title row, the
    // empty row or a row past the end.
    std::optional<TStoreOrder> RecordOfRow(int32_t row) const;

    // Moves the following orders of every updated product, when the product
    // store changed; true when a record moved and the rows must be redrawn.
    bool FollowPrices();

    // Checks, asks and queues one stored order as a new order (type 1, or
    // 10 for an inactive one).
    void SendStoredOrder(const TStoreOrder& order);
    // Every stored order with this key, from the last list index down.
    void SendByShortCut(char key);
    void SendRow(int32_t row);
    // A delete request for every order of the current account whose reference
    // is "VQOrder_<key>", from the last down; no question.
    void DeleteByShortCut(char key);
    // Asks and deletes the row's stored order; false without one, and
    // nothing asked or deleted while the account is an AE's net view.
    bool DeleteSelected(int32_t row);

    // Set when the last send reached the request queue.
    bool Sent() const { return sent_; }

  private:
    bool CheckStoredOrder(const TStoreOrder& order) const;
    void HoldProduct(const char* code);

    TStoreOrderStore& store_;
    char held_[kCodeSize] = {};
    bool sent_ = false;
};
