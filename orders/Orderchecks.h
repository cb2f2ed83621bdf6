// The pieces every order form shares: stepping a price edit by the product's
// tick, a quantity edit by its lot and a plain integer edit within the
// configured range, and the order-field checks with their messages and
// confirmations. Edits are passed as their text, which the helpers rewrite.
//
// A check tells the user itself (a pop-up message, an error box or a Yes/No
// question) and answers whether the order may go on; callers only stop.
#pragma once

#include <cstdint>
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
// Quantity validity, the quantity limit confirmation and the board lot.
bool CheckOrderQty(const TCheckPrompt& prompt, const std::string& qtyText, const TProduct& product,
                   bool zeroAllowed);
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

// The default sell and buy prices of the product; the first error (-1).
int GetBidAsk(const char* code, int32_t* sellPrice, int32_t* buyPrice);
// Quantity of the current account's live orders of the product on the other
// side, in the order list or the sent-order list, whichever holds more.
int64_t OpenOrderQty(const char* code, char side);
