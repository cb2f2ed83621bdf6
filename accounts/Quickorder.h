// What the Quick Order Entry window works out: the reference and limit
// prices of its four buttons (hit the other side of the market a number of
// ticks beyond it, or join the own side a number of ticks behind it), their
// captions, the quantity label of the lots box, the lots a hand-over puts in
// and the send of one quick order.
#pragma once

#include "accounts/Clicktrade.h"

#include <cstdint>
#include <string>

struct TProduct;

enum TQuickOrderMode : int32_t { kQuickJoin = 0, kQuickHit = 1 };

// The level-1 price of the resulting side (the side for a join, the other
// side for a hit): bids for 'B', asks for 'S', level 2 behind an at-auction
// mark. False when the level has neither price nor quantity.
bool QuickOrderBestPrice(const TProduct& product, char side, int32_t mode, int32_t* price);
// The reference moved by the box's ticks: a positive count makes a hit more
// aggressive and a join more passive.
bool QuickOrderLimitPrice(const TProduct& product, char side, int32_t mode, THitTicksBox& ticks,
                          int32_t* price);
// "Hit BUY" alone, or "Hit BUY 20165\n(Hit to 20175)" when both prices are known.
std::string QuickOrderCaption(const char* code, char side, int32_t mode, THitTicksBox& ticks);

// The order quantity of a lots text: lots x lot size; false when the text is
// no whole number.
bool QuickOrderQuantity(const std::string& lotsText, const char* code, int64_t* quantity);
// "Qty:2000", or "Qty:2.0" in the trade class's unit; false when the lots
// text is no whole number (the window then empties the box).
bool QuickOrderQtyLabel(const std::string& lotsText, const char* code, std::string* label);
// The default lots: MaxSnapQty capped at MaxQty (no cap for MaxQty 0).
int64_t QuickOrderDefaultLots();
// The lots of a handed-over quantity: capped at MaxQty lots, in whole lots;
// a quantity of 0 gives the default lots.
int64_t QuickOrderLotsOfQty(int64_t quantity, int32_t lotSize);

struct TQuickOrder {
    char side = 'B';
    int32_t mode = kQuickHit;
    std::string code{};
    std::string lotsText{};
    THitTicksBox* ticks = nullptr;
    int32_t validity = 0; // 0 today, 1 FaK, 2 FoK
    bool tPlus1 = false;
    std::string caption{}; // of the window, the title of its message boxes
};
// Checks, confirmations and the add request: true when the order was queued.
bool SendQuickOrder(const TQuickOrder& quick);
