/*
 * Works out, shows, checks and builds the stop order that closes a position, along with helpers
 * for closing orders that take their price levels as lists. The stop, limit and side come from
 * StopLevels, which the label, the check and the build all use, so the three agree as long as the
 * input and the position stay the same. For a securities product they are derived from the
 * account's position, otherwise from the page's side and typed prices. SendStopOrder runs the
 * check first and builds only when it passed.
 */
#include "orders/Neworderstop.h"

#include "core/Codemask.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Updateacc.h"
#include "links/Valuetext.h"
#include "orders/Ordertexts.h"
#include "orders/Proddevdata.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Callers add in 64 bits and narrow here, so an overflowing sum is held at the edge instead of
// wrapping: 3000000000 becomes 2147483646. The two extreme int32 values are never returned.
int32_t SaturatedTicketPrice(int64_t price)
{
    return static_cast<int32_t>(std::clamp<int64_t>(price, INT32_MIN + 1, INT32_MAX - 1));
}

// Rounds toward zero for gains and losses alike: -12.7 becomes -12. The value must fit 64 bits.
int64_t TruncatedMoney(double money)
{
    return static_cast<int64_t>(std::trunc(money));
}

// An index other than 0 or 1, such as -1, gives no side, which PlainStopLimit turns into a limit
// of 0.
char SideOfIndex(int32_t index)
{
    return index == 0 ? 'B' : index == 1 ? 'S' : 0;
}

// A text that is no price gives 0, the same as a typed zero, so a caller that must tell them apart
// has to test the text itself.
int32_t TicketPriceOf(const std::string& text, int32_t decimals)
{
    return IsPriceText(text, decimals) ? PriceTextToInt(text, decimals) : 0;
}

namespace {

// The stop, limit and side the order takes: from the position for a
// securities product, from the page otherwise. 0, or the reason it has none.
int StopLevels(const TProduct& product, const TStopOrderInput& in, TStopValues* values)
{
    if (IsSecuritiesType(product.ProductType))
        return ComputeStopValues(product, TicketPosition(product.ProductCode), in.mode, in.level,
                                 in.tolerance, values);
    // This path sets no money values and always reports success, even without a side.
    // CheckStopOrder therefore tests the side index before it calls.
    values->side = SideOfIndex(in.sideIndex);
    values->stop = TicketPriceOf(in.level, product.Decimals);
    values->limit = PlainStopLimit(values->stop, TicketPriceOf(in.tolerance, product.Decimals), values->side);
    return kStopValuesDone;
}

} // namespace

// One line per level, "name: price", or "name: price($-500)" with money. An empty list gives an
// empty text.
std::string ClosingLabelText(std::initializer_list<TClosingLevel> levels, const TProduct& product,
                             bool withMoney)
{
    std::string text;
    for (const TClosingLevel& level : levels) {
        std::string price = FormatPrice(level.price, product.Decimals, GetProductTick(product));
        if (withMoney)
            price += "($" + std::to_string(level.money) + ")";
        const char* name = GetLangText(level.name);
        // Each part is cut at 100 bytes, as the label always showed them.
        text +=
            (text.empty() ? "" : "\n") + std::string(name, strnlen(name, 100)) + ": " + price.substr(0, 100);
    }
    return text;
}

// False only when the levels failed for want of a position. Other failures return true, so the
// caller still has to look at the levels' own result.
bool ClosingLabelSide(const TProduct& product, int levelsResult, char pageSide, TClosingLabel* label)
{
    label->side = pageSide;
    if (!IsSecuritiesType(product.ProductType))
        return true;
    const int32_t netQty = TicketPosition(product.ProductCode).netQty;
    // The side that closes the position: buy back a short, sell a long, none when flat.
    label->side = netQty < 0 ? 'B' : netQty > 0 ? 'S' : 0;
    if (levelsResult != kStopNoPosition)
        return true;
    label->text = GetLangText(txt::NoPositionToCloseWarning);
    return false;
}

