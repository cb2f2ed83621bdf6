/*
 * Steps the price, quantity and integer texts of order edits and runs the field checks before an
 * order goes on. Price helpers parse the text into a scaled integer, move it by a tick, snap it to
 * the tick grid or round a fraction step, and write it back through WritePrice. Checks go through
 * a TCheckPrompt, where a refusal ends the check and a question ends it only on No. Most return
 * true to go on, but CheckCrossTrade and CheckShortSell return true to stop. Limits, account data
 * and order lists come from shared globals such as OrderRequest, WindowOptions, ClientAcc and
 * SentOrderList, which are read here and not changed.
 */
#include "orders/Orderchecks.h"

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Updateacc.h"
#include "links/Valuetext.h"
#include "orders/Ordertexts.h"
#include "orders/Proddevdata.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

using namespace qm::ordertext;

namespace {

// Price arithmetic runs in 64 bits so that a step or limit cannot wrap; this saturates the result
// when it goes back to a 32-bit scaled price.
int32_t Clamp32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Truncated toward zero, as the limits are computed.
int64_t Truncated(double value)
{
    // The comparisons are negated so that NaN also lands here and gives INT64_MIN. INT64_MAX
    // rounds up to 2^63 as a double, which no longer fits, hence the strict comparison. Casting
    // such values directly would be undefined.
    if (!(value > static_cast<double>(INT64_MIN)) || !(value < static_cast<double>(INT64_MAX)))
        return value > 0 ? INT64_MAX : INT64_MIN;
    return static_cast<int64_t>(value);
}

// Rounds toward minus infinity, so negative prices snap the same way as positive ones. With step
// 5, 7 gives 5, and -7 has rest -2 and gives -7 + 2 - 5 = -10. `step` must be positive.
int64_t FloorToMultiple(int64_t value, int64_t step)
{
    const int64_t rest = value % step;
    return rest < 0 ? value - rest - step : value - rest;
}

// Counterpart of FloorToMultiple, rounding toward plus infinity: with step 5, 7 gives 10 and -7
// gives -5. The remainder of a negative value is already on the wanted side, so only a positive
// rest adds a step.
int64_t CeilToMultiple(int64_t value, int64_t step)
{
    const int64_t rest = value % step;
    return rest > 0 ? value - rest + step : value - rest;
}

bool IsFractionProduct(const TProduct& product)
{
    return IsFractionTick(product.Decimals, GetProductTick(product));
}

// One exact fraction tick from `price`, rounded to the scaled integer.
int64_t FractionStep(int32_t price, int32_t decimals, int32_t tick, int32_t direction)
{
    // The step is added to the unrounded value and rounding happens once at the end; adding a tick
    // already rounded to the scaled integer would let the error build up over repeated steps.
    const double exact = AdjustQuarterTick(price, decimals, true);
    const double divisor = GetTickDivisor(tick, decimals);
    return RoundToInt(direction == kStepUp ? exact + divisor : exact - divisor);
}

void WritePrice(std::string& text, int64_t price, const TProduct& product)
{
    text = FormatPrice(Clamp32(price), product.Decimals, GetProductTick(product));
}

// The argument order is fixed as text, text, number, text, text, so each format passed in must use
// exactly those conversions in that order. Output beyond the buffer is cut by snprintf.
std::string Format(const char* format, const std::string& a, const std::string& b, double value,
                   const std::string& c, const std::string& d)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, a.c_str(), b.c_str(), value, c.c_str(), d.c_str());
    return buffer;
}

bool AskDeviation(const TCheckPrompt& prompt, const char* format, const std::string& label, TextId textId,
                  double shown, int64_t limit, int32_t decimals, int32_t tick)
{
    return prompt.Ask(Format(format, label, Text(textId), shown, FormatPrice(Clamp32(limit), decimals, tick),
                             Text(txt::Continue)));
}

