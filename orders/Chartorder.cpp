/*
 * Turns a cross-hair price into menu choices and orders, using the global ChartTrading settings as
 * they stand at the call. ChartTradingItemsFor picks the menu items, BuildChartOrder and
 * ChartSpecialOrder fill an order, and ChartFormConditionOf reads an order back into a form
 * condition, the value from which ChartFormControlsFor derives its control states. Nothing is sent
 * here; results go back to the caller.
 */
#include "orders/Chartorder.h"

#include "links/Pricedata.h"
#include "links/Valuetext.h"
#include "orders/Charttrading.h"
#include "orders/Orderbuild.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kChartOrderReference[] = "ChartOrder";

void SetCodeField(char (&field)[16], const std::string& code)
{
    std::memset(field, 0, sizeof field);
    std::memcpy(field, code.data(), std::min(code.size(), sizeof field));
}

std::string PrintedPrice(int32_t decimals, double price)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, price);
    return text;
}

// Not empty, a sign only as the first character, then digits only, fewer
// than ten of them. A lone sign passes and reads as 0.
bool IsSettingIntText(const std::string& text)
{
    if (text.empty())
        return false;
    size_t digits = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 0 && (c == '+' || c == '-'))
            continue;
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        ++digits;
    }
    // Nine digits at most keep the value within 999999999, so LeadingInt cannot overflow its
    // int32_t.
    return digits < 10;
}

int32_t LeadingInt(const std::string& text)
{
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

TChartTradingItems ChartTradingItemsFor(const TChartTradingPoint& point)
{
    TChartTradingItems items;
    if (!point.hasAccount || !point.hasRight || !point.crossHairOn || !point.hasCross || point.cross == 0)
        return items;
    items.setting = true;
    if (!point.hasLastClose)
        return items;
    const bool above = point.cross > point.lastClose;
    // The eight order items form two sets of four, and exactly one set shows. A cross of 10.00 on
    // a last close of 10.00 makes above false, which gives the buy limit set.
    items.sellLimit = items.buyStop = items.sellOco = items.sellBullBear = above;
    items.buyLimit = items.sellStop = items.buyOco = items.buyBullBear = !above;
    return items;
}

std::string ChartOrderPriceText(const std::string& code, int32_t qty, int32_t decimals, double price)
{
    char text[500];
    std::snprintf(text, sizeof text, " %s %d@%.*f ", code.c_str(), qty, decimals, price);
    return text;
}

TextId BuildChartOrder(char side, TChartOrderKind kind, const std::string& code, int32_t decimals,
                       double cross, const TProduct* product, TAccOrder& order)
{
    // Refused before order is touched. A limit may come with a null product, as the tick is read
    // for stops alone.
    if (kind == TChartOrderKind::Stop && product == nullptr)
        return txt::InvalidProduct;
    order = TAccOrder{};
    order.BuySell = side;
    order.DecInPrice = static_cast<uint8_t>(decimals);
    order.Qty = ChartTrading.Qty;
    SetCodeField(order.ProdCode, code);
    SetCodeField(order.Ref, kChartOrderReference);
    if (ChartTrading.T1)
        order.Flags |= kOrderFlagTPlus1;
    const int32_t price = PriceTextToInt(PrintedPrice(decimals, cross), decimals);
    if (kind == TChartOrderKind::Limit) {
        order.Price = price;
        return txt::NoText;
    }
    // Widened to 64 bits before multiplying. With tick 10, Toler 3 and stop price 1000 the offset
    // is 30: a buy gets the limit 1030, a sell 970.
    const int64_t offset = static_cast<int64_t>(GetProductTick(*product)) * ChartTrading.Toler;
    order.CondType = kCondStop;
    order.StopType = 'L';
    order.StopPrice = price;
    order.Price = static_cast<int32_t>(side == 'B' ? price + offset : price - offset);
    return txt::NoText;
}

uint8_t ChartOrderRequestType(TChartOrderKind kind)
{
    return kind == TChartOrderKind::Limit && ChartTrading.ChartTradingInactive ? 10 : 1;
}

TAccOrder ChartSpecialOrder(char side, bool bullBear, const std::string& code, int32_t decimals, double cross)
{
    TAccOrder order{};
    SetCodeField(order.ProdCode, code);
    order.BuySell = side;
    order.DecInPrice = static_cast<uint8_t>(decimals);
    order.Qty = ChartTrading.Qty;
    order.Price = PriceTextToInt(PrintedPrice(decimals, cross), decimals);
    order.CondType = bullBear ? kCondNone : kCondOco;
    // With no condition type to mark it, a Bull & Bear order is known by its price here:
    // ChartFormConditionOf returns kFormBullBear for it when UpPrice is not 0.
    if (bullBear)
        order.UpPrice = order.Price;
    return order;
}

int32_t ChartFormConditionOf(const TAccOrder& order, bool enhancedStopRight)
{
    switch (order.CondType) {
    case kCondTrailingStop:
        return kFormEnhancedStop;
    case kCondStop:
        // Without the right, or with another stop type, a stop opens as normal and does not reach
        // the level test below. Stops from BuildChartOrder carry L, so for them the right alone
        // decides.
        return (order.StopType == 'L' || order.StopType == 'P') && enhancedStopRight ? kFormEnhancedStop
                                                                                     : kFormNormal;
    case kCondTime:
        return kFormTimeToSend;
    case 7:
        return kFormIceberg;
    case kCondOco:
        return kFormOco;
    default:
        break;
    }
    const bool extended =
        order.UpLevel != 0 || order.UpPrice != 0 || order.DownLevel != 0 || order.DownPrice != 0;
    return extended ? kFormBullBear : kFormNormal;
}

TChartFormControls ChartFormControlsFor(const TChartFormState& state)
{
    const int32_t c = state.condition;
    // The flags compare the same value, so at most one panel is on, whether or not the form is
    // editable.
    TChartFormControls controls{.general = c == kFormNormal,
                                .stop = c == kFormEnhancedStop,
                                .time = c == kFormTimeToSend,
                                .highLow = c == kFormBullBear,
                                .oco = c == kFormOco,
                                .iceberg = c == kFormIceberg};
    controls.conditionEdits = state.editable;
    // Auction and market close the price for the normal condition only: general with market gives
    // !(true && true), which is false, while an editable OCO with the same flags keeps it open.
    controls.price =
        state.editable && !(controls.general && (state.auction || state.market)) && !controls.stop;
    controls.specTime = state.validity == 4;
    controls.tPlus1 = state.tPlus1Right;
    controls.conditionList = state.conditionCount > 1 || c != kFormNormal;
    controls.auctionMarket = controls.general;
    controls.inactive = controls.general || controls.highLow;
    controls.poll = !state.editable;
    return controls;
}

TextId CheckChartTradingFields(const std::string& qtyText, const std::string& tolerText, int32_t& qty,
                               int32_t& toler)
{
    if (!IsSettingIntText(qtyText))
        return txt::InvalidQtyQuantity;
    if (LeadingInt(qtyText) <= 0)
        return txt::InvalidQtyGreaterThanZero;
    if (!IsSettingIntText(tolerText))
        return txt::InvalidTolerQuantity;
    if (LeadingInt(tolerText) < 0)
        return txt::InvalidTolerGreaterThanZero;
    // Both texts have passed by here, so a refusal leaves the caller's values as they were. A
    // tolerance of 0 is accepted and puts a stop's limit at the stop price itself.
    qty = LeadingInt(qtyText);
    toler = LeadingInt(tolerText);
    return txt::NoText;
}