// The login is tested before the code, so an empty code without an account shows the account's
// message. A code that is not in the store returns null and leaves the text as it was.
const TProduct* ClosingLabelProduct(const std::string& code, std::string* text)
{
    if (qm::CodeText(ClientAcc.AccNo).empty()) {
        *text = GetLangText(txt::AccountInfoNotLoggedIn);
        return nullptr;
    }
    if (code.empty()) {
        *text = GetLangText(txt::InvalidProduct);
        return nullptr;
    }
    return TicketProduct(code);
}

// Tests run from the general to the particular and stop at the first refusal, so the user sees one
// message. A null result means that message was already shown.
const TProduct* ClosingCheckProduct(const TMarketPrompts& prompts, const TClosingOrderInput& in,
                                    std::initializer_list<TClosingPriceField> prices)
{
    if (qm::CodeText(ClientAcc.AccNo).empty()) {
        prompts.box.Refuse(GetLangText(txt::AccountNotLoggedIn));
        return nullptr;
    }
    const TProduct* product = TicketProduct(in.curProdCode);
    if (product == nullptr) {
        prompts.box.Refuse(GetLangText(txt::InvalidProduct));
        return nullptr;
    }
    // A mode is required only where the page has its mode control enabled.
    if (in.modeEnabled && in.mode < 0) {
        prompts.popup.Refuse("Please select a correct mode!");
        return nullptr;
    }
    for (const TClosingPriceField& price : prices) {
        if (price.enabled && !IsPriceText(price.text, product->Decimals)) {
            prompts.popup.Refuse(GetLangText(price.refusal));
            return nullptr;
        }
    }
    // The securities levels stand on the position: without one there is nothing to close.
    if (IsSecuritiesType(product->ProductType) && TicketPosition(product->ProductCode).netQty == 0) {
        prompts.popup.Refuse(GetLangText(txt::NoPositionToCloseWarning));
        return nullptr;
    }
    return product;
}

// For a securities product the quantity may not exceed the position in either direction: a net of
// -500 allows at most 500. The lot limit is asked last, once the number itself is acceptable.
bool CheckClosingQty(const TCheckPrompt& prompt, const std::string& qtyText, const TProduct& product,
                     int32_t maxLots)
{
    const double scale = GetTradeClassMultiplier(product);
    if (!IsScaledQtyText(qtyText, scale))
        return prompt.Refuse(GetLangText(txt::OrderInvalidQuantity));
    const int64_t qty = ScaledQtyTextToInt64(qtyText, scale);
    if (qty <= 0 || qty > qm::ordertext::kMaxOrderQty ||
        (IsSecuritiesType(product.ProductType) &&
         qty > std::abs(int64_t{TicketPosition(product.ProductCode).netQty})))
        return prompt.Refuse(GetLangText(txt::OrderInvalidQuantity));
    return ConfirmTicketLotLimit(prompt, qty, product, maxLots, scale);
}

// Fills `deviation` for the caller too, which needs its rate and amount for later questions. It
// must come before the quantity check, which takes the lot limit from it.
bool CheckClosingQtyAndLevel(const TCheckPrompt& prompt, const std::string& qtyText, const TProduct& product,
                             const std::string& levelName, int32_t level, TTicketDeviation* deviation)
{
    if (!TicketDeviationOf(product, deviation))
        return prompt.Refuse(GetLangText(txt::MarketPriceNotAvailable));
    if (!CheckClosingQty(prompt, qtyText, product, deviation->maxLots))
        return false;
    // Spread products are not asked the level question.
    return IsSpreadType(product.ProductType) ||
           ConfirmTicketLevel(prompt, levelName, level, *deviation, product);
}

