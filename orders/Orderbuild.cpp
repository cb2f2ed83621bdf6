/*
 * Turns the values of the order entry form into an order record and takes it through the checks to
 * the request queue. SendEntryOrder checks the condition list, the right and the fields,
 * BuildOrder fills the common part and branches by condition, and SendBuiltOrder runs the last
 * checks and hands the order over. Prices are whole numbers scaled by the product's decimals, so
 * 10.00 with two decimals is 1000. The up and down levels and prices change their meaning with the
 * condition, so a builder must fill them to match. The builders rely on BuildOrder having cleared
 * the record and set side, price and quantity first.
 */
#include "orders/Orderbuild.h"

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Replymsg.h"
#include "links/Valuetext.h"
#include "orders/Orderconfirm.h"
#include "orders/Ordertexts.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

using namespace qm::ordertext;

namespace {

constexpr int32_t kAuctionPrice = INT32_MAX;
constexpr char kCondIceberg = 7;

// Fills the whole field: short text is padded with zero bytes and long text is cut. Text of N or
// more characters leaves no terminator, so the field must be read by its length.
template <size_t N> void CopyText(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N));
}

int32_t Price(const TProduct& product, const TFieldText& field)
{
    return PriceTextToInt(field.text, product.Decimals);
}

// The boxes are applied in sequence and a later one overrides an earlier one: with auction and
// market both checked, the order goes out as a market order at price 0. DecInPrice must already be
// set, because the stop price is scaled with it.
void BuildNormal(const TOrderEntryValues& v, TAccOrder& order)
{
    order.ValidType = static_cast<char>(v.fields.validity.index);
    // Validity 4 is the one that carries a date, so SpecTime stays 0 for the others.
    if (v.fields.validity.index == 4)
        order.SpecTime = static_cast<int32_t>(v.fields.specDate);
    if (v.auction) {
        order.Price = kAuctionPrice;
        order.OrderType = kOrderTypeAuction;
    }
    if (v.market) {
        order.Price = 0;
        order.OrderType = kOrderTypeMarket;
    }
    if (!v.fields.stopOrderChecked)
        return;
    static constexpr char kStopTypes[] = {'L', 'U', 'D'};
    order.CondType = kCondStop;
    order.StopPrice = PriceTextToInt(v.fields.stopPrice, order.DecInPrice);
    // Items 0, 1 and 2 pick L, U and D from the table. The stop-market item, 3, lies outside it
    // and is handled on its own below.
    const int32_t item = v.fields.stopOrderIndex;
    if (item >= 0 && item < 3)
        order.StopType = kStopTypes[item];
    if (HasRight(Right::StopMarket) && item == kStopMarketItem) {
        order.Price = 0;
        order.OrderType = kOrderTypeMarket;
        order.StopType = 'L';
    }
}

// A limit order off the board lot goes out as an odd-lot order where the
// user may send those.
void ApplyOddLot(const TProduct& product, TAccOrder& order)
{
    const int32_t lot = product.LotSize;
    const bool allowed = order.BuySell == 'B' ? HasRight(Right::OddLotBuy) : HasRight(Right::OddLotSell);
    // With a lot of 100, a quantity of 150 leaves 50 and becomes an odd-lot order, while 200 stays
    // a limit order. Testing lot > 1 first also keeps a lot size of 0 away from the division.
    if (MachineOptions.AutoOddLotOrder && lot > 1 && order.OrderType == 0 && order.CondType == 0 &&
        order.ValidType == 0 && allowed && order.Qty % lot != 0)
        order.OrderType = kOrderTypeOddLot;
}