// These four forms match the argument order of Format. The `%.100s` caps keep one long text from
// pushing the rest out of the buffer, and `%%` prints a single percent sign.
constexpr const char* kRateForm = "%.100s: %.100s%.2f%%(%.100s)%.100s";
constexpr const char* kAmountForm = "%.100s: %.100s%g(%.100s)%.100s";
constexpr const char* kRangeRateForm = "%.100s: %.100s%.2f%%(+/-%.100s)%.100s";
constexpr const char* kRangeAmountForm = "%.100s: %.100s%g(+/-%.100s)%.100s";

// `sign` +1 asks above the upper limits, -1 below the lower ones.
bool ConfirmDeviation(const TCheckPrompt& prompt, const std::string& label, int32_t price, int32_t reference,
                      double rate, double amount, int32_t decimals, int32_t tick, int sign)
{
    const TextId textId = sign > 0 ? txt::OverPriceDeviationOf : txt::BelowPriceDeviationOf;
    // A limit of 0 counts as no limit, and a price exactly on the limit does not ask.
    auto beyond = [&](int64_t limit) { return limit != 0 && (sign > 0 ? limit < price : price < limit); };
    if (rate != 0) {
        // A negative reference flips the rate so that the upper limit still lies above it. With
        // rate 0.25, a reference of 1000 gives limits of 1250 and 750; for -1000 the upper one is
        // (1 - 0.25) * -1000 = -750.
        const double r = reference < 0 ? -rate : rate;
        const int64_t limit = Truncated((1 + sign * r) * reference);
        if (beyond(limit) && !AskDeviation(prompt, kRateForm, label, textId, r * 100, limit, decimals, tick))
            return false;
    }
    if (amount != 0) {
        // The amount half is independent of the rate half, so a price beyond both limits brings
        // two questions, the rate first, and both need a Yes.
        const int64_t limit = static_cast<int64_t>(reference) + sign * int64_t{PriceToInt(amount, decimals)};
        if (beyond(limit) && !AskDeviation(prompt, kAmountForm, label, textId, amount, limit, decimals, tick))
            return false;
    }
    return true;
}

// The larger of the two sums over the account's orders and the sent orders.
template <typename Counts> int64_t LargerOrderSum(const Counts& counts)
{
    // The two lists are summed apart and the larger sum is taken, since adding them would count an
    // order twice when it is in both. A list that is null counts as 0.
    int64_t listed = 0;
    int64_t sent = 0;
    for (int32_t i = 0; ClientAcc.AccOrderList && i < ClientAcc.AccOrderList->Count(); ++i)
        listed += counts(*ClientAcc.AccOrderList->At(i)) ? ClientAcc.AccOrderList->At(i)->Qty : 0;
    for (int32_t i = 0; SentOrderList && i < SentOrderList->Count(); ++i)
        sent += counts(SentOrderList->At(i)->Order) ? SentOrderList->At(i)->Order.Qty : 0;
    return std::max(listed, sent);
}

bool SameProduct(const char* a, const char* b)
{
    // The length bound lets codes that fill their whole field without a terminating zero be
    // compared.
    return std::strncmp(a, b, kCodeSize) == 0;
}

