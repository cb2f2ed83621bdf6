/*
 * Holds the live chart trading settings and the rows that tie each stored name to its member and
 * default.
 */
#include "orders/Charttrading.h"

TChartTradingOptions ChartTrading;

namespace {

const TChartTradingOptions kChartTradingDefaults{};

template <typename T> constexpr TOptionRow ChartRow(const char* name, T& member, const T& defaultValue)
{
    return OptionRow(TOptionSet::ChartTrading, "ChartTrading", name, member, defaultValue);
}

// The member's name doubles as its stored key, so renaming a field loses the saved value.
#define QM_CHART(name) ChartRow(#name, ChartTrading.name, kChartTradingDefaults.name)
const TOptionRow kChartTradingRows[] = {
    QM_CHART(Qty),
    QM_CHART(Toler),
    QM_CHART(T1),
    QM_CHART(ChartTradingInactive),
    QM_CHART(ChartOrderAutoFollow),
};
#undef QM_CHART

} // namespace

std::span<const TOptionRow> ChartTradingRows()
{
    return kChartTradingRows;
}
