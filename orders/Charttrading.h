// Section "ChartTrading" of the user key: the settings of trading from a
// chart, read after the user's options and saved at their own moments
// (core/Options.h, the ChartTrading set). The order folder registers their
// rows from its install function.
#pragma once

#include <cstdint>
#include <span>

#include "core/Options.h"

struct TChartTradingOptions {
    int32_t Qty = 1;
    int32_t Toler = 1;
    bool T1 = false;
    bool ChartTradingInactive = false;
    bool ChartOrderAutoFollow = false;
};
extern TChartTradingOptions ChartTrading;

std::span<const TOptionRow> ChartTradingRows();