void BuildStop(const TProduct& product, const TOrderEntryValues& v, int32_t code, TAccOrder& order)
{
    order.StopPrice = Price(product, v.fields.stopLevel);
    order.CondType = kCondStop;
    // U waits for a higher price and D for a lower one; the enhanced stop takes L and is the only
    // one that goes on to the date and trailing settings below.
    order.StopType = code == ocHigherToSend ? 'U' : code == ocLowerToSend ? 'D' : 'L';
    if (code != ocEnhancedStop)
        return;
    if (v.stopGtd) {
        order.ValidType = 4;
        order.SpecTime = static_cast<int32_t>(v.stopGtdDate);
    }
    if (v.trailStop) {
        order.CondType = kCondTrailingStop;
        const int32_t step = Price(product, v.fields.trailStep);
        int32_t reference = 0;
        (void)GetDefaultOrderPrice(product.ProductCode, 0, &reference, 0);
        // A trailing stop spreads three values over the level fields, mirrored by side. A sell
        // with stop 950, reference 1000 and step 10 gets DownPrice 950, DownLevel 1000 and UpLevel
        // 10; a buy uses UpPrice, UpLevel and DownLevel instead.
        if (order.BuySell == 'S') {
            order.DownPrice = order.StopPrice;
            order.DownLevel = reference;
            order.UpLevel = step;
        } else {
            order.UpPrice = order.StopPrice;
            order.UpLevel = reference;
            order.DownLevel = step;
        }
    }
}

// The opening price must be final before SetBullBearValues runs, because the levels are measured
// from order.Price. CondType is left at zero, so the filled levels are what sets this order apart
// from a plain one.
int BuildBullBear(const TCheckPrompt& prompt, const TProduct& product, const TOrderEntryValues& v,
                  bool applyMarketTolerance, TAccOrder& order)
{
    // A negative index, as with no item selected, becomes validity 0.
    order.ValidType = static_cast<char>(std::max(v.fields.bbValidity.index, 0));
    const int64_t profit = Price(product, v.fields.profit);
    const int64_t loss = Price(product, v.fields.loss);
    const int64_t lossTol = Price(product, v.fields.lossTol);
    if (v.bbMarket) {
        int32_t market = 0;
        // The price is asked for the opposite side, the one this order would trade against. A
        // price of 0 counts as no price, since levels around it would be meaningless.
        if (GetDefaultOrderPrice(product.ProductCode, OppositeSide(order.BuySell), &market, 0) != 0 ||
            market == 0) {
            prompt.Refuse("Market Price cannot be obtained!");
            return -1;
        }
        int64_t price = market;
        if (applyMarketTolerance) {
            const int64_t tolerance = Price(product, v.fields.openTol);
            // The tolerance makes the price worse for the user so that it can still trade: at a
            // market of 1000 with tolerance 5, a buy goes out at 1005 and a sell at 995.
            price += order.BuySell == 'B' ? tolerance : -tolerance;
        }
        order.Price = static_cast<int32_t>(std::clamp<int64_t>(price, INT32_MIN, INT32_MAX));
    }
    SetBullBearValues(order, profit, loss, lossTol);
    return 0;
}

void BuildOco(const TProduct& product, const TOrderEntryValues& v, TAccOrder& order)
{
    SetOcoValues(order, Price(product, v.fields.ocoLevel), Price(product, v.fields.ocoTol));
}

// Twelve blanks and four zero bytes; the indicator at 5, the broker number at 8-11.
void BuildManualTrade(const TOrderEntryValues& v, TAccOrder& order)
{
    static constexpr char kIndicators[] = "MRLV";
    std::memset(order.Ref2, ' ', 12);
    std::memset(order.Ref2 + 12, 0, 4);
    // An index outside the four indicators leaves the blank in place.
    if (v.tradeIndex >= 0 && v.tradeIndex < 4)
        order.Ref2[5] = kIndicators[v.tradeIndex];
    // Missing broker digits become zero bytes, not blanks: "12" is stored as 1, 2 and two zero
    // bytes. Characters after the fourth are dropped.
    for (size_t i = 0; i < 4; ++i)
        order.Ref2[8 + i] = i < v.brokerNo.size() ? v.brokerNo[i] : 0;
}

void BuildBooking(const TOrderEntryValues& v, TAccOrder& order)
{
    char text[32];
    // The first broker is padded or cut to exactly eight characters, so the second starts at
    // position 8: EX1 and CLR2 give EX1, five blanks, CLR2.
    std::snprintf(text, sizeof text, "%-8.8s%.8s", v.fields.execBrokerId.text.c_str(),
                  v.fields.clearBrokerId.text.c_str());
    std::string trimmed = text;
    // For a text of blanks only, the search returns npos, which wraps to 0 when 1 is added, so the
    // whole text is erased.
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    CopyText(order.Ref2, trimmed);
}

