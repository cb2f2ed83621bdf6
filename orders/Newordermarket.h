// The Advance Order ticket's market page as logic: hit and join prices from
// the product's depth, moved tick by tick, and the checks and send of the
// order they price. A hit order trades against the other side of the book;
// a join order queues behind its own side.
#pragma once

#include "orders/Newordersend.h"

#include <cstdint>
#include <string>

struct TProduct;

enum : int32_t { kMarketJoin = 0, kMarketHit = 1 };

// The best price of one side of the book ('B' bids, 'S' asks): level 1, or
// level 2 when level 1 holds a no-value mark (as an auction shows). -1 when
// that level has neither price nor quantity; 0 with the price otherwise.
int BookPrice(const TProduct& product, char book, int32_t* price);
// The price of the own side (kind 0) or of the opposite side (kind 1) of an
// order of `side`; -1 without one, or for another kind.
int GetBestPrice(const TProduct& product, char side, int32_t* price, int32_t kind);
// The price of a hit or join order of `side` moved by `ticks`: a positive
// count makes a hit more aggressive and a join more passive. Each step takes
// the tick at the price reached; a price that is not a spread's never falls
// to 0 or below. -1 when the needed book side is empty.
int MarketOrderPrice(const TProduct& product, char side, int32_t kind, int32_t ticks, int32_t* price);

// Reads a tick edit's text as a count within plus or minus
// "ManOrMinValRange", rewriting a text beyond it to the limit. A text that is
// no whole number is put back to `remembered` (unless it is empty) and gives
// false.
bool ReadTickText(std::string& text, const std::string& remembered, int32_t* ticks);

struct TMarketOrderInput {
    std::string accNo;       // the account box
    std::string curProdCode; // the product of the current tab
    std::string qty;
    bool ticksValid = true; // the tick edit held a whole number
    int32_t ticks = 0;      // the hit or join count, already clamped
    bool validEnabled = true;
    int32_t validIndex = 0; // 0 Today, 1 FaK, 2 FoK
    bool tPlus1 = false;    // the T+1 box visible and checked
};

// Two channels, as the page reports: `box` carries the window's caption,
// `popup` the ticket's title.
struct TMarketPrompts {
    TCheckPrompt box;
    TCheckPrompt popup;
};

// True when the order may be sent; a refusal or a No was shown.
bool CheckMarketOrder(const TMarketPrompts& prompts, const TMarketOrderInput& input, char side, int32_t kind);
// 0 with the account and the order; -1 when the tab's product is not in the
// store or has no price.
int BuildMarketOrder(const TMarketOrderInput& input, char side, int32_t kind, char (&account)[16],
                     TAccOrder& order);
TTicketSend SendMarketOrder(const TMarketPrompts& prompts, const TMarketOrderInput& input, char side,
                            int32_t kind);
