/*
 * Turns the typed fields of a stored-order definition into a TStoreOrder record and back. The
 * caller fills a TOrderSettingFields, runs the Derive functions to complete the dependent texts,
 * then ConfirmOrderSetting, and then BuildStoreOrder or UpdateStoreOrder with the chosen side.
 * Both of these run FillCommon before FillCondition and add their own rules for validity and order
 * type. LoadOrderSetting goes the other way and calls the Derive functions itself. Prices travel
 * as integers scaled by the product's decimals, so "100.5" with one decimal is 1005.
 */
#include "strategy/Storeordersetting.h"

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"
#include "strategy/Storeordertbl.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

struct PriceValue {
    int32_t value = 0;
    bool valid = false;
};

// Unreadable text is reported through `valid` and not through the value, so a caller that must
// tell a bad price from a real 0 has to test the flag.
PriceValue ParsePrice(const std::string& text, int32_t decimals)
{
    PriceValue out;
    out.value = ParsePriceText(text, decimals, &out.valid);
    return out;
}

// An offset edit's ticks: its integer, or 0 for any other text.
int32_t TicksOf(const std::string& text)
{
    return IsIntegerText(text) ? static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)) : 0;
}

// The zero fill clears the tail of an earlier, longer text, which whole-field comparisons such as
// the one in DeleteByShortCut depend on. Text longer than 16 bytes is cut, and 16 bytes or more
// leave no terminator.
void CopySettingText(char (&field)[16], const std::string& text)
{
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field));
}

// Stops at 16 bytes because CopySettingText may fill the field completely and leave no zero to end
// it.
std::string SettingCodeText(const char (&field)[16])
{
    return std::string(field, strnlen(field, sizeof field));
}

// The price starts at 0 and the call's result is ignored, so 0 comes back when the call sets
// nothing.
int32_t DefaultPrice(const std::string& code)
{
    int32_t price = 0;
    (void)GetDefaultOrderPrice(code.c_str(), 0, &price, 0);
    return price;
}

// Index -1, the unselected state, and other values outside 0 to 2 give 0, the value of an order
// without a stop.
char StopTypeOfIndex(int32_t index)
{
    static constexpr char kTypes[] = {'L', 'U', 'D'};
    return index >= 0 && index < 3 ? kTypes[index] : 0;
}

// Inverse of StopTypeOfIndex: 'U' gives 1, and an unknown type gives -1, so a record without a
// stop type loads as no selection.
int32_t IndexOfStopType(char type)
{
    return type == 'L' ? 0 : type == 'U' ? 1 : type == 'D' ? 2 : -1;
}

// Unreadable text and a real zero both come back as 0, which lets ConfirmOrderSetting refuse the
// two with one test.
int64_t ScaledQty(const TOrderSettingFields& f)
{
    bool valid = false;
    const int64_t qty = ParseScaledQtyText(f.qty, GetTradeClassMultiplierByCode(f.product.c_str()), &valid);
    return valid ? qty : 0;
}

// The condition panels' values, shared by a new order and a change. The
// panels not chosen leave their fields as they are.
void FillCondition(const TOrderSettingFields& f, char side, const std::string& code, int32_t decimals,
                   TStoreOrder& rec)
{
    TAccOrder& order = rec.Order;
    const bool manual = !f.Following();
    // While following, the record starts from the default price, and FollowPrice later replaces it
    // from the market and the stored tick offsets.
    const int32_t market = manual ? 0 : DefaultPrice(code);
    const auto priceOr = [&](const std::string& text) {
        return manual ? ParsePrice(text, decimals).value : market;
    };
    switch (f.cond) {
    case TSettingCond::Normal:
        if (f.stopChecked) {
            order.StopPrice = priceOr(f.stopPrice);
            order.CondType = kCondStop;
            rec.StopPriceOffset = manual ? 0 : TicksOf(f.stopOffset);
            order.StopType = StopTypeOfIndex(f.stopTypeIndex);
        } else {
            // Clearing the stop values matters for a change, where the record may still carry a
            // stop from before.
            order.CondType = kCondNone;
            order.StopType = 0;
            order.StopPrice = 0;
        }
        break;
    case TSettingCond::EnhancedStop: {
        order.StopPrice = priceOr(f.level);
        rec.StopPriceOffset = manual ? 0 : TicksOf(f.levelOffset);
        // Without trailing this ends as the same condition as a checked stop in the Normal panel,
        // which is why LoadOrderSetting shows it there.
        order.CondType = kCondStop;
        order.StopType = 'L';
        if (f.trailing) {
            const int32_t step = ParsePrice(f.step, decimals).value;
            order.CondType = kCondTrailingStop;
            // A buy keeps the stop in UpPrice and the step in DownLevel, and a sell swaps the
            // directions. The level set to 0 is filled with a reference price by
            // BuildStoredRequest at sending time. A buy at 100.0 with step 0.3 and one decimal
            // stores UpPrice 1000 and DownLevel 3.
            if (side == 'B') {
                order.UpPrice = order.StopPrice;
                order.UpLevel = 0;
                order.DownLevel = step;
            } else {
                order.DownPrice = order.StopPrice;
                order.DownLevel = 0;
                order.UpLevel = step;
            }
        }
        break;
    }
    case TSettingCond::Oco: {
        rec.StopPriceOffset = manual ? 0 : TicksOf(f.ocoOffset);
        const int32_t level = priceOr(f.ocoLevel);
        const int32_t toler = ParsePrice(f.ocoToler, decimals).value;
        // The second price lies beyond the level by the tolerance, above it for a buy and below it
        // for a sell: a sell at 50.0 with tolerance 1.0 and one decimal stores DownLevel 500 and
        // DownPrice 490. The pair of the other direction is zeroed so that a change of side leaves
        // nothing behind.
        if (side == 'B') {
            order.UpLevel = level;
            order.UpPrice = level + toler;
            order.DownLevel = order.DownPrice = 0;
        } else {
            order.DownLevel = level;
            order.DownPrice = level - toler;
            order.UpLevel = order.UpPrice = 0;
        }
        order.CondType = kCondOco;
        break;
    }
    case TSettingCond::TimeToSend:
        // Drops the seconds: 1767232859 has a remainder of 59 and becomes 1767232800.
        order.SchedTime = static_cast<int32_t>(f.schedTime - f.schedTime % 60);
        order.CondType = kCondTime;
        break;
    }
}

