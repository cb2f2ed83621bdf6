// Changing a combo order: an opening order that carries the close of the
// position it opens (condition type 8), or a closing order on its own
// (condition type 9). The dialog shows the close type and the values of the
// condition fields (tags 509-512) in its own edits; here are what those edits
// show for an order, which of them may change, the checks of what was typed
// and the changed order built from it. Nothing here touches a control: the
// dialog hands over its edits' texts and states.
#pragma once

#include "core/Langtext.h"
#include "links/Clientacc.h"
#include "orders/Orderchecks.h"
#include "orders/Orderfields.h"

#include <cstdint>
#include <ctime>
#include <string>

// The close types in the order of the dialog's list.
enum TComboCloseType : int32_t {
    ccOcoPoints = 0,
    ccStopPoints = 1,
    ccProfitPoints = 2,
    ccOcoPrice = 3,
    ccStopPrice = 4,
    ccProfitPrice = 5,
    ccCloseTypeCount = 6,
};

// Close codes of condition value 1 (tag 509).
enum : int32_t {
    kCloseStopPoints = 1,
    kCloseOcoPoints = 4,
    kCloseTrailPoints = 6,
    kCloseStopPrice = 11,
    kCloseOcoPrice = 14,
    kCloseTrailPrice = 16,
};

// The close code of a close type: profit and loss in points or prices, a
// stop, or a trailing stop with a step; 0 outside the list.
int32_t OpenCloseKind(int32_t closeType, int32_t trailStep);

// The text id of a close type; 0 outside the list.
TextId ComboCloseTypeTextId(int32_t closeType);
// The close type a combo order shows; -1 for a code the dialog cannot show.
int32_t ComboCloseTypeOf(const TAccOrder& order);

// What the dialog's controls hold.
struct TComboValues {
    uint8_t kind = kCondOpenClose; // the order's condition type, 8 or 9
    char side = 'B';
    int32_t closeType = -1;
    std::string accNo;
    std::string prodCode;
    TFieldText openPrice;
    TFieldText qty;
    bool marketEnabled = false;
    bool marketChecked = false;
    TFieldText marketTol;
    bool stopOrderChecked = false; // a triggered opening order
    int32_t stopOrderIndex = -1;   // 0 up trigger, 1 down trigger
    TFieldText stopPrice;
    TFieldText profit;
    TFieldText loss;
    TFieldText lossTol;
    TFieldText stopLoss; // the stop level
    TFieldText stopLossTol;
    bool trailChecked = false;
    TFieldText trailStop;
    bool timeToClose = false;
    time_t closeTime = 0; // local date and time of day, seconds 0
    bool inactive = false;
};

// Which panels of the dialog are shown.
struct TComboPanels {
    bool openingOrder = false; // trigger and market pricing: condition type 8 only
    bool profitLoss = false;
    bool trailLevel = false;
    bool trailStop = false;
};

// The controls' contents for an order of the current account (texts enabled
// or not as ApplyComboFieldStates leaves them).
TComboValues ComboValuesOf(const TAccOrder& order, const char* account);

// Whether anything may change: an account, no restricted access, a known product.
bool ComboEditable(const TComboValues& values);

// Enables the edits that the order's kind and close type let change, and
// empties or unchecks what a disabled control may not keep.
TComboPanels ApplyComboFieldStates(TComboValues& values, bool editable);

// The limit price of a closing stop (condition type 9): the level plus the
// tolerance for a buy, minus it for a sell, in the product's format; empty
// when either is not a price. Other orders keep their price text.
std::string ComboStopLimitText(const TComboValues& values);

// The typed fields in the dialog's order of checks, each refusal a pop-up
// and each question a Yes/No box under the prompt's caption.
bool CheckComboFields(const TCheckPrompt& prompt, const TComboValues& values);

// The changed order: a copy of `order` with what the controls hold.
TAccOrder BuildComboChange(const TAccOrder& order, const TComboValues& values);