// Example in money mode: long 1000, contract size 1, 2 decimals, average 1000 in price units. One
// unit is worth 1 * 1000 / 100 = 10, so a level of 500 is 50 units and the stop is 950. A
// tolerance of 10 units puts the limit at 940, with -500 at the stop and -600 at the limit.
int ComputeStopValues(const TProduct& product, const TTicketPosition& position, int32_t mode,
                      const std::string& level, const std::string& tolerance, TStopValues* values)
{
    if (position.netQty == 0)
        return kStopNoPosition;
    // The marker for a missing average has to be caught before it is converted as if it were a
    // price.
    if (position.avgPrice == kNoAveragePrice)
        return kStopNoValue;
    const int32_t decimals = product.Decimals;
    const int64_t average = PriceToInt(position.avgPrice, decimals);
    const char side = position.netQty < 0 ? 'B' : 'S';
    if (!IsPriceText(level, decimals))
        return kStopNoValue;
    // Money per price unit of the whole position; without a contract size
    // there is none, and a money level cannot become a price.
    const double perUnit = static_cast<double>(product.ContractSize) * std::abs(int64_t{position.netQty}) /
                           static_cast<double>(Pow10(decimals));
    if (!(perUnit > 0))
        return kStopNoValue;
    // Away from the average on the losing side: up for a short, down for a long.
    const int64_t away = side == 'B' ? 1 : -1;
    int64_t stop = 0;
    if (mode == kStopModeTicks)
        stop = average + away * PriceTextToInt(level, decimals);
    else if (mode == kStopModeValue)
        stop = average + away * TruncatedMoney(PriceTextToInt(level, 0) / perUnit);
    else
        stop = PriceTextToInt(level, decimals);
    // A tolerance text that is no price counts as 0 here, which puts the limit on the stop.
    const int64_t tol = TicketPriceOf(tolerance, decimals);
    values->side = side;
    values->stop = SaturatedTicketPrice(stop);
    // Taken from the unclamped stop, so the limit is narrowed once and not built on an already
    // clamped value.
    values->limit = SaturatedTicketPrice(stop + away * tol);
    // The profit or loss of closing there: negative for a loss.
    values->moneyAtStop = TruncatedMoney(static_cast<double>(-away * (stop - average)) * perUnit);
    values->moneyAtLimit = values->moneyAtStop - TruncatedMoney(static_cast<double>(tol) * perUnit);
    return kStopValuesDone;
}

// The tolerance widens the limit in the direction of the trade: with stop 20000 and tolerance 50 a
// buy may pay up to 20050 and a sell may go down to 19950.
int32_t PlainStopLimit(int32_t stop, int32_t tolerance, char side)
{
    if (side == 'B')
        return SaturatedTicketPrice(int64_t{stop} + tolerance);
    if (side == 'S')
        return SaturatedTicketPrice(int64_t{stop} - tolerance);
    return 0;
}

TStopLabel StopLabel(const TStopOrderInput& in)
{
    TStopLabel label;
    TStopValues values;
    int result = 0;
    const TProduct* product = StartClosingLabel(in, StopLevels, &values, &result, &label);
    // Only a securities product's levels can fail to be worked out.
    if (product == nullptr || result != kStopValuesDone)
        return label;
    const bool securities = IsSecuritiesType(product->ProductType);
    // The position size and the money are filled in for securities products only, whose levels
    // come from the position.
    if (securities)
        label.positionQty = std::abs(TicketPosition(product->ProductCode).netQty);
    label.text = ClosingLabelText({{txt::TicketStopLoss, values.stop, values.moneyAtStop},
                                   {txt::MostLoss, values.limit, values.moneyAtLimit}},
                                  *product, securities);
    return label;
}

