// The arrows of the condition pages' edits: levels step from the limit
// price when empty, tolerances and offsets by the tick at the price they are
// added to, within the bounds each edit allows.
#pragma once

#include <cstdint>
#include <string>

enum class TConditionField {
    StopPrice,
    StopLevel,
    StopTol,
    TrailStep,
    Profit,
    Loss,
    LossTol,
    OpenTol,
    OcoLevel,
    OcoTol
};

// What the steps start from besides the edit's own text.
struct TConditionSpinBases {
    std::string price; // the price box
    std::string stopLevel;
    std::string ocoLevel;
    bool stopSell = false; // Sell chosen on the stop page
    bool ocoSell = false;  // Sell chosen on the OCO page
    bool bbMarket = false; // Bull & Bear levels then step from the default buy price
};

// Steps `text` one step in `direction` (kStepUp or kStepDown); false when
// nothing stepped: an unknown product, or a Bull & Bear market order with
// no buy price to start from.
bool StepConditionField(TConditionField field, std::string& text, int32_t direction, const char* code,
                        const TConditionSpinBases& bases);