// Shared core of CheckCondOrder and CheckConditionPrices, which differ in the scale of `last`. The
// stop branch only ever sets `mayTrigger` to true, so the caller must clear it first. `last` must
// have the same decimals as the order's prices.
bool CheckConditionAgainst(const TCheckPrompt& prompt, const TAccOrder& order, int32_t last, bool* mayTrigger)
{
    const char cond = GetConditionType(order);
    const bool buy = order.BuySell == 'B';
    if (cond == kCondStop || cond == kCondTrailingStop) {
        const char stop = order.StopType;
        if (StopMayTrigger(order, last))
            *mayTrigger = true;
        // A limit on the wrong side of the trigger is refused: a buy with stop 100 and limit 99,
        // or a sell with stop 100 and limit 101. Equal prices pass, and market orders have no
        // limit to compare.
        if (stop == 'L' && order.OrderType != kOrderTypeMarket) {
            if (buy && order.Price < order.StopPrice)
                return prompt.Refuse(Text(txt::LimitPriceBelowTriggerPrice));
            if (!buy && order.Price > order.StopPrice)
                return prompt.Refuse(Text(txt::LimitPriceOverTriggerPrice));
        }
    } else if (cond == kCondTime) {
        *mayTrigger = GetNow() >= order.SchedTime;
    } else if (cond == kCondOco) {
        bool invalid = false;
        if (buy) {
            // The level has to lie strictly beyond the order price, above it for a buy and below
            // it for a sell; equality is refused too.
            invalid = order.UpLevel <= order.Price;
            *mayTrigger = last >= order.UpLevel;
        } else {
            // A last price of 0 would lie below any positive level and look like a trigger, so the
            // falling side needs `last > 0`.
            invalid = order.Price <= order.DownLevel;
            *mayTrigger = last > 0 && last <= order.DownLevel;
        }
        if (invalid)
            return prompt.Refuse(Text(txt::OcoLevelTriggersFirst));
    }
    // Refusals come before this point, so the user is not asked about an order that cannot go on.
    // A timed order whose time has come gets this question and the next one.
    if (*mayTrigger && !prompt.Ask(Text(txt::ConditionalOrderMayTrigger)))
        return false;
    if (cond == kCondTime && !prompt.Ask(Text(txt::MakeSureScheduledTimeValid)))
        return false;
    return true;
}

} // namespace

bool TCheckPrompt::Refuse(const std::string& text) const
{
    // Both routes return the same false; the flag only picks how the text is shown.
    if (refusalAsPopup)
        QueuePopupMsg(text.c_str(), caption.c_str());
    else
        (void)AppMessageBox(text.c_str(), caption.c_str(), kMbOk);
    return false;
}

bool TCheckPrompt::Ask(const std::string& text) const
{
    return AskYesNo(text.c_str(), caption.c_str());
}

// --- Edit helpers ---

void SpinPriceEdit(std::string& text, int32_t direction, const char* code, int32_t basePrice)
{
    // The full 32-bit range makes the clamp in SpinPriceEditRange a no-op beyond what a scaled
    // price can hold.
    SpinPriceEditRange(text, direction, code, basePrice, INT32_MIN, INT32_MAX);
}

// Steps a valid price, leaves unreadable text as it is, and fills an empty edit from the base
// price, else the default order price, else one tick. `minimum` must not exceed `maximum`, as
// std::clamp requires. The limits are applied last and are not snapped to the tick.
void SpinPriceEditRange(std::string& text, int32_t direction, const char* code, int32_t basePrice,
                        int32_t minimum, int32_t maximum)
{
    const TProduct* product = FindProduct(code);
    if (product == nullptr)
        return;
    bool valid = false;
    const int32_t price = ParsePriceText(text, product->Decimals, &valid);
    // The direction goes into the lookup, so the tick used may differ from the product's general
    // tick that decides whether the product is a fraction one.
    const int32_t tick = GetTickForPrice(*product, price, direction);
    int64_t next = 0;
    if (valid) {
        // Fraction ticks do not fall on whole multiples of the scaled integer, so they skip the
        // snapping done below.
        if (IsFractionProduct(*product))
            next = FractionStep(price, product->Decimals, tick, direction);
        else if (direction == kStepUp)
            next = FloorToMultiple(int64_t{price} + tick, tick);
        else
            next = price % tick == 0 ? int64_t{price} - tick : FloorToMultiple(price, tick);
    } else if (!text.empty()) {
        // Half-typed or wrong text is kept for the user to correct instead of being replaced by a
        // market price.
        return;
    } else if (basePrice != 0) {
        next = basePrice;
    } else {
        int32_t start = 0;
        // Without a default price the edit stays empty; a default of 0 with no error falls through
        // to one tick.
        if (GetDefaultOrderPrice(code, direction == kStepUp ? 'B' : 'S', &start, 0) != 0)
            return;
        next = start != 0 ? start : tick;
    }
    WritePrice(text, std::clamp<int64_t>(next, minimum, maximum), *product);
}

