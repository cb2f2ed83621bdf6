// Orders started on a chart at the cross-hair price: which of the chart's
// order items a right click offers, the limit and stop orders built at once
// with the chart trading settings, the OCO and Bull & Bear starting points
// for the chart trading order form, and the form's reading of an order and
// its condition values. The settings' own form check is here too.
#pragma once

#include "core/Textids.h"
#include "links/Clientacc.h"

#include <cstdint>
#include <string>

struct TProduct;

enum class TChartOrderKind : uint8_t { Limit, Stop };

// The chart menu's trading items, shown or hidden.
struct TChartTradingItems {
    bool buyLimit = false;
    bool sellLimit = false;
    bool buyStop = false;
    bool sellStop = false;
    bool buyOco = false;
    bool sellOco = false;
    bool buyBullBear = false;
    bool sellBullBear = false;
    // "Trading Setting" and the separator after it.
    bool setting = false;
};

// What the right click found on the chart.
struct TChartTradingPoint {
    bool hasAccount = false;
    bool hasRight = false;
    bool crossHairOn = false;
    // The cross-hair price and the last close; `has...` false when the
    // chart has none.
    bool hasCross = false;
    double cross = 0;
    bool hasLastClose = false;
    double lastClose = 0;
};

// A price above the last close offers the sell limit, buy stop, sell OCO
// and sell Bull & Bear; at or below it the buy limit, sell stop, buy OCO and
// buy Bull & Bear. Without a last close the direction is unknown, so no
// order item shows (the settings item does).
TChartTradingItems ChartTradingItemsFor(const TChartTradingPoint& point);

// " %s %d@%.*f ": the product, the settings' quantity and the price.
std::string ChartOrderPriceText(const std::string& code, int32_t qty, int32_t decimals, double price);

// The limit or stop order at the cross-hair price, with the settings'
// quantity, T+1 and, for a stop, its limit `Toler` ticks beyond the stop.
// The price is printed with the decimals and read back, so the order
// carries what the caption showed. txt::NoText, or the id of the text that refuses
// it: a stop needs the product's tick, so a product missing from the price
// store refuses a stop (702 "Invalid product!").
TextId BuildChartOrder(char side, TChartOrderKind kind, const std::string& code, int32_t decimals,
                       double cross, const TProduct* product, TAccOrder& order);
// 10 (add inactive) for a limit while the settings queue them inactive, else 1.
uint8_t ChartOrderRequestType(TChartOrderKind kind);

// The starting point of an OCO (condition 4) or Bull & Bear (condition 0,
// the price in the second condition value) order for the order form.
TAccOrder ChartSpecialOrder(char side, bool bullBear, const std::string& code, int32_t decimals,
                            double cross);

// The order form's conditions.
enum TChartFormCondition : int32_t {
    kFormNormal = 0,
    kFormTimeToSend = 3,
    kFormBullBear = 4,
    kFormOco = 5,
    kFormEnhancedStop = 9,
    kFormIceberg = 10,
};
// The form condition an order opens with; the enhanced stop needs its right.
int32_t ChartFormConditionOf(const TAccOrder& order, bool enhancedStopRight);

// What the order form's controls show for its condition.
struct TChartFormState {
    // The current account is set and usable, and the product is in the price store.
    bool editable = false;
    int32_t condition = kFormNormal;
    bool auction = false;
    bool market = false;
    int32_t validity = 0;       // item of the validity list; 4 is a date
    int32_t conditionCount = 0; // items of the condition list
    bool tPlus1Right = false;
};
struct TChartFormControls {
    // Each condition's panel, enabled and shown only for its condition.
    bool general = false;
    bool stop = false;
    bool time = false;
    bool highLow = false; // with the Bull & Bear market panel
    bool oco = false;
    bool iceberg = false;
    // The edits of the shown panel.
    bool conditionEdits = false;
    bool price = false;
    bool specTime = false;
    bool tPlus1 = false;
    bool conditionList = false;
    bool auctionMarket = false;
    bool inactive = false;
    // The form looks again at the next tick until it is editable.
    bool poll = false;
};
TChartFormControls ChartFormControlsFor(const TChartFormState& state);

// The settings form's check of its quantity and tolerance texts: 0 and the
// two values (txt::NoText), or the id of the first refusal.
TextId CheckChartTradingFields(const std::string& qtyText, const std::string& tolerText, int32_t& qty,
                               int32_t& toler);
