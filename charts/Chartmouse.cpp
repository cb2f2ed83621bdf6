// The pointer on the chart model: presses that select an indicator chart or
// take a separator, moves that drag the separator or carry the cross-hair,
// and the cross-hair's lines and value label.
#include "charts/Newvqchartgraph.h"

#include "core/Commonio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The smallest height weight a dragged separator leaves a sub-window.
constexpr int32_t kMinSubwinHeight = 20;

} // namespace

// A PriceStep of 0 counts as 1, so a product without a step still gets values on its last decimal.
double TNewVQChartGraph::TruncateToPriceStep(double value) const
{
    return fmRoundToStep(value, Decimals, PriceStep == 0 ? 1 : PriceStep);
}

// Offers the press to one taker after another: the cross-hair, the order marks, the remark and
// measure tools, a separator, an indicator, a drawn object and last the current drawing tool. The
// first that takes it ends the search with 0; -1 means that nothing used the press. The order
// decides who wins where objects overlap.
int TNewVQChartGraph::MouseDown(qm::DrawSurface* dc, int32_t x, int32_t y)
{
    if (Bars.size <= 0 || !BaseChartAdded)
        return -1;
    // Swallows exactly one press and drops any drag still pending.
    if (skipNextPress_) {
        moving_ = resizing_ = skipNextPress_ = false;
        return -1;
    }
    fmXYInfo info{};
    fmGraphGetXYinfo(&Graph, dc, x, y, &info);
    // The hit is recorded before any early return below, so the later moves and the cross-hair
    // keys know where the press was.
    hitSubwin_ = info.subwin;
    pressBar_ = info.barPos;
    pressValue_ = MeasureStartValue = info.rightValue;
    pressX_ = x;
    pressY_ = y;
    const bool inPlot = info.subwin >= 0 && x >= Graph.rcPlot.left && x < Graph.rcPlot.right &&
                        info.kind != fmObjSeparator && info.kind != fmObjTitle;
    // While the cross-hair is on, a press only records its position; it selects and draws nothing.
    if (crossHair_)
        return 0;
    // Order marks come before the tools, so that pressing a buy button or placing a new line does
    // not also start a drawing.
    if (PressOrderMarks(info) == 0)
        return 0;
    // If the question for the text is declined, the press goes on to the steps below.
    if (DrawMode == kDrawRemark && inPlot && OnAskRemark) {
        std::string text;
        if (OnAskRemark(text)) {
            fmGraphTextAdd(&Graph, info.subwin, -1, 0, 0, std::trunc(pressBar_), pressValue_, text.c_str(),
                           0);
            return 0;
        }
    }
    // The measuring shape starts with both ends on the pressed point. Bars are cut to whole
    // indexes, so a press at 12.7 starts on bar 12.
    if (DrawMode == kDrawMeasure && inPlot) {
        if (AddShape(info.subwin, 1, std::trunc(pressBar_), pressValue_, std::trunc(pressBar_), pressValue_,
                     kDrawColor, 1, qm::kPenSolid) < 0)
            return -1;
        Measuring = true;
        DrawSubwin = info.subwin;
        MeasureStartBar = MeasureEndBar = static_cast<int32_t>(pressBar_);
        MeasureEndValue = pressValue_;
        return 0;
    }
    // Everything is deselected before the new hit is examined, so a selection from an earlier
    // press cannot stay beside the new one.
    ClearDrawnSelection();
    for (int32_t sub = 0; sub < Graph.subwinCount; ++sub)
        for (int32_t c = 0; c < Graph.subwins[sub].charts.count; ++c)
            Graph.subwins[sub].charts.items[c].selected = 0;
    DrawSubwin = SelectedSubwin = SelectedIndex = SelectedKind = -1;
    moving_ = resizing_ = false;
    // Only the drag is armed here; MouseMoved hands the following moves to DragSeparator.
    if (info.kind == fmObjSeparator) {
        moving_ = true;
        SelectedKind = kSelectSeparator;
        SelectedSubwin = info.subwin;
        return 0;
    }
    if (DrawMode == kDrawSelect && info.kind == fmObjChart) {
        for (const TVQChartData& r : ChartData(info.subwin)) {
            if (r.ChartNo != info.index)
                continue;
            SelectedSubwin = info.subwin;
            SelectedIndex = info.index;
            SelectedKind = kSelectIndicator;
            // An indicator may own several charts in the sub-window. Those of the same ChartType
            // light up together, while SelectedIndex names the one that was hit.
            for (const TVQChartData& same : ChartData(info.subwin))
                if (same.ChartType == r.ChartType && same.ChartNo < Graph.subwins[info.subwin].charts.count)
                    Graph.subwins[info.subwin].charts.items[same.ChartNo].selected = 1;
            return 0;
        }
    }
    if (DrawMode == kDrawSelect && SelectDrawn(info) == 0)
        return 0;
    SelectedSubwin = SelectedIndex = SelectedKind = -1;
    DrawSubwin = -1;
    moving_ = resizing_ = false;
    // Combination shapes other than a fan with a retracement start on any
    // press of a sub-window, the other tools only inside a plot.
    const bool anywhere = IsCombinationMode(DrawMode) && DrawMode != kDrawGannFibonacci && info.subwin >= 0;
    if (inPlot || anywhere)
        return StartTool(info.subwin, pressBar_, pressValue_);
    return -1;
}

