/*
 * Draws the marks as vertical line shapes in sub-window 0 and finds them again by tag. The tags
 * lie in a table beside the shape list with the same index, so an added shape is tagged at the
 * last index, and a removal takes the tag and the shape together. Calls do nothing to the graph
 * when there is no sub-window.
 */
#include "charts/Classiccnls.h"

#include "charts/Classicdrawing.h"
#include "charts/Classictexts.h"
#include "charts/Fmfunctions.h"

#include <algorithm>

namespace {

// Twice the top of the price scale, so a mark from 0 up to here crosses the whole height. Without
// a price chart it is 0.
double MarkTop(const fmGraph& graph)
{
    if (graph.subwinCount < 1 || graph.subwins[0].charts.count < 1)
        return 0;
    return 2 * graph.subwins[0].charts.items[0].maxValue;
}

int32_t FindSelMark(const TClassicChartData& data)
{
    const int32_t count = data.graph.subwinCount > 0 ? data.graph.subwins[0].shapes.count : 0;
    for (int32_t i = 0; i < count && i < kClassicDrawMax; ++i)
        if (data.shapeTags[0][i] == kTagSelectedBar)
            return i;
    return -1;
}

void RemoveTagged(TClassicChartData& data, int32_t tag)
{
    if (data.graph.subwinCount < 1)
        return;
    // Runs backwards, so a removal does not shift the entries still to be looked at.
    for (int32_t i = std::min(data.graph.subwins[0].shapes.count, kClassicDrawMax) - 1; i >= 0; --i)
        if (data.shapeTags[0][i] == tag) {
            // The tag goes first: dropping it uses the shape count, which must still include this
            // shape.
            DropShapeTag(data, 0, i);
            RemoveGraphShape(&data.graph, 0, i);
        }
}

} // namespace

void PlaceSelMark(TClassicChartData& data, int32_t bar)
{
    fmGraph& graph = data.graph;
    if (graph.subwinCount < 1)
        return;
    if (const int32_t mark = FindSelMark(data); mark >= 0) {
        graph.subwins[0].shapes.items[mark].x1 = bar;
        graph.subwins[0].shapes.items[mark].x2 = bar;
    } else if (DrawingFits(data, 0, 1, 0) &&
               AddGraphShape(&graph, 0, -1, 1, bar, 0, bar, MarkTop(graph), 0x800000, 2, qm::kPenSolid)) {
        SetShapeTag(data, 0, graph.subwins[0].shapes.count - 1, kTagSelectedBar);
    }
    // Half the present width of the view is put to the right of the bar, but no further than five
    // places past the last bar.
    const int32_t half = (graph.lastBar - graph.firstBar) / 2;
    graph.lastBar = std::min(bar + half, data.bars.size + 5);
}

bool MarkAllFound(TClassicChartData& data, const std::vector<int32_t>& bars)
{
    RemoveTagged(data, kTagSelectedBar);
    if (bars.empty())
        return false;
    for (const int32_t bar : bars) {
        // When the table is full the remaining bars stay unmarked, and the result is still true.
        if (!DrawingFits(data, 0, 1, 0))
            break;
        if (AddGraphShape(&data.graph, 0, -1, 1, bar, 0, bar, MarkTop(data.graph), 0x8000, 1, qm::kPenDash))
            SetShapeTag(data, 0, data.graph.subwins[0].shapes.count - 1, kTagFoundBar);
    }
    return true;
}

void RemoveCandleMarks(TClassicChartData& data, bool found)
{
    if (found)
        RemoveTagged(data, kTagFoundBar);
    RemoveTagged(data, kTagSelectedBar);
}

std::string CandleBarHint(const fmBars& bars, int32_t bar)
{
    if (bar < 0 || bar >= bars.size)
        return {};
    return "O:" + FormatTrimmedReal(bars.open.data[bar], 0) +
           " H:" + FormatTrimmedReal(bars.high.data[bar], 0) +
           " L:" + FormatTrimmedReal(bars.low.data[bar], 0) +
           " C:" + FormatTrimmedReal(bars.close.data[bar], 0) +
           " V:" + FormatTrimmedReal(bars.volume.data[bar], 0);
}