// The fields every condition shares.
void FillCommon(const TOrderSettingFields& f, char side, const TProduct& product, TStoreOrder& rec)
{
    TAccOrder& order = rec.Order;
    const std::string code = SettingCodeText(product.ProductCode);
    CopySettingText(order.ProdCode, f.product);
    order.BuySell = side;
    order.DecInPrice = product.Decimals;
    order.Price = f.Following() ? DefaultPrice(code) : ParsePrice(f.price, product.Decimals).value;
    // A quantity that does not parse is stored as 0, so ConfirmOrderSetting has to run first.
    order.Qty = static_cast<int32_t>(ScaledQty(f));
    rec.PriceOffset = f.Following() ? TicksOf(f.priceOffset) : 0;
    CopySettingText(order.Ref, f.ref);
    // Resets the order type on a change too; BuildStoreOrder may turn it into an odd lot
    // afterwards.
    order.OrderType = kOrderTypeLimit;
    // Kept in upper case, and SendByShortCut compares the key exactly. The cast is needed since
    // toupper is undefined for negative char values.
    rec.ShortCut = f.functionKey && !f.hotkey.empty()
                       ? static_cast<char>(std::toupper(static_cast<unsigned char>(f.hotkey[0])))
                       : 0;
    rec.PriceFollow = f.follow;
    rec.TickSize = GetProductTick(product);
}

std::string Formatted(int32_t price, int32_t decimals, int32_t tick)
{
    return FormatPrice(price, decimals, tick);
}

} // namespace

// The prefix must stay the same as in DeleteByShortCut, which rebuilds this text to find the
// orders of a key. A one-character key gives 9 characters, which fits the 16-byte reference field.
std::string StoredOrderRef(const std::string& hotkey)
{
    return hotkey.empty() ? std::string() : "VQOrder_" + hotkey.substr(0, 20);
}

bool IsShortCutKey(char key)
{
    return std::isalnum(static_cast<unsigned char>(key)) != 0;
}

// Combines level, tolerance and side into the price, adding the tolerance for a buy and
// subtracting it for a sell. A manual buy with level 100.0, tolerance 0.5, one decimal and tick 1
// gives 1000 + 5, so "100.5" with offset 5. A sell following the ask with tolerance 0.50, two
// decimals and tick 10 gives "A-0.50" with offset -5.
void DeriveEnhancedStop(TOrderSettingFields& f, int32_t tick, int32_t decimals)
{
    // An empty price makes ConfirmOrderSetting refuse the fields until a side is chosen.
    if (f.stopSide == 0) {
        f.price.clear();
        return;
    }
    const int32_t k = f.Following() ? TicksOf(f.levelOffset) : 0;
    if (f.Following() && !IsIntegerText(f.levelOffset))
        f.levelOffset = "0";
    // The tick is a divisor below, so zero or less must stop here. The price texts then keep their
    // earlier content.
    if (FindProduct(f.product.c_str()) == nullptr || tick <= 0)
        return;
    const int32_t sign = f.stopSide == 'B' ? 1 : -1;
    const PriceValue level = ParsePrice(f.level, decimals);
    const PriceValue toler = ParsePrice(f.toler, decimals);
    if (!f.Following()) {
        const bool valid = level.valid && toler.valid;
        f.price = valid ? Formatted(level.value + sign * toler.value + k * tick, decimals, tick) : "";
        // Whole ticks: the integer division drops a remainder, so a tolerance of 25 with tick 10
        // counts as 2.
        f.priceOffset = std::to_string(valid ? k + sign * (toler.value / tick) : 0);
        return;
    }
    f.level = FollowText(f.follow, k * tick, decimals, tick);
    f.price = FollowText(f.follow, k * tick + sign * toler.value, decimals, tick);
    f.priceOffset = std::to_string(k + sign * (toler.value / tick));
}