// Routes a move to whatever the last press armed, and otherwise to the cross-hair. A result of -1
// means that nothing used the move.
int TNewVQChartGraph::MouseMoved(qm::DrawSurface* dc, int32_t x, int32_t y)
{
    if (Bars.size <= 0 || !BaseChartAdded)
        return -1;
    fmXYInfo info{};
    fmGraphGetXYinfo(&Graph, dc, x, y, &info);
    hitSubwin_ = info.subwin;
    // Positions beside the bars are held to the nearest one: with 100 bars, 104.2 gives 99.
    // Outside the sub-windows the value is -1.
    hoverBar_ = info.subwin >= 0 ? std::clamp(static_cast<int32_t>(info.barPos), 0, Bars.size - 1) : -1;
    // Stored before the routing below, because DropOrderDetail tests the release at this last
    // position.
    crossX_ = x;
    crossY_ = y;
    crossValue_ = info.rightValue;
    // A new order line follows the pointer without a button held, so it comes ahead of the drags.
    if (OrderLineMode == kOrderLineNewBuy || OrderLineMode == kOrderLineNewSell) {
        FollowNewOrderLine(info);
        return 0;
    }
    if (info.subwin < 0)
        return -1;
    // A tool works only within the sub-window where it was started; crossing into another one or
    // onto a title leaves the shape as it was.
    const bool activePlot = info.subwin == DrawSubwin && x >= Graph.rcPlot.left && x < Graph.rcPlot.right &&
                            info.kind != fmObjSeparator && info.kind != fmObjTitle;
    if (moving_ && SelectedKind == kSelectSeparator) {
        DragSeparator(y);
        return 0;
    }
    if (moving_ && SelectedKind == kSelectOrderDetail) {
        DragOrderDetail(info);
        return 0;
    }
    if (moving_ && MoveSelected(info.barPos, info.rightValue))
        return 0;
    // activePlot has already matched DrawSubwin with a sub-window that is not negative, so only
    // the shape index needs a check before the access.
    if (resizing_ && activePlot && SelectedKind == kSelectShape && SelectedIndex >= 0 &&
        SelectedIndex < Graph.subwins[DrawSubwin].shapes.count) {
        fmShape& s = Graph.subwins[DrawSubwin].shapes.items[SelectedIndex];
        s.x2 = std::trunc(info.barPos);
        s.y2 = info.rightValue;
        return 0;
    }
    if (DrawSubwin >= 0 && activePlot && DrawMode != kDrawSelect) {
        DragTool(info.barPos, info.rightValue);
        return 0;
    }
    if (!crossHair_)
        return -1;
    // The cross-hair takes the x of the hit test in place of the raw pointer x stored above.
    crossX_ = info.x;
    crossBar_ = std::clamp(static_cast<int32_t>(info.barPos), 0, Bars.size - 1);
    return 0;
}

