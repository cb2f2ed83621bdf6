/*
 * Turns a combo order into dialog texts, decides which edits may change, checks what was typed and
 * builds the changed order. ComboValuesOf fills a TComboValues, ApplyComboFieldStates sets its
 * enabled flags, CheckComboFields judges it and BuildComboChange writes it back over a copy of the
 * order. The flags must be up to date before the checks and the build, since both leave out some
 * disabled fields. Prices are whole numbers scaled by the decimals, and the same condition values
 * mean different things for an opening and a closing order.
 */
#include "orders/Combochange.h"

#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"
#include "orders/Ordercells.h"
#include "orders/Orderchange.h"
#include "orders/Ordertexts.h"
#include "orders/Proddevdata.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

using namespace qm::ordertext;

bool IsOneOf(int32_t value, std::initializer_list<int32_t> set)
{
    return std::find(set.begin(), set.end(), value) != set.end();
}

bool IsStopClose(int32_t closeType)
{
    return closeType == ccStopPoints || closeType == ccStopPrice;
}

bool IsProfitOnly(int32_t closeType)
{
    return closeType == ccProfitPoints || closeType == ccProfitPrice;
}

// A closing order's own stop section: its OCO stop, or the stop itself.
bool HasStopSection(const TComboValues& v)
{
    // An opening order with an OCO close keeps its stop in the loss edits instead, so only a
    // closing order counts here for the OCO types.
    return IsStopClose(v.closeType) ||
           (v.kind == kCondTriggerFollowUp && (v.closeType == ccOcoPoints || v.closeType == ccOcoPrice));
}

double Multiplier(const std::string& code)
{
    return GetTradeClassMultiplierByCode(code.c_str());
}

// What the checks read once: the product, its rule and both references.
struct TComboCheck {
    // These three are references, so the object must not outlive the call that made it.
    const TCheckPrompt& prompt;
    const TComboValues& values;
    const TProduct& product;
    double rate = 0;
    double amount = 0;
    int32_t maxLots = 0;
    int32_t bid = 0;
    int32_t ask = 0;
    // The centre that Range measures from. CheckOpenPrice sets it, so that check has to run before
    // any range check.
    int32_t limit = 0;

    bool Refuse(TextId id) const { return prompt.Refuse(Text(id)); }
    bool IsPrice(const std::string& text) const { return IsPriceText(text, product.Decimals); }
    int32_t Price(const std::string& text) const { return PriceTextToInt(text, product.Decimals); }
    // A product without a tick size counts in single price units, so the deviation checks get no
    // zero step.
    int32_t Tick() const { return product.TickSize > 0 ? product.TickSize : 1; }

    bool Market(TextId label, int32_t value) const
    {
        if (IsSpreadType(product.ProductType))
            return true;
        // The ask is compared only after the bid comparison has passed, so a user who says No to
        // the first question does not get a second.
        return ConfirmBelowDeviation(prompt, Text(label), value, bid, rate, amount, product.Decimals,
                                     Tick()) &&
               ConfirmOverDeviation(prompt, Text(label), value, ask, rate, amount, product.Decimals, Tick());
    }
    bool Range(const std::string& label, int32_t value) const
    {
        return ConfirmDeviationRange(prompt, label, value, limit, rate, amount, product.Decimals, Tick());
    }
    // An enabled edit that must hold a price (above 0, or at least 0).
    bool Value(const TFieldText& field, bool zeroAllowed, int32_t* value) const
    {
        *value = Price(field.text);
        // The value is written even when the result is false, so callers use it only after a true.
        // A "0" passes as a loss tolerance but not as a profit.
        return IsPrice(field.text) && (*value > 0 || (zeroAllowed && *value == 0));
    }
    // Refused, or held to the range around the limit price.
    bool RangeField(const TFieldText& field, TextId errorId, bool zeroAllowed, TextId label) const
    {
        int32_t value = 0;
        // A disabled edit passes unread. This is how ApplyComboFieldStates decides which fields
        // are checked at all.
        if (!field.enabled)
            return true;
        if (!Value(field, zeroAllowed, &value))
            return Refuse(errorId);
        return Range(Text(label), value);
    }
    // Refused, or held to the market.
    bool MarketField(const TFieldText& field, TextId errorId, bool zeroAllowed, TextId label) const
    {
        int32_t value = 0;
        if (!field.enabled)
            return true;
        if (!Value(field, zeroAllowed, &value))
            return Refuse(errorId);
        return Market(label, value);
    }
};

