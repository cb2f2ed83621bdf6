// The Advance Order ticket's close-position page as logic: one limit order
// on the side that closes the account's net position in the product, at a
// typed price, with an optional trail amount carried in the order.
#pragma once

#include "orders/Newordersend.h"

#include <cstdint>
#include <string>

struct TClosePosInput {
    std::string accNo;       // the account box
    std::string typedCode;   // the product edit
    std::string curProdCode; // the product of the current tab
    int32_t page = 4;
    bool priceEnabled = true;
    std::string price;
    bool trailChecked = false;
    bool trailEnabled = false;
    std::string trail;
    std::string qty;
    bool validEnabled = true;
    int32_t validIndex = 0; // 0 Today, 1 FaK, 2 FoK, 3 GTC
    bool tPlus1 = false;
};

// The label ("Sell To Close: 21050", a second line with the trail) and the
// closing side the confirm button is painted for. `keep` when the label is
// to stay as it is (a product the store does not know).
struct TClosePosLabel {
    std::string text;
    char side = 0;
    bool keep = false;
};
TClosePosLabel ClosePosLabel(const TClosePosInput& input);

// True when the order may be sent; a refusal or a No was shown.
bool CheckClosePosOrder(const TCheckPrompt& prompt, const TClosePosInput& input);
// 0 with the account and the order; -1 without a product or a position.
int BuildClosePosOrder(const TClosePosInput& input, char (&account)[16], TAccOrder& order);
TTicketSend SendClosePosOrder(const TCheckPrompt& prompt, const TClosePosInput& input);
