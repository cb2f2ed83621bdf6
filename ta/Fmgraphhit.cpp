// Hit testing and selection on the geometry that the last paint stored in
// the graph record.
#include "ta/Fmgraphgeom.h"

#include <cstring>

using namespace fmgraph;

namespace {

// Left and top edges belong to the rectangle, right and bottom do not, so two rectangles that
// share an edge do not both claim a pixel. An empty, inverted or zeroed rectangle contains no
// point.
bool Contains(const fmRect& rc, int32_t x, int32_t y)
{
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

// Point in a polygon (even-odd rule), tested at the pixel's centre.
bool InPolygon(const std::vector<qm::SurfPoint>& poly, int32_t px, int32_t py)
{
    const double x = px + 0.5, y = py + 0.5;
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
        // Only an edge with its ends on opposite sides of the row passes the first test, so yj -
        // yi is not zero in the division. Each such edge that crosses to the right of the point
        // flips the result.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

bool InEllipse(int32_t l, int32_t t, int32_t r, int32_t b, int32_t px, int32_t py)
{
    // A box without area has no radius to divide by. HitShape also relies on this answer: the
    // inner ellipse of a tiny shape is empty, so the whole shape counts as outline.
    if (r <= l || b <= t)
        return false;
    const double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l) / 2.0, ry = (b - t) / 2.0;
    const double dx = (px + 0.5 - cx) / rx, dy = (py + 0.5 - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// Turns the shape's bar positions and values into pixels again, with the graph's lastBar and
// barSpacing and the range and flags of `scale`. Kind 1 is tested as a thick segment, kinds 2 and
// 3 as the outline of a rectangle and an ellipse; other kinds are not hit.
bool HitShape(const fmShape& shape, const fmGraph& g, const fmSubwin& sub, const fmChart& scale, int32_t x,
              int32_t y)
{
    const int32_t left = sub.rcSub.left, top = BandTop(g, sub), right = sub.rcSub.right,
                  bottom = sub.rcSub.bottom;
    const View v = ViewOf(left, right, g.lastBar, g.barSpacing);
    // The first visible position lands on left + hw + 1; the further half pixel makes floor round
    // a fractional position to the nearest column.
    auto px = [&](double pos) {
        return static_cast<int32_t>(std::floor(left + v.hw + 1.5 + (pos - v.first) * v.spacing));
    };
    const int32_t xa = px(shape.x1), xb = px(shape.x2);
    const int32_t ya =
        fmGraphValueToY(shape.y1, top, bottom, scale.scaleFlags, scale.minValue, scale.maxValue);
    const int32_t yb =
        fmGraphValueToY(shape.y2, top, bottom, scale.scaleFlags, scale.minValue, scale.maxValue);
    if (shape.kind == 1) {
        const bool vertical = xa == xb;
        const int32_t ex = vertical ? xb : xb + 1;
        // The difference of the comparisons is the sign of the slope, so the end moves one row on
        // in its own direction: from 100 to 120 it becomes 121, from 120 to 100 it becomes 99.
        const int32_t ey = yb + (yb > ya) - (yb < ya);
        // The second long side is the first one shifted by two pixels, sideways for a vertical
        // segment and down for any other.
        const int32_t ox = vertical ? 2 : 0, oy = vertical ? 0 : 2;
        return InPolygon({{xa, ya}, {ex, ey}, {ex + ox, ey + oy}, {xa + ox, ya + oy}}, x, y);
    }
    const int32_t l = std::min(xa, xb), r = std::max(xa, xb) + 1, t = std::min(ya, yb),
                  b = std::max(ya, yb) + 1;
    // Inside the outer box but not inside the box inset by 2 leaves a frame two pixels wide. At a
    // width or height of 4 or less the inset box is empty and the whole rectangle is hit.
    if (shape.kind == 2)
        return Contains({l, t, r, b}, x, y) && !Contains({l + 2, t + 2, r - 2, b - 2}, x, y);
    if (shape.kind == 3)
        return InEllipse(l, t, r, b, x, y) && !InEllipse(l + 2, t + 2, r - 2, b - 2, x, y);
    return false;
}

bool HitChart(const fmChart& chart, const fmGraph& g, const fmSubwin& sub, const fmChart& scale,
              const fmXYInfo& info, int32_t x, int32_t y)
{
    if (chart.width == 0 || chart.penStyle == qm::kPenNull || chart.style == fmStyleSignal)
        return false;
    if (!HasRange(scale.minValue, scale.maxValue))
        return false;
    const int32_t top = BandTop(g, sub), bottom = sub.rcSub.bottom;
    const ChartScale sc = ChartScaleOf(top, bottom, scale.scaleFlags, scale.minValue, scale.maxValue);
    const int32_t spacing = std::max(1, g.barSpacing);
    const int32_t hw = HalfWidth(spacing);
    const int32_t i = static_cast<int32_t>(std::floor(info.barPos));
    if (IsBarStyle(chart.style)) {
        const fmBars& b = chart.bars;
        if (info.barPos < 0 || i >= b.size || !b.high.data || !b.low.data || i >= b.high.size ||
            i >= b.low.size)
            return false;
        const int32_t yh = sc.Y(b.high.data[i]), yl = sc.Y(b.low.data[i]);
        // A downward scale puts the high below the low, hence min and max. The slot under the
        // point already bounds the left side, so only the right needs a limit: with spacing 8 and
        // hw 3 the centre is column 3 of the slot, columns 0 to 6 can hit and column 7 is gap.
        return y >= std::min(yh, yl) && y <= std::max(yh, yl) && x <= info.x + hw;
    }
    const fmArray& s = chart.series;
    if (!s.data || info.barPos < 0 || i >= s.size || i < s.firstValid)
        return false;
    const int32_t yi = sc.Y(s.data[i]);
    switch (chart.style) {
    case fmStyleLine: {
        if (info.barPos < 1)
            return false;
        // On the bar's own column the line passes through its value, so no neighbour is needed.
        // Sending a spacing of 1 this way too keeps the divisor spacing - 1 below from being zero.
        if (x == info.x || spacing == 1)
            return std::abs(y - yi) <= 1;
        const bool leftSide = x < info.x;
        const int32_t j = leftSide ? i - 1 : i + 1;
        if (j < s.firstValid || j >= s.size)
            return false;
        const int32_t yj = sc.Y(s.data[j]);
        // Share of the way to the neighbour's value. With spacing 8 and the point 3 columns from
        // the centre it is 3/7; from row 100 to row 107 the line is then at row 103, and rows 102
        // to 104 hit.
        const double along = std::min(1.0, std::abs(x - info.x) / static_cast<double>(spacing - 1));
        return std::fabs(y - (yi + (yj - yi) * along)) <= 1.0;
    }
    case fmStyleDots: {
        const int32_t half = chart.width / 2;
        return std::abs(x - info.x) <= half && std::abs(y - yi) <= half;
    }
    case fmStyleHistogram:
    case fmStyleArea: {
        // The column runs from the value's row to the row of zero, in either direction. The x
        // needs no test because the bar was chosen from it.
        const int32_t zero = sc.Y(0.0);
        return y >= std::min(yi, zero) && y <= std::max(yi, zero);
    }
    default:
        return false;
    }
}

// Fills `info` with the first object of the sub-window under the point.
void HitObjects(const fmGraph& g, int32_t s, int32_t x, int32_t y, fmXYInfo* info)
{
    const fmSubwin& sub = g.subwins[s];
    const int32_t top = BandTop(g, sub), bottom = sub.rcSub.bottom;
    auto hit = [info](int32_t kind, int32_t index) {
        info->kind = kind;
        info->index = index;
        return true;
    };
    auto yOf = [&](const fmChart& c, double value) {
        return fmGraphValueToY(value, top, bottom, c.scaleFlags, c.minValue, c.maxValue);
    };
    // The order of these loops is the priority where objects overlap: shapes, charts, notes, order
    // lines, order details, lines. The first hit returns; with none, `info` keeps the kind set by
    // the caller.
    for (int32_t i = 0; i < sub.shapes.count; ++i) {
        const fmChart* c = ChartAt(sub, sub.shapes.items[i].chart);
        if (c && HitShape(sub.shapes.items[i], g, sub, *c, x, y))
            return (void)hit(fmObjShape, i);
    }
    // Backwards, so that of two charts on the same pixels the one added later is found.
    for (int32_t i = sub.charts.count - 1; i >= 0; --i) {
        const fmChart* scale = ScaleOf(sub, i);
        if (HitChart(sub.charts.items[i], g, sub, *scale, *info, x, y))
            return (void)hit(fmObjChart, i);
    }
    for (int32_t i = 0; i < sub.texts.count; ++i) {
        const fmText& text = sub.texts.items[i];
        const fmChart* c = ChartAt(sub, text.chart);
        if (!c)
            continue;
        const int32_t ty = yOf(*c, text.value);
        const int32_t len = static_cast<int32_t>(strnlen(text.text, sizeof text.text));
        if (y >= ty + 2 && y <= ty + len / 2)
            return (void)hit(fmObjText, i);
    }
    for (int32_t i = 0; i < sub.orderLines.count; ++i) {
        const fmOrderLine& o = sub.orderLines.items[i];
        // The small boxes come before the line itself, so a click on one is not reported as the
        // line.
        if (Contains(o.rcTriggerBox, x, y))
            return (void)hit(fmObjTriggerBox, i);
        if (Contains(o.rcDeleteBox, x, y))
            return (void)hit(fmObjDeleteBox, i);
        if (Contains(o.rcCountBox, x, y))
            return (void)hit(fmObjCountBox, i);
        const fmChart* c = ChartAt(sub, o.chart);
        if (Contains(o.rcLabel, x, y) || (c && std::abs(y - yOf(*c, o.price)) <= 1))
            return (void)hit(fmObjOrderLine, i);
    }
    for (int32_t i = 0; i < sub.orderDetails.count; ++i) {
        const fmChart* c = ChartAt(sub, sub.orderDetails.items[i].chart);
        if (c && std::abs(y - yOf(*c, sub.orderDetails.items[i].price)) <= 7)
            return (void)hit(fmObjOrderDetail, i);
    }
    for (int32_t i = 0; i < sub.lines.count; ++i) {
        const fmChart* c = ChartAt(sub, sub.lines.items[i].chart);
        if (c && std::abs(y - yOf(*c, sub.lines.items[i].value)) <= 7)
            return (void)hit(fmObjLine, i);
    }
}

void AxisValues(const fmGraph& g, int32_t s, int32_t y, fmXYInfo* info)
{
    const fmSubwin& sub = g.subwins[s];
    info->subwin = s;
    info->leftValue = fmGraphYToValue(&g, s, sub.leftAxisChart, y);
    info->rightValue = sub.rightAxisChart == sub.leftAxisChart
                           ? info->leftValue
                           : fmGraphYToValue(&g, s, sub.rightAxisChart, y);
}

template <typename T> bool ClearSelected(fmItemList<T>& list)
{
    bool cleared = false;
    for (int32_t i = 0; i < list.count; ++i) {
        cleared |= list.items[i].selected != 0;
        list.items[i].selected = 0;
    }
    return cleared;
}

template <typename T> int32_t Select(fmItemList<T>& list, int32_t index, bool cleared)
{
    // 1 means the picture has changed: the item was newly selected, or earlier selections were
    // cleared. A wrong index or an item already selected leaves only the `cleared` part.
    if (index >= 0 && index < list.count && !list.items[index].selected) {
        list.items[index].selected = 1;
        return 1;
    }
    return cleared ? 1 : 0;
}

} // namespace

double fmGraphYToValue(const fmGraph* graph, int32_t subwin, int32_t chart, int32_t y)
{
    if (!graph || !graph->initialised || subwin < 0 || subwin >= graph->subwinCount)
        return 0.0;
    const fmSubwin& sub = graph->subwins[subwin];
    const fmChart* c = ChartAt(sub, chart);
    if (!c || !HasRange(c->minValue, c->maxValue))
        return 0.0;
    const int32_t top = BandTop(*graph, sub), bottom = sub.rcSub.bottom;
    const int32_t h = bottom - top;
    // A band of one row or less would make the divisor h - 1 zero or negative.
    if (h <= 1)
        return c->minValue;
    // The exact inverse of the value-to-y mapping (whose lowest row is
    // bottom - 1), so a line dragged to a row and painted again stays there.
    const double e = (c->scaleFlags & fmScaleDown) ? y - top : bottom - 1 - y;
    // On a log scale the exponent is interpolated. For 1 to 1000 over h = 301, e = 100 gives 10^(0
    // + 100 * 3 / 300) = 10.
    if (c->scaleFlags & fmScaleLog) {
        const double lo = LogOrZero(c->minValue), hi = LogOrZero(c->maxValue);
        return std::pow(10.0, lo + e * (hi - lo) / (h - 1));
    }
    return c->minValue + e * (c->maxValue - c->minValue) / (h - 1);
}

// Returns -1 for bad arguments and leaves the outputs alone. Otherwise it writes them even for a
// point out of view, and adds 1 for a bar outside the visible range and 2 for a row outside the
// band, so 3 means both.
int32_t fmGraphGetXYpos(const fmGraph* graph, int32_t subwin, int32_t chart, double bar, double value,
                        int32_t* xOut, int32_t* yOut)
{
    if (!graph || !graph->initialised || subwin < 0 || subwin >= graph->subwinCount)
        return -1;
    const fmSubwin& sub = graph->subwins[subwin];
    const fmChart* c = ChartAt(sub, chart);
    if (!c)
        return -1;
    const int32_t spacing = std::max(1, graph->barSpacing);
    const int32_t visibleLess1 = (sub.rcSub.right - sub.rcSub.left) / spacing - 1;
    // With fewer bars than fit, the range still starts at bar 0 and covers the full width. For an
    // 800 pixel plot and spacing 8, visibleLess1 is 99: lastBar 250 shows bars 151 to 250, lastBar
    // 50 shows 0 to 99.
    const int32_t last = std::max(graph->lastBar, visibleLess1);
    const int32_t first = std::max(0, graph->lastBar - visibleLess1);
    const int32_t x = static_cast<int32_t>(sub.rcSub.left + spacing * (bar - first) + HalfWidth(spacing) + 1);
    const int32_t top = BandTop(*graph, sub), bottom = sub.rcSub.bottom;
    const int32_t y = fmGraphValueToY(value, top, bottom, c->scaleFlags, c->minValue, c->maxValue);
    if (xOut)
        *xOut = x;
    if (yOut)
        *yOut = y;
    int32_t rc = 0;
    if (bar < first || bar > last)
        rc += 1;
    if (y < top || y > bottom)
        rc += 2;
    return rc;
}

// Works from the outside in: footer, axes and plot, trade buttons, sub-window or separator, title,
// and last the objects. Each stage can return early, and fields not reached by then keep their
// zeros or defaults. The surface is not used.
void fmGraphGetXYinfo(const fmGraph* graph, qm::DrawSurface*, int32_t x, int32_t y, fmXYInfo* info)
{
    if (!info)
        return;
    std::memset(info, 0, sizeof *info);
    if (!graph || !graph->initialised)
        return;
    const fmGraph& g = *graph;
    const int32_t spacing = std::max(1, g.barSpacing);
    const int32_t hw = HalfWidth(spacing);
    info->x = g.rcPlot.left + hw + 1;
    info->barPos = g.firstBar;
    if (!Contains(g.rcGraph, x, y))
        return;
    if (Contains(g.rcFooter, x, y)) {
        info->kind = fmObjFooter;
        return;
    }
    int32_t kind = fmObjNone;
    // A later match replaces an earlier one, so where rectangles overlap the plot wins over the
    // date axis, and that over the right and left axes.
    if (Contains(g.rcLeftAxis, x, y))
        kind = fmObjLeftAxis;
    if (Contains(g.rcRightAxis, x, y))
        kind = fmObjRightAxis;
    if (Contains(g.rcDateAxis, x, y))
        kind = fmObjDateAxis;
    if (Contains(g.rcPlot, x, y))
        kind = fmObjPlot;
    info->kind = kind;
    if (kind == fmObjNone)
        return;
    if (kind == fmObjDateAxis || kind == fmObjPlot) {
        // Slots start one pixel right of the plot's edge. At spacing 8 the column left + 21 gives
        // 20 / 8 = 2.5, the middle of the third slot.
        double t = static_cast<double>(x - g.rcPlot.left - 1) / spacing;
        if (spacing == 1)
            t -= 1;
        info->barPos = g.firstBar + t;
        info->x = g.rcPlot.left + static_cast<int32_t>(std::floor(t)) * spacing + hw + 1;
    }
    if (g.tradeButtons && g.subwinCount > 0 && g.subwins[0].charts.count > 0) {
        const int32_t button = Contains(g.rcBuyButton, x, y)    ? fmObjBuyButton
                               : Contains(g.rcSellButton, x, y) ? fmObjSellButton
                                                                : 0;
        if (button) {
            info->kind = button;
            AxisValues(g, 0, y, info);
            return;
        }
    }
    if (kind == fmObjDateAxis)
        return;
    int32_t found = -1;
    for (int32_t s = 0; s < g.subwinCount && found < 0; ++s) {
        const fmSubwin& sub = g.subwins[s];
        if (!TakesPart(sub))
            continue;
        if (y >= sub.rcSub.top && y < sub.rcSub.bottom) {
            found = s;
            break;
        }
        // Between this sub-window's bottom and the next one's top: the separator.
        for (int32_t n = s + 1; n < g.subwinCount; ++n) {
            if (!TakesPart(g.subwins[n]))
                continue;
            if (y >= sub.rcSub.bottom && y < g.subwins[n].rcSub.top) {
                info->kind = fmObjSeparator;
                info->subwin = s;
                return;
            }
            // Only the next sub-window that takes part matters. The gap is reported for the one
            // above it, and those that take no part are passed over.
            break;
        }
    }
    if (found < 0)
        return;
    const fmSubwin& sub = g.subwins[found];
    info->subwin = found;
    if (sub.showTitle && y < std::min(sub.rcSub.top + g.titleHeight, sub.rcSub.bottom)) {
        info->kind = fmObjTitle;
        return;
    }
    AxisValues(g, found, y, info);
    if (kind != fmObjPlot)
        return;
    // HitChart reads barPos and x from `info`, so both must be set by now.
    HitObjects(g, found, x, y, info);
}

// For selectable objects 1 means the selection changed; for boxes and buttons it tells whether the
// click applies. Unless keepOthers is set, the wanted object is deselected first as well, so
// choosing a selected object again returns 1.
int32_t fmGraphSelectObject(fmGraph* graph, int32_t subwin, int32_t index, int32_t kind, int32_t keepOthers)
{
    if (!graph || !graph->initialised || subwin < 0 || subwin >= graph->subwinCount)
        return 0;
    bool cleared = false;
    if (!keepOthers) {
        for (int32_t s = 0; s < graph->subwinCount; ++s) {
            fmSubwin& sub = graph->subwins[s];
            cleared |= ClearSelected(sub.charts);
            cleared |= ClearSelected(sub.shapes);
            cleared |= ClearSelected(sub.lines);
            cleared |= ClearSelected(sub.orderLines);
            cleared |= ClearSelected(sub.texts);
            cleared |= ClearSelected(sub.orderDetails);
        }
    }
    fmSubwin& sub = graph->subwins[subwin];
    switch (kind) {
    case fmObjChart:
        return Select(sub.charts, index, cleared);
    case fmObjLine:
        return Select(sub.lines, index, cleared);
    case fmObjShape:
        return Select(sub.shapes, index, cleared);
    case fmObjText:
        return Select(sub.texts, index, cleared);
    case fmObjOrderLine:
        return Select(sub.orderLines, index, cleared);
    case fmObjOrderDetail:
        // A detail marked noSelect answers 1 without its flag being set.
        if (index >= 0 && index < sub.orderDetails.count && sub.orderDetails.items[index].noSelect == 1)
            return 1;
        return Select(sub.orderDetails, index, cleared);
    case fmObjTriggerBox:
        if (index >= 0 && index < sub.orderLines.count)
            return sub.orderLines.items[index].kind == 0 ? 1 : 0;
        return cleared ? 1 : 0;
    case fmObjDeleteBox:
    case fmObjCountBox:
        return index >= 0 && index < sub.orderLines.count ? 1 : (cleared ? 1 : 0);
    case fmObjBuyButton:
    case fmObjSellButton:
        return 1;
    default:
        return cleared ? 1 : 0;
    }
}