// Checks the trigger and price of the order itself and leaves the limit price in the check object
// for the close checks.
bool CheckOpenPrice(TComboCheck& c)
{
    const TComboValues& v = c.values;
    if (v.kind == kCondOpenClose && v.stopOrderChecked) {
        // ComboValuesOf leaves -1 for a stop type other than 'U' or 'D', so such an order stops
        // here until a trigger is chosen.
        if (v.stopOrderIndex < 0)
            return c.Refuse(txt::InvalidConditionalType);
        if (!c.IsPrice(v.stopPrice.text))
            return c.Refuse(txt::InvalidTriggerLevel);
    }
    if (v.openPrice.enabled) {
        if (!c.IsPrice(v.openPrice.text))
            return c.Refuse(txt::InvalidPrice);
        // With both rate and amount at 0 the product has no deviation rule, and the market
        // comparison and the question about a missing price are skipped together.
        if ((c.rate != 0 || c.amount != 0) && !IsSpreadType(c.product.ProductType)) {
            if (!c.Market(txt::Price, c.Price(v.openPrice.text)))
                return false;
            // Asked only when both sides are missing; one known side is enough to go on without
            // the question.
            if (c.bid == 0 && c.ask == 0 && !c.prompt.Ask(Text(txt::NoMarketPriceContinue)))
                return false;
        }
    }
    // Read whether or not the edit is enabled; a text that is no price leaves the limit at 0.
    c.limit = c.IsPrice(v.openPrice.text) ? c.Price(v.openPrice.text) : 0;
    return true;
}

bool CheckCloseValues(const TComboCheck& c)
{
    const TComboValues& v = c.values;
    const int32_t i = v.closeType;
    if (v.kind == kCondOpenClose) {
        // Points go to the range check around the limit price, while prices go to the comparison
        // with bid and ask. For a profit-only close the loss edit is disabled and passes unread.
        if (IsOneOf(i, {ccOcoPoints, ccProfitPoints}) &&
            !(c.RangeField(v.profit, txt::InvalidProfit, false, txt::Profit) &&
              c.RangeField(v.loss, txt::InvalidLoss, false, txt::Loss)))
            return false;
        if (IsOneOf(i, {ccOcoPrice, ccProfitPrice}) &&
            !(c.MarketField(v.profit, txt::InvalidProfit, false, txt::Level) &&
              c.MarketField(v.loss, txt::InvalidLoss, false, txt::Level)))
            return false;
        if (!IsStopClose(i) && !c.RangeField(v.lossTol, txt::InvalidLossTolerance, true, txt::LossToler))
            return false;
    }
    if (HasStopSection(v)) {
        // A closing order gives its stop as a price level whatever close type is shown. An opening
        // order does so only for ccStopPrice; with ccStopPoints the same edit holds a distance.
        const bool levelIsPrice = i == ccStopPrice || v.kind == kCondTriggerFollowUp;
        if (levelIsPrice && v.stopLoss.enabled) {
            if (!c.IsPrice(v.stopLoss.text))
                return c.Refuse(txt::InvalidTriggerLevel);
            if (!c.Market(txt::Level, c.Price(v.stopLoss.text)))
                return false;
        }
        if (i == ccStopPoints && !c.RangeField(v.stopLoss, txt::InvalidLoss, false, txt::Loss))
            return false;
        if (!c.RangeField(v.stopLossTol, txt::InvalidLossTolerance, true, txt::LossToler))
            return false;
        int32_t step = 0;
        // Zero is refused while trailing is on, because OpenCloseKind takes a step of 0 for a
        // plain stop and the trailing would be lost.
        if (v.trailStop.enabled && !c.Value(v.trailStop, false, &step))
            return c.Refuse(txt::InvalidTrailingStopStepSize);
    }
    if (v.marketTol.enabled) {
        if (!c.IsPrice(v.marketTol.text))
            return c.Refuse(txt::InvalidMarketTolerance);
        // Each part is cut at 100 characters, so the longest label needs 100 + 1 + 100 and the
        // ending zero, 202 of 256 bytes.
        char label[256];
        std::snprintf(label, sizeof label, "%.100s %.100s", GetLangText(txt::ConditionMarket),
                      GetLangText(txt::MarketToler));
        if (!c.Range(label, c.Price(v.marketTol.text)))
            return false;
    }
    return true;
}