// The iceberg's visible quantity goes out as a whole number in a 32-bit
// field: a text that is no such number, or one beyond the largest order
// quantity, is refused rather than cut. An empty text shows nothing.
bool VisibleQty(const std::string& text, int32_t* qty)
{
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        // Checked after each digit, so the value never grows far beyond the limit and even a very
        // long text cannot overflow the 64-bit sum.
        if (value > kMaxOrderQty)
            return false;
    }
    *qty = static_cast<int32_t>(value);
    return true;
}

} // namespace

bool ConditionAllowed(int32_t code)
{
    switch (code) {
    case ocTimeToSend:
        return HasRight(Right::TimeToSend);
    case ocBullBear:
    case ocOco:
        return HasRight(Right::Oco);
    case ocIceberg:
        return HasRight(Right::Iceberg);
    default:
        return true;
    }
}

// Reads the side from the order, so BuySell must be set before the call. A buy with level 1050 and
// tolerance 10 gets UpLevel 1050 and UpPrice 1060; a sell with level 950 and tolerance 10 gets
// DownLevel 950 and DownPrice 940. Clearing the other side matters when a record is filled a
// second time.
void SetOcoValues(TAccOrder& order, int32_t level, int32_t tolerance)
{
    order.CondType = kCondOco;
    if (order.BuySell == 'B') {
        order.UpLevel = level;
        order.UpPrice = level + tolerance;
        order.DownLevel = order.DownPrice = 0;
    } else {
        order.UpLevel = order.UpPrice = 0;
        order.DownLevel = level;
        order.DownPrice = level - tolerance;
    }
}

// Use the order and the inactive flag only after a result of 0: a failure can leave the order
// untouched or partly filled, and the flag is written at the very end.
int BuildOrder(const TCheckPrompt& prompt, const TOrderEntryValues& v, char side, bool applyMarketTolerance,
               char (&account)[16], TAccOrder& order, bool* inactive)
{
    const int32_t code = v.fields.condition;
    CopyText(account, v.fields.accNo);
    // Zero-padded to the full code size because the whole key, not just its text, is copied into
    // ProdCode.
    char key[kCodeSize] = {};
    CopyText(key, v.fields.prodCode);
    const TProduct* product = FindProduct(key);
    if (product == nullptr)
        return -1;
    const double scale = GetTradeClassMultiplier(*product);
    order = TAccOrder{};
    order.DecInPrice = product->Decimals;
    order.BuySell = side;
    std::memcpy(order.ProdCode, key, sizeof key);
    order.Price = Price(*product, v.fields.price);
    // Held in 64 bits until clamped: a negative quantity becomes 0 and an oversized one INT32_MAX,
    // instead of wrapping.
    order.Qty =
        static_cast<int32_t>(std::clamp<int64_t>(ScaledQtyTextToInt64(v.fields.qty, scale), 0, INT32_MAX));
    CopyText(order.Ref, v.fields.ref);
    if (v.tPlus1)
        order.Flags |= kOrderFlagTPlus1;
    switch (code) {
    case ocNormal:
        BuildNormal(v, order);
        // Must follow BuildNormal, since it looks at the order type, condition and validity set
        // there.
        ApplyOddLot(*product, order);
        break;
    case ocHigherToSend:
    case ocLowerToSend:
    case ocEnhancedStop:
        BuildStop(*product, v, code, order);
        break;
    case ocTimeToSend:
        order.SchedTime = static_cast<int32_t>(v.schedTime);
        order.CondType = kCondTime;
        break;
    case ocIceberg:
        // The visible quantity travels in SchedTime, the same field that holds the send time of a
        // timed order; CondType tells the two apart.
        if (!VisibleQty(v.visibleQty, &order.SchedTime)) {
            prompt.Refuse(Text(txt::InvalidVisibleQuantity));
            return -1;
        }
        order.CondType = kCondIceberg;
        break;
    case ocBullBear:
        if (BuildBullBear(prompt, *product, v, applyMarketTolerance, order) != 0)
            return -1;
        break;
    case ocOco:
        BuildOco(*product, v, order);
        break;
    case ocManualTrade:
        BuildManualTrade(v, order);
        break;
    case ocTradeBooking:
        BuildBooking(v, order);
        break;
    default:
        break;
    }
    *inactive = (code == ocNormal || code == ocBullBear) && v.inactive;
    return 0;
}

