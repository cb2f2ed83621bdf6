// The Easy Order ticket as logic: the checks of its entry in their order,
// the order (with the lock-profit condition) and its send through the
// request queue, the figures of the close-position button and the close of
// the whole position, and the deletes of its X buttons. The window passes
// what its controls hold; every message names the ticket ("Easy Order").
#pragma once

#include "links/Clientacc.h"
#include "orders/Newordersend.h"
#include "orders/Orderchecks.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct TEasyOrderInput {
    std::string accNo;
    std::string prodCode;     // the window's product
    bool priceEnabled = true; // off with the auction order
    std::string price;
    bool auction = false;
    std::string qty;
    bool tPlus1 = false;     // the T+1 box visible and checked
    bool lockProfit = false; // the lock-profit box checked
    bool profitEnabled = false;
    std::string profit; // the offset in price points
};

// The prompt every message of the ticket goes through.
TCheckPrompt EasyPrompt();

// True when the order may be built; a refusal or a No was shown.
bool CheckEasyOrder(const TCheckPrompt& prompt, const TEasyOrderInput& input);
// 0 with the account (16 characters) and the order; -1 when the product is
// not in the store.
int BuildEasyOrder(const TEasyOrderInput& input, char side, char (&account)[16], TAccOrder& order);
// Checks, builds and hands the order to the request queue (always as an add
// order, with or without the lock-profit condition).
TTicketSend SendEasyOrder(const TCheckPrompt& prompt, const TEasyOrderInput& input, char side);

// What the close-position button shows for the current account's position
// in `code`: no value without a position list, a known product or a
// position record.
struct TEasyCloseFigures {
    char netSide = 0;                 // 'B' long, 'S' short
    int64_t netQty = 0;               // above 0 with a position to close
    std::string qty;                  // the net quantity in the product's format, "0" without one
    std::optional<std::string> price; // the net side's default price, asked for with `priceEmpty`
};
std::optional<TEasyCloseFigures> EasyCloseFigures(const char* code, bool priceEmpty);

// The close of the whole position in `code`: the checks of the position,
// the question before the working opposite orders go to `deleteOrder`, then
// `send` of the closing side. Nothing when the position cannot be closed.
void CloseEasyPosition(const char* code, const std::function<int32_t(const TAccOrder&)>& deleteOrder,
                       const std::function<void(char side)>& send);
