// The Advance Order ticket's stop page as logic. For a futures-like product
// it is a plain stop order on the chosen side: the level is the trigger and
// the limit lies the tolerance beyond it. For a securities product it closes
// the account's position: the side is the closing side and the level is a
// distance from the average price, a price, or an amount of money.
#pragma once

#include "core/Langtext.h"
#include "orders/Newordermarket.h"
#include "orders/Ticketposition.h"

#include <cstdint>
#include <ctime>
#include <initializer_list>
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
// A level a value label shows: its name, its price and the money closing
// there stands for.
struct TClosingLevel {
    TextId name;
    int32_t price;
    int64_t money;
};
// A value label's lines, one a level: its name and price, with the money in
// brackets when `withMoney` ("Stop Loss: 21050($-1200)").
std::string ClosingLabelText(std::initializer_list<TClosingLevel> levels, const TProduct& product,
                             bool withMoney);
// The lines of a closing page's value label (empty when there is nothing to
// show), the side the confirm button is painted for (0: none) and a
// securities position's size, for an empty quantity.
struct TClosingLabel {
    std::string text;
    char side = 0;
    int32_t positionQty = 0;
};
// The side a value label paints: the page's, or a securities position's
// closing side; false with the warning when there is no position to close.
bool ClosingLabelSide(const TProduct& product, int levelsResult, char pageSide, TClosingLabel* label);
// The tab's product a value label speaks of. Null with `text` set when no
// account is logged in or the tab has no product; null with `text` as it was
// when the store does not know the code.
const TProduct* ClosingLabelProduct(const std::string& code, std::string* text);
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

// A typed price a closing page's check reads: refused with `refusal` when
// the field is shown and its text is no price.
struct TClosingPriceField {
    bool enabled;
    const std::string& text;
    TextId refusal;
};
// The start of a closing page's check: a logged-in account and the tab's
// product, refused in the box; then, in the popup, a chosen item of a shown
// mode group, the typed prices, and for a securities product a position to
// close. Null after a refusal.
const TProduct* ClosingCheckProduct(const TMarketPrompts& prompts, const TClosingOrderInput& in,
                                    std::initializer_list<TClosingPriceField> prices);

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

// The start of a closing page's value label: the tab's product, its levels
// (their result in `result`) and the side to paint. Null when the label is
// complete without the levels: no account or product, or no position.
template <class Input, class Values>
const TProduct* StartClosingLabel(const Input& in, int (*levels)(const TProduct&, const Input&, Values*),
                                  Values* values, int* result, TClosingLabel* label)
{
    const TProduct* product = ClosingLabelProduct(in.curProdCode, &label->text);
    if (product == nullptr)
        return nullptr;
    *result = levels(*product, in, values);
    return ClosingLabelSide(*product, *result, values->side, label) ? product : nullptr;
}

// The start of a closing page's order: the account, and a new order on the
// closing side its levels give for the typed quantity (T+1 when asked).
// Null when the product, its levels or the side are missing.
template <class Input, class Values>
const TProduct* StartClosingOrder(const Input& in, int (*levels)(const TProduct&, const Input&, Values*),
                                  Values* values, char (&account)[16], TAccOrder& order)
{
    CopyTicketAccount(in.accNo, account);
    const TProduct* product = TicketProduct(in.curProdCode);
    if (product == nullptr || levels(*product, in, values) != kStopValuesDone || values->side == 0)
        return nullptr;
    order = NewTicketOrder(*product, values->side, in.qty);
    if (in.tPlus1)
        order.Flags |= kOrderFlagTPlus1;
    return product;
}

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

// The stop and the most loss.
using TStopLabel = TClosingLabel;
TStopLabel StopLabel(const TStopOrderInput& input);

// True when the order may be sent; a refusal or a No was shown.
bool CheckStopOrder(const TMarketPrompts& prompts, const TStopOrderInput& input);
// 0 with the account and the order; -1 when it cannot be built.
int BuildStopOrder(const TStopOrderInput& input, char (&account)[16], TAccOrder& order);
TTicketSend SendStopOrder(const TMarketPrompts& prompts, const TStopOrderInput& input);