void StepPriceEditFrom(std::string& text, int32_t basePrice, bool offsetMode, int32_t direction,
                       const char* code, int32_t minimum, int32_t maximum)
{
    const TProduct* product = FindProduct(code);
    if (product == nullptr)
        return;
    const int32_t e = PriceTextToInt(text, product->Decimals);
    // In offset mode the price is base minus offset, so a growing offset lowers the price and the
    // tick is looked up in the opposite direction. With base 1000 and offset 30, stepping up asks
    // for the tick at 970 going down.
    const int32_t tick = offsetMode ? GetTickForProductPrice(code, Clamp32(int64_t{basePrice} - e),
                                                             OppositeDirection(direction))
                                    : GetTickForPrice(*product, Clamp32(int64_t{basePrice} + e), direction);
    const bool fraction = IsFractionProduct(*product);
    int64_t next = 0;
    if (direction == kStepUp) {
        // Compared in 64 bits and before the step is made, so that a value near the limit goes
        // straight to it. Only the limit in the step's direction is tested; stepping up from below
        // `minimum` may still end below it.
        if (int64_t{maximum} - tick < e)
            next = maximum;
        else
            next = fraction ? FractionStep(e, product->Decimals, tick, direction) : int64_t{e} + tick;
        next = std::min<int64_t>(next, maximum);
        // Snapping down after the cap keeps the result both on the grid and within the limit. With
        // tick 5 and maximum 112, 110 goes to 112 and back to 110.
        if (!fraction)
            next = FloorToMultiple(next, tick);
    } else {
        if (e < int64_t{minimum} + tick)
            next = minimum;
        else
            next = fraction ? FractionStep(e, product->Decimals, tick, direction) : int64_t{e} - tick;
        next = std::max<int64_t>(next, minimum);
        // Rounds up for the same reason: a floor here could fall below `minimum`. With tick 5, 103
        // becomes 98 and then 100.
        if (!fraction)
            next = CeilToMultiple(next, tick);
    }
    WritePrice(text, next, *product);
}

void StepPriceEdit(std::string& text, int32_t direction, const char* code, int32_t minimum, int32_t maximum)
{
    StepPriceEditFrom(text, 0, false, direction, code, minimum, maximum);
}

void StepPriceEditNonZero(std::string& text, int32_t direction, const char* code, int32_t minimum,
                          int32_t maximum)
{
    // Leaving early for an unknown product also keeps the zero test below from clearing the user's
    // text.
    if (FindProduct(code) == nullptr)
        return;
    // Since 0 stands for no limit here, a true limit of 0 cannot be given to this function.
    StepPriceEditFrom(text, 0, false, direction, code, minimum != 0 ? minimum : INT32_MIN,
                      maximum != 0 ? maximum : INT32_MAX);
    if (PriceTextToInt(text, GetProductDecimals(code)) == 0)
        text.clear();
}

namespace {

// Moves to the neighbouring multiple of the lot. `limited` turns on the MaxQty cap, the filling of
// an empty edit and the step down to 0; `zeroAllowed` has no effect without it.
void SpinQty(std::string& text, int32_t direction, const char* code, bool zeroAllowed, bool limited)
{
    if (FindProduct(code) == nullptr)
        return;
    // The first step in either direction only puts 0 into an empty edit; the next one moves by a
    // lot.
    if (limited && zeroAllowed && text.empty()) {
        text = "0";
        return;
    }
    const int64_t lot = GetLotSize(code);
    const double scale = GetTradeClassMultiplierByCode(code);
    const int64_t q = ScaledQtyTextToInt64(text, scale);
    if (direction == kStepUp) {
        // With lot 100, 250 becomes 350 and then 300. A result above MaxQty lots leaves the text
        // unchanged instead of cutting it to the cap; MaxQty 0 means no cap.
        const int64_t next = FloorToMultiple(q + lot, lot);
        if (!limited || OrderRequest.MaxQty == 0 || next <= lot * OrderRequest.MaxQty)
            text = ScaledQtyStr(next, scale);
        return;
    }
    // With lot 100, 250 becomes 150 and then 200. Both 100 and 50 arrive at 0, which is written
    // only if zero is allowed, otherwise the text stays.
    const int64_t next = CeilToMultiple(q - lot, lot);
    if (next > 0)
        text = ScaledQtyStr(next, scale);
    else if (limited && next == 0 && zeroAllowed)
        text = ScaledQtyStr(0, scale);
}

} // namespace

