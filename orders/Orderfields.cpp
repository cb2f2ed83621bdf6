/*
 * Checks the texts of an order form before they become an order, and supplies the form's condition
 * list, validity count, order value and tidied quantity. CheckOrderFields runs the checks in a
 * fixed sequence (account, condition, product, price, quantity, value limit, then the fields of
 * the chosen condition and the reference) and stops at the first refusal or No. It gathers the
 * product, its tick, the deviation limits and the market prices in one TCheckContext, which the
 * helpers read. Prices are compared as integers with the product's implied decimals, quantities
 * after the trade class multiplier is applied.
 */
#include "orders/Orderfields.h"

#include "core/Commondata.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Ccyrate.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Valuetext.h"
#include "orders/Maxqty.h"
#include "orders/Ordertexts.h"
#include "orders/Proddevdata.h"

#include <cstdio>
#include <cstring>
#include <iterator>

using namespace qm::ordertext;

namespace {

// Exactly 8 characters still pass; 9 are refused.
constexpr size_t kBrokerIdMax = 8;
// Taken from the order record itself, so the limit follows the field if its size changes.
constexpr size_t kRefMax = sizeof(TAccOrder::Ref);

// Any one of these rights is enough.
bool HasGtcRights()
{
    return HasRight(Right::OptionTrading) || HasRight(Right::Derivatives) ||
           HasRight(Right::OptionPositions) || HasRight(Right::GtcOrders);
}

// The first 16 characters of a typed code, zero-padded.
void CodeKey(char (&key)[kCodeSize], const std::string& text)
{
    // A code that fills the whole key leaves no terminating zero, so the key is a fixed-size array
    // and not a C string.
    std::memset(key, 0, sizeof key);
    std::memcpy(key, text.data(), std::min(text.size(), sizeof key));
}

// The parts of one order that every later step reads.
struct TCheckContext {
    const TCheckPrompt& prompt;
    const TOrderFieldValues& fields;
    const TProduct& product;
    int32_t tick;
    double rate = 0;
    double amount = 0;
    int32_t maxLots = 0;
    int32_t bid = 0;
    int32_t ask = 0;

    bool Refuse(TextId id) const { return prompt.Refuse(Text(id)); }
    bool IsPrice(const std::string& text) const { return IsPriceText(text, product.Decimals); }
    // Gives an integer with implied decimals: 10.05 is 1005 with two decimals. Callers test
    // IsPrice first.
    int32_t Price(const std::string& text) const { return PriceTextToInt(text, product.Decimals); }
    // Does not validate the text itself. It relies on CheckOrderFields having accepted the price
    // before a helper gets here, and a disabled price counts as 0.
    int32_t LimitPrice() const { return fields.price.enabled ? Price(fields.price.text) : 0; }
    bool Spread() const { return IsSpreadType(product.ProductType); }

