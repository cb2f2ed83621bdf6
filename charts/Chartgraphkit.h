// Test kit: a chart model with 120 one-minute bars from 10:00 (Hong Kong)
// around 100 in the default layout (the price chart and five averages,
// volume in sub-window 1, MACD in 2), its last bar in view on 800 x 600
// pixels.
#pragma once

#include "charts/Newvqchartgraph.h"

namespace qm::test {

inline constexpr time_t kChartKitTen = 1765677600; // 2025-12-14 10:00:00 in Hong Kong
inline constexpr int32_t kChartKitBars = 120;

inline void FillDefaultChart(TNewVQChartGraph& graph)
{
    graph.Init();
    for (int32_t i = 0; i < kChartKitBars; ++i)
        graph.SetBar(i, 100, 102, 98, 100 + (i % 5) * 0.25, 10 + i, ChartTimeToDate(kChartKitTen + 60 * i),
                     0);
    graph.ResizeBars(kChartKitBars);
    graph.AddBaseChart(2, 5);
    graph.Graph.barSpacing = 4;
    graph.Graph.lastBar = kChartKitBars + kRightMarginBars;
    graph.SetSize(800, 600);
}

} // namespace qm::test
