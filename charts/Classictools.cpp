/*
 * Turns mouse, key and button input on the classic chart into selections, drags and new drawings
 * in the chart's fmGraph, and reports cursors, labels, button states and dialogs through the
 * view's callbacks. A press starts a drawing with both ends on one point, moves stretch it, and
 * the release keeps it or drops it if it has no size. Drawings made of several shapes and lines
 * are tied together by a shared tag, and unfinished ones are found by counting back from the end
 * of the lists. Stored indexes such as SelIndex go stale when objects before them are removed.
 */
#include "charts/Classictools.h"

#include "charts/Classictexts.h"
#include "charts/Fmfunctions.h"
#include "core/Langtext.h"
#include "core/Textids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Hover slots of the point flags.
constexpr int32_t kSlotShape = 1;
// Index into nearP1_ and nearP2_, whose first seven entries MoveSelection clears on each run. A
// new slot must stay below 7 to be cleared with them.
constexpr int32_t kSlotFib = 3;
// In this slot P1 means the fan's origin and P2 its other end, whichever ends of the frame shape
// these happen to be.
constexpr int32_t kSlotFan = 5;
// Sub-windows keep at least this height when their border is dragged.
constexpr int32_t kClassicMinSubwinHeight = 10;

// Text beyond 255 characters is cut. The format is an ordinary runtime string, so the caller must
// match the arguments to it by hand: int32_t for %d, double for %f, and an int before the double
// for %.*f.
std::string ToolsPrintf(const char* format, auto... args)
{
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Gives null for a sub-window or index out of range, so callers may pass -1 for "none". The result
// points into the graph's own list, so writing through it changes the chart.
fmShape* ShapeAt(fmGraph& graph, int32_t subwin, int32_t index)
{
    if (subwin < 0 || subwin >= graph.subwinCount)
        return nullptr;
    fmSubwin& sub = graph.subwins[subwin];
    return index >= 0 && index < sub.shapes.count ? &sub.shapes.items[index] : nullptr;
}

fmLine* LineAt(fmGraph& graph, int32_t subwin, int32_t index)
{
    if (subwin < 0 || subwin >= graph.subwinCount)
        return nullptr;
    fmSubwin& sub = graph.subwins[subwin];
    return index >= 0 && index < sub.lines.count ? &sub.lines.items[index] : nullptr;
}

// An unknown sub-window counts as empty. Callers rely on this when they ask for count - 1: the
// result is then -1, which ShapeAt turns into null.
int32_t ShapeCount(const fmGraph& graph, int32_t subwin)
{
    return subwin >= 0 && subwin < graph.subwinCount ? graph.subwins[subwin].shapes.count : 0;
}

int32_t LineCount(const fmGraph& graph, int32_t subwin)
{
    return subwin >= 0 && subwin < graph.subwinCount ? graph.subwins[subwin].lines.count : 0;
}

// The line of the sub-window nearest to row y, starting from the first line
// the graph found within reach; a tie keeps the earlier line.
int32_t NearestLineTo(const fmGraph& graph, int32_t subwin, int32_t first, int32_t y)
{
    if (subwin < 0 || subwin >= graph.subwinCount)
        return first;
    const fmItemList<fmLine>& lines = graph.subwins[subwin].lines;
    int32_t nearest = first;
    // -1 means that no line has been measured yet, so the first one with a position is taken
    // whatever its distance. With y at 50 and lines at 47 and 51 the distances are 3 and 1, and
    // the second line wins.
    int32_t best = -1;
    for (int32_t i = std::max(0, first); i < lines.count; ++i) {
        int32_t lineY = 0;
        // A negative result means the line has no usable position, so it takes no part in the
        // comparison. If this holds for all lines, the index passed in is returned unchanged.
        if (fmGraphGetXYpos(&graph, subwin, lines.items[i].chart, 0, lines.items[i].value, nullptr, &lineY) <
            0)
            continue;
        const int32_t distance = std::abs(y - lineY);
        if (best < 0 || distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

// Upper end of the price scale, taken from the first chart of the first sub-window, or 0 when
// there is none. MouseUp hands it to BeelineThrough.
double PriceTop(const fmGraph& graph)
{
    if (graph.subwinCount < 1 || graph.subwins[0].charts.count < 1)
        return 0;
    return graph.subwins[0].charts.items[0].maxValue;
}

} // namespace

TClassicTools::TClassicTools(TClassicChart& chart, TClassicToolsView view)
    : chart_(chart), view_(std::move(view))
{
}

// The gate for the public handlers. Once it has passed there is at least one bar, so BarCount() -
// 1 is a valid last index and clamping a bar to 0..last has a proper range.
bool TClassicTools::Ready() const
{
    return chart_.ChartReady() && chart_.BarCount() > 0;
}

fmXYInfo TClassicTools::HitAt(int32_t x, int32_t y) const
{
    const fmGraph& graph = chart_.Data().graph;
    // Zeroed first, so a field the graph leaves unset reads as 0. For line hits the index alone is
    // replaced below; the other fields stay as the graph reported them.
    fmXYInfo hit{};
    fmGraphGetXYinfo(&graph, nullptr, x, y, &hit);
    // The graph reports the first line within reach; of lines drawn a few
    // pixels apart, the user means the one under the pointer (the ticker
    // line, always first, would otherwise take every click near it).
    if (hit.kind == fmObjLine)
        hit.index = NearestLineTo(graph, hit.subwin, hit.index, y);
    return hit;
}

// A view callback that is not set is skipped, here and in the rest of the class, so a host can
// supply just those it needs.
void TClassicTools::Repaint() const
{
    if (view_.repaint)
        view_.repaint();
}

// The shape is also remembered in cursor_, because MoveSelection and TestEndpointHover decide from
// it whether they may go back to the default cursor.
void TClassicTools::SetCursor(TClassicCursor cursor)
{
    cursor_ = cursor;
    if (view_.cursor)
        view_.cursor(cursor);
}

void TClassicTools::Button(int32_t button, bool down) const
{
    if (view_.button)
        view_.button(button, down);
}

// Keeps the flag and its button in step. Eraser 1 follows the selection, eraser 2 the presence of
// drawings. A button other than kButtonEraser1 lands on the second flag.
void TClassicTools::EnableEraser(int32_t button, bool enabled)
{
    (button == kButtonEraser1 ? Eraser1Enabled : Eraser2Enabled) = enabled;
    Button(button, enabled);
}

void TClassicTools::Label(int32_t label, const std::string& text, int32_t x, int32_t y, int32_t size) const
{
    if (view_.label)
        view_.label(label, text, x, y, size);
}

// Empty text is the sign for hiding a label, so position and size do not matter here.
void TClassicTools::HideLabels() const
{
    Label(1, {}, 0, 0, 0);
    Label(2, {}, 0, 0, 0);
}

// Rejects empty space and the kinds from fmObjSeparator to fmObjDateAxis, both ends included.
// Drags therefore pause while the pointer is over these and go on when it returns to the plot.
bool TClassicTools::Drawable(const fmXYInfo& hit) const
{
    return hit.kind != fmObjNone && (hit.kind < fmObjSeparator || hit.kind > fmObjDateAxis);
}

// Kind 2 means a line; other values mean a shape. For a shape, point picks both the end to read
// and the label to write, so its two ends can be shown side by side. A line uses label 1 alone.
void TClassicTools::ShowPointValue(int32_t subwin, int32_t index, int32_t kind, int32_t point) const
{
    fmGraph& graph = chart_.Data().graph;
    const int32_t dec = chart_.Data().decInPrice;
    if (kind == 2) {
        const fmLine* line = LineAt(graph, subwin, index);
        if (!line)
            return;
        int32_t x = 0, y = 0;
        // A horizontal line has no bar of its own, so the first visible bar stands in for it. Just
        // the row matters here, as the label sits at a fixed x of 2.
        fmGraphGetXYpos(&graph, subwin, 0, graph.firstBar, line->value, &x, &y);
        Label(1, ToolsPrintf("%.*f", dec, line->value), 2, y - 8, 8);
        return;
    }
    const fmShape* shape = ShapeAt(graph, subwin, index);
    if (!shape)
        return;
    const double bar = point == 1 ? shape->x1 : shape->x2;
    const double value = point == 1 ? shape->y1 : shape->y2;
    int32_t px = 0, py = 0;
    fmGraphGetXYpos(&graph, subwin, 0, std::trunc(bar), value, &px, &py);
    const fmSubwin& sub = graph.subwins[subwin];
    // The label is hidden when its point is below the sub-window or within 10 pixels of its top.
    // With top 200 and bottom 300, row 209 hides it and row 210 shows it.
    if (py > sub.rcSub.bottom || py < sub.rcSub.top + 10) {
        Label(point, {}, 0, 0, 0);
        return;
    }
    Label(point, ToolsPrintf("%.*f", dec, value), px + 3, graph.subwins[0].rcSub.top + py - 10, 8);
}

// dateFormat must hold six integer conversions, filled in the order year, month, day, hour,
// minute, second. Label 1 gets the value at the pointer, label 2 the date of its bar.
void TClassicTools::ShowCursorValues(const fmXYInfo& hit, int32_t x, int32_t y, const char* dateFormat) const
{
    const fmBars& bars = chart_.Data().bars;
    // The pointer may be left of the first bar or right of the last one. The clamp keeps the date
    // lookup inside the array, but needs at least one bar, which callers ensure through Ready().
    const int32_t bar = std::clamp(static_cast<int32_t>(hit.barPos), 0, bars.size - 1);
    int32_t yy = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    fmDateToYMD(bars.date.data[bar], &yy, &mo, &d, &h, &mi, &s);
    Label(1, ToolsPrintf("%.*f", chart_.Data().decInPrice, hit.rightValue), 0, y - 8, 10);
    Label(2, ToolsPrintf(dateFormat, yy, mo, d, h, mi, s), x + 2, y + 10, 10);
}

// Returns a writable reference, so the same lookup serves reading and setting. Line, rectangle and
// ellipse have no flag here and would fall through to SelectToolOn, so callers must test for that
// range first and use ShapeTool.
bool& TClassicTools::ToolFlag(int32_t tool)
{
    switch (tool) {
    case kToolHorLine:
        return HorLineTool;
    case kToolFibonacci:
        return FibonacciTool;
    case kToolGannFan:
        return GannFanTool;
    case kToolRuler:
        return RulerTool;
    case kToolBeeline:
        return BeelineTool;
    case kToolTimeZones:
        return TimeZoneTool;
    case kToolCombination:
        return CombinationTool;
    default:
        return SelectToolOn;
    }
}

bool TClassicTools::ToolActive(int32_t tool) const
{
    // The shape tools share one number: ShapeTool is the tool number less one, with 0 for none.
    // StartDrawing passes it to AddGraphShape as the shape type, so the order of the tool
    // constants matters.
    if (tool >= kToolLine && tool <= kToolEllipse)
        return ShapeTool == tool - 1;
    // The cast is there because ToolFlag hands out a writable reference; the flag is read here and
    // not changed.
    return const_cast<TClassicTools*>(this)->ToolFlag(tool);
}

// Makes one tool active: it clears all tool flags and raises the buttons before it sets the new
// one. This also ends select mode, so choosing a drawing tool stops clicks from selecting objects.
void TClassicTools::SelectTool(int32_t tool)
{
    ShapeTool = 0;
    HorLineTool = FibonacciTool = RulerTool = BeelineTool = TimeZoneTool = GannFanTool = SelectToolOn =
        CombinationTool = false;
    for (int32_t t = kToolHorLine; t <= kToolCombination; ++t)
        Button(t, false);
    // Closing the cross hair calls back into SelectTool for the select tool. CrossHair is already
    // false by then, so the nesting ends after one level.
    if (chart_.CrossHair)
        CrossoverClick();
    SetCursor(TClassicCursor::Cross);
    // A number outside the tool range stops here, with the flags cleared and the cross cursor set.
    // CrossoverClick then puts its own cursor in place.
    if (tool < kToolHorLine || tool > kToolCombination)
        return;
    if (tool >= kToolLine && tool <= kToolEllipse)
        ShapeTool = tool - 1;
    else
        ToolFlag(tool) = true;
    Button(tool, true);
}

// Turns one tool off without choosing another. Callers that want to go back to selecting follow it
// with ToolButtonClick(kToolSelect).
void TClassicTools::ReleaseTool(int32_t tool)
{
    if (tool < kToolHorLine || tool > kToolCombination)
        return;
    SetCursor(TClassicCursor::Default);
    if (tool >= kToolLine && tool <= kToolEllipse)
        ShapeTool = 0;
    else
        ToolFlag(tool) = false;
    Button(tool, false);
}

// A toggle: a click on the active tool releases it, and this holds for the select tool too. Code
// that uses it to return to select mode relies on SelectToolOn being false at that moment.
void TClassicTools::ToolButtonClick(int32_t tool)
{
    if (!Ready())
        return;
    // The combination has its own path because it asks which parts to draw before the tool can be
    // used.
    if (tool == kToolCombination) {
        CombinationClick();
        return;
    }
    if (ToolActive(tool))
        ReleaseTool(tool);
    else
        SelectTool(tool);
}

void TClassicTools::CombinationClick()
{
    if (!Ready())
        return;
    if (CombinationTool) {
        ReleaseTool(kToolCombination);
        return;
    }
    SelectTool(kToolCombination);
    // ComboKind is read as soon as this callback returns, so a choice made in it must be stored
    // before it returns to take effect in this click.
    if (view_.edit)
        view_.edit(TClassicEdit::Combination);
    ApplyCombinationKind();
}

// ComboKind works as a sum: 1 for Fibonacci, 2 for time zones, 4 for the fan. The values 1, 2 and
// 4 name a single part and are handed to the ordinary tool. The sums 3, 5, 6 and 7 keep the
// combination tool active, and 0 cancels it.
void TClassicTools::ApplyCombinationKind()
{
    const int32_t single = ComboKind == 1   ? kToolFibonacci
                           : ComboKind == 2 ? kToolTimeZones
                           : ComboKind == 4 ? kToolGannFan
                                            : kToolNone;
    if (ComboKind == 0) {
        ReleaseTool(kToolCombination);
    } else if (single != kToolNone) {
        ReleaseTool(kToolCombination);
        // After CombinationClick the flag of the single tool is off, because SelectTool cleared
        // it, so this toggle turns it on.
        ToolButtonClick(single);
    }
}

void TClassicTools::CrossoverClick()
{
    if (!Ready())
        return;
    if (chart_.CrossHair) {
        // Cleared before anything else: the ToolButtonClick below leads to SelectTool, which calls
        // this method again for as long as CrossHair is set.
        chart_.CrossHair = false;
        Button(kButtonCross, false);
        Repaint();
        if (view_.status)
            view_.status(ToolsPrintf("%s: %d", GetLangText(txt::Bar), chart_.BarCount() - 1));
        if (view_.crossChecked)
            view_.crossChecked(false);
        HideLabels();
        ToolButtonClick(kToolSelect);
        return;
    }
    // Switches the tools off before the cross hair comes on. With no tool active, a press moves
    // the cross and neither selects nor draws.
    SelectTool(kToolNone);
    Button(kButtonCross, true);
    ChartSelected = ShapeSelected = LineSelected = false;
    SetCursor(TClassicCursor::Default);
    // Set after SelectTool has run, which would otherwise see the flag and close the cross hair
    // again at once.
    chart_.CrossHair = true;
    if (view_.crossChecked)
        view_.crossChecked(true);
}

// Undoes the looks that SelectShape and SelectLine gave to a beeline, time zones, Fibonacci levels
// or a fan, then forgets them. The selected marks of the objects are not touched here.
void TClassicTools::EndHighlights()
{
    fmGraph& graph = chart_.Data().graph;
    // With HiShapeSubwin at -1 the lookup gives null, so no separate test for "nothing
    // highlighted" is needed.
    if (fmShape* beeline = ShapeAt(graph, HiShapeSubwin, HiShapeIndex))
        beeline->color = SavedShapeColor;
    if (HiZoneSubwin >= 0) {
        // The two directions find the first and the last shape of the group. In between, just
        // shapes still in the highlight colour are reset, so one recoloured since the selection
        // keeps its new colour.
        const int32_t first = FindShapeOfGroup(chart_.Data(), HiZoneSubwin, HiZoneIndex, 1);
        const int32_t last = FindShapeOfGroup(chart_.Data(), HiZoneSubwin, HiZoneIndex, -1);
        for (int32_t i = first; first >= 0 && i <= last; ++i)
            if (fmShape* zone = ShapeAt(graph, HiZoneSubwin, i); zone && zone->color == kDrawHighlight)
                zone->color = SavedZoneColor;
    }
    if (HiFibSubwin >= 0) {
        // Goes by colour, not by tag: lines of this sub-window that still have the highlight
        // colour get the saved one back. The diagonal is a handle for dragging and is hidden
        // again.
        for (int32_t i = 0; i < LineCount(graph, HiFibSubwin); ++i)
            if (fmLine* line = LineAt(graph, HiFibSubwin, i); line->color == kDrawHighlight)
                line->color = SavedFibColor;
        if (fmShape* diagonal = ShapeAt(graph, HiFibSubwin, HiFibShape))
            diagonal->penStyle = qm::kPenNull;
    }
    if (FanSubwin >= 0) {
        // The frame is the first shape of the fan, as StartGannFan adds it before the rays. It
        // alone is hidden; the rays stay drawn.
        const int32_t frame = FindShapeOfGroup(chart_.Data(), FanSubwin, FanIndex, 1);
        if (fmShape* shape = ShapeAt(graph, FanSubwin, frame))
            shape->penStyle = qm::kPenNull;
    }
    // -1 stands for "no highlight". MoveSelection tests these fields to decide which object it may
    // drag.
    HiShapeSubwin = HiZoneSubwin = HiFibSubwin = FanSubwin = -1;
}

// Expects that the graph has accepted the selection and that EndHighlights has run. The tag of the
// shape decides what is marked with it and whether its body can be dragged.
void TClassicTools::SelectShape(const fmXYInfo& hit, int32_t bar)
{
    TClassicChartData& data = chart_.Data();
    fmGraph& graph = data.graph;
    fmShape* shape = ShapeAt(graph, hit.subwin, hit.index);
    if (!shape)
        return;
    // Dragging is allowed at first, and the branches for fans, time zones, combinations and
    // Fibonacci diagonals take it back.
    ShapeSelected = movingShape_ = true;
    SelSubwin = hit.subwin;
    SelIndex = hit.index;
    const int32_t tag = ShapeTag(data, hit.subwin, hit.index);
    const int32_t group = TagGroup(tag);
    // Marks the shapes, and on request the lines, that carry the same full tag. The group alone
    // would not do, as it would join separate drawings of one kind.
    const auto markGroup = [&](bool lines) {
        for (int32_t i = 0; i < ShapeCount(graph, hit.subwin); ++i)
            if (ShapeTag(data, hit.subwin, i) == tag)
                ShapeAt(graph, hit.subwin, i)->selected = 1;
        for (int32_t i = 0; lines && i < LineCount(graph, hit.subwin); ++i)
            if (LineTag(data, hit.subwin, i) == tag)
                LineAt(graph, hit.subwin, i)->selected = 1;
    };
    if (tag == kTagBeeline) {
        // The real colour is saved before it is overwritten, for EndHighlights to restore.
        SavedShapeColor = shape->color;
        shape->color = kDrawHighlight;
        HiShapeSubwin = hit.subwin;
        HiShapeIndex = hit.index;
    } else if (group == TagGroup(kTagGannFan)) {
        FanSubwin = hit.subwin;
        FanIndex = hit.index;
        const int32_t frame = FindShapeOfGroup(data, hit.subwin, hit.index, 1);
        if (const fmShape* first = ShapeAt(graph, hit.subwin, frame)) {
            savedFanShape_ = *first;
            for (int32_t i = 0; i < ShapeCount(graph, hit.subwin); ++i)
                if (ShapeTag(data, hit.subwin, i) == tag) {
                    ShapeAt(graph, hit.subwin, i)->selected = 1;
                    // Makes the hidden frame visible together with the rays, so that its corners
                    // can be seen and dragged.
                    ShapeAt(graph, hit.subwin, i)->penStyle = qm::kPenSolid;
                }
            // The frame may have its origin at either end. The anchors are stored in a fixed
            // order, index 0 for the origin and index 1 for the far end, so the drag code need not
            // ask again.
            const bool originFirst = FanOrigin(graph, hit.subwin, frame) == 1;
            fanAnchorBar_[0] = static_cast<int32_t>(originFirst ? first->x1 : first->x2);
            fanAnchorValue_[0] = originFirst ? first->y1 : first->y2;
            fanAnchorBar_[1] = static_cast<int32_t>(originFirst ? first->x2 : first->x1);
            fanAnchorValue_[1] = originFirst ? first->y2 : first->y1;
        }
        // A fan is moved by its origin or reshaped by its far end, both through the hover slots,
        // so the body drag is off.
        movingShape_ = false;
    } else if (group == TagGroup(kTagTimeZones)) {
        for (int32_t i = 0; i < ShapeCount(graph, hit.subwin); ++i)
            if (ShapeTag(data, hit.subwin, i) == tag) {
                fmShape* zone = ShapeAt(graph, hit.subwin, i);
                zone->selected = 1;
                // One colour is kept for the whole group. Each member overwrites it, so after
                // EndHighlights the zones share the colour of the last one.
                SavedZoneColor = zone->color;
                zone->color = kDrawHighlight;
            }
        HiZoneSubwin = hit.subwin;
        HiZoneIndex = hit.index;
        movingShape_ = false;
    } else if (group == TagGroup(kTagCombination)) {
        markGroup(true);
        movingShape_ = false;
    } else {
        ShowPointValue(hit.subwin, hit.index, 1, 1);
        ShowPointValue(hit.subwin, hit.index, 1, 2);
    }
    // Distances from the pointer to both ends, so that a drag moves the shape without a jump. A
    // shape from bar 10 to 14 grabbed at bar 12 gives -2 and 2; with the pointer at bar 20 it lies
    // from 18 to 22.
    grabOffset_[0] = shape->x1 - bar;
    grabOffset_[1] = shape->y1 - hit.rightValue;
    grabOffset_[2] = shape->x2 - bar;
    grabOffset_[3] = shape->y2 - hit.rightValue;
    // A Fibonacci drawing is selected through its level lines. A hit on its diagonal therefore
    // undoes the selection made above and hides the labels that were just shown.
    if (group == TagGroup(kTagFibonacci)) {
        ShapeSelected = movingShape_ = false;
        HideLabels();
    }
}

void TClassicTools::SelectLine(const fmXYInfo& hit)
{
    TClassicChartData& data = chart_.Data();
    fmGraph& graph = data.graph;
    fmLine* line = LineAt(graph, hit.subwin, hit.index);
    if (!line)
        return;
    LineSelected = movingLine_ = true;
    SelSubwin = hit.subwin;
    SelIndex = hit.index;
    if (hit.subwin == 0 && hit.index == 0)
        movingLine_ = false;
    const int32_t tag = LineTag(data, hit.subwin, hit.index);
    const int32_t group = TagGroup(tag);
    if (group == TagGroup(kTagFibonacci)) {
        SavedFibColor = line->color;
        // The highlight colour shows the selection here, so the mark on the clicked line is taken
        // off again.
        line->selected = 0;
        // The value where the levels were grabbed. MoveSelection shifts the drawing by the
        // pointer's distance from it.
        anchorValue_ = hit.rightValue;
        movingFibGroup_ = true;
        for (int32_t i = 0; i < LineCount(graph, hit.subwin); ++i)
            if (LineTag(data, hit.subwin, i) == tag) {
                LineAt(graph, hit.subwin, i)->color = kDrawHighlight;
                // Ends up as the last line of the group, which is the index SetFibGeometry is
                // given in the other calls as well.
                HiFibLine = i;
            }
        for (int32_t i = 0; i < ShapeCount(graph, hit.subwin); ++i)
            if (ShapeTag(data, hit.subwin, i) == tag) {
                ShapeAt(graph, hit.subwin, i)->penStyle = qm::kPenSolid;
                ShapeAt(graph, hit.subwin, i)->selected = 1;
                HiFibShape = i;
            }
        // Keeps the values of both ends as they were at the press, the base to which the later
        // shift is added.
        if (const fmShape* diagonal = ShapeAt(graph, hit.subwin, HiFibShape)) {
            fibGrabValue_ = static_cast<int32_t>(diagonal->y1);
            fibGrabValue2_ = diagonal->y2;
        }
        HiFibSubwin = hit.subwin;
        // The levels move together through movingFibGroup_. Left on, movingLine_ would also move
        // the clicked line by itself.
        movingLine_ = false;
    } else if (group == TagGroup(kTagCombination)) {
        for (int32_t i = 0; i < ShapeCount(graph, hit.subwin); ++i)
            if (ShapeTag(data, hit.subwin, i) == tag)
                ShapeAt(graph, hit.subwin, i)->selected = 1;
        for (int32_t i = 0; i < LineCount(graph, hit.subwin); ++i)
            if (LineTag(data, hit.subwin, i) == tag)
                LineAt(graph, hit.subwin, i)->selected = 1;
        movingLine_ = false;
    }
    // The ticker line and the lines of a group get no value label; plain lines do.
    if (tag != kTagTicker && group != TagGroup(kTagFibonacci) && group != TagGroup(kTagCombination))
        ShowPointValue(hit.subwin, hit.index, 2, 1);
}

void TClassicTools::SelectChart(const fmXYInfo& hit)
{
    TClassicChartData& data = chart_.Data();
    ChartSelected = true;
    SelSubwin = hit.subwin;
    SelIndex = hit.index;
    // The selection flags are already set at this point, so code that uses SelSubwin and SelIndex
    // for the settings table has to check their range itself.
    if (hit.subwin < 0 || hit.subwin >= kClassicSubwins || hit.index < 0 || hit.index >= kClassicChartSlots)
        return;
    const int32_t kind = data.settings.chartnum[hit.subwin][hit.index];
    fmSubwin& sub = data.graph.subwins[hit.subwin];
    // An indicator can take several chart slots with the same number in chartnum. If the slots
    // hold 7, 7 and 9, a click on the first marks the first two.
    for (int32_t i = 0; i < sub.charts.count && i < kClassicChartSlots; ++i)
        if (data.settings.chartnum[hit.subwin][i] == kind)
            sub.charts.items[i].selected = 1;
}

// Adds the diagonal and then the level lines at the end of the lists, with no size yet. True means
// the drawing exists and the caller may use up its counter.
bool TClassicTools::StartFibonacci(int32_t subwin, int32_t bar, double value, int32_t tagBase,
                                   int32_t counter, int32_t color)
{
    TClassicChartData& data = chart_.Data();
    // Room for the complete drawing is checked before the first part is added, so a full
    // sub-window is refused without leaving pieces behind.
    if (!DrawingFits(data, subwin, 1, kFibLevels)) {
        if (view_.message)
            view_.message(ToolsPrintf("A sub-window holds at most %d drawn shapes and %d lines",
                                      kClassicDrawMax, kClassicDrawMax));
        return false;
    }
    if (!AddGraphShape(&data.graph, subwin, -1, 1, bar, value, bar, value, kDrawHighlight, 1, qm::kPenSolid))
        return false;
    DrawSubwin = subwin;
    // The new shape is the last one, so its index is count - 1. The tag is base plus counter,
    // which is how the parts of this drawing are told from those of the next.
    SetShapeTag(data, subwin, ShapeCount(data.graph, subwin) - 1, tagBase + counter);
    for (int32_t i = 0; i < kFibLevels; ++i)
        if (AddGraphLine(&data.graph, subwin, -1, value, color, 1, qm::kPenSolid))
            SetLineTag(data, subwin, LineCount(data.graph, subwin) - 1, tagBase + counter);
    // The fixed end of the drawing; StretchDrawing moves the other one with the pointer.
    anchorBar_ = bar;
    anchorValue_ = value;
    return true;
}

// Adds the frame first and the rays behind it. The frame of the newest fan is therefore at count -
// kFanShapes, which StretchDrawing and MouseUp depend on.
bool TClassicTools::StartGannFan(int32_t subwin, int32_t bar, double value, int32_t tagBase, int32_t counter,
                                 int32_t color)
{
    TClassicChartData& data = chart_.Data();
    if (!DrawingFits(data, subwin, kFanShapes, 0)) {
        if (view_.message)
            view_.message(ToolsPrintf("A sub-window holds at most %d drawn shapes and %d lines",
                                      kClassicDrawMax, kClassicDrawMax));
        return false;
    }
    if (!AddGraphShape(&data.graph, subwin, -1, 2, bar, value, bar, value, kDrawHighlight, 1, qm::kPenSolid))
        return false;
    DrawSubwin = subwin;
    SetShapeTag(data, subwin, ShapeCount(data.graph, subwin) - 1, tagBase + counter);
    for (int32_t i = 1; i < kFanShapes; ++i)
        if (AddGraphShape(&data.graph, subwin, -1, 1, bar, value, bar, value, color, 1, qm::kPenSolid))
            SetShapeTag(data, subwin, ShapeCount(data.graph, subwin) - 1, tagBase + counter);
    anchorBar_ = bar;
    anchorValue_ = value;
    return true;
}

// Takes objects from the end of the lists, which is where a drawing in progress lies. A count of
// zero or less removes nothing, and one that is too high stops when the list is empty.
void TClassicTools::DropLastObjects(int32_t subwin, int32_t shapes, int32_t lines)
{
    TClassicChartData& data = chart_.Data();
    for (int32_t i = 0; i < shapes && ShapeCount(data.graph, subwin) > 0; ++i) {
        const int32_t last = ShapeCount(data.graph, subwin) - 1;
        // Tags are stored apart from the graph. Without this an old tag would stay at the index
        // and be taken for that of the next shape added there.
        SetShapeTag(data, subwin, last, 0);
        RemoveGraphShape(&data.graph, subwin, last);
    }
    for (int32_t i = 0; i < lines && LineCount(data.graph, subwin) > 0; ++i) {
        const int32_t last = LineCount(data.graph, subwin) - 1;
        SetLineTag(data, subwin, last, 0);
        RemoveGraphLine(&data.graph, subwin, last);
    }
}

// Hides the diagonal. True means that the drawing had no size and was removed, so callers enable
// the eraser on false.
bool TClassicTools::EndFibonacci(int32_t shape)
{
    fmShape* diagonal = ShapeAt(chart_.Data().graph, DrawSubwin, shape);
    if (!diagonal)
        return false;
    diagonal->penStyle = qm::kPenNull;
    if (diagonal->x1 != diagonal->x2 || diagonal->y1 != diagonal->y2)
        return false;
    // Takes the newest shape and the newest lines, so it is right just when nothing was added
    // after this drawing. FinishCombination has to allow for that.
    DropLastObjects(DrawSubwin, 1, kFibLevels);
    return true;
}

// Works as EndFibonacci does, with the fan's frame in place of the diagonal: true means the fan
// had no size and has been removed.
bool TClassicTools::EndGannFan(int32_t frame)
{
    fmShape* shape = ShapeAt(chart_.Data().graph, DrawSubwin, frame);
    if (!shape)
        return false;
    shape->penStyle = qm::kPenNull;
    if (shape->x1 != shape->x2 || shape->y1 != shape->y2)
        return false;
    DropLastObjects(DrawSubwin, kFanShapes, 0);
    return true;
}

// Each active tool adds its objects with both ends at the pressed point. DrawSubwin then tells
// MouseMove and MouseUp that a drawing is open, and in which sub-window.
void TClassicTools::StartDrawing(const fmXYInfo& hit, int32_t bar, int32_t x, int32_t y)
{
    TClassicChartData& data = chart_.Data();
    fmGraph& graph = data.graph;
    const double value = hit.rightValue;
    const bool drawable = Drawable(hit);
    const auto refuse = [this] {
        if (view_.message)
            view_.message(ToolsPrintf("A sub-window holds at most %d drawn shapes and %d lines",
                                      kClassicDrawMax, kClassicDrawMax));
    };
    // Does not depend on the chosen tool, so a border can be dragged in select mode too.
    if (hit.kind == fmObjSeparator) {
        ResizingSubwin = true;
        resizeSubwin_ = hit.subwin;
    }
    // A beeline starts as a plain line, so it borrows shape type 1 for the block below.
    if (BeelineTool)
        ShapeTool = 1;
    if (ShapeTool != 0 && drawable) {
        if (!DrawingFits(data, hit.subwin, 1, 0)) {
            refuse();
        } else if (AddGraphShape(&graph, hit.subwin, -1, ShapeTool, bar, value, bar, value, kDrawNewColor, 1,
                                 qm::kPenSolid)) {
            DrawSubwin = hit.subwin;
            Repaint();
            const int32_t index = ShapeCount(graph, hit.subwin) - 1;
            if (BeelineTool) {
                ShapeTool = 0;
                anchorBar_ = bar;
                anchorValue_ = value;
                // The tag sets it apart from a plain line, for highlighting and for the choice of
                // edit dialog.
                SetShapeTag(data, hit.subwin, index, kTagBeeline);
            } else {
                SetShapeTag(data, hit.subwin, index, kTagPlain);
            }
        }
    }
    // Needed when the block above did not run or refused the shape. A ShapeTool left at 1 would
    // make MouseUp finish the beeline as a plain shape.
    if (BeelineTool)
        ShapeTool = 0;
    if (HorLineTool && drawable) {
        if (!DrawingFits(data, hit.subwin, 0, 1)) {
            refuse();
        } else if (AddGraphLine(&graph, hit.subwin, -1, value, kDrawNewColor, 1, qm::kPenSolid)) {
            HorLineSubwin = hit.subwin;
            SetLineTag(data, hit.subwin, LineCount(graph, hit.subwin) - 1, kTagPlain);
            Repaint();
        }
    }
    if (CombinationTool && ComboKind != 0 && drawable) {
        // The whole combination must fit before any part of it starts.
        const bool fib = ComboKind != 6;
        // Kind 3 is the sum without a fan, and kind 6 the one without Fibonacci levels. Kinds 5
        // and 7 have both.
        const bool fan = ComboKind != 3;
        if (!DrawingFits(data, hit.subwin, (fib ? 1 : 0) + (fan ? kFanShapes : 0), fib ? kFibLevels : 0)) {
            refuse();
        } else {
            // The Fibonacci part must come first. Later code finds its diagonal at count - 1 -
            // kFanShapes when a fan follows.
            if (fib)
                StartFibonacci(hit.subwin, bar, value, kTagCombination, ComboCount, kDrawNewColor);
            if (fan)
                StartGannFan(hit.subwin, bar, value, kTagCombination, ComboCount, kDrawComboFanColor);
        }
    }
    // The counter moves on just when the drawing was added, so a refused press uses up no tag.
    if (FibonacciTool && drawable &&
        StartFibonacci(hit.subwin, bar, value, kTagFibonacci, FibCount, kDrawNewColor))
        ++FibCount;
    if (GannFanTool && drawable && StartGannFan(hit.subwin, bar, value, kTagGannFan, FanCount, kDrawNewColor))
        ++FanCount;
    // The ruler line is temporary and gets no tag here; MouseUp removes it.
    if (RulerTool && drawable) {
        if (AddGraphShape(&graph, hit.subwin, -1, 1, bar, value, bar, value, kDrawRulerColor, 1,
                          qm::kPenSolid)) {
            DrawSubwin = hit.subwin;
            anchorBar_ = bar;
            anchorValue_ = value;
            // The text goes to the left of the pointer once there is room for it. With the graph
            // starting at 0, x 300 puts it at 190, while x 80 puts it at 82.
            const int32_t left = graph.rcGraph.left + 100 < x ? x - 110 : x + 2;
            if (view_.ruler)
                view_.ruler(RulerText(0, 0, 0), left, y - 20);
        }
    }
    // Time zones depend on the bar alone, so they are drawn completely at the press, without a
    // drag. They also accept a press outside the plot, which goes to sub-window 0 if no object was
    // hit.
    if (TimeZoneTool) {
        const int32_t subwin = hit.kind == fmObjNone ? 0 : std::max(hit.subwin, 0);
        if (DrawingFits(data, subwin, 1, 0)) {
            AddTimeZones(data, subwin, bar, kTagTimeZones + TimeZoneCount, kDrawNewColor);
            ++TimeZoneCount;
            Repaint();
        } else {
            refuse();
        }
    }
}

// Handles the cross hair first, then selection, then the right-button menu, and starts drawings
// last. A right press can thus select an object and open its menu in one go, but it does not draw.
void TClassicTools::MouseDown(const TClassicMouse& event)
{
    if (!Ready())
        return;
    // Swallows one press and resets itself, so the press after it works as usual.
    if (SkipMouseDown) {
        SkipMouseDown = false;
        return;
    }
    const fmXYInfo hit = HitAt(event.x, event.y);
    const int32_t bar = static_cast<int32_t>(hit.barPos);
    if (chart_.CrossHair) {
        CrossX = hit.x;
        CrossY = event.y;
        Repaint();
        ShowCursorValues(hit, event.x, event.y, "T:%d/%d/%d/%d:%d:%d");
    }
    if (SelectToolOn) {
        HideLabels();
        // The work below runs just when the graph reports 1. Otherwise the previous selection and
        // its highlights stay as they are.
        if (fmGraphSelectObject(&chart_.Data().graph, hit.subwin, hit.index, hit.kind, 0) == 1) {
            // Has to come before the new selection. If the same object is clicked twice, its
            // highlight colour would otherwise be saved as its real one.
            EndHighlights();
            ShapeSelected = LineSelected = ChartSelected = false;
            if (hit.kind == fmObjShape)
                SelectShape(hit, bar);
            if (hit.kind == fmObjLine)
                SelectLine(hit);
            if (hit.kind == fmObjChart)
                SelectChart(hit);
            Repaint();
            EnableEraser(kButtonEraser1, ChartSelected || LineSelected || ShapeSelected);
        }
        // The near flags date from the last mouse move. An end under the pointer takes the drag,
        // so moving the whole body is switched off.
        if (nearP1_[kSlotShape]) {
            dragShapeP1_ = true;
            movingShape_ = false;
        }
        if (nearP2_[kSlotShape]) {
            dragShapeP2_ = true;
            movingShape_ = false;
        }
        if (nearP1_[kSlotFib]) {
            dragFibP1_ = true;
            // One press drags one thing: the other end and the shift of the whole group are both
            // turned off.
            dragFibP2_ = movingFibGroup_ = false;
        }
        if (nearP2_[kSlotFib]) {
            dragFibP2_ = true;
            dragFibP1_ = movingFibGroup_ = false;
        }
        if (nearP1_[kSlotFan])
            dragFanOrigin_ = true;
        if (nearP2_[kSlotFan])
            dragFanEnd_ = true;
    }
    if (event.right) {
        // Tells the host which menu to open, the one for an object or the one for the chart. The
        // sub-window is noted just for the second.
        const bool objectMenu = ChartSelected || LineSelected || ShapeSelected;
        if (!objectMenu)
            PopupSubwin = hit.subwin;
        if (view_.popup)
            view_.popup(objectMenu);
        return;
    }
    // Called in select mode as well, because a press on a separator has to start a resize there.
    StartDrawing(hit, bar, event.x, event.y);
}

// Sets the near flag of an end that lies within 2 pixels of the pointer in both directions. It
// does not clear flags, so MoveSelection must do that before calling it.
void TClassicTools::TestEndpointHover(int32_t subwin, int32_t shape, int32_t slot, int32_t x, int32_t y)
{
    fmGraph& graph = chart_.Data().graph;
    const fmShape* s = ShapeAt(graph, subwin, shape);
    if (!s)
        return;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    fmGraphGetXYpos(&graph, subwin, 0, std::trunc(s->x1), s->y1, &x1, &y1);
    fmGraphGetXYpos(&graph, subwin, 0, std::trunc(s->x2), s->y2, &x2, &y2);
    const bool nearFirst = std::abs(x - x1) <= 2 && std::abs(y - y1) <= 2;
    const bool nearSecond = std::abs(x - x2) <= 2 && std::abs(y - y2) <= 2;
    if (slot == kSlotFan) {
        // For a fan the flags stand for origin and far end. If the origin is the second point,
        // being near the first point sets nearP2_.
        const bool firstIsOrigin = FanOrigin(graph, subwin, shape) == 1;
        if (nearFirst) {
            SetCursor(TClassicCursor::Drag);
            (firstIsOrigin ? nearP1_ : nearP2_)[slot] = true;
        }
        if (nearSecond) {
            SetCursor(TClassicCursor::Drag);
            (firstIsOrigin ? nearP2_ : nearP1_)[slot] = true;
        }
    } else {
        if (nearFirst) {
            SetCursor(TClassicCursor::Drag);
            nearP1_[slot] = true;
        }
        if (nearSecond) {
            SetCursor(TClassicCursor::Drag);
            nearP2_[slot] = true;
        }
    }
    // Goes back to the default cursor unless MoveSelection has just chosen the hand or the pointer
    // is over a border.
    if (!nearP1_[slot] && !nearP2_[slot] && cursor_ != TClassicCursor::Hand &&
        cursor_ != TClassicCursor::VSplit)
        SetCursor(TClassicCursor::Default);
}

void TClassicTools::ResizeSubwins(int32_t y)
{
    TClassicChartData& data = chart_.Data();
    const int32_t i = resizeSubwin_;
    // The last sub-window has no neighbour below to trade height with, so dragging its lower
    // border does nothing.
    if (i < 0 || i + 1 >= data.graph.subwinCount || i + 1 >= kClassicSubwins)
        return;
    int32_t* heights = data.settings.WinHeight;
    int32_t above = 0;
    // Pixel height of the sub-windows above the dragged pair, to be taken off the pointer row.
    for (int32_t s = 0; s < i; ++s)
        above += data.graph.subwins[s].rcSub.bottom - data.graph.subwins[s].rcSub.top;
    const int32_t pair = heights[i] + heights[i + 1];
    // Both keep at least the minimum within the pair's total.
    if (pair < 2 * kClassicMinSubwinHeight)
        return;
    // The pair keeps its total, so other sub-windows stay in place. With heights 200 and 100, a
    // pointer 250 pixels below the pair's top gives 250 and 50; at 400 it stops at 290 and 10.
    const int32_t own = std::clamp(y - data.graph.rcGraph.top - above, kClassicMinSubwinHeight,
                                   pair - kClassicMinSubwinHeight);
    heights[i] = own;
    heights[i + 1] = pair - own;
    ApplyWinHeights(data);
    Repaint();
}

// Runs on each move in select mode. It first works out hover cursors and near flags, then moves
// whatever a press has put into dragging. bar can lie past the last bar, while limited cannot.
void TClassicTools::MoveSelection(const fmXYInfo& hit, int32_t bar, int32_t limited, int32_t x, int32_t y)
{
    TClassicChartData& data = chart_.Data();
    fmGraph& graph = data.graph;
    const double value = hit.rightValue;
    const bool inSel = hit.subwin == SelSubwin && Drawable(hit);
    // Hover state holds for one move. The tests below set it anew, and the next press reads it.
    for (int32_t i = 0; i < 7; ++i)
        nearP1_[i] = nearP2_[i] = false;
    if (hit.kind >= fmObjChart && hit.kind <= fmObjShape)
        SetCursor(TClassicCursor::Hand);
    else if (cursor_ != TClassicCursor::VSplit)
        SetCursor(TClassicCursor::Default);
    // A selected fan also has ShapeSelected set, but it is handled through its own fields further
    // down.
    if (ShapeSelected && FanSubwin == -1) {
        if (movingShape_ && inSel) {
            if (fmShape* shape = ShapeAt(graph, SelSubwin, SelIndex)) {
                shape->x1 = bar + grabOffset_[0];
                shape->y1 = value + grabOffset_[1];
                shape->x2 = bar + grabOffset_[2];
                shape->y2 = value + grabOffset_[3];
                Repaint();
                ShowPointValue(SelSubwin, SelIndex, 1, 1);
                ShowPointValue(SelSubwin, SelIndex, 1, 2);
            }
        }
        TestEndpointHover(SelSubwin, SelIndex, kSlotShape, x, y);
    }
    if (HiFibSubwin != -1) {
        if (movingFibGroup_ && inSel) {
            // The shift is counted from the press and added to the values stored then, so rounding
            // does not build up over many moves. The bars stay, so the levels move up and down but
            // not sideways.
            const double d = value - anchorValue_;
            if (const fmShape* diagonal = ShapeAt(graph, HiFibSubwin, HiFibShape)) {
                SetFibGeometry(graph, HiFibSubwin, HiFibShape, HiFibLine, diagonal->x1, fibGrabValue_ + d,
                               diagonal->x2, fibGrabValue2_ + d, 3);
                Repaint();
            }
        }
        TestEndpointHover(HiFibSubwin, HiFibShape, kSlotFib, x, y);
    }
    if (FanSubwin != -1) {
        const int32_t frame = FindShapeOfGroup(data, FanSubwin, FanIndex, 1);
        if (dragFanOrigin_ && inSel) {
            // Dragging the origin carries the far end along at the same distance. With the origin
            // at bar 10 and the far end at 20, moving to bar 15 puts the far end at 25.
            SetFanGeometry(graph, FanSubwin, frame, fanAnchorBar_[1] + (limited - fanAnchorBar_[0]),
                           fanAnchorValue_[1] + (value - fanAnchorValue_[0]), limited, value);
            Repaint();
        } else if (dragFanEnd_ && hit.subwin == FanSubwin && Drawable(hit)) {
            // Dragging the far end leaves the origin where it was at the press, which turns or
            // stretches the fan.
            SetFanGeometry(graph, FanSubwin, frame, limited, value, fanAnchorBar_[0], fanAnchorValue_[0]);
            Repaint();
        }
        TestEndpointHover(FanSubwin, frame, kSlotFan, x, y);
    }
    if ((dragFibP1_ || dragFibP2_) && HiFibSubwin != -1) {
        if (const fmShape* diagonal = ShapeAt(graph, HiFibSubwin, HiFibShape)) {
            // The dragged point takes the pointer; the levels follow both.
            const double otherBar = dragFibP1_ ? diagonal->x2 : diagonal->x1;
            const double otherValue = dragFibP1_ ? diagonal->y2 : diagonal->y1;
            SetFibGeometry(graph, HiFibSubwin, HiFibShape, HiFibLine, limited, value, otherBar, otherValue,
                           dragFibP1_ ? 2 : 1);
            Repaint();
        }
    }
    if (LineSelected && movingLine_ && inSel) {
        if (fmLine* line = LineAt(graph, SelSubwin, SelIndex)) {
            line->value = value;
            Repaint();
            ShowPointValue(SelSubwin, SelIndex, 2, 1);
        }
    }
    if ((dragShapeP1_ || dragShapeP2_) && inSel) {
        // The dragged end takes the pointer position directly and the other stays, so the shape is
        // resized and not moved.
        if (fmShape* shape = ShapeAt(graph, SelSubwin, SelIndex)) {
            (dragShapeP1_ ? shape->x1 : shape->x2) = bar;
            (dragShapeP1_ ? shape->y1 : shape->y2) = value;
            Repaint();
            ShowPointValue(SelSubwin, SelIndex, 1, 1);
            ShowPointValue(SelSubwin, SelIndex, 1, 2);
        }
    }
}

// Updates the open Fibonacci, fan or combination. Its parts are addressed by their distance from
// the end of the lists, so nothing may be added behind them before the release.
void TClassicTools::StretchDrawing(const fmXYInfo& hit, int32_t limited)
{
    fmGraph& graph = chart_.Data().graph;
    if (hit.subwin != DrawSubwin || !Drawable(hit) || DrawSubwin < 0)
        return;
    const double value = hit.rightValue;
    const int32_t shapes = ShapeCount(graph, DrawSubwin);
    const int32_t lastLine = LineCount(graph, DrawSubwin) - 1;
    const auto stretchFan = [&] {
        SetFanGeometry(graph, DrawSubwin, shapes - kFanShapes, limited, value, anchorBar_, anchorValue_);
    };
    // Without a fan behind it, the diagonal is the last shape.
    if (FibonacciTool || (CombinationTool && ComboKind == 3)) {
        SetFibGeometry(graph, DrawSubwin, shapes - 1, lastLine, limited, value, anchorBar_, anchorValue_, 1);
        Repaint();
    } else if (CombinationTool && ComboKind != 0) {
        // With a fan in the drawing its shapes lie behind the diagonal, which is why kFanShapes
        // more are skipped. Both parts share the same anchor and pointer.
        if (ComboKind != 6)
            SetFibGeometry(graph, DrawSubwin, shapes - 1 - kFanShapes, lastLine, limited, value, anchorBar_,
                           anchorValue_, 1);
        stretchFan();
        Repaint();
    } else if (GannFanTool) {
        stretchFan();
        Repaint();
    }
}

void TClassicTools::MouseMove(const TClassicMouse& event)
{
    if (event.x < 0 || event.y < 0 || !Ready())
        return;
    const fmXYInfo hit = HitAt(event.x, event.y);
    TClassicChartData& data = chart_.Data();
    fmGraph& graph = data.graph;
    const int32_t bar = static_cast<int32_t>(hit.barPos);
    // Remembered for PlaceBacktestMarker, which puts its marker on the bar last pointed at.
    ClassicMouseBar->SetBar(bar);
    // The pointer can be in the empty space after the last bar. This copy is capped, for uses that
    // need an existing bar.
    const int32_t limited = std::min(bar, chart_.BarCount() - 1);
    const double value = hit.rightValue;
    if (chart_.CrossHair && view_.status)
        view_.status(ToolsPrintf("%s: %d", GetLangText(txt::Bar), limited));
    // A starting choice for this move; MoveSelection may change it, but keeps the split cursor
    // over a border.
    SetCursor(hit.kind == fmObjSeparator ? TClassicCursor::VSplit : TClassicCursor::Default);
    if (ResizingSubwin)
        ResizeSubwins(event.y);
    if ((ShapeTool != 0 || BeelineTool) && hit.subwin == DrawSubwin && Drawable(hit)) {
        // The shape being drawn is the last in its sub-window, as StartDrawing has just added it.
        if (fmShape* shape = ShapeAt(graph, DrawSubwin, ShapeCount(graph, DrawSubwin) - 1)) {
            shape->x2 = bar;
            shape->y2 = value;
            Repaint();
        }
    }
    if (HorLineTool && hit.subwin == HorLineSubwin && Drawable(hit)) {
        if (fmLine* line = LineAt(graph, HorLineSubwin, LineCount(graph, HorLineSubwin) - 1)) {
            line->value = value;
            Repaint();
        }
    }
    if (SelectToolOn)
        MoveSelection(hit, bar, limited, event.x, event.y);
    // Skipped when the bar and the row are unchanged, to save repaints. A move caused by an arrow
    // key is also skipped, or the pointer's rounded position would overwrite the bar and value the
    // key has set.
    if (chart_.CrossHair && (limited != CrossBar || event.y != CrossY) && !KeyMovedCursor) {
        CrossX = hit.x;
        CrossY = event.y;
        CrossBar = limited;
        CrossValue = static_cast<int32_t>(value);
        CaptureLegendValues(data, limited);
        Repaint();
        ShowCursorValues(hit, event.x, event.y, "T:%d/%d/%d/%d:%d:%d");
    }
    // The flag covers one move, so the next one by hand moves the cross again.
    KeyMovedCursor = false;
    StretchDrawing(hit, limited);
    if (RulerTool && DrawSubwin >= 0) {
        if (hit.subwin == DrawSubwin && Drawable(hit)) {
            if (fmShape* shape = ShapeAt(graph, DrawSubwin, ShapeCount(graph, DrawSubwin) - 1)) {
                shape->x2 = bar;
                shape->y2 = value;
                Repaint();
            }
        }
        // Volume is summed just when the pointer is right of the starting bar. From bar 10 to bar
        // 15 it gives that range's total; from 10 back to 7 it shows 0, with a bar difference of
        // -3.
        const int32_t volume = limited > anchorBar_ ? TotalVolume(data.bars, anchorBar_, limited) : 0;
        // The text is updated even where the line is not, for example while the pointer is over an
        // axis.
        if (view_.ruler)
            view_.ruler(RulerText(value - anchorValue_, limited - anchorBar_, volume),
                        graph.rcGraph.left + 100 < event.x ? event.x - 110 : event.x + 2, event.y - 20);
    }
}

// Closes the parts that StartDrawing began and adds the time zones, which have to wait until the
// release decides their bar.
void TClassicTools::FinishCombination(const fmXYInfo& hit, int32_t bar)
{
    TClassicChartData& data = chart_.Data();
    // Counted before the zones are added, since these come behind the other shapes and would shift
    // the distances from the end.
    const int32_t shapes = ShapeCount(data.graph, DrawSubwin);
    const int32_t subwin = hit.kind == fmObjNone ? 0 : std::max(hit.subwin, 0);
    const auto zones = [&] {
        AddTimeZones(data, subwin, bar, kTagCombination + ComboCount, kDrawComboZoneColor);
        EnableEraser(kButtonEraser2, true);
    };
    switch (ComboKind) {
    case 3:
        // The zones are added just when the levels were kept, so a plain click leaves nothing
        // behind.
        if (!EndFibonacci(shapes - 1))
            zones();
        break;
    case 5:
    case 7: {
        // Released on its start point, the whole combination goes.
        const fmShape* diagonal = ShapeAt(data.graph, DrawSubwin, shapes - 1 - kFanShapes);
        // Tested before EndFibonacci is called, because that would remove the last shape, and here
        // this belongs to the fan.
        if (diagonal && diagonal->x1 == diagonal->x2 && diagonal->y1 == diagonal->y2) {
            DropLastObjects(DrawSubwin, 1 + kFanShapes, kFibLevels);
            break;
        }
        // The case without size is already handled, so these two calls serve to hide the diagonal
        // and the frame.
        EndFibonacci(shapes - 1 - kFanShapes);
        EndGannFan(shapes - kFanShapes);
        EnableEraser(kButtonEraser2, true);
        if (ComboKind == 7)
            zones();
        break;
    }
    case 6:
        if (!EndGannFan(shapes - kFanShapes))
            zones();
        break;
    default:
        break;
    }
}

// Finishes whichever drawing is open and then closes its tool. The blocks test both the tool and
// its open sub-window, so a release without a matching press changes no drawing.
void TClassicTools::MouseUp(const TClassicMouse& event)
{
    if (!Ready())
        return;
    const fmXYInfo hit = HitAt(event.x, event.y);
    TClassicChartData& data = chart_.Data();
    fmGraph& graph = data.graph;
    const int32_t bar = static_cast<int32_t>(hit.barPos);
    if (DrawSubwin != -1 && ShapeTool != 0) {
        const int32_t last = ShapeCount(graph, DrawSubwin) - 1;
        const fmShape* shape = ShapeAt(graph, DrawSubwin, last);
        // A click without a drag leaves both ends on one point, and such a shape is dropped.
        if (shape && shape->x1 == shape->x2 && shape->y1 == shape->y2)
            DropLastObjects(DrawSubwin, 1, 0);
        else
            EnableEraser(kButtonEraser2, true);
        DrawSubwin = -1;
        // Cleared along with DrawSubwin before the select tool comes back on, so later moves do
        // not stretch the finished shape.
        ShapeTool = 0;
        SetCursor(TClassicCursor::Default);
        Button(kToolLine, false);
        Button(kToolRect, false);
        Button(kToolEllipse, false);
        ToolButtonClick(kToolSelect);
    }
    // A horizontal line needs no size test: one click is enough to place it.
    if (HorLineSubwin != -1 && HorLineTool) {
        HorLineSubwin = -1;
        HorLineTool = false;
        SetCursor(TClassicCursor::Default);
        Button(kToolHorLine, false);
        ToolButtonClick(kToolSelect);
        EnableEraser(kButtonEraser2, true);
    }
    // No drag outlives the release. The selection itself stays, so the object can be grabbed
    // again.
    movingShape_ = dragShapeP1_ = dragShapeP2_ = movingLine_ = dragFibP1_ = dragFibP2_ = movingFibGroup_ =
        dragFanOrigin_ = dragFanEnd_ = false;
    if (ResizingSubwin) {
        ResizingSubwin = false;
        SetCursor(TClassicCursor::Default);
    }
    if (FibonacciTool && DrawSubwin != -1) {
        if (!EndFibonacci(ShapeCount(graph, DrawSubwin) - 1))
            EnableEraser(kButtonEraser2, true);
        // DrawSubwin is reset in each of these blocks, so the blocks further down do not take the
        // same release for theirs.
        DrawSubwin = -1;
        ReleaseTool(kToolFibonacci);
        Repaint();
    }
    if (GannFanTool && DrawSubwin != -1) {
        if (!EndGannFan(ShapeCount(graph, DrawSubwin) - kFanShapes))
            EnableEraser(kButtonEraser2, true);
        DrawSubwin = -1;
        ReleaseTool(kToolGannFan);
        Repaint();
    }
    if (CombinationTool && ComboKind != 0 && DrawSubwin != -1) {
        FinishCombination(hit, bar);
        // Moves on even if the combination was dropped. Numbers may be skipped, but two
        // combinations do not share one.
        ++ComboCount;
        DrawSubwin = -1;
        ReleaseTool(kToolCombination);
        Repaint();
    }
    if (RulerTool && DrawSubwin != -1) {
        // The ruler only measures, so its line goes at the release whatever its length, and empty
        // text hides the reading.
        DropLastObjects(DrawSubwin, 1, 0);
        DrawSubwin = -1;
        ReleaseTool(kToolRuler);
        if (view_.ruler)
            view_.ruler({}, 0, 0);
        Repaint();
    }
    if (BeelineTool && DrawSubwin != -1) {
        fmShape* shape = ShapeAt(graph, DrawSubwin, ShapeCount(graph, DrawSubwin) - 1);
        if (shape && shape->x1 == shape->x2 && shape->y1 == shape->y2) {
            DropLastObjects(DrawSubwin, 1, 0);
        } else if (shape) {
            // The line takes the ends that BeelineThrough works out from the pressed and released
            // points and the top of the price scale, in place of the two points themselves.
            const TBeelineEnds ends =
                BeelineThrough(anchorBar_, anchorValue_, bar, hit.rightValue, PriceTop(graph));
            shape->x1 = ends.x1;
            shape->y1 = ends.y1;
            shape->x2 = ends.x2;
            shape->y2 = ends.y2;
            EnableEraser(kButtonEraser2, true);
            Repaint();
        }
        DrawSubwin = -1;
        ReleaseTool(kToolBeeline);
        ToolButtonClick(kToolSelect);
    }
    // The zones were drawn at the press, so the release just ends the tool and goes back to
    // selecting.
    if (TimeZoneTool) {
        ReleaseTool(kToolTimeZones);
        EnableEraser(kButtonEraser2, true);
        ToolButtonClick(kToolSelect);
    }
}

// With nothing selected it toggles the cross hair. The call after it then finds no selection and
// does nothing.
void TClassicTools::DoubleClick()
{
    if (!Ready())
        return;
    if (!ShapeSelected && !LineSelected && !ChartSelected)
        CrossoverClick();
    EditSelectedObject();
}

void TClassicTools::EditSelectedObject()
{
    TClassicChartData& data = chart_.Data();
    const auto edit = [this](TClassicEdit mode) {
        if (view_.edit)
            view_.edit(mode);
    };
    if (ChartSelected) {
        if (SelSubwin < 0 || SelSubwin >= kClassicSubwins || SelIndex < 0 || SelIndex >= kClassicChartSlots)
            return;
        const int32_t kind = data.settings.chartnum[SelSubwin][SelIndex];
        // The price chart is edited as sub-window 0 wherever it was clicked; indicators pass their
        // own sub-window. Kinds outside the range open no dialog.
        if ((kind == kKindPrice || (kind >= kKindSma && kind <= kKindSar)) && view_.editIndicator)
            view_.editIndicator(kind, kind == kKindPrice ? 0 : SelSubwin);
        return;
    }
    if (ShapeSelected) {
        const int32_t tag = ShapeTag(data, SelSubwin, SelIndex);
        // Plain shapes and beelines have one fixed tag and are compared directly. Time zones and
        // fans have a counter in theirs, so the group is compared. A combination matches none of
        // these and opens nothing.
        if (tag == kTagPlain)
            edit(TClassicEdit::Shape);
        else if (tag == kTagBeeline)
            edit(TClassicEdit::Beeline);
        if (TagGroup(tag) == TagGroup(kTagTimeZones))
            edit(TClassicEdit::TimeZone);
        else if (TagGroup(tag) == TagGroup(kTagGannFan))
            edit(TClassicEdit::Fan);
        return;
    }
    if (LineSelected) {
        const int32_t tag = LineTag(data, SelSubwin, SelIndex);
        if (tag == kTagTicker)
            edit(TClassicEdit::TickerLine);
        else if (tag == kTagPlain)
            edit(TClassicEdit::HorLine);
        if (TagGroup(tag) == TagGroup(kTagFibonacci))
            edit(TClassicEdit::Fibonacci);
    }
}

// Works out the label positions again from the current scale. They are pixel positions, so they do
// not follow by themselves when the graph scrolls or zooms.
void TClassicTools::ShowSelectionValues() const
{
    if (ShapeSelected) {
        ShowPointValue(SelSubwin, SelIndex, 1, 1);
        ShowPointValue(SelSubwin, SelIndex, 1, 2);
    } else if (LineSelected) {
        ShowPointValue(SelSubwin, SelIndex, 2, 1);
    }
}

bool TClassicTools::NoDrawingsLeft() const
{
    const fmGraph& graph = chart_.Data().graph;
    // Sub-window 0 may hold one line and still count as empty, because its first line is the
    // ticker line.
    for (int32_t s = 0; s < graph.subwinCount; ++s)
        if (graph.subwins[s].shapes.count > 0 || graph.subwins[s].lines.count > (s == 0 ? 1 : 0))
            return false;
    return true;
}

// Returns an error text for the user, or empty text otherwise, also when the chart is not ready.
// bar is already set when an order error is returned, so callers should look at the text first.
std::string TClassicTools::PlaceBacktestMarker(bool start, int32_t& bar)
{
    if (!Ready())
        return {};
    TClassicChartData& data = chart_.Data();
    fmGraph& graph = data.graph;
    // The last bar is left out: with 100 bars the range is 0 to 98. The inner max keeps the upper
    // bound at 0 when there is just one bar.
    bar = std::clamp(ClassicMouseBar->Bar(), 0, std::max(0, chart_.BarCount() - 2));
    const auto markerOf = [&data](int32_t tag) { return FindGroupMember(data, 0, tag, 1, 1); };
    const int32_t own = markerOf(start ? kTagBacktestStart : kTagBacktestEnd);
    const int32_t other = markerOf(start ? kTagBacktestEnd : kTagBacktestStart);
    if (other >= 0) {
        // Start must lie strictly before end. With the end marker on bar 50, a start on bar 49 is
        // accepted and one on bar 50 is refused.
        const int32_t otherBar = static_cast<int32_t>(ShapeAt(graph, 0, other)->x1);
        if (start && bar >= otherBar)
            return "The StartBar should be in front of the EndBar!";
        if (!start && bar <= otherBar)
            return "The EndBar should be in back of the StartBar!";
    }
    // An existing marker is moved, not added again, so there is one for each side. Both ends get
    // the same bar, which keeps it upright.
    if (own >= 0) {
        fmShape* marker = ShapeAt(graph, 0, own);
        marker->x1 = marker->x2 = bar;
    } else if (ShapeCount(graph, 0) < kClassicDrawMax &&
               AddGraphShape(&graph, 0, -1, 1, bar, 2 * graph.subwins[0].charts.items[0].maxValue, bar, 0,
                             start ? 0xFF00FF : 0xFF0000, 0, qm::kPenDashDot)) {
        SetShapeTag(data, 0, ShapeCount(graph, 0) - 1, start ? kTagBacktestStart : kTagBacktestEnd);
    }
    Repaint();
    EnableEraser(kButtonEraser2, true);
    return {};
}

// Leaves the three outputs untouched on false. The text is the last close with the last quantity
// in brackets, such as 22345(3) when prices have no decimals.
bool TClassicTools::TickerLabel(std::string& text, int32_t& x, int32_t& y) const
{
    const TClassicChartData& data = chart_.Data();
    const int32_t n = chart_.BarCount();
    if (!Ready() || data.graph.subwinCount < 1 || data.graph.subwins[0].charts.count < 1)
        return false;
    const double close = data.bars.close.data[n - 1];
    int32_t px = 0;
    int32_t py = 0;
    fmGraphGetXYpos(&data.graph, 0, 0, n - 1, close, &px, &py);
    text = ToolsPrintf("%.*f(%d)", data.decInPrice, close, chart_.LastTradeQty);
    x = data.graph.rcRightAxis.left + 4;
    y = py - 8;
    return true;
}

void TClassicTools::EndChartSelection()
{
    ChartSelected = false;
    EnableEraser(kButtonEraser1, false);
}

// Handles one kind of selection in the order chart, shape, line. Groups are removed through their
// selected marks or highlight colour, so these must still be as the selection left them.
void TClassicTools::DeleteSelected()
{
    if (!Ready())
        return;
    TClassicChartData& data = chart_.Data();
    fmGraph& graph = data.graph;
    const auto removeSelectedShapes = [&](int32_t subwin) {
        // Runs backwards because a removal moves the later shapes down; going forwards would skip
        // the one after each removed shape.
        for (int32_t i = ShapeCount(graph, subwin) - 1; i >= 0; --i)
            if (ShapeAt(graph, subwin, i)->selected)
                RemoveGraphShape(&graph, subwin, i);
    };
    const auto removeSelectedLines = [&](int32_t subwin) {
        for (int32_t i = LineCount(graph, subwin) - 1; i >= 0; --i)
            if (LineAt(graph, subwin, i)->selected)
                RemoveGraphLine(&graph, subwin, i);
    };
    if (ChartSelected) {
        // Told before the removal, while the settings still say which indicator is in the slot.
        if (view_.removingIndicator && SelSubwin >= 0 && SelSubwin < kClassicSubwins && SelIndex >= 0 &&
            SelIndex < kClassicChartSlots)
            view_.removingIndicator(SelSubwin, data.settings.chartnum[SelSubwin][SelIndex]);
        RemoveSelectedIndicator(data, SelSubwin, SelIndex);
        // With its last chart gone the sub-window no longer counts, and tags left behind would be
        // applied to later drawings at the same indexes.
        if (SelSubwin >= 0 && SelSubwin < graph.subwinCount && graph.subwins[SelSubwin].charts.count == 0)
            for (int32_t i = 0; i < kClassicDrawMax; ++i)
                data.shapeTags[SelSubwin][i] = data.lineTags[SelSubwin][i] = 0;
        // Removes empty sub-windows from the end and stops at the first one that still has a
        // chart. Sub-window 0 stays in every case.
        for (int32_t s = graph.subwinCount - 1; s >= 1 && graph.subwins[s].charts.count == 0; --s)
            RemoveGraphSubwin(&graph, s);
        Repaint();
        ChartSelected = false;
        EnableEraser(kButtonEraser1, false);
        if (view_.indicatorsChanged)
            view_.indicatorsChanged();
    } else if (ShapeSelected) {
        // The highlighted shapes are about to go. If these indexes were kept, the next
        // EndHighlights would restyle whatever has moved into their place.
        HiShapeSubwin = HiZoneSubwin = FanSubwin = -1;
        // Read before anything is removed, since afterwards the index may belong to another shape.
        const int32_t tag = ShapeTag(data, SelSubwin, SelIndex);
        if (TagGroup(tag) == TagGroup(kTagCombination)) {
            // A combination has lines as well as shapes. One member is looked up to drop the tags,
            // and the marked lines are then removed here, the shapes further down.
            const int32_t line = FindGroupMember(data, SelSubwin, tag, 2, 1);
            if (line >= 0) {
                DropLineTag(data, SelSubwin, line);
                removeSelectedLines(SelSubwin);
            }
        }
        // A plain shape takes only its own entry; the selection marks it alone.
        DropShapeTag(data, SelSubwin, SelIndex);
        removeSelectedShapes(SelSubwin);
        HideLabels();
        Repaint();
        ShapeSelected = false;
        EnableEraser(kButtonEraser1, false);
    } else if (LineSelected) {
        HiFibSubwin = -1;
        const int32_t tag = LineTag(data, SelSubwin, SelIndex);
        if (tag == kTagTicker) {
            if (fmLine* ticker = LineAt(graph, 0, 0)) {
                ticker->penStyle = qm::kPenNull;
                ticker->value = 0;
            }
            if (view_.tickerDisplayChecked)
                view_.tickerDisplayChecked(false);
        } else if (TagGroup(tag) == TagGroup(kTagFibonacci)) {
            // Both tag entries are dropped while the indexes still fit, before the graph lists
            // change.
            DropLineTag(data, SelSubwin, SelIndex);
            DropShapeTag(data, SelSubwin, HiFibShape);
            for (int32_t i = LineCount(graph, SelSubwin) - 1; i >= 0; --i)
                if (LineAt(graph, SelSubwin, i)->color == kDrawHighlight)
                    RemoveGraphLine(&graph, SelSubwin, i);
            RemoveGraphShape(&graph, SelSubwin, HiFibShape);
        } else if (TagGroup(tag) == TagGroup(kTagCombination)) {
            const int32_t shape = FindGroupMember(data, SelSubwin, tag, 1, 1);
            if (shape >= 0) {
                DropShapeTag(data, SelSubwin, shape);
                removeSelectedShapes(SelSubwin);
            }
            DropLineTag(data, SelSubwin, SelIndex);
            removeSelectedLines(SelSubwin);
        } else {
            DropLineTag(data, SelSubwin, SelIndex);
            RemoveGraphLine(&graph, SelSubwin, SelIndex);
        }
        Label(1, {}, 0, 0, 0);
        Repaint();
        LineSelected = false;
        EnableEraser(kButtonEraser1, false);
    }
    // Eraser 2 goes off with the last drawing, the hidden or shown ticker line not counted.
    if (NoDrawingsLeft())
        EnableEraser(kButtonEraser2, false);
}

void TClassicTools::EraseAll()
{
    if (!Ready())
        return;
    // Without an ask callback the drawings are erased with no question.
    if (view_.ask && !view_.ask(ToolsPrintf("%s ?", GetLangText(txt::RemoveAllLines))))
        return;
    TClassicChartData& data = chart_.Data();
    fmGraph& graph = data.graph;
    for (int32_t s = 0; s < graph.subwinCount; ++s) {
        DropLastObjects(s, ShapeCount(graph, s), 0);
        const int32_t keep = s == 0 ? 1 : 0;
        DropLastObjects(s, 0, LineCount(graph, s) - keep);
    }
    HideLabels();
    Repaint();
    ShapeSelected = LineSelected = false;
    if (view_.marksErased)
        view_.marksErased();
    // A selected chart is not a drawing and survives, so its eraser has to stay usable.
    if (!ChartSelected)
        EnableEraser(kButtonEraser1, false);
    HiShapeSubwin = HiFibSubwin = HiZoneSubwin = FanSubwin = -1;
    EnableEraser(kButtonEraser2, false);
}

// Moves the cross by key: 37 and 39 go one bar left and right, 38 and 40 one unit of value up and
// down. True means the key was used and should not be handled elsewhere.
bool TClassicTools::CrossHairKey(int32_t key)
{
    if (!Ready() || !chart_.CrossHair)
        return false;
    TClassicChartData& data = chart_.Data();
    const fmGraph& graph = data.graph;
    const auto step = [&] {
        // Set before the pointer is moved, as the move may come back as a MouseMove at once, which
        // must not change the cross.
        KeyMovedCursor = true;
        fmGraphGetXYpos(&graph, 0, 0, CrossBar, CrossValue, &CrossX, &CrossY);
        if (view_.movePointer)
            view_.movePointer(CrossX, CrossY);
    };
    switch (key) {
    case 37:
    case 39: {
        const bool left = key == 37;
        // At the limit the key does nothing but still counts as used. The cross may go one bar
        // past the visible range: with firstBar 50 it can step from 50 to 49 and then stops.
        if (left ? !(CrossBar >= graph.firstBar && CrossBar > 0)
                 : !(CrossBar <= graph.lastBar && CrossBar < chart_.BarCount() - 1))
            return true;
        CrossBar += left ? -1 : 1;
        // Must follow the change of CrossBar, since it computes the CrossX and CrossY at which the
        // labels are placed.
        step();
        CaptureLegendValues(data, CrossBar);
        Repaint();
        int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        fmDateToYMD(data.bars.date.data[CrossBar], &y, &mo, &d, &h, &mi, &s);
        Label(1, ToolsPrintf("%d", CrossValue), 0, CrossY - 8, 10);
        Label(2, ToolsPrintf("T: %d-%d-%d-%d:%d:%d", y, mo, d, h, mi, s), CrossX + 2, CrossY + 10, 10);
        if (view_.status)
            view_.status(ToolsPrintf("%s: %d", GetLangText(txt::Bar), CrossBar));
        return true;
    }
    case 38:
    case 40:
        CrossValue += key == 38 ? 1 : -1;
        step();
        Repaint();
        Label(1, FormatTrimmedReal(CrossValue, 0), 2, CrossY - 8, 10);
        return true;
    default:
        return false;
    }
}

void TClassicTools::ToggleTickerLine()
{
    if (!Ready())
        return;
    TClassicChartData& data = chart_.Data();
    fmLine* ticker = LineAt(data.graph, 0, 0);
    if (!ticker)
        return;
    // The pen style itself records whether the line is hidden; there is no separate flag.
    const bool show = ticker->penStyle == qm::kPenNull;
    if (show) {
        ticker->penStyle = data.settings.tickerlinetype;
        ticker->color = data.settings.tickerlinecolor;
        // The value was set to 0 on hiding, so it is taken again from the last close.
        ticker->value = data.bars.close.data[data.bars.size - 1];
    } else {
        ticker->penStyle = qm::kPenNull;
        ticker->value = 0;
    }
    if (view_.tickerDisplayChecked)
        view_.tickerDisplayChecked(show);
    Repaint();
}

// False means that nothing changed, which includes a style that is already set, a charttime of 0
// and a missing price chart.
bool TClassicTools::SetChartStyle(int32_t style)
{
    TClassicChartData& data = chart_.Data();
    if (!Ready() || data.settings.chartstyle == style || data.settings.charttime == 0 ||
        data.graph.subwins[0].charts.count < 1)
        return false;
    data.graph.subwins[0].charts.items[0].style = style;
    data.settings.chartstyle = style;
    Repaint();
    HideLabels();
    return true;
}

bool TClassicTools::SetScaleSide(int32_t side)
{
    TClassicChartData& data = chart_.Data();
    if (!Ready() || data.graph.axisFlags == side)
        return false;
    // Graph and settings are written together, so the side on screen matches the stored one.
    data.graph.axisFlags = side;
    data.settings.scalepos = side;
    Repaint();
    return true;
}

// Draws the cross hair and the Fibonacci level texts over the finished graph. It reads the chart
// and changes nothing in it.
void TClassicTools::PaintOverlay(qm::DrawSurface& surface) const
{
    const TClassicChartData& data = chart_.Data();
    const fmGraph& graph = data.graph;
    if (!Ready() || graph.subwinCount < 1)
        return;
    qm::SurfaceState state(surface);
    if (chart_.CrossHair) {
        // White on a black background, black on others, so the cross stays visible on both.
        surface.SetPen({.width = 1, .color = graph.subwins[0].backColor == 0 ? 0xFFFFFF : 0});
        const fmRect& area = graph.rcGraph;
        // Both lines are tested separately, so one is still drawn when the other lies outside the
        // graph.
        if (CrossX >= area.left && CrossX < area.right)
            surface.Line(CrossX, area.top, CrossX, area.bottom);
        if (CrossY >= area.top && CrossY <= area.bottom)
            surface.Line(area.left, CrossY, area.right, CrossY);
    }
    surface.SetBrush({});
    surface.SetFont({.face = "Arial", .pixelHeight = 11});
    for (int32_t s = 0; s < graph.subwinCount && s < kClassicSubwins; ++s) {
        const fmSubwin& sub = graph.subwins[s];
        for (int32_t i = 0; i < sub.lines.count && i < kClassicDrawMax; ++i) {
            const int32_t group = TagGroup(data.lineTags[s][i]);
            const bool starts =
                (group == 3 || group == 6) && (i == 0 || data.lineTags[s][i - 1] != data.lineTags[s][i]);
            if (!starts)
                continue;
            surface.SetTextColor(sub.lines.items[i].color);
            for (const TFibLabel& label : FibLevelLabels(graph, s, i, data.decInPrice)) {
                int32_t x = 0, y = 0;
                fmGraphGetXYpos(&graph, s, 0, graph.firstBar, sub.lines.items[label.line].value, &x, &y);
                // Leaves out texts close to the top or below the bottom. With top 200 and bottom
                // 300, rows 216 to 299 are drawn.
                if (sub.rcSub.top + 15 < y && y < sub.rcSub.bottom)
                    surface.TextOut(graph.rcPlot.left, y, label.text);
            }
        }
    }
}
