// The pieces every order form shares: stepping a price edit by the product's
// tick, a quantity edit by its lot and a plain integer edit within the
// configured range, and the order-field checks with their messages and
// confirmations. Edits are passed as their text, which the helpers rewrite.
//
// A check tells the user itself (a pop-up message, an error box or a Yes/No
// question) and answers whether the order may go on; callers only stop.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

struct TProduct;
struct TAccOrder;

constexpr int32_t kStepUp = 1;
constexpr int32_t kStepDown = -1;

// How a check tells the user: refusals go to the pop-up message window (the
// shared checks) or to an error box (the order forms); questions are Yes/No
// boxes. Both carry the caption.
struct TCheckPrompt {
    std::string caption = "Quelmont";
    bool refusalAsPopup = true;

    // Always false, so that a refusal reads `return prompt.Refuse(...)`.
    bool Refuse(const std::string& text) const;
    // True on Yes.
    bool Ask(const std::string& text) const;
};

// --- Edit helpers ---

void SpinPriceEdit(std::string& text, int32_t direction, const char* code, int32_t basePrice);
void SpinPriceEditRange(std::string& text, int32_t direction, const char* code, int32_t basePrice,
                        int32_t minimum, int32_t maximum);
// In offset mode the typed value is a distance below the base price.
void StepPriceEditFrom(std::string& text, int32_t basePrice, bool offsetMode, int32_t direction,
                       const char* code, int32_t minimum, int32_t maximum);
void StepPriceEdit(std::string& text, int32_t direction, const char* code, int32_t minimum, int32_t maximum);
// A limit of 0 means none; a result of 0 empties the edit.
void StepPriceEditNonZero(std::string& text, int32_t direction, const char* code, int32_t minimum,
                          int32_t maximum);
// By the lot size, up to the order options' MaxQty lots.
void SpinQtyEdit(std::string& text, int32_t direction, const char* code, bool zeroAllowed);
void SpinQtyEditFree(std::string& text, int32_t direction, const char* code);
// By 1 within plus/minus the order options' ManOrMinValRange.
void SpinIntEdit(std::string& text, int32_t direction);
// Clamps the typed integer into that range and returns it; a lone sign is
// left alone and counts as 0. `clamped` tells that the text was cut to a
// limit (the form then moves the caret to the end).
int32_t ClampIntEdit(std::string& text, bool* clamped = nullptr);

// --- Checks ---

// Price validity, market price and deviation confirmations. With `scaled`
// the text is the scaled integer itself.
bool CheckOrderPrice(const TCheckPrompt& prompt, const std::string& priceText, const TProduct& product,
                     bool scaled);
// Quantity validity and the quantity limit confirmation; `qty` is the
// quantity read.
bool CheckOrderQtyLimit(const TCheckPrompt& prompt, const std::string& qtyText, const TProduct& product,
                        bool zeroAllowed, int64_t* qty);
// Quantity validity, the quantity limit confirmation and the board lot.
bool CheckOrderQty(const TCheckPrompt& prompt, const std::string& qtyText, const TProduct& product,
                   bool zeroAllowed);
// The typed account against the current one: 700 without one, 701 when
// the first 16 characters differ.
bool CheckCurrentAccount(const TCheckPrompt& prompt, const std::string& accNo);
// A validity index of 0 to 4; a Date validity (4) may not lie before
// yesterday. `specDate` is the local midnight of the picked date.
bool CheckValidityChoice(const TCheckPrompt& prompt, int32_t index, time_t specDate);
// The stop fields of a plain order with a stop: a stop type must be picked
// and the level must be a price (and above 0 when `positive`).
bool CheckStopFields(const TCheckPrompt& prompt, int32_t stopIndex, const std::string& stopText,
                     int32_t decimals, bool positive);
// "MaxOrderValue" with its right: quantity x price x contract size, without
// currency conversion; false when the user declined a larger order.
bool ConfirmOrderValueLimit(const TCheckPrompt& prompt, int64_t qty, int32_t price, int32_t decimals,
                            double contractSize);
// True when a stop order would trigger at once at this last price.
bool StopMayTrigger(const TAccOrder& order, int32_t last);
// Trigger and OCO levels of a conditional order against the market. False
// without a message when the product is not in the store.
bool CheckCondOrder(const TCheckPrompt& prompt, const TAccOrder& order, bool* mayTrigger);
bool CheckCondOrder(const TAccOrder& order, bool* mayTrigger);
// The same with the last price rescaled to the order's decimals and the
// caller's prompt: the full order forms' check of a built order.
bool CheckConditionPrices(const TCheckPrompt& prompt, const TAccOrder& order, bool* mayTrigger);
// True when the order would cross the account's own order (the user was told).
bool CheckCrossTrade(const TAccOrder& order);
// True when the user declined a possible short sell.
bool CheckShortSell(const TAccOrder& order);

// Deviation questions: false when the user answered No. A rate or amount of
// 0 skips its half; a limit of 0 never asks. Prices are scaled integers.
bool ConfirmBelowDeviation(const TCheckPrompt& prompt, const std::string& label, int32_t price,
                           int32_t reference, double rate, double amount, int32_t decimals, int32_t tick = 1);
bool ConfirmOverDeviation(const TCheckPrompt& prompt, const std::string& label, int32_t price,
                          int32_t reference, double rate, double amount, int32_t decimals, int32_t tick = 1);
bool ConfirmDeviationRange(const TCheckPrompt& prompt, const std::string& label, int32_t difference,
                           int32_t base, double rate, double amount, int32_t decimals, int32_t tick = 1);

// One global deviation rate around the market: below (1 - rate) x the buy
// reference and over (1 + rate) x the sell reference ask, then a sell
// reference of 0 asks 710. 706 when a reference cannot be obtained. With
// `askAtZero` off a price of 0 never asks about the deviation.
bool ConfirmMarketDeviation(const TCheckPrompt& prompt, const char* code, int32_t price, double rate,
                            bool askAtZero);

// The default sell and buy prices of the product; the first error (-1).
int GetBidAsk(const char* code, int32_t* sellPrice, int32_t* buyPrice);
// Quantity of the current account's live orders of the product on the other
// side, in the order list or the sent-order list, whichever holds more.
int64_t OpenOrderQty(const char* code, char side);