    // Below the bid reference, then over the ask reference.
    bool ConfirmAgainstMarket(const std::string& label, int32_t value) const
    {
        // A No to the lower question ends the check before the upper one is asked.
        return ConfirmBelowDeviation(prompt, label, value, bid, rate, amount, product.Decimals, tick) &&
               ConfirmOverDeviation(prompt, label, value, ask, rate, amount, product.Decimals, tick);
    }
    bool ConfirmRange(const std::string& label, int32_t difference) const
    {
        return ConfirmDeviationRange(prompt, label, difference, LimitPrice(), rate, amount, product.Decimals,
                                     tick);
    }
    // An enabled offset: refused when not a price or below the floor
    // (0 allowed or not), then held to the range.
    bool CheckOffset(const TFieldText& field, TextId errorId, bool zeroAllowed,
                     const std::string& label) const
    {
        if (!field.enabled)
            return true;
        if (!IsPrice(field.text))
            return Refuse(errorId);
        const int32_t value = Price(field.text);
        if (value < 0 || (value == 0 && !zeroAllowed))
            return Refuse(errorId);
        return ConfirmRange(label, value);
    }
};

// Runs before the deviation limits and market prices are loaded, so it may use only the form
// fields and the product. The stop choice and price are ignored while the stop box is unchecked.
bool CheckNormal(const TCheckContext& c)
{
    const TOrderFieldValues& f = c.fields;
    if (f.validity.enabled && !CheckValidityChoice(c.prompt, f.validity.index, f.specDate))
        return false;
    return !f.stopOrderChecked ||
           CheckStopFields(c.prompt, f.stopOrderIndex, f.stopPrice, c.product.Decimals, false);
}

// Goes through side, trigger level, tolerance and trailing step in that order, skipping disabled
// fields. The level is a price and is measured against the market, except for spreads; the
// tolerance is a distance and is measured as a range around the limit price.
bool CheckStop(const TCheckContext& c)
{
    const TOrderFieldValues& f = c.fields;
    if (f.stopSide.enabled && f.stopSide.index < 0)
        return c.Refuse(txt::SelectBuySellFirst);
    if (f.stopLevel.enabled) {
        if (!c.IsPrice(f.stopLevel.text))
            return c.Refuse(txt::InvalidTriggerLevel);
        if (!c.Spread() && !c.ConfirmAgainstMarket(Text(txt::Level), c.Price(f.stopLevel.text)))
            return false;
    }
    if (f.stopTol.enabled) {
        if (!c.IsPrice(f.stopTol.text))
            return c.Refuse(txt::InvalidStopTolerance);
        if (!c.ConfirmRange(Text(txt::Toler), c.Price(f.stopTol.text)))
            return false;
    }
    // The price test must come first, so that the conversion sees only valid text. A step of 0 is
    // refused, since the stop would never move.
    if (f.trailStep.enabled && (!c.IsPrice(f.trailStep.text) || c.Price(f.trailStep.text) <= 0))
        return c.Refuse(txt::InvalidTrailingStopStepSize);
    return true;
}

bool CheckBullBear(const TCheckContext& c)
{
    const TOrderFieldValues& f = c.fields;
    if (f.bbValidity.enabled && (f.bbValidity.index < 0 || f.bbValidity.index > 2))
        return c.Refuse(txt::InvalidValidity);
    char marketToler[256];
    std::snprintf(marketToler, sizeof marketToler, "%.100s %.100s", GetLangText(txt::ConditionMarket),
                  GetLangText(txt::MarketToler));
    // Profit and loss must be above 0, while the two tolerances may be 0. The chain stops at the
    // first field that is refused or declined, so the user sees one problem at a time.
    return c.CheckOffset(f.profit, txt::InvalidProfit, false, Text(txt::Profit)) &&
           c.CheckOffset(f.loss, txt::InvalidLoss, false, Text(txt::Loss)) &&
           c.CheckOffset(f.lossTol, txt::InvalidLossTolerance, true, Text(txt::LossToler)) &&
           c.CheckOffset(f.openTol, txt::InvalidMarketTolerance, true, marketToler);
}

bool CheckOco(const TCheckContext& c)
{
    const TOrderFieldValues& f = c.fields;
    if (f.ocoSide.enabled && f.ocoSide.index < 0)
        return c.Refuse(txt::OrderSelectBuySellFirst);
    if (f.ocoLevel.enabled) {
        if (!c.IsPrice(f.ocoLevel.text))
            return c.Refuse(txt::InvalidOcoStop);
        // The stop level is an absolute price, hence the market comparison; the tolerance below is
        // an offset and goes through the range check.
        if (!c.Spread() && !c.ConfirmAgainstMarket(Text(txt::OrderStop), c.Price(f.ocoLevel.text)))
            return false;
    }
    return c.CheckOffset(f.ocoTol, txt::InvalidOcoTolerance, true, Text(txt::OcoToler));
}

bool CheckBooking(const TCheckContext& c)
{
    const TOrderFieldValues& f = c.fields;
    if (f.execBrokerId.enabled && f.execBrokerId.text.size() > kBrokerIdMax)
        return c.Refuse(txt::ExecutionBrokerIdTooLong);
    if (f.clearBrokerId.enabled && f.clearBrokerId.text.size() > kBrokerIdMax)
        return c.Refuse(txt::ClearingBrokerIdTooLong);
    return true;
}

// Writes *qty only on success. The parsed quantity must lie between 1 and kMaxOrderQty; exceeding
// the user's limit is a question, whereas breaking the board lot is a refusal.
bool CheckQuantity(const TCheckContext& c, int32_t code, int64_t* qty)
{
    const double scale = GetTradeClassMultiplier(c.product);
    bool valid = false;
    const int64_t q = ParseScaledQtyText(c.fields.qty, scale, &valid);
    if (!valid || q <= 0 || q > kMaxOrderQty)
        return c.Refuse(txt::OrderInvalidQuantity);
    const int64_t lot = c.product.LotSize;
    // The limit is kept in lots: 5 lots of 100 make 500, so 600 asks and 500 does not. A limit of
    // 0 means none. The product is computed in 64 bits because lot is an int64_t.
    if (c.maxLots != 0 && q > c.maxLots * lot) {
        char text[512];
        // The limit is scaled back, so the question shows it in the units the user typed.
        std::snprintf(text, sizeof text, "%.100s%s%.100s", GetLangText(txt::OverQuantityLimit),
                      ScaledQtyStr(c.maxLots * lot, scale).c_str(), GetLangText(txt::Continue));
        if (!c.prompt.Ask(text))
            return false;
    }
    // Normal orders, trade bookings and manual trades may have odd quantities: 150 with a lot of
    // 100 passes for them and is refused for the other conditions. The test for 0 keeps the
    // remainder from dividing by zero.
    const bool heldToLot = code != ocNormal && code != ocTradeBooking && code != ocManualTrade;
    if (heldToLot && lot != 0 && q % lot != 0)
        return c.Refuse(txt::NotInBoardLot);
    *qty = q;
    return true;
}

bool CheckValueLimit(const TCheckContext& c, int64_t qty)
{
    // Without an enabled price there is nothing to value the order at, so the limit is not
    // applied.
    return !c.fields.price.enabled ||
           ConfirmOrderValueLimit(c.prompt, qty, c.LimitPrice(), c.product.Decimals, c.product.ContractSize);
}

} // namespace

