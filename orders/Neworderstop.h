// The Advance Order ticket's stop page as logic. For a futures-like product
// it is a plain stop order on the chosen side: the level is the trigger and
// the limit lies the tolerance beyond it. For a securities product it closes
// the account's position: the side is the closing side and the level is a
// distance from the average price, a price, or an amount of money.
#pragma once

#include "orders/Newordermarket.h"
#include "orders/Ticketposition.h"

#include <cstdint>
#include <ctime>
#include <string>

struct TProduct;

// Shared by the ticket's closing pages.
// A price kept within the 32 bits of an order's fields.
int32_t SaturatedTicketPrice(int64_t price);
int64_t TruncatedMoney(double money);
// 'B' for item 0, 'S' for item 1, else 0.
char SideOfIndex(int32_t index);
// The text as a price of `decimals`; 0 when it is none.
int32_t TicketPriceOf(const std::string& text, int32_t decimals);
// A value label's level: the price, with the money it stands for in
// brackets when `money` ("21050($-1200)").
std::string ClosingLevelLine(int32_t price, const TProduct& product, bool money, int64_t amount);
// The tab's product a value label speaks of. Null with `text` set when no
// account is logged in or the tab has no product; null with `text` as it was
// when the store does not know the code.
const TProduct* ClosingLabelProduct(const std::string& code, std::string* text);
// The start of a closing page's check: a logged-in account and the tab's
// product, refused in the box, then a chosen item of a shown mode group,
// refused in the popup. Null after a refusal.
const TProduct* ClosingCheckProduct(const TMarketPrompts& prompts, const std::string& code, bool modeEnabled,
                                    int32_t mode);
// A closing order's quantity: a scaled whole number from 1 to the largest
// order and, for a securities product, no more than the position; then the
// lot limit's question. False after a refusal or a No.
bool CheckClosingQty(const TCheckPrompt& prompt, const std::string& qtyText, const TProduct& product,
                     int32_t maxLots);
// The middle of a closing page's check: the market's reference prices, the
// quantity (CheckClosingQty) and, but for a spread, the deviation questions
// of the level named `levelName`. False after a refusal or a No; the
// deviation limits stand in `deviation` for the checks that follow.
bool CheckClosingQtyAndLevel(const TCheckPrompt& prompt, const std::string& qtyText, const TProduct& product,
                             const std::string& levelName, int32_t level, TTicketDeviation* deviation);

enum : int32_t { kStopModeTicks = 0, kStopModePrice = 1, kStopModeValue = 2 };

// What the stop and OCO pages both hold.
struct TClosingOrderInput {
    std::string accNo;
    std::string curProdCode;
    bool modeEnabled = false; // the mode group is hidden: its item stands
    int32_t mode = kStopModePrice;
    bool toleranceEnabled = true;
    std::string tolerance;
    int32_t sideIndex = -1; // 0 Buy, 1 Sell
    std::string qty;
    bool tPlus1 = false;
};

// The stop and limit of a securities position and the money they stand for.
struct TStopValues {
    char side = 0; // the closing side
    int32_t stop = 0;
    int32_t limit = 0;
    int64_t moneyAtStop = 0;
    int64_t moneyAtLimit = 0;
};
enum : int {
    kStopValuesDone = 1,
    kStopNoPosition = 0,
    kStopNoValue = -2, // no average price, no level, or no contract size
};
int ComputeStopValues(const TProduct& product, const TTicketPosition& position, int32_t mode,
                      const std::string& level, const std::string& tolerance, TStopValues* values);

// The limit of a plain stop order: the tolerance above a buy's stop, below a
// sell's; 0 without a side.
int32_t PlainStopLimit(int32_t stop, int32_t tolerance, char side);

struct TStopOrderInput : TClosingOrderInput {
    bool levelEnabled = true;
    std::string level;
    bool trailEnabled = false;
    std::string trailStep;
    bool stopMarket = false; // "Stop Market" chosen (right 130)
    int32_t validIndex = 0;  // 0 Today, 1 GTC, 2 Date (right 130)
    time_t specDate = 0;     // local midnight of the Date validity
};

// The two lines of the value label, empty when there is nothing to show;
// `side` is the side the confirm button is painted for (0: none).
struct TStopLabel {
    std::string text;
    char side = 0;
    int32_t positionQty = 0; // a securities position's size, for an empty quantity
};
TStopLabel StopLabel(const TStopOrderInput& input);

// True when the order may be sent; a refusal or a No was shown.
bool CheckStopOrder(const TMarketPrompts& prompts, const TStopOrderInput& input);
// 0 with the account and the order; -1 when it cannot be built.
int BuildStopOrder(const TStopOrderInput& input, char (&account)[16], TAccOrder& order);
TTicketSend SendStopOrder(const TMarketPrompts& prompts, const TStopOrderInput& input);