bool CheckComboQty(const TComboCheck& c)
{
    const double scale = Multiplier(c.values.prodCode);
    if (!IsScaledQtyText(c.values.qty.text, scale))
        return c.Refuse(txt::OrderInvalidQuantity);
    // Kept in 64 bits until the bounds are tested, so a long number is refused instead of wrapping
    // into a valid quantity.
    const int64_t qty = ScaledQtyTextToInt64(c.values.qty.text, scale);
    if (qty <= 0 || qty > kMaxOrderQty)
        return c.Refuse(txt::OrderInvalidQuantity);
    // Widened before the multiplication so that it cannot overflow 32 bits. With 10 lots of 500
    // the limit is 5000, and a quantity of 5500 brings the question; a lot size below 1 counts as
    // 1.
    const int64_t limit = int64_t{c.maxLots} * std::max(c.product.LotSize, 1);
    if (c.maxLots != 0 && qty > limit) {
        char question[512];
        std::snprintf(question, sizeof question, "%.100s%s%.100s", GetLangText(txt::OverQuantityLimit),
                      ScaledQtyStr(limit, scale).c_str(), GetLangText(txt::Continue));
        // Going over the lot limit is a question, not a refusal: the answer becomes the result. A
        // maximum of 0 lots means no limit and skips it.
        return c.prompt.Ask(question);
    }
    return true;
}

} // namespace

TextId ComboCloseTypeTextId(int32_t closeType)
{
    // Indexed by TComboCloseType, so the entries must keep the order of that enum: ccStopPrice is
    // 4 and picks txt::StopPrice.
    static constexpr TextId kIds[ccCloseTypeCount] = {txt::OcoPoints, txt::StopPoints, txt::StopProfitPts,
                                                      txt::OcoPrice,  txt::StopPrice,  txt::StopProfitPrc};
    return closeType >= 0 && closeType < ccCloseTypeCount ? kIds[closeType] : txt::NoText;
}

int32_t ComboCloseTypeOf(const TAccOrder& order)
{
    const int32_t code = order.UpLevel;
    // OCO and profit-only share one close code, and the loss values tell them apart. Code 4 with
    // both at 0 shows as ccProfitPoints; with a DownLevel of 30 it shows as ccOcoPoints.
    const bool withLoss = order.DownLevel != 0 || order.DownPrice != 0;
    if (order.CondType == kCondOpenClose) {
        switch (code) {
        case kCloseOcoPoints:
            return withLoss ? ccOcoPoints : ccProfitPoints;
        case kCloseOcoPrice:
            return withLoss ? ccOcoPrice : ccProfitPrice;
        // Trailing codes show as the plain stop types; ComboValuesOf keeps the difference in
        // trailChecked.
        case kCloseStopPoints:
        case kCloseTrailPoints:
            return ccStopPoints;
        case kCloseStopPrice:
        case kCloseTrailPrice:
            return ccStopPrice;
        default:
            return -1;
        }
    }
    if (order.CondType == kCondTriggerFollowUp) {
        // The points codes of a closing order show as price types, because its stop is held as a
        // level. BuildComboChange relies on this when it writes the OCO code back.
        if (code == kCloseOcoPoints)
            return ccOcoPrice;
        if (code == kCloseStopPoints || code == kCloseTrailPoints)
            return ccStopPrice;
    }
    return -1;
}

