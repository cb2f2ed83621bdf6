// What the Click To Trade window works out beside its ladder: the hit
// orders that cross the spread by a number of ticks, the captions of the two
// hit buttons, the net position line of the product and the quantity a
// product hand-over puts into the quantity box.
#pragma once

#include <cstdint>
#include <string>

struct TProduct;

// The price a hit order takes: the level-1 ask for a buy, the level-1 bid
// for a sell, level 2 when level 1 holds an at-auction mark. False when the
// level taken has neither price nor quantity.
bool ClickTradeBestPrice(const TProduct& product, char side, int32_t* price);
// `ticks` across the best price (a negative count stays on its own side).
// A step down is taken only while the tick is smaller than the price, except
// for spread products.
bool ClickTradeHitPrice(const TProduct& product, char side, int32_t ticks, int32_t* price);

// The hit-ticks box: its text and the last valid integer text. An invalid
// non-empty text is given back the last valid one (`restored` is set).
struct THitTicksBox {
    std::string text{};
    std::string lastValid{};
    bool restored = false;

    // The clamped number of ticks; false when the box holds no integer text.
    bool Ticks(int32_t* ticks);
};

// "Hit BUY" alone, or "Hit BUY 20165\n(Hit to 20175)" when both prices are known.
std::string ClickTradeHitCaption(const char* code, char side, THitTicksBox& box);

struct THitOrder {
    char side = 'B';
    std::string code{};
    std::string qtyText{};
    THitTicksBox* ticks = nullptr;
    int32_t validity = 0; // 0 today, 1 FaK, 2 FoK
    bool tPlus1 = false;
    std::string caption{}; // of the window, the title of its messages
};
// Checks, confirmation and the add request: true when the order was queued.
bool SendClickTradeHitOrder(const THitOrder& hit);

// A plain limit order of the current account for one click: the order
// confirmation, the short-sell question, then the add request. True when
// it was queued.
struct TOneClickOrder {
    char side = 'B';
    const char* code = "";
    int32_t price = 0;
    int64_t quantity = 0;
    int32_t validity = 0; // 0 today, 1 FaK, 2 FoK
    bool tPlus1 = false;
    uint8_t decimals = 0;
};
bool QueueOneClickOrder(const TOneClickOrder& one);

// The net position labels of the window; `valid` false when the position is
// not in step with the trades (the labels keep what they showed).
struct TClickTradePosition {
    bool valid = true;
    bool profit = true; // the gross P/L is at least 0
    bool known = false; // false: the zero texts in the window colour
    std::string open, floating, realized;
};
TClickTradePosition ClickTradeNetPosition(const char* code);

// The quantity box after a hand-over: a given quantity capped at MaxQty
// lots (no cap for MaxQty 0), none given: MaxSnapQty lots with the same cap.
int64_t ClickTradeHandOverQty(int64_t given, int32_t lot);