// The separator below the selected sub-window follows y; the two
// sub-windows beside it keep their total and neither falls below the least
// height.
void TNewVQChartGraph::DragSeparator(int32_t y)
{
    const int32_t sub = SelectedSubwin;
    if (sub < 0 || sub + 1 >= Graph.subwinCount)
        return;
    // The weights above the pair turn y into a height for the upper one. With 200 above, weights
    // of 100 and 60 and y at 320, the upper becomes 120 and the lower 40; y at 400 asks for 200
    // and is held to 140, leaving 20.
    int32_t above = 0;
    for (int32_t i = 0; i < sub; ++i)
        above += Graph.subwins[i].heightWeight;
    fmSubwin& upper = Graph.subwins[sub];
    fmSubwin& lower = Graph.subwins[sub + 1];
    const int32_t total = upper.heightWeight + lower.heightWeight;
    // Below 40 in total both cannot keep 20, and std::clamp must not be given a lower bound above
    // its upper one.
    if (total < 2 * kMinSubwinHeight)
        return;
    upper.heightWeight = std::clamp(y - above, kMinSubwinHeight, total - kMinSubwinHeight);
    lower.heightWeight = total - upper.heightWeight;
    RememberSubwinHeights();
}

// Ends whatever the press began. The order detail is asked first, because DropOrderDetail needs
// moving_ and SelectedKind, which the branches below clear.
int TNewVQChartGraph::MouseUp()
{
    if (DropOrderDetail())
        return 0;
    if (DrawSubwin >= 0 && DrawSubwin < Graph.subwinCount && DrawMode != kDrawSelect && !resizing_) {
        FinishTool(0, 0);
        moving_ = false;
        return 0;
    }
    if (DrawMode == kDrawSelect || resizing_) {
        DrawSubwin = -1;
        moving_ = resizing_ = false;
        DrawMode = kDrawSelect;
    } else {
        moving_ = resizing_ = false;
        SelectedKind = -1;
        // With the cross-hair on, the mode stays as it is; otherwise the pointer returns to
        // selecting.
        if (!crossHair_)
            DrawMode = kDrawSelect;
    }
    // A separator is selected only while it is held, whereas a selected indicator survives the
    // release.
    if (SelectedKind == kSelectSeparator)
        SelectedKind = -1;
    return 0;
}

// Reports the selected indicator's type and price field. On -1 both outputs are left untouched.
int TNewVQChartGraph::GetSelection(int32_t& id, int32_t& field) const
{
    if (SelectedKind == kSelectIndicator)
        for (const TVQChartData& r : ChartData(SelectedSubwin))
            if (r.ChartNo == SelectedIndex) {
                id = r.ChartType;
                field = r.MAPriceType;
                return 0;
            }
    return -1;
}

// Moves the cross-hair by one step: direction 0 goes to the next bar, 1 to the previous one, 2 up
// and 3 down. It returns -1 when the step is refused.
int TNewVQChartGraph::MoveCrossHair(int32_t direction)
{
    if (!BaseChartAdded || Bars.size <= 0 || !crossHair_)
        return -1;
    const int32_t bar = GetCrossHairBar();
    if (hitSubwin_ < 0 || hitSubwin_ >= Graph.subwinCount) {
        // Not yet over the chart: it starts on the bar's close.
        hitSubwin_ = 0;
        crossValue_ = Bars.close.data[bar];
        (void)fmGraphGetXYpos(&Graph, 0, Graph.subwins[0].rightAxisChart, bar, crossValue_, &crossX_,
                              &crossY_);
    }
    const fmSubwin& sub = Graph.subwins[hitSubwin_];
    const int32_t chart = sub.rightAxisChart;
    int32_t x = 0, y = 0;
    switch (direction) {
    case 0:
    case 1: {
        const int32_t next = direction == 0 ? bar + 1 : bar - 1;
        // The range test comes first, so no position is asked for a bar that does not exist.
        if (next < 0 || next >= Bars.size ||
            (fmGraphGetXYpos(&Graph, hitSubwin_, chart, next, 0, &x, &y) & 1))
            return -1;
        crossBar_ = next;
        crossX_ = x;
        return 0;
    }
    case 2:
    case 3: {
        const int32_t up = direction == 2 ? 1 : -1;
        double value = crossValue_;
        if (hitSubwin_ == 0) {
            // The step is PriceStep counted in units of the last decimal: a PriceStep of 5 with 2
            // decimals gives 0.05.
            const double step = (PriceStep == 0 ? 1 : PriceStep) / std::pow(10.0, std::max(0, Decimals));
            value = TruncateToPriceStep(crossValue_) + up * step;
        }
        (void)fmGraphGetXYpos(&Graph, hitSubwin_, chart, bar, value, &x, &y);
        // When one price step is smaller than a pixel, y would not change and the line would seem
        // stuck. It then moves by one pixel and takes its value from there, as it does in the
        // other sub-windows. Screen y grows downward, hence the minus.
        if (hitSubwin_ != 0 || y == crossY_) {
            y = crossY_ - up;
            value = fmGraphYToValue(&Graph, hitSubwin_, chart, y);
        }
        // Tested before the members are written, so a step out of the sub-window leaves the line
        // and its value where they were.
        if (y < sub.rcSub.top || y >= sub.rcSub.bottom)
            return -1;
        crossBar_ = bar;
        crossY_ = y;
        crossValue_ = value;
        return 0;
    }
    default:
        return -1;
    }
}