TComboValues ComboValuesOf(const TAccOrder& order, const char* account)
{
    TComboValues v;
    auto price = [&](int32_t value) { return FormatPrice(value, order.DecInPrice, 1); };
    v.kind = static_cast<uint8_t>(order.CondType);
    v.side = order.BuySell;
    v.closeType = ComboCloseTypeOf(order);
    // At most 16 characters are read, with or without an ending zero. The pointer itself must not
    // be null.
    v.accNo.assign(account, strnlen(account, 16));
    v.prodCode.assign(order.ProdCode, strnlen(order.ProdCode, sizeof order.ProdCode));
    v.qty.text = ScaledQtyStr(order.Qty, Multiplier(v.prodCode));
    v.openPrice.text = price(order.Price);
    const int32_t code = order.UpLevel;
    const bool trailing = code == kCloseTrailPoints || code == kCloseTrailPrice;
    if (v.kind == kCondOpenClose) {
        if (order.StopType != 0) {
            v.stopOrderChecked = true;
            v.stopPrice.text = price(order.StopPrice);
            v.stopOrderIndex = order.StopType == 'U' ? 0 : order.StopType == 'D' ? 1 : -1;
        }
        if (code == kCloseOcoPoints || code == kCloseOcoPrice) {
            v.profit.text = price(order.UpPrice);
            if (order.DownLevel != 0 || order.DownPrice != 0) {
                v.loss.text = price(order.DownLevel);
                v.lossTol.text = price(order.DownPrice);
            }
        } else if (v.closeType >= 0) {
            v.stopLoss.text = price(order.DownLevel);
            v.stopLossTol.text = price(order.DownPrice);
        }
    } else if (code == kCloseOcoPoints) {
        v.stopLoss.text = price(order.DownLevel);
        v.stopLossTol.text = price(order.DownPrice);
    } else if (v.closeType >= 0) {
        // A closing stop has no tolerance field: it is the gap between limit and level. A buy with
        // StopPrice 100 and Price 103 shows 3, and so does a sell with 100 and 97.
        v.stopLoss.text = price(order.StopPrice);
        v.stopLossTol.text =
            price(order.BuySell == 'B' ? order.Price - order.StopPrice : order.StopPrice - order.Price);
    }
    // UpPrice is the trailing step here but the profit of an OCO close, so the code has to be
    // tested before it is read.
    if (trailing && v.closeType >= 0) {
        v.trailChecked = true;
        v.trailStop.text = price(order.UpPrice);
    }
    v.timeToClose = order.SchedTime != 0;
    v.closeTime = order.SchedTime;
    v.inactive = order.Status == kOrderStatusInactive;
    return v;
}

bool ComboEditable(const TComboValues& values)
{
    return !values.accNo.empty() && OrderListState.accountAccessFlag == 0 && !values.prodCode.empty() &&
           FindProduct(values.prodCode.c_str()) != nullptr;
}