// Works like DeriveEnhancedStop, but the result goes into a label and the order's own price is
// left alone. Three ticks of 10 above the ask with a buy tolerance of 20 and two decimals show
// "A+0.30" as the level and "A+0.50" as the label.
void DeriveOcoPrice(TOrderSettingFields& f, int32_t tick, int32_t decimals)
{
    if (f.ocoSide == 0) {
        f.ocoPriceLabel.clear();
        return;
    }
    const int32_t k = f.Following() ? TicksOf(f.ocoOffset) : 0;
    if (f.Following() && !IsIntegerText(f.ocoOffset))
        f.ocoOffset = "0";
    if (FindProduct(f.product.c_str()) == nullptr || tick <= 0)
        return;
    const int32_t sign = f.ocoSide == 'B' ? 1 : -1;
    const PriceValue toler = ParsePrice(f.ocoToler, decimals);
    if (!f.Following()) {
        const PriceValue level = ParsePrice(f.ocoLevel, decimals);
        // The order price takes no part in the sum, yet the label stays blank until that price is
        // readable too.
        const bool valid = ParsePrice(f.price, decimals).valid && level.valid && toler.valid;
        f.ocoPriceLabel = valid ? Formatted(level.value + sign * toler.value, decimals, tick) : "";
        return;
    }
    f.ocoLevel = FollowText(f.follow, k * tick, decimals, tick);
    f.ocoPriceLabel = FollowText(f.follow, k * tick + sign * toler.value, decimals, tick);
}

// The price is tested for being present and not for being a number, so a follow text such as
// "B-0.20" passes.
bool ConfirmOrderSetting(const TOrderSettingFields& f)
{
    if (f.product.empty() || f.price.empty() || f.qty.empty() || ScaledQty(f) == 0) {
        (void)AppMessageBox(GetLangText(txt::InputError), "", kMbOk);
        return false;
    }
    if ((f.cond == TSettingCond::EnhancedStop && f.stopSide == 0) ||
        (f.cond == TSettingCond::Oco && f.ocoSide == 0)) {
        (void)AppMessageBox("Please select buy or sell", "", kMbOk);
        return false;
    }
    return true;
}

// Works on a local record and assigns `out` at the end, so a failure leaves the caller's record
// untouched. The zeroed start gives validity 0 and the active state to the panels other than
// Normal.
bool BuildStoreOrder(const TOrderSettingFields& f, char side, int32_t number, TStoreOrder& out)
{
    const TProduct* product = FindProduct(f.product.c_str());
    if (product == nullptr)
        return false;
    TStoreOrder rec{};
    FillCommon(f, side, *product, rec);
    rec.StoredOrderNo = number;
    if (f.cond == TSettingCond::Normal) {
        rec.Order.ValidType = static_cast<char>(f.validity);
        if (f.validity == 4)
            rec.Order.SpecTime = static_cast<int32_t>(f.validDate);
        // 1 stands for an inactive order, and CellText and SendStoredOrder read it the same way.
        rec.Active = f.inactive ? 1 : 0;
    }
    FillCondition(f, side, f.product, product->Decimals, rec);
    const int32_t lot = product->LotSize;
    const bool rightOfSide = HasRight(side == 'B' ? Right::OddLotBuy : Right::OddLotSell);
    // Must come after FillCondition, which decides CondType. With the side's right, a quantity of
    // 150 at a lot of 100 leaves 50 over and makes the order an odd lot, while 200 would stay a
    // limit order.
    if (lot > 1 && rec.Order.CondType == kCondNone && rec.Order.ValidType == 0 && rightOfSide &&
        rec.Order.Qty % lot != 0)
        rec.Order.OrderType = kOrderTypeOddLot;
    out = rec;
    return true;
}