bool CheckStopOrder(const TMarketPrompts& prompts, const TStopOrderInput& in)
{
    const TCheckPrompt& popup = prompts.popup;
    const TProduct* found =
        ClosingCheckProduct(prompts, in,
                            {{in.levelEnabled, in.level, txt::InvalidTriggerLevel},
                             {in.toleranceEnabled, in.tolerance, txt::InvalidStopTolerance}});
    if (found == nullptr)
        return false;
    // The remaining checks work on a copy, so they see one set of values even if the store's entry
    // changes while a question waits for its answer.
    const TProduct product = *found;
    TStopValues values;
    // Only a securities product's levels can fail to be worked out.
    if (in.sideIndex < 0 || StopLevels(product, in, &values) != kStopValuesDone)
        return popup.Refuse(GetLangText(txt::SelectBuySellFirst));
    TTicketDeviation deviation;
    if (!CheckClosingQtyAndLevel(popup, in.qty, product, GetLangText(txt::Level), values.stop, &deviation))
        return false;
    const int32_t tol = TicketPriceOf(in.tolerance, product.Decimals);
    // A negative tolerance would put the limit on the wrong side of the stop, below it for a buy.
    if (tol < 0)
        return popup.Refuse(GetLangText(txt::InvalidStopTolerance));
    if (!ConfirmDeviationRange(popup, GetLangText(txt::Toler), tol, values.limit, deviation.rate,
                               deviation.amount, product.Decimals, GetProductTick(product)))
        return false;
    // A step of 0 or less is refused, but only when trailing is enabled; otherwise its text is
    // ignored.
    if (in.trailEnabled &&
        (!IsPriceText(in.trailStep, product.Decimals) || PriceTextToInt(in.trailStep, product.Decimals) <= 0))
        return popup.Refuse(GetLangText(txt::InvalidTrailingStopStepSize));
    return true;
}

// Asks and refuses nothing itself: a text that is no price would enter the order as 0, so
// CheckStopOrder has to run first.
int BuildStopOrder(const TStopOrderInput& in, char (&account)[16], TAccOrder& order)
{
    TStopValues values;
    const TProduct* product = StartClosingOrder(in, StopLevels, &values, account, order);
    if (product == nullptr)
        return -1;
    order.Price = values.limit;
    order.StopPrice = values.stop;
    order.CondType = 1;
    order.StopType = 'L';
    if (HasRight(Right::StopMarket)) {
        // Maps the page's choices 0, 1 and 2 to the validity codes 0, 3 and 4; an index outside
        // that range gives 0. Code 4 is the one that carries a date.
        constexpr char kValidity[3] = {0, 3, 4};
        order.ValidType = in.validIndex >= 0 && in.validIndex < 3 ? kValidity[in.validIndex] : 0;
        if (order.ValidType == 4)
            order.SpecTime = static_cast<int32_t>(in.specDate);
        // Reached only with the right, so without it the order keeps its limit whatever the page
        // says. The stop price stays in place as the trigger.
        if (in.stopMarket) {
            order.Price = 0;
            order.OrderType = kOrderTypeMarket;
        }
    }
    if (in.trailEnabled) {
        // Replaces the condition type set above; the stop and limit prices are kept.
        order.CondType = 6;
        const int32_t step = TicketPriceOf(in.trailStep, product->Decimals);
        // Starts at 0 and stays so unless the call fills it in, as its result is not looked at.
        int32_t reference = 0;
        (void)GetDefaultOrderPrice(product->ProductCode, 0, &reference, 0);
        // The two sides mirror each other: a buy keeps reference and stop in the upper fields and
        // the step in the lower level, a sell the reverse.
        if (values.side == 'B') {
            order.UpLevel = reference;
            order.UpPrice = values.stop;
            order.DownLevel = step;
        } else {
            order.UpLevel = step;
            order.DownLevel = reference;
            order.DownPrice = values.stop;
        }
    }
    return 0;
}

// The check is evaluated before the build is called, so a refused page sends nothing.
TTicketSend SendStopOrder(const TMarketPrompts& prompts, const TStopOrderInput& in)
{
    return SendTicketPage(prompts, prompts.popup, in, CheckStopOrder, BuildStopOrder);
}