// Gives a price only while the cross-hair is on in sub-window 0, since the values of the others
// are not prices.
int TNewVQChartGraph::GetCrossHairPrice(double* out) const
{
    if (!out || hitSubwin_ != 0 || !crossHair_)
        return -1;
    *out = TruncateToPriceStep(crossValue_);
    return 0;
}

void TNewVQChartGraph::DrawCrossHair(qm::DrawSurface& dc)
{
    // A negative crossX_ means that the cross-hair has no position yet.
    if (crossX_ < 0)
        return;
    qm::SurfaceState keep(dc);
    dc.SetPen({qm::kPenSolid, 1, Graph.backColor == 0 ? 0xFFFFFF : 0});
    const fmRect& r = Graph.rcGraph;
    if (crossX_ >= r.left && crossX_ < r.right)
        dc.Line(crossX_, r.top, crossX_, r.bottom);
    if (crossY_ >= r.top && crossY_ <= r.bottom)
        dc.Line(r.left, crossY_, r.right, crossY_);
    DrawCursorValue(dc);
}

void TNewVQChartGraph::DrawCursorValue(qm::DrawSurface& dc)
{
    if (hitSubwin_ < 0 || hitSubwin_ >= Graph.subwinCount)
        return;
    char text[64];
    int32_t kind = 0;
    // The first volume or BIAS entry decides the number format of the label.
    for (const TVQChartData& r : ChartData(hitSubwin_))
        if (r.ChartType == kIndVolume || r.ChartType == kIndBIAS) {
            kind = r.ChartType;
            break;
        }
    // Prices are shown on the price step. The decimals are held at 0 or more, because printf
    // treats a negative precision as none given and would print six digits.
    if (hitSubwin_ == 0)
        std::snprintf(text, sizeof text, "%.*f", std::max(0, Decimals), TruncateToPriceStep(crossValue_));
    else if (kind == kIndVolume)
        std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(std::floor(crossValue_)));
    else if (kind == kIndBIAS)
        std::snprintf(text, sizeof text, "%.*f", Decimals <= 2 ? 2 : Decimals + 2, crossValue_);
    else
        std::snprintf(text, sizeof text, "%.*f", std::max(0, Decimals), crossValue_);
    // A backColor of -1 is drawn as white, so it gets dark text as well.
    const bool light = Graph.backColor == 0xFFFFFF || Graph.backColor == -1;
    dc.SetTextColor(light ? 0 : 0xFFFFFF);
    dc.SetBkColor(Graph.backColor == -1 ? 0xFFFFFF : Graph.backColor);
    const int32_t x = Graph.axisFlags == 1 ? Graph.rcLeftAxis.left + 1 : Graph.rcRightAxis.left + 1;
    // Half the text height is taken off to centre the label on the horizontal line.
    dc.TextOut(x, crossY_ - dc.Metrics().height / 2, text);
}