TComboPanels ApplyComboFieldStates(TComboValues& v, bool editable)
{
    const int32_t i = v.closeType;
    const bool opening = v.kind == kCondOpenClose;
    TComboPanels panels;
    panels.openingOrder = opening;
    panels.trailLevel = IsStopClose(i) || !opening;
    panels.profitLoss = opening && !IsStopClose(i);
    panels.trailStop = opening || IsStopClose(i);
    const bool trailLevel = editable && HasStopSection(v);
    const bool profitLoss = editable && IsOneOf(i, {ccOcoPoints, ccProfitPoints, ccOcoPrice, ccProfitPrice});
    v.qty.enabled = editable;
    v.profit.enabled = profitLoss;
    // A profit-only close shuts both loss edits, which keeps CheckCloseValues from asking for
    // values that the order will not carry.
    v.loss.enabled = profitLoss && !IsProfitOnly(i);
    v.lossTol.enabled = v.loss.enabled;
    v.stopLoss.enabled = trailLevel;
    v.stopLossTol.enabled = trailLevel;
    v.trailStop.enabled = trailLevel && v.trailChecked;
    // Ticking the trigger again therefore starts from the up trigger with an empty price.
    if (!v.stopOrderChecked) {
        v.stopOrderIndex = 0;
        v.stopPrice.text.clear();
    }
    v.stopPrice.enabled = opening && v.stopOrderChecked;
    v.marketEnabled =
        opening && editable && !v.inactive && IsOneOf(i, {ccOcoPoints, ccStopPoints, ccProfitPoints});
    // Must come before the next two states, which depend on it: a tick left over from another
    // close type would keep the open price shut.
    if (!v.marketEnabled)
        v.marketChecked = false;
    v.marketTol.enabled = v.marketEnabled && v.marketChecked;
    v.openPrice.enabled = editable && !v.marketChecked && (opening || i == ccOcoPoints || i == ccOcoPrice);
    // Not done for a closing order: BuildComboChange takes the limit of a closing stop from this
    // text even though the edit is disabled.
    if (opening && !v.openPrice.enabled)
        v.openPrice.text.clear();
    return panels;
}

std::string ComboStopLimitText(const TComboValues& v)
{
    if (v.kind != kCondTriggerFollowUp || !IsStopClose(v.closeType))
        return v.openPrice.text;
    const TProduct* product = FindProduct(v.prodCode.c_str());
    if (!product || !IsPriceText(v.stopLoss.text, product->Decimals) ||
        !IsPriceText(v.stopLossTol.text, product->Decimals))
        return {};
    // The sum is made in 64 bits and clamped before it is narrowed, so extreme input cannot wrap.
    // A level of 100 with tolerance 3 gives 103 for a buy and 97 for a sell, the reverse of the
    // subtraction in ComboValuesOf.
    const int64_t level = PriceTextToInt(v.stopLoss.text, product->Decimals);
    const int64_t tolerance = PriceTextToInt(v.stopLossTol.text, product->Decimals);
    const int64_t limit = v.side == 'B' ? level + tolerance : level - tolerance;
    return FormatPrice(static_cast<int32_t>(std::clamp<int64_t>(limit, INT32_MIN, INT32_MAX)),
                       product->Decimals, product->TickSize > 0 ? product->TickSize : 1);
}

bool CheckComboFields(const TCheckPrompt& prompt, const TComboValues& v)
{
    if (!CheckCurrentAccount(prompt, v.accNo))
        return false;
    if (v.accNo.empty())
        return prompt.Refuse(Text(txt::InvalidAccount));
    const TProduct* product = FindProduct(v.prodCode.c_str());
    if (!product)
        return prompt.Refuse(Text(txt::InvalidProduct));
    TComboCheck c{prompt, v, *product};
    GetProductDeviation(*product, &c.rate, &c.amount, &c.maxLots);
    // A result other than 0 means that no price could be had. Both sides are fetched before any
    // field is judged, so the later checks share one pair of prices.
    if (GetDefaultOrderPrice(v.prodCode.c_str(), 'B', &c.bid, 0) != 0 ||
        GetDefaultOrderPrice(v.prodCode.c_str(), 'S', &c.ask, 0) != 0)
        return prompt.Refuse(Text(txt::MarketPriceNotAvailable));
    // The order matters: the first check sets the limit that the second measures from. The first
    // failure ends the chain, so the user sees one refusal at a time.
    return CheckOpenPrice(c) && CheckCloseValues(c) && CheckComboQty(c);
}