// Expects the final price in order.Price. For a buy at 1000 with profit 50, loss 30 and tolerance
// 5, both up values are 1050, DownLevel is 970 and DownPrice 965. The sums are made in 64 bits and
// only then clamped, so extreme inputs stop at the 32-bit limits.
void SetBullBearValues(TAccOrder& order, int64_t profit, int64_t loss, int64_t lossTolerance)
{
    auto clamp = [](int64_t value) {
        return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    };
    const int64_t base = order.Price;
    if (order.BuySell == 'B') {
        order.UpLevel = order.UpPrice = clamp(base + profit);
        order.DownLevel = clamp(base - loss);
        order.DownPrice = clamp(base - loss - lossTolerance);
    } else {
        order.DownLevel = order.DownPrice = clamp(base - profit);
        order.UpLevel = clamp(base + loss);
        order.UpPrice = clamp(base + loss + lossTolerance);
    }
}

std::string ManualTradeText(const std::string& shortCode)
{
    constexpr size_t kMaxShortCode = 40;
    std::string code;
    for (const char c : shortCode)
        if (std::isalnum(static_cast<unsigned char>(c)) && code.size() < kMaxShortCode)
            code += c;
    return ",,,," + code;
}

// The right and field checks are made here and not repeated in SendBuiltOrder, so a caller that
// goes there directly has to make them itself. Building comes after the field checks because it
// converts the texts without judging most of them.
TSendResult SendEntryOrder(const TCheckPrompt& prompt, const TConditionTable& table,
                           const TOrderEntryValues& v, char side)
{
    WriteLog("SendOrder");
    if (table.count == 0) {
        prompt.Refuse("Send order not allowed!");
        return TSendResult::Refused;
    }
    const int32_t code = v.fields.condition;
    if (!ConditionAllowed(code)) {
        prompt.Refuse(Text(txt::FunctionNotAllowed));
        return TSendResult::Refused;
    }
    if (!CheckOrderFields(prompt, v.fields, true))
        return TSendResult::Refused;
    char account[16];
    TAccOrder order{};
    bool inactive = false;
    if (BuildOrder(prompt, v, side, true, account, order, &inactive) != 0)
        return TSendResult::Refused;
    return SendBuiltOrder(prompt, code, account, order, inactive, v.shortCode);
}

TSendResult SendBuiltOrder(const TCheckPrompt& prompt, int32_t code, const char (&account)[16],
                           TAccOrder& order, bool inactive, const std::string& shortCode)
{
    // Bookings and manual trades take the trade type whatever the inactive flag says.
    const uint8_t requestType = code == ocTradeBooking || code == ocManualTrade ? kReqAddTrade
                                : inactive                                      ? kReqAddInactive
                                                                                : kReqAddOrder;
    bool mayTrigger = false;
    // The results point in different directions: CheckCrossTrade and CheckShortSell return true to
    // stop, the other two return true to go on. Evaluation ends at the first stop, so the user is
    // not asked to confirm an order that an earlier check has refused.
    if ((HasRight(Right::CrossCheck) && CheckCrossTrade(order)) ||
        !CheckConditionPrices(prompt, order, &mayTrigger) || !ConfirmRequest(requestType, account, order) ||
        CheckShortSell(order))
        return TSendResult::Refused;
    WriteLog("SendOrder Check Complete!");
    // One byte longer than the account, which may fill all 16 characters without a terminator.
    char accountText[17] = {};
    std::memcpy(accountText, account, sizeof account);
    const int result = code == ocManualTrade ? SendTradeActionReq(requestType, accountText, order, 0,
                                                                  ManualTradeText(shortCode).c_str())
                                             : AddReq(requestType, accountText, order, 0, 0, nullptr, 0);
    if (result != 0) {
        WriteLog("SendOrder AddReq Fail!");
        return TSendResult::SendFailed;
    }
    return TSendResult::Sent;
}