// Overwrites the record in place, so what the fields do not cover, such as the stored number,
// carries over. The product is looked up before the first write, which keeps a failed change
// without effect.
bool UpdateStoreOrder(const TOrderSettingFields& f, char side, TStoreOrder& rec)
{
    const TProduct* product = FindProduct(f.product.c_str());
    if (product == nullptr)
        return false;
    // Has to be read before FillCondition overwrites it.
    const char storedCond = rec.Order.CondType;
    FillCommon(f, side, *product, rec);
    if (f.cond == TSettingCond::Normal) {
        // The record's own validity decides here, not the one in the fields.
        if (rec.Order.ValidType == 4)
            rec.Order.SpecTime = static_cast<int32_t>(f.validDate);
        rec.Active = f.inactive ? 1 : 0;
    }
    TAccOrder& order = rec.Order;
    FillCondition(f, side, f.product, product->Decimals, rec);
    // Runs after FillCondition and tests the new condition, so the values just written for a
    // trailing stop, an OCO or a send time survive. Going from OCO to no condition zeroes the four
    // levels.
    if (order.CondType != storedCond) {
        // Values of the condition left behind would go out with the new one.
        if (order.CondType != kCondTrailingStop && order.CondType != kCondOco)
            order.UpLevel = order.UpPrice = order.DownLevel = order.DownPrice = 0;
        if (order.CondType != kCondTime)
            order.SchedTime = 0;
    }
    return true;
}

TOrderSettingFields LoadOrderSetting(const TStoreOrder& rec)
{
    const TAccOrder& order = rec.Order;
    // The Derive functions do nothing with a tick of zero or less, so 1 stands in for a missing
    // one.
    const int32_t tick = rec.TickSize > 0 ? rec.TickSize : 1;
    const int32_t decimals = order.DecInPrice;
    TOrderSettingFields f;
    f.product = SettingCodeText(order.ProdCode);
    f.follow = rec.PriceFollow;
    f.qty = ScaledQtyStr(order.Qty, GetTradeClassMultiplierByCode(f.product.c_str()));
    f.ref = SettingCodeText(order.Ref);
    f.functionKey = rec.ShortCut != 0;
    f.hotkey = rec.ShortCut != 0 ? std::string(1, rec.ShortCut) : std::string();
    const std::string priceText = FormatOrderPriceByType(order.Price, decimals, order.OrderType);
    const auto setPrice = [&] {
        f.priceOffset = std::to_string(rec.PriceOffset);
        f.price = f.Following() ? FollowText(f.follow, rec.PriceOffset * tick, decimals, tick) : priceText;
    };
    // Shows an unset value of 0 as an empty edit instead of a zero price.
    const auto text = [&](int32_t value) {
        return value == 0 ? std::string() : Formatted(value, decimals, tick);
    };
    switch (order.CondType) {
    case kCondTrailingStop: {
        const bool buy = order.BuySell == 'B';
        f.cond = TSettingCond::EnhancedStop;
        f.level = text(order.StopPrice);
        f.trailing = true;
        f.step = text(buy ? order.DownLevel : order.UpLevel);
        // The tolerance has no field in the record, so it is taken as the distance between order
        // price and stop price: 1005 and 1000 for a buy give 5, shown as "0.5" with one decimal.
        f.toler =
            Formatted(buy ? order.Price - order.StopPrice : order.StopPrice - order.Price, decimals, tick);
        f.stopSide = order.BuySell;
        if (f.Following()) {
            f.levelOffset = std::to_string(rec.StopPriceOffset);
            DeriveEnhancedStop(f, tick, decimals);
        } else {
            f.price = priceText;
        }
        break;
    }
    case kCondOco: {
        const bool buy = order.BuySell == 'B';
        f.cond = TSettingCond::Oco;
        f.ocoLevel = Formatted(buy ? order.UpLevel : order.DownLevel, decimals, tick);
        f.ocoToler = Formatted(buy ? order.UpPrice - order.UpLevel : order.DownLevel - order.DownPrice,
                               decimals, tick);
        f.ocoSide = order.BuySell;
        // Has to run before DeriveOcoPrice, which leaves a manual label blank when the price is
        // not readable.
        setPrice();
        if (f.Following())
            f.ocoOffset = std::to_string(rec.StopPriceOffset);
        DeriveOcoPrice(f, tick, decimals);
        break;
    }
    case kCondTime:
        f.cond = TSettingCond::TimeToSend;
        f.schedTime = order.SchedTime;
        setPrice();
        break;
    // Takes plain orders and plain stops alike. A stop price other than 0 checks the stop box even
    // if the condition is not a stop.
    default:
        f.cond = TSettingCond::Normal;
        f.validity = order.ValidType;
        f.validDate = order.SpecTime;
        f.inactive = rec.Active != 0;
        if (order.StopPrice != 0 || order.CondType == kCondStop) {
            f.stopChecked = true;
            f.stopTypeIndex = IndexOfStopType(order.StopType);
            if (f.Following()) {
                f.stopOffset = std::to_string(rec.StopPriceOffset);
                f.stopPrice = FollowText(f.follow, rec.StopPriceOffset * tick, decimals, tick);
            } else {
                f.stopPrice = Formatted(order.StopPrice, decimals, tick);
            }
        }
        setPrice();
        break;
    }
    return f;
}