// Maps a row of the list to its condition code. The -1 for a row outside the list, such as no
// selection, is what CheckOrderFields refuses as a missing condition.
int32_t TConditionTable::ConditionOfIndex(int32_t index) const
{
    return index >= 0 && index < count ? codes[static_cast<size_t>(index)] : -1;
}

// The inverse of ConditionOfIndex; a code this user is not offered also gives -1.
int32_t TConditionTable::IndexOfCondition(int32_t code) const
{
    if (code < 0 || code > ocIceberg)
        return -1;
    for (int32_t i = 0; i < count; ++i)
        if (codes[static_cast<size_t>(i)] == code)
            return i;
    return -1;
}

// The order of the add calls is the order of the rows, so an index has a meaning only with the
// table it came from. A user with just the Oco and ManualTrade rights gets normal, OCO and manual
// trade at 0, 1 and 2. BookingOnly drops the normal and conditional entries but leaves the last
// two to their own rights. At most eight codes are added, and add does not check the array's
// bounds.
TConditionTable BuildConditionTable()
{
    TConditionTable table;
    auto add = [&](int32_t code) { table.codes[static_cast<size_t>(table.count++)] = code; };
    if (!HasRight(Right::BookingOnly)) {
        add(ocNormal);
        const std::pair<Right, int32_t> offered[] = {{Right::EnhancedStop, ocEnhancedStop},
                                                     {Right::Oco, ocOco},
                                                     {Right::BullBear, ocBullBear},
                                                     {Right::TimeToSend, ocTimeToSend},
                                                     {Right::Iceberg, ocIceberg}};
        for (const auto& [right, code] : offered)
            if (HasRight(right))
                add(code);
    }
    if (HasRight(Right::TradeBooking))
        add(ocTradeBooking);
    if (HasRight(Right::ManualTrade))
        add(ocManualTrade);
    return table;
}

std::string ConditionCodeName(int32_t code)
{
    // Indexed by condition code. The assertion below catches a wrong number of names but not a
    // wrong order, so a new name must go in at its code's position.
    static constexpr TextId kNames[] = {txt::Normal,       txt::HigherToSend,   txt::LowerToSend,
                                        txt::TimeToSend,   txt::BullBear,       txt::OcoCondition,
                                        txt::TradeBooking, txt::StockCondition, txt::ManualTrade,
                                        txt::EnhancedStop, txt::Iceberg};
    static_assert(std::size(kNames) == ocIceberg + 1);
    return code >= ocNormal && code <= ocIceberg ? Text(kNames[code]) : std::string();
}

int32_t ValidityItemCount()
{
    return HasGtcRights() ? 5 : 3;
}