TAccOrder BuildComboChange(const TAccOrder& order, const TComboValues& v)
{
    // Starts from a copy, so everything the dialog does not show keeps its value.
    TAccOrder n = order;
    const int32_t i = v.closeType;
    // An order whose close code the dialog cannot show goes back unchanged, because its condition
    // values could not be rebuilt.
    if (i < 0 || i >= ccCloseTypeCount)
        return n;
    // Uses the order's own decimals, as ComboValuesOf did, so an untouched text returns to the
    // number it came from.
    auto price = [&](const TFieldText& field) { return PriceTextToInt(field.text, order.DecInPrice); };
    n.Price = price(v.openPrice);
    n.Qty = static_cast<int32_t>(
        std::clamp<int64_t>(ScaledQtyTextToInt64(v.qty.text, Multiplier(v.prodCode)), 0, INT32_MAX));
    const int32_t step = v.trailChecked && v.trailStop.enabled ? price(v.trailStop) : 0;
    if (v.kind == kCondOpenClose) {
        if (v.stopOrderChecked) {
            if (v.stopPrice.enabled)
                n.StopPrice = price(v.stopPrice);
            if (v.stopOrderIndex == 0 || v.stopOrderIndex == 1)
                n.StopType = v.stopOrderIndex == 0 ? 'U' : 'D';
        } else {
            n.StopType = 0;
            n.StopPrice = 0;
        }
        if (v.marketChecked) {
            int32_t market = 0;
            // Takes the opposite side of the market: a buy starts from the ask and a sell from the
            // bid. With an ask of 100 and a tolerance of 2 the buy is priced at 102. This replaces
            // the price read from the edit above, which is shut while market pricing is ticked.
            GetDefaultOrderPrice(v.prodCode.c_str(), order.BuySell == 'B' ? 'S' : 'B', &market, 0);
            const int32_t tolerance = price(v.marketTol);
            n.Price = order.BuySell == 'B' ? market + tolerance : market - tolerance;
        }
        if (IsStopClose(i)) {
            // The step selects the code as well as filling UpPrice: ccStopPoints with a step of 5
            // gives kCloseTrailPoints, with 0 it gives kCloseStopPoints.
            n.UpLevel = OpenCloseKind(i, step);
            n.UpPrice = step;
            n.DownLevel = price(v.stopLoss);
            n.DownPrice = price(v.stopLossTol);
        } else {
            n.UpLevel = OpenCloseKind(i, 0);
            n.UpPrice = price(v.profit);
            // Both zeros are needed, since ComboCloseTypeOf would read any other value as an OCO
            // close.
            n.DownLevel = IsProfitOnly(i) ? 0 : price(v.loss);
            n.DownPrice = IsProfitOnly(i) ? 0 : price(v.lossTol);
        }
    } else if (i == ccOcoPoints || i == ccOcoPrice) {
        // The points code is written for either OCO type, as it is the one that ComboCloseTypeOf
        // accepts for a closing order.
        n.UpLevel = kCloseOcoPoints;
        n.UpPrice = 0;
        n.DownLevel = price(v.stopLoss);
        n.DownPrice = price(v.stopLossTol);
    } else if (IsStopClose(i)) {
        // The tolerance is not stored by itself; it reaches the order as the distance between
        // Price, set above, and this level.
        n.StopPrice = price(v.stopLoss);
        n.UpPrice = step;
    }
    if (v.timeToClose)
        n.SchedTime = static_cast<int32_t>(v.closeTime);
    return n;
}

// Profit-only types give the same code as OCO, so the caller must also zero the loss values to
// keep them apart. The step matters for the stop types alone.
int32_t OpenCloseKind(int32_t closeType, int32_t trailStep)
{
    switch (closeType) {
    case ccOcoPoints:
    case ccProfitPoints:
        return kCloseOcoPoints;
    case ccOcoPrice:
    case ccProfitPrice:
        return kCloseOcoPrice;
    case ccStopPoints:
        return trailStep != 0 ? kCloseTrailPoints : kCloseStopPoints;
    case ccStopPrice:
        return trailStep != 0 ? kCloseTrailPrice : kCloseStopPrice;
    default:
        return 0;
    }
}