void SpinQtyEdit(std::string& text, int32_t direction, const char* code, bool zeroAllowed)
{
    SpinQty(text, direction, code, zeroAllowed, true);
}

void SpinQtyEditFree(std::string& text, int32_t direction, const char* code)
{
    SpinQty(text, direction, code, false, false);
}

void SpinIntEdit(std::string& text, int32_t direction)
{
    const int64_t range = OrderRequest.ManOrMinValRange;
    const int64_t next = QtyTextToInt64(text) + (direction == kStepUp ? 1 : -1);
    // The bound is tested after the step, so typed text far outside the range comes back to the
    // nearest bound whichever way it is stepped: with range 10, 25 becomes 10.
    if (next > range)
        text = std::to_string(range);
    else if (next < -range)
        text = std::to_string(-range);
    else
        text = QtyStr(next);
}

int32_t ClampIntEdit(std::string& text, bool* clamped)
{
    if (clamped)
        *clamped = false;
    // Returning before the rewrite lets the user go on typing a signed number; otherwise the sign
    // would be replaced at once.
    if (text == "-" || text == "+")
        return 0;
    const int32_t range = OrderRequest.ManOrMinValRange;
    const int64_t value = QtyTextToInt64(text);
    const int32_t kept = static_cast<int32_t>(std::clamp<int64_t>(value, -int64_t{range}, range));
    if (clamped)
        *clamped = kept != value;
    // The text is rewritten even when nothing was cut, so `clamped` is what tells the caller that
    // the value changed.
    text = std::to_string(kept);
    return kept;
}

// --- Checks ---

bool ConfirmBelowDeviation(const TCheckPrompt& prompt, const std::string& label, int32_t price,
                           int32_t reference, double rate, double amount, int32_t decimals, int32_t tick)
{
    return ConfirmDeviation(prompt, label, price, reference, rate, amount, decimals, tick, -1);
}

bool ConfirmOverDeviation(const TCheckPrompt& prompt, const std::string& label, int32_t price,
                          int32_t reference, double rate, double amount, int32_t decimals, int32_t tick)
{
    return ConfirmDeviation(prompt, label, price, reference, rate, amount, decimals, tick, 1);
}

// Tests a distance, not a price, so there is only an upper limit. With base 1000 and rate 0.25,
// the rate half asks when `difference` is above 250.
bool ConfirmDeviationRange(const TCheckPrompt& prompt, const std::string& label, int32_t difference,
                           int32_t base, double rate, double amount, int32_t decimals, int32_t tick)
{
    auto beyond = [&](int64_t limit) { return limit != 0 && limit < difference; };
    if (rate != 0) {
        const int64_t limit = Truncated(base * rate);
        if (beyond(limit) && !AskDeviation(prompt, kRangeRateForm, label, txt::OrderOverPriceDeviationOf,
                                           rate * 100, limit, decimals, tick))
            return false;
    }
    if (amount != 0) {
        const int64_t limit = PriceToInt(amount, decimals);
        if (beyond(limit) && !AskDeviation(prompt, kRangeAmountForm, label, txt::OrderOverPriceDeviationOf,
                                           amount, limit, decimals, tick))
            return false;
    }
    return true;
}

bool CheckCurrentAccount(const TCheckPrompt& prompt, const std::string& accNo)
{
    const std::string current = qm::CodeText(ClientAcc.AccNo);
    if (current.empty())
        return prompt.Refuse(Text(txt::AccountNotLoggedIn));
    // Only the first kCodeSize characters are compared, so a longer typed number passes if that
    // part equals the current account.
    if (accNo.substr(0, kCodeSize) != current)
        return prompt.Refuse(Text(txt::ChangeAccountFirst));
    return true;
}