bool CheckOrderFields(const TCheckPrompt& prompt, const TOrderFieldValues& f, bool checkRef)
{
    // An account marked as given skips the check against the current one, but an empty account
    // number is refused either way.
    if (!f.accountGiven && !CheckCurrentAccount(prompt, f.accNo))
        return false;
    if (f.accNo.empty())
        return prompt.Refuse(Text(txt::InvalidAccount));
    if (f.condition < 0)
        return prompt.Refuse(Text(txt::PleaseSelectCondition));
    char key[kCodeSize];
    CodeKey(key, f.prodCode);
    const TProduct* product = FindProduct(key);
    if (product == nullptr)
        return prompt.Refuse(Text(txt::InvalidProduct));
    // Only the first four members are set here; the limits and market prices follow further down.
    TCheckContext c{prompt, f, *product, GetProductTick(*product)};
    if (f.condition == ocNormal && !CheckNormal(c))
        return false;
    GetProductDeviation(*product, &c.rate, &c.amount, &c.maxLots);
    // Both reference prices must be obtainable even when the price field is disabled, because the
    // stop and OCO levels use them too. A price of 0 is not a failure here: it means no market and
    // is handled below.
    if (GetDefaultOrderPrice(key, 'B', &c.bid, 0) != 0 || GetDefaultOrderPrice(key, 'S', &c.ask, 0) != 0)
        return c.Refuse(txt::MarketPriceNotAvailable);
    if (f.price.enabled) {
        if (!c.IsPrice(f.price.text))
            return c.Refuse(txt::InvalidPrice);
        // With no rate and no amount, or for a spread, both the deviation questions and the one
        // about a missing market are skipped.
        if ((c.rate != 0 || c.amount != 0) && !c.Spread()) {
            if (!c.ConfirmAgainstMarket(Text(txt::Price), c.Price(f.price.text)))
                return false;
            if (c.bid == 0 && c.ask == 0 && !prompt.Ask(Text(txt::NoMarketPriceContinue)))
                return false;
        }
    }
    int64_t qty = 0;
    // The quantity check comes first because it fills qty; the short circuit keeps the value limit
    // from running on a quantity that was refused.
    if (!CheckQuantity(c, f.condition, &qty) || !CheckValueLimit(c, qty))
        return false;
    switch (f.condition) {
    case ocHigherToSend:
    case ocLowerToSend:
    case ocEnhancedStop:
        if (!CheckStop(c))
            return false;
        break;
    case ocBullBear:
        if (!CheckBullBear(c))
            return false;
        break;
    case ocOco:
        if (!CheckOco(c))
            return false;
        break;
    case ocTradeBooking:
        if (!CheckBooking(c))
            return false;
        break;
    // Normal orders had their own check above; the remaining conditions have no further fields to
    // check here.
    default:
        break;
    }
    // checkRef governs just this test of the first character; the length limit below applies
    // regardless.
    if (checkRef && !f.ref.empty() && f.ref.front() == '_')
        return prompt.Refuse("Reference cannot start with special charater!");
    // The order record holds 16 bytes of reference: a longer one is refused, not cut.
    if (f.ref.size() > kRefMax)
        return prompt.Refuse(Text(txt::ReferenceTooLong));
    return true;
}

// Returns false and leaves *value untouched unless the product is of a supported type, the price
// is enabled and valid, and the quantity parses. For example, 500 at 10.05 with a contract size
// and an account rate of 1 gives 5025.
bool OrderValue(const std::string& prodCode, const TFieldText& price, const std::string& qty, double* value)
{
    char key[kCodeSize];
    CodeKey(key, prodCode);
    const TProduct* product = FindProduct(key);
    if (product == nullptr || !(IsSecuritiesType(product->ProductType) || product->ProductType == 5) ||
        !price.enabled || !IsPriceText(price.text, product->Decimals))
        return false;
    bool valid = false;
    const int64_t q = ParseScaledQtyText(qty, GetTradeClassMultiplier(*product), &valid);
    if (!valid)
        return false;
    *value = static_cast<double>(q) *
             IntToPrice(PriceTextToInt(price.text, product->Decimals), product->Decimals, false) *
             product->ContractSize * ProductToAccountRate(*product); // a missing rate shows 0
    return true;
}

// Rewrites a typed quantity in the standard format by parsing and printing it with the same
// multiplier. Text that does not parse stays as typed. Range, limit and board lot are left to
// CheckQuantity.
bool NormalizeQtyText(const std::string& prodCode, std::string& qty)
{
    char key[kCodeSize];
    CodeKey(key, prodCode);
    const double scale = GetTradeClassMultiplierByCode(key);
    bool valid = false;
    const int64_t q = ParseScaledQtyText(qty, scale, &valid);
    if (!valid)
        return false;
    qty = ScaledQtyStr(q, scale);
    return true;
}