bool CheckValidityChoice(const TCheckPrompt& prompt, int32_t index, time_t specDate)
{
    if (index < 0 || index > 4)
        return prompt.Refuse(Text(txt::InvalidValidity));
    // One day in seconds is added, so yesterday's midnight plus 86400 equals today and passes,
    // while the day before is refused.
    if (index == 4 && specDate + 86400 < Today())
        return prompt.Refuse(Text(txt::InvalidDate));
    return true;
}

bool CheckStopFields(const TCheckPrompt& prompt, int32_t stopIndex, const std::string& stopText,
                     int32_t decimals, bool positive)
{
    // A negative index means that no type is picked, and is refused before the level is looked at.
    if (stopIndex < 0)
        return prompt.Refuse(Text(txt::InvalidConditionalType));
    bool valid = false;
    const int32_t level = ParsePriceText(stopText, decimals, &valid);
    if (!valid || (positive && level <= 0))
        return prompt.Refuse(Text(txt::InvalidTriggerLevel));
    return true;
}

bool ConfirmOrderValueLimit(const TCheckPrompt& prompt, int64_t qty, int32_t price, int32_t decimals,
                            double contractSize)
{
    const double limit = OrderRequest.MaxOrderValue;
    // The limit binds only users who hold the right, and 0 switches it off.
    if (!HasRight(Right::OrderValueLimit) || limit == 0)
        return true;
    // Converted to double before multiplying, so a large quantity cannot overflow an integer. For
    // example 200 x 12.5 x 10 = 25000, which asks only if the limit is below that.
    const double value = static_cast<double>(qty) * IntToPrice(price, decimals, false) * contractSize;
    if (value <= limit)
        return true;
    char text[512];
    std::snprintf(text, sizeof text, "%.100s%g%.100s", GetLangText(txt::OverOrderValueLimit), limit,
                  GetLangText(txt::Continue));
    return prompt.Ask(text);
}

bool StopMayTrigger(const TAccOrder& order, int32_t last)
{
    const char stop = order.StopType;
    const bool buy = order.BuySell == 'B';
    // 'U' and 'D' have a fixed direction, while 'L' and 'P' depend on the side and are mirror
    // images: a buy 'L' triggers on a rise, a buy 'P' on a fall. Other stop types match neither
    // and return false.
    const bool rise = stop == 'U' || (stop == 'L' && buy) || (stop == 'P' && !buy);
    const bool fall = stop == 'D' || (stop == 'L' && !buy) || (stop == 'P' && buy);
    // Reaching the stop price exactly counts as a trigger. The fall needs `last > 0`, or a missing
    // last price of 0 would trigger every stop above 0.
    return (rise && last >= order.StopPrice) || (fall && last > 0 && last <= order.StopPrice);
}

bool ConfirmMarketDeviation(const TCheckPrompt& prompt, const char* code, int32_t price, double rate,
                            bool askAtZero)
{
    // A rate of 0 skips everything, including the market price lookups and the question about a
    // missing price.
    if (rate == 0)
        return true;
    auto ask = [&](TextId textId, int64_t limit) {
        char text[512];
        std::snprintf(text, sizeof text, "%.100s%.0f%%(%.100s)%.100s", GetLangText(textId), rate * 100,
                      FormatPriceForProduct(Clamp32(limit), code).c_str(), GetLangText(txt::Continue));
        return prompt.Ask(text);
    };
    // Only the deviation questions depend on this; a price of 0 still needs both references and
    // may still get the final question.
    const bool deviationAsked = askAtZero || price != 0;
    int32_t buy = 0;
    if (GetDefaultOrderPrice(code, 'B', &buy, 0) != 0)
        return prompt.Refuse(Text(txt::MarketPriceNotAvailable));
    // With rate 0.25 and a buy reference of 1000 the limit is 750, so 749 asks and 750 does not. A
    // reference of 0 gives a limit of 0, which never asks.
    const int64_t lower = Truncated((1 - rate) * buy);
    if (deviationAsked && lower != 0 && price < lower && !ask(txt::BelowPriceDeviationOf, lower))
        return false;
    int32_t sell = 0;
    if (GetDefaultOrderPrice(code, 'S', &sell, 0) != 0)
        return prompt.Refuse(Text(txt::MarketPriceNotAvailable));
    const int64_t upper = Truncated((1 + rate) * sell);
    if (deviationAsked && upper != 0 && price > upper && !ask(txt::OverPriceDeviationOf, upper))
        return false;
    return sell != 0 || prompt.Ask(Text(txt::NoMarketPriceContinue));
}

int GetBidAsk(const char* code, int32_t* sellPrice, int32_t* buyPrice)
{
    // Both prices are requested before the errors are looked at, and the sell error wins if both
    // fail.
    const int sell = GetDefaultOrderPrice(code, 'S', sellPrice, 0);
    const int buy = GetDefaultOrderPrice(code, 'B', buyPrice, 0);
    return sell != 0 ? sell : buy;
}

bool CheckOrderPrice(const TCheckPrompt& prompt, const std::string& priceText, const TProduct& product,
                     bool scaled)
{
    if (!IsPriceText(priceText, product.Decimals))
        return prompt.Refuse(Text(txt::InvalidPrice));
    // Zero decimals keep a scaled integer as typed instead of scaling it a second time.
    const int32_t price = PriceTextToInt(priceText, scaled ? 0 : product.Decimals);
    double rate = 0;
    double amount = 0;
    int32_t maxLots = 0;
    GetProductDeviation(product, &rate, &amount, &maxLots);
    int32_t sell = 0;
    int32_t buy = 0;
    // Comes before the early return below, so a failed price lookup refuses the order even for
    // spreads and products without a deviation limit.
    if (GetBidAsk(product.ProductCode, &sell, &buy) != 0)
        return prompt.Refuse(Text(txt::MarketPriceNotAvailable));
    if ((rate == 0 && amount == 0) || IsSpreadType(product.ProductType))
        return true;
    const std::string label = Text(txt::Price);
    const int32_t tick = GetProductTick(product);
    // A high price is measured against the sell reference and a low one against the buy reference,
    // so prices between the two do not ask.
    if (!ConfirmOverDeviation(prompt, label, price, sell, rate, amount, product.Decimals, tick) ||
        !ConfirmBelowDeviation(prompt, label, price, buy, rate, amount, product.Decimals, tick))
        return false;
    // One reference is enough to go on; only when both are 0 is the user asked.
    return sell != 0 || buy != 0 || prompt.Ask(Text(txt::NoMarketPriceContinue));
}

// `qty` is written only on success, so the caller must not read it after false.
bool CheckOrderQtyLimit(const TCheckPrompt& prompt, const std::string& qtyText, const TProduct& product,
                        bool zeroAllowed, int64_t* qty)
{
    const double scale = GetTradeClassMultiplier(product);
    if (!IsScaledQtyText(qtyText, scale))
        return prompt.Refuse(Text(txt::OrderInvalidQuantity));
    const int64_t q = ScaledQtyTextToInt64(qtyText, scale);
    if (q < (zeroAllowed ? 0 : 1) || q > kMaxOrderQty)
        return prompt.Refuse(Text(txt::OrderInvalidQuantity));
    double rate = 0;
    double amount = 0;
    int32_t maxLots = 0;
    GetProductDeviation(product, &rate, &amount, &maxLots);
    const int64_t lot = product.LotSize != 0 ? product.LotSize : 1;
    // The limit counts lots, so it is turned into units first: 5 lots of 100 ask from 501 upwards.
    // A lot size of 0 counts as 1, and Yes lets the larger quantity through.
    if (maxLots != 0 && q > maxLots * lot) {
        char text[512];
        std::snprintf(text, sizeof text, "%.100s%s%.100s", GetLangText(txt::OverQuantityLimit),
                      ScaledQtyStr(maxLots * lot, scale).c_str(), GetLangText(txt::Continue));
        if (!prompt.Ask(text))
            return false;
    }
    *qty = q;
    return true;
}

bool CheckOrderQty(const TCheckPrompt& prompt, const std::string& qtyText, const TProduct& product,
                   bool zeroAllowed)
{
    int64_t q = 0;
    if (!CheckOrderQtyLimit(prompt, qtyText, product, zeroAllowed, &q))
        return false;
    const int64_t lot = product.LotSize != 0 ? product.LotSize : 1;
    // Runs after the limit question, so a confirmed quantity can still be refused here. A
    // permitted 0 passes, as it is a multiple of any lot.
    if (q % lot != 0)
        return prompt.Refuse(Text(txt::NotInBoardLot));
    return true;
}

bool CheckCondOrder(const TCheckPrompt& prompt, const TAccOrder& order, bool* mayTrigger)
{
    *mayTrigger = false;
    const TProduct* product = FindProduct(order.ProdCode);
    if (product == nullptr)
        return false;
    // The last price is passed in the product's own decimals; for an order that carries other
    // decimals, CheckConditionPrices is the one to use.
    return CheckConditionAgainst(prompt, order, product->TradePrice[0], mayTrigger);
}

bool CheckCondOrder(const TAccOrder& order, bool* mayTrigger)
{
    return CheckCondOrder(TCheckPrompt{}, order, mayTrigger);
}

bool CheckCrossTrade(const TAccOrder& order)
{
    if (!WindowOptions.CrossOrderAlert || !IsCrossingOwnOrder(order))
        return false;
    // The refusal's false is dropped, because here true means that the order must stop.
    TCheckPrompt{}.Refuse(Text(txt::CrossTradeAllowedSameAccount));
    return true;
}

bool CheckShortSell(const TAccOrder& order)
{
    const TProduct* product = FindProduct(order.ProdCode);
    if (!WindowOptions.ShortSellAlert || order.BuySell == 'B' || product == nullptr ||
        !IsSecuritiesType(product->ProductType))
        return false;
    int64_t net = 0;
    // No position list or no record leaves the net at 0, so any sell quantity then counts as
    // short.
    const TAccPos* pos = ClientAcc.AccPosList ? ClientAcc.AccPosList->FindRecord(order.ProdCode) : nullptr;
    if (pos != nullptr) {
        char side = 'B';
        int64_t qty = 0;
        int64_t value = 0;
        GetNetPosition(*pos, &side, &qty, &value);
        net = side == 'S' ? -qty : qty;
    }
    // The order itself is left out by number, so that a change to an existing order does not count
    // its quantity twice.
    const int64_t pending = LargerOrderSum([&](const TAccOrder& other) {
        return other.OrderNo != order.OrderNo && SameProduct(other.ProdCode, order.ProdCode) &&
               other.BuySell == order.BuySell;
    });
    // Asks only if the sells exceed the holding. With 1000 held and 600 pending, selling 400 gives
    // 0 and passes quietly, while 500 gives 100 and asks.
    if (pending + order.Qty - net <= 0)
        return false;
    return !TCheckPrompt{}.Ask(Text(txt::MayBeShortSell));
}

int64_t OpenOrderQty(const char* code, char side)
{
    char key[kCodeSize];
    // The code is brought into a field of the size SameProduct compares, the same form as the
    // codes in the orders.
    qm::CopyCode(key, code);
    return LargerOrderSum([&](const TAccOrder& other) {
        // `side` is the caller's own side, so only the opposite orders count, and those with
        // status 2 are left out.
        return SameProduct(other.ProdCode, key) && other.BuySell != side && other.Status != 2;
    });
}

// The form's check rescales the last price to the order's decimals.
bool CheckConditionPrices(const TCheckPrompt& prompt, const TAccOrder& order, bool* mayTrigger)
{
    *mayTrigger = false;
    const TProduct* product = FindProduct(order.ProdCode);
    if (product == nullptr)
        return false;
    // The trigger tests compare raw integers, so both sides need one scale: 12.50 is 1250 with two
    // decimals but 12500 with three, and unscaled it would seem far below the order's levels.
    const int32_t last = RescalePrice(product->TradePrice[0], product->Decimals, order.DecInPrice);
    return CheckConditionAgainst(prompt, order, last, mayTrigger);
}
