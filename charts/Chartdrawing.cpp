// The drawing tools of the chart model: segments, rectangles, ellipses,
// horizontal and infinite lines, Gann fans, Fibonacci retracements, time
// zones and the combination shapes made of the last three, each made of library items of one sub-window tied
// together by a record of its slot. Records name their items by position, so every removal lowers the
// positions that every record holds past the removed items, whatever kind of object they belong to.
#include "charts/Newvqchartgraph.h"

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Slopes of the nine fan segments relative to the guide's.
constexpr double kGannRatios[kGannFanShapes - 1] = {1, 8, 4, 3, 2, 1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 8};
// The order must match the levels array in SpreadFibonacci, because ShowLevelTexts prints text i
// beside level i. That is why 23.6% stands before 61.8%: the order is that of the formulas, not of
// rising percentages.
constexpr const char* kFibonacciTexts[kFibonacciLevels] = {"0.0%",  "100%",   "23.6%",  "61.8%", "50%",
                                                           "38.2%", "161.8%", "261.8%", "423.6%"};
// Time zones reach far beyond any value scale.
constexpr double kZoneTop = 100000.0;

// Closes the gap left when count shapes starting at first are gone. With first 5 and count 10, a
// record at 15 moves to 5 and one at 3 stays. The test is strict, so a record starting exactly at
// first keeps its position. The range must cover whole objects, since a record starting inside it
// would be lowered too and then point at foreign items.
template <typename Record> void LowerFirstShape(std::vector<Record>& records, int32_t first, int32_t count)
{
    for (Record& r : records)
        if (r.FirstShape > first)
            r.FirstShape -= count;
}

bool SamePoint(const fmShape& s)
{
    // Exact comparison works here because StartTool gives both ends the same numbers and a drag
    // writes one end anew, with the bar truncated in the same way.
    return s.x1 == s.x2 && s.y1 == s.y2;
}

} // namespace

// Gives a reference to the slot's own list, or to a shared empty one when the sub-window has no
// slot, so callers can loop without a null test. The reference follows later changes to the list,
// and iterators into it do not survive an insertion or removal.
const std::vector<TVQChartLine>& TNewVQChartGraph::Lines(int32_t subwin) const
{
    static const std::vector<TVQChartLine> kNone;
    // SlotOf is reached through a const_cast so that this reader can stay const; the slot itself
    // is only read. The five accessors below work the same way.
    const Slot* slot = const_cast<TNewVQChartGraph*>(this)->SlotOf(subwin);
    return slot ? slot->lines : kNone;
}

const std::vector<TVQChartGannFan>& TNewVQChartGraph::GannFans(int32_t subwin) const
{
    static const std::vector<TVQChartGannFan> kNone;
    const Slot* slot = const_cast<TNewVQChartGraph*>(this)->SlotOf(subwin);
    return slot ? slot->gannFans : kNone;
}

const std::vector<TVQChartGannFan>& TNewVQChartGraph::Beelines(int32_t subwin) const
{
    static const std::vector<TVQChartGannFan> kNone;
    const Slot* slot = const_cast<TNewVQChartGraph*>(this)->SlotOf(subwin);
    return slot ? slot->beelines : kNone;
}

const std::vector<TVQChartFibonacci>& TNewVQChartGraph::Fibonaccis(int32_t subwin) const
{
    static const std::vector<TVQChartFibonacci> kNone;
    const Slot* slot = const_cast<TNewVQChartGraph*>(this)->SlotOf(subwin);
    return slot ? slot->fibonaccis : kNone;
}

const std::vector<TVQChartFibTime>& TNewVQChartGraph::FibTimes(int32_t subwin) const
{
    static const std::vector<TVQChartFibTime> kNone;
    const Slot* slot = const_cast<TNewVQChartGraph*>(this)->SlotOf(subwin);
    return slot ? slot->fibTimes : kNone;
}

const std::vector<TVQChartCombinationShape>& TNewVQChartGraph::Combinations(int32_t subwin) const
{
    static const std::vector<TVQChartCombinationShape> kNone;
    const Slot* slot = const_cast<TNewVQChartGraph*>(this)->SlotOf(subwin);
    return slot ? slot->combinations : kNone;
}

// Choosing a tool also drops the selection. MoveSelected looks at SelectedKind first, so a kind
// left over from before would make the old object follow the pointer instead of a horizontal line
// being placed.
void TNewVQChartGraph::SetDrawMode(int32_t mode)
{
    DrawMode = mode;
    SelectedKind = -1;
}

// Returns the position of the new shape, or -1 after a message when the library refuses it. The
// position holds only until a shape before it is removed, so anything kept longer belongs in a
// record that RemoveShapes can adjust.
int TNewVQChartGraph::AddShape(int32_t subwin, int32_t kind, double x1, double y1, double x2, double y2,
                               int32_t color, int32_t width, int32_t penStyle)
{
    if (subwin < 0 || subwin >= Graph.subwinCount)
        return -1;
    const int32_t rc =
        fmGraphShapeAdd(&Graph, subwin, -1, 0, kind, x1, y1, x2, y2, color, width, penStyle, 0, 0, 0);
    if (rc != 0) {
        fmErrMessageBox(rc, "Error in fmGraphShapeAdd");
        return -1;
    }
    // The new shape is taken to be the last of the list; the drag and finish steps for simple
    // shapes rely on the same rule.
    return Graph.subwins[subwin].shapes.count - 1;
}

// A line without its record would shift the kinds of every later line, so
// a full list refuses the line itself.
int TNewVQChartGraph::AddLine(int32_t subwin, double value, int32_t color, int32_t width, int32_t penStyle,
                              int32_t showValue, int32_t kind)
{
    // The slot's line list runs parallel to the library's: entry i describes line i. SelectDrawn
    // reads a line's kind by that position, so lines have to be added and removed through AddLine
    // and RemoveLines to keep the two in step.
    Slot* slot = SlotOf(subwin);
    if (!slot || subwin >= Graph.subwinCount || slot->lines.size() >= kSlotListCapacity)
        return -1;
    const int32_t rc = fmGraphLineAdd(&Graph, subwin, -1, 0, value, color, width, penStyle, 0, showValue);
    if (rc != 0) {
        fmErrMessageBox(rc, "Error in fmGraphLineAdd");
        return -1;
    }
    const int32_t index = Graph.subwins[subwin].lines.count - 1;
    slot->lines.push_back({index, kind});
    return index;
}

// Removes a run of shapes and then repairs the five record lists that hold shape positions. It
// does not delete the record of the removed object; callers take that out themselves. A count of 0
// does nothing, which the undo path of AddCombinationShape uses when there is no fan.
void TNewVQChartGraph::RemoveShapes(int32_t subwin, int32_t first, int32_t count)
{
    Slot* slot = SlotOf(subwin);
    if (!slot || count <= 0)
        return;
    // Runs from the top down, since each removal shifts the shapes above it. For first 4 and count
    // 3 it removes 6, 5 and 4, none of which has moved yet.
    for (int32_t i = first + count - 1; i >= first; --i)
        fmGraphShapeRemove(&Graph, subwin, i);
    LowerFirstShape(slot->gannFans, first, count);
    LowerFirstShape(slot->beelines, first, count);
    LowerFirstShape(slot->fibonaccis, first, count);
    LowerFirstShape(slot->fibTimes, first, count);
    LowerFirstShape(slot->combinations, first, count);
}

// The counterpart of RemoveShapes for lines. It also erases the matching entries of the slot's
// line list, so that position and kind stay paired. The records of retracements and combinations
// that own the lines are left for the caller to erase.
void TNewVQChartGraph::RemoveLines(int32_t subwin, int32_t first, int32_t count)
{
    Slot* slot = SlotOf(subwin);
    if (!slot || count <= 0)
        return;
    for (int32_t i = first + count - 1; i >= first; --i) {
        fmGraphLineRemove(&Graph, subwin, i);
        // The library may hold a line that has no entry in the slot's list, so the entry is erased
        // only if it exists.
        if (i < static_cast<int32_t>(slot->lines.size()))
            slot->lines.erase(slot->lines.begin() + i);
    }
    // After the erasures LineNo is simply the position again, so it is rewritten for the whole
    // list instead of being lowered by count.
    for (size_t j = 0; j < slot->lines.size(); ++j)
        slot->lines[j].LineNo = static_cast<int32_t>(j);
    for (TVQChartFibonacci& f : slot->fibonaccis)
        if (f.FirstLine > first)
            f.FirstLine -= count;
    // A combination without a retracement has LineCount 0, and its FirstLine is just the line
    // count at the time it was made. It refers to no line, so it is not adjusted.
    for (TVQChartCombinationShape& c : slot->combinations)
        if (c.LineCount > 0 && c.FirstLine > first)
            c.FirstLine -= count;
}

// Stretches the line through two points across the sub-window by overwriting the ends of its
// shape. The caller keeps the two points in a record, because the shape no longer holds them
// afterwards. Equal points give no direction and return -1 with the shape unchanged.
int TNewVQChartGraph::ExtendBeeline(int32_t subwin, int32_t shape, double x1, double y1, double x2, double y2)
{
    if (subwin < 0 || subwin >= Graph.subwinCount || shape < 0 || shape >= Graph.subwins[subwin].shapes.count)
        return -1;
    if (x1 == x2 && y1 == y2)
        return -1;
    fmShape& s = Graph.subwins[subwin].shapes.items[shape];
    const int32_t last = Graph.lastBar;
    // A vertical line has no slope to compute, so it spans the value range of the sub-window's
    // first chart. Without a chart it keeps the two given values.
    if (x1 == x2) {
        const fmItemList<fmChart>& charts = Graph.subwins[subwin].charts;
        s.x1 = s.x2 = x1;
        s.y1 = charts.count > 0 ? charts.items[0].maxValue : y1;
        s.y2 = charts.count > 0 ? charts.items[0].minValue : y2;
    } else if (y1 == y2) {
        s.x1 = 0;
        s.x2 = last;
        s.y1 = s.y2 = y1;
    } else {
        // A sloped line runs from 100 bars before bar 0 to 100 bars past the last one. Through
        // (10, 100) and (20, 120) the slope is 2; with the last bar at 50 the ends become (-100,
        // -120) and (150, 380).
        const double slope = (y2 - y1) / (x2 - x1);
        s.x1 = -100;
        s.y1 = y1 + slope * (-100 - x1);
        s.x2 = last + 100;
        s.y2 = y1 + slope * (last + 100 - x1);
    }
    return 0;
}

// Rebuilds each infinite line from its recorded points. The last bar and the first chart's range
// can change after drawing, and MoveSelected changes only the record, so without this pass a
// dragged line would stay where it was.
void TNewVQChartGraph::BeelineOnPaint()
{
    for (int32_t sub = 0; sub < static_cast<int32_t>(subwinSlots_.size()); ++sub)
        for (const TVQChartGannFan& b : slots_[subwinSlots_[sub]].beelines)
            ExtendBeeline(sub, b.FirstShape, b.X1, b.Y1, b.X2, b.Y2);
}

// Adds the guide and then the nine fan segments in one unbroken run, all collapsed onto the start
// point. UpdateGannFan spreads them later and finds them by this order alone. Returns the guide's
// position; no record is made, so single fans and combinations can share it.
int32_t TNewVQChartGraph::AddGannFanShapes(int32_t subwin, double bar, double value, int32_t color)
{
    const int32_t guide = AddShape(subwin, 2, bar, value, bar, value, kGuideColor, 1, qm::kPenSolid);
    if (guide < 0)
        return -1;
    for (int32_t i = 1; i < kGannFanShapes; ++i)
        if (AddShape(subwin, 1, bar, value, bar, value, color, 1, qm::kPenSolid) < 0) {
            // At this point i shapes exist: the guide and i - 1 segments. A failure at i = 3
            // therefore removes three shapes, and no partial fan remains.
            RemoveShapes(subwin, guide, i);
            return -1;
        }
    return guide;
}

int32_t TNewVQChartGraph::AddGannFan(int32_t subwin, double bar, double value)
{
    Slot* slot = SlotOf(subwin);
    // Room for the record is checked before anything is drawn, since shapes without a record could
    // not be selected or erased as a fan.
    if (!slot || slot->gannFans.size() >= kSlotListCapacity)
        return -1;
    const int32_t guide = AddGannFanShapes(subwin, bar, value, kDrawColor);
    if (guide < 0)
        return -1;
    TVQChartGannFan fan{};
    fan.GannFanNo = static_cast<int32_t>(slot->gannFans.size());
    fan.FirstShape = guide;
    slot->gannFans.push_back(fan);
    return fan.GannFanNo;
}

// Lays the fan out from its apex (x1, y1) through the point (x2, y2). Note the argument order: the
// moving point comes first. The guide joins the two points, and each segment has the guide's slope
// times its ratio.
void TNewVQChartGraph::UpdateGannFan(int32_t subwin, int32_t first, double x2, double y2, double x1,
                                     double y1)
{
    if (subwin < 0 || subwin >= Graph.subwinCount || first < 0 ||
        first + kGannFanShapes > Graph.subwins[subwin].shapes.count)
        return;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    // A vertical guide has no finite slope, so the fan keeps its last layout. A drag that stays on
    // the start bar thus leaves the guide a single point, which FinishTool and FinishCombination
    // test for.
    if (dx == 0)
        return;
    const double e = Graph.lastBar;
    fmShape* shapes = Graph.subwins[subwin].shapes.items + first;
    for (int32_t i = 0; i < kGannFanShapes; ++i) {
        fmShape& s = shapes[i];
        const double r = i == 0 ? 0 : kGannRatios[i - 1];
        // Drawn to the right, the segments run from the apex to the last bar. With apex (10, 100),
        // pointer (20, 110) and last bar 50, the segment of ratio 2 ends at 100 + 2 * 40 * 10 / 10
        // = 180.
        if (dx > 0) {
            s.x1 = x1, s.y1 = y1;
            if (i == 0)
                s.x2 = x2, s.y2 = y2;
            else
                s.x2 = e, s.y2 = y1 + r * (e - x1) * dy / dx;
        } else {
            // Drawn to the left, the apex becomes the second end and the segments run back to bar
            // 0, so x1 is still the left end. With apex (10, 100) and pointer (5, 110), ratio 1
            // reaches 100 + (-10) * 10 / -5 = 120 at bar 0.
            s.x2 = x1, s.y2 = y1;
            if (i == 0)
                s.x1 = x2, s.y1 = y2;
            else
                s.x1 = 0, s.y1 = y1 + r * (-x1) * dy / dx;
        }
    }
}

// Adds the items of one retracement: a guide segment and nine level lines, all at the start value
// until SpreadFibonacci moves them apart. Returns the guide's position. Callers derive the first
// line from the line count, since the nine lines are then the newest ones.
int32_t TNewVQChartGraph::AddFibonacciItems(int32_t subwin, double bar, double value, int32_t color)
{
    Slot* slot = SlotOf(subwin);
    // All nine lines must fit into the slot's list before the first is added, because AddLine
    // refuses a line once the list is full.
    if (!slot || slot->lines.size() + kFibonacciLevels > kSlotListCapacity)
        return -1;
    DebugPrint("AddFibonacci : %d, %d, %f", subwin, static_cast<int32_t>(bar), value);
    const int32_t guide = AddShape(subwin, 1, bar, value, bar, value, kGuideColor, 1, qm::kPenSolid);
    if (guide < 0)
        return -1;
    const int32_t firstLine = Graph.subwins[subwin].lines.count;
    for (int32_t i = 0; i < kFibonacciLevels; ++i)
        if (AddLine(subwin, value, color, 1, qm::kPenSolid, 0, kDrawFibonacci) < 0) {
            // The i lines already added go first, then the guide, so a failure leaves neither
            // items nor line entries behind.
            RemoveLines(subwin, firstLine, i);
            RemoveShapes(subwin, guide, 1);
            return -1;
        }
    return guide;
}

int32_t TNewVQChartGraph::AddFibonacci(int32_t subwin, double bar, double value)
{
    Slot* slot = SlotOf(subwin);
    if (!slot || slot->fibonaccis.size() >= kSlotListCapacity)
        return -1;
    const int32_t guide = AddFibonacciItems(subwin, bar, value, kDrawColor);
    if (guide < 0)
        return -1;
    TVQChartFibonacci fib{};
    fib.FibonacciNo = static_cast<int32_t>(slot->fibonaccis.size());
    fib.FirstShape = guide;
    // Nothing has been added since the nine lines, so they end the list and the first lies
    // kFibonacciLevels before its end.
    fib.FirstLine = Graph.subwins[subwin].lines.count - kFibonacciLevels;
    fib.Color = kDrawColor;
    slot->fibonaccis.push_back(fib);
    return fib.FibonacciNo;
}

// Recomputes the retracement held in one record and stores its levels there. The mode says which
// ends of the guide take the given points; SpreadFibonacci explains it.
void TNewVQChartGraph::Fibonacci(int32_t subwin, int32_t record, double xa, double ya, double xb, double yb,
                                 int32_t mode)
{
    Slot* slot = SlotOf(subwin);
    if (!slot || record < 0 || record >= static_cast<int32_t>(slot->fibonaccis.size()))
        return;
    TVQChartFibonacci& fib = slot->fibonaccis[record];
    SpreadFibonacci(subwin, fib.FirstShape, fib.FirstLine, xa, ya, xb, yb, mode, fib.Levels);
}

// Sets the nine level lines and the guide from two points, for single retracements and
// combinations alike. levelsOut must have room for kFibonacciLevels values; it is where the labels
// are later read from. If an item position is out of range, nothing is changed.
void TNewVQChartGraph::SpreadFibonacci(int32_t subwin, int32_t guideShape, int32_t firstLine, double xa,
                                       double ya, double xb, double yb, int32_t mode, double* levelsOut)
{
    if (subwin < 0 || subwin >= Graph.subwinCount)
        return;
    fmSubwin& sub = Graph.subwins[subwin];
    if (guideShape < 0 || guideShape >= sub.shapes.count || firstLine < 0 ||
        firstLine + kFibonacciLevels > sub.lines.count)
        return;
    DebugPrint("Fibonacci : %d, %d", static_cast<int32_t>(xa), static_cast<int32_t>(xb));
    // The levels depend on which point lies on the later bar, not on which was passed first, so
    // drawing leftwards gives the same percentages. The later bar's value is 0% and the earlier
    // one's 100%; on equal bars point a counts as the later.
    const double end = xa >= xb ? ya : yb;
    const double start = xa >= xb ? yb : ya;
    const double d = start - end;
    // From value 100 on the earlier bar to 200 on the later, d is -100. The list becomes 200, 100,
    // 176.4, 138.2, 150, 161.8, 38.2, -61.8 and -223.6, which are 0%, 100%, 23.6%, 61.8%, 50%,
    // 38.2%, 161.8%, 261.8% and 423.6%.
    const double levels[kFibonacciLevels] = {end,
                                             start,
                                             start - 0.764 * d,
                                             start - 0.382 * d,
                                             start - 0.5 * d,
                                             start - 0.618 * d,
                                             start + 0.618 * d,
                                             start + 1.618 * d,
                                             start + 3.236 * d};
    fmShape& guide = sub.shapes.items[guideShape];
    // The mode affects only the guide; the levels are set for any value. Mode 1 moves the second
    // end, as in a drag, mode 2 the first. Mode 3 shifts both values and keeps the bars, with a as
    // the first end. Mode 4 sets both ends, with b as the first.
    switch (mode) {
    case 1:
        guide.x2 = xa, guide.y2 = ya;
        break;
    case 2:
        guide.x1 = xa, guide.y1 = ya;
        break;
    case 3:
        guide.y1 = ya, guide.y2 = yb;
        break;
    case 4:
        guide.x1 = xb, guide.y1 = yb, guide.x2 = xa, guide.y2 = ya;
        break;
    default:
        break;
    }
    for (int32_t i = 0; i < kFibonacciLevels; ++i) {
        sub.lines.items[firstLine + i].value = levels[i];
        levelsOut[i] = levels[i];
    }
}

// Adds vertical lines at growing distances from bar up to the last bar and returns how many were
// drawn, 0 when bar lies past the data, or -1 on failure. With withRecord false the caller has to
// account for the shapes itself, as FinishCombination does.
int TNewVQChartGraph::AddFibTime(int32_t subwin, int32_t bar, int32_t color, bool withRecord)
{
    Slot* slot = SlotOf(subwin);
    if (!slot || subwin >= Graph.subwinCount || (withRecord && slot->fibTimes.size() >= kSlotListCapacity) ||
        bar < 0)
        return -1;
    TVQChartFibTime zones{};
    zones.FibTimeNo = static_cast<int32_t>(slot->fibTimes.size());
    zones.FirstShape = Graph.subwins[subwin].shapes.count;
    // Zones stand the Fibonacci numbers 1, 1, 2, 3, 5, ... apart.
    int32_t step = 1, next = 1;
    // From bar 10 with 20 bars loaded, lines stand at 10, 11, 12, 14 and 17; the next would be 22,
    // so five are drawn.
    for (int32_t at = bar; at <= Bars.size - 1;) {
        if (fmGraphShapeAdd(&Graph, subwin, -1, 0, 1, at, kZoneTop, at, -kZoneTop, color, 1, qm::kPenSolid, 0,
                            0, 0) != 0) {
            fmErrMessageBox(fmErrInvalidParm, "in fmGraphShapeAdd FibTime");
            // ShapeCount has counted the lines added so far, so exactly those are taken back.
            RemoveShapes(subwin, zones.FirstShape, zones.ShapeCount);
            return -1;
        }
        ++zones.ShapeCount;
        at += step;
        const int32_t following = step + next;
        step = next;
        next = following;
    }
    // A record of no shapes could be neither hit nor erased by selection, so none is kept.
    if (withRecord && zones.ShapeCount > 0)
        slot->fibTimes.push_back(zones);
    return zones.ShapeCount;
}

// Builds a combination in a fixed order of shapes: the fan if it has one, then the retracement's
// guide. Time zones follow only at release, in FinishCombination. The update and finish steps
// compute positions from this order and the kind, so it must not change in one place alone.
int TNewVQChartGraph::AddCombinationShape(int32_t subwin, double bar, double value, int32_t color,
                                          int32_t kind)
{
    Slot* slot = SlotOf(subwin);
    if (!slot || subwin >= Graph.subwinCount || !IsCombinationMode(kind) ||
        slot->combinations.size() >= kSlotListCapacity)
        return -1;
    // Of the four kinds, one lacks the fan and one lacks the retracement; the other two have both.
    // Whether zones follow is decided at release.
    const bool withFan = kind != kDrawFibonacciFibTime;
    const bool withFibonacci = kind != kDrawGannFibTime;
    TVQChartCombinationShape shape{};
    shape.CombinationNo = static_cast<int32_t>(slot->combinations.size());
    shape.Kind = kind;
    shape.FirstShape = Graph.subwins[subwin].shapes.count;
    shape.FirstLine = Graph.subwins[subwin].lines.count;
    if (withFan) {
        if (AddGannFanShapes(subwin, bar, value, kCombinationFanColor) < 0)
            return -1;
        shape.ShapeCount = kGannFanShapes;
    }
    if (withFibonacci) {
        if (AddFibonacciItems(subwin, bar, value, color) < 0) {
            // Takes back the fan drawn just before. Without a fan ShapeCount is still 0 and the
            // call does nothing.
            RemoveShapes(subwin, shape.FirstShape, shape.ShapeCount);
            return -1;
        }
        shape.FirstLine = Graph.subwins[subwin].lines.count - kFibonacciLevels;
        shape.LineCount = kFibonacciLevels;
        shape.ShapeCount += 1;
    }
    slot->combinations.push_back(shape);
    return shape.CombinationNo;
}

// Reshapes the newest combination during a drag; older ones cannot be reached here. The pointer is
// the moving point and the press is the fan's apex and the retracement's fixed end.
void TNewVQChartGraph::UpdateCombinationShape(int32_t subwin, double bar, double value, double pressBar,
                                              double pressValue)
{
    Slot* slot = SlotOf(subwin);
    if (!slot || slot->combinations.empty())
        return;
    TVQChartCombinationShape& shape = slot->combinations.back();
    int32_t guide = shape.FirstShape;
    if (shape.Kind != kDrawFibonacciFibTime) {
        UpdateGannFan(subwin, guide, bar, value, pressBar, pressValue);
        // The retracement's guide lies right behind the fan's shapes, or at FirstShape when there
        // is no fan.
        guide += kGannFanShapes;
    }
    if (shape.LineCount > 0)
        SpreadFibonacci(subwin, guide, shape.FirstLine, bar, value, pressBar, pressValue, 1, shape.Levels);
}

void TNewVQChartGraph::SetCombinationShapeCount(int32_t subwin, int32_t n)
{
    Slot* slot = SlotOf(subwin);
    if (slot && !slot->combinations.empty())
        slot->combinations.back().ShapeCount = n;
}

// Finds the combination owning a given line or shape by its range of positions, with the upper
// bound excluded. A combination without lines has count 0 and so matches no line. Returns -1 when
// none owns it.
int32_t TNewVQChartGraph::FindCombinationShape(int32_t subwin, bool byLine, int32_t index) const
{
    int32_t found = -1;
    const std::vector<TVQChartCombinationShape>& list = Combinations(subwin);
    for (size_t i = 0; i < list.size(); ++i) {
        const int32_t first = byLine ? list[i].FirstLine : list[i].FirstShape;
        const int32_t count = byLine ? list[i].LineCount : list[i].ShapeCount;
        if (index >= first && index < first + count)
            found = static_cast<int32_t>(i);
    }
    return found;
}

// Released where it was pressed (its fan's guide, or without a fan its
// retracement's guide, of no length), the combination is removed; else its
// guides are hidden and the kinds with time zones add them from the bar of
// the release.
void TNewVQChartGraph::FinishCombination(double bar)
{
    Slot* slot = SlotOf(DrawSubwin);
    if (!slot || slot->combinations.empty())
        return;
    // A copy, because pop_back below destroys the record while its positions are still needed.
    const TVQChartCombinationShape shape = slot->combinations.back();
    fmSubwin& sub = Graph.subwins[DrawSubwin];
    if (shape.FirstShape + shape.ShapeCount > sub.shapes.count)
        return;
    const bool withFan = shape.Kind != kDrawFibonacciFibTime;
    const int32_t fibonacciGuide = withFan ? shape.FirstShape + kGannFanShapes : shape.FirstShape;
    // The kind with all three tools is tested by its retracement guide. That guide follows a
    // purely vertical drag, while a fan's guide stays a point then. So such a drag keeps this kind
    // but removes the two kinds tested by the fan.
    const int32_t tested = shape.Kind == kDrawGannFibonacci || shape.Kind == kDrawGannFibTime
                               ? shape.FirstShape
                               : fibonacciGuide;
    if (SamePoint(sub.shapes.items[tested])) {
        slot->combinations.pop_back();
        RemoveLines(DrawSubwin, shape.FirstLine, shape.LineCount);
        RemoveShapes(DrawSubwin, shape.FirstShape, shape.ShapeCount);
        return;
    }
    if (withFan)
        SetGuideStyle(DrawSubwin, shape.FirstShape, qm::kPenNull);
    if (shape.LineCount > 0)
        SetGuideStyle(DrawSubwin, fibonacciGuide, qm::kPenNull);
    if (shape.Kind == kDrawGannFibonacci)
        return;
    // The zones get no record of their own; they count as part of this combination. They are
    // appended behind its other shapes, which are the newest in the sub-window, so its range stays
    // unbroken.
    const int zones = AddFibTime(DrawSubwin, static_cast<int32_t>(bar), kCombinationZoneColor, false);
    // A failed zone run returns -1 and is counted as 0, so the fan or retracement stays with its
    // former count.
    SetCombinationShapeCount(DrawSubwin, shape.ShapeCount + std::max(zones, 0));
}

// Guides are hidden by their pen and stay in the list. Removing one would shift the positions
// after it and lose the two end points that later moves and style edits read.
void TNewVQChartGraph::SetGuideStyle(int32_t subwin, int32_t shape, int32_t penStyle)
{
    if (subwin >= 0 && subwin < Graph.subwinCount && shape >= 0 && shape < Graph.subwins[subwin].shapes.count)
        Graph.subwins[subwin].shapes.items[shape].penStyle = penStyle;
}

// Begins the current tool at a press: its items are made with no size and DragTool then pulls them
// out. Returns 0 when something was drawn and -1 otherwise. The bar is truncated so that items
// stand on whole bars.
int TNewVQChartGraph::StartTool(int32_t subwin, double barPos, double value)
{
    const double bar = std::trunc(barPos);
    int32_t made = -1;
    switch (DrawMode) {
    case kDrawSegment:
    case kDrawRectangle:
    case kDrawEllipse:
        // The draw mode is passed on as the library's shape kind, so these three modes must keep
        // the values of the kinds they draw.
        made = AddShape(subwin, DrawMode, bar, value, bar, value, kDrawColor, 1, qm::kPenSolid);
        break;
    case kDrawBeeline:
        // Only the room for a record is checked here. The record itself is made in FinishTool,
        // when the second point is known.
        if (SlotOf(subwin) && SlotOf(subwin)->beelines.size() < kSlotListCapacity)
            made = AddShape(subwin, 1, bar, value, bar, value, kDrawColor, 1, qm::kPenSolid);
        break;
    case kDrawHorLine:
        // A horizontal line has no second point, so DragTool has no case for it. Setting moving_
        // hands it to MoveSelected, which shifts the newest line while this mode is active.
        made = AddLine(subwin, value, HorizontalLineColor, 1, qm::kPenSolid, 1, kDrawHorLine);
        if (made >= 0) {
            moving_ = true;
            pressValue_ = value;
        }
        break;
    case kDrawGannFan:
        made = AddGannFan(subwin, bar, value);
        if (made >= 0) {
            // The anchor keeps the bar position as pressed, with its fraction, unlike the shapes,
            // which use the truncated bar.
            SlotOf(subwin)->gannFans.back().AnchorPos = barPos;
            SlotOf(subwin)->gannFans.back().AnchorValue = static_cast<int32_t>(value);
        }
        break;
    case kDrawFibonacci:
        made = AddFibonacci(subwin, bar, value);
        if (made >= 0) {
            SlotOf(subwin)->fibonaccis.back().AnchorX = barPos;
            SlotOf(subwin)->fibonaccis.back().AnchorY = value;
        }
        break;
    case kDrawFibTime:
        // AddFibTime returns a count, so 0 zones is treated as a refused start as well.
        made = AddFibTime(subwin, static_cast<int32_t>(bar), kDrawColor) > 0 ? 0 : -1;
        break;
    case kDrawGannFibonacci:
    case kDrawGannFibTime:
    case kDrawFibonacciFibTime:
    case kDrawGannFibonacciFibTime:
        made = AddCombinationShape(subwin, bar, value, kDrawColor, DrawMode);
        break;
    default:
        return -1;
    }
    // A refused start draws nothing, so its drags and release must not reach
    // the newest items of the sub-window, which belong to other objects.
    if (made < 0)
        return -1;
    // Set only once something exists, since DragTool and FinishTool index the sub-windows with
    // DrawSubwin unchecked. dragBar_ starts at the press, so a release without a drag still has a
    // bar for the time zones.
    DrawSubwin = subwin;
    dragBar_ = bar;
    return 0;
}

// Applies the pointer to the object being drawn, found as the newest of its kind in DrawSubwin. It
// needs a valid DrawSubwin. The press bar is truncated again in each call so that it equals the
// bar StartTool used.
void TNewVQChartGraph::DragTool(double barPos, double value)
{
    fmSubwin& sub = Graph.subwins[DrawSubwin];
    Slot* slot = SlotOf(DrawSubwin);
    const double bar = std::trunc(barPos);
    dragBar_ = bar;
    switch (DrawMode) {
    case kDrawGannFibonacci:
    case kDrawGannFibTime:
    case kDrawFibonacciFibTime:
    case kDrawGannFibonacciFibTime:
        UpdateCombinationShape(DrawSubwin, bar, value, std::trunc(pressBar_), pressValue_);
        break;
    case kDrawGannFan:
        if (!slot->gannFans.empty())
            UpdateGannFan(DrawSubwin, slot->gannFans.back().FirstShape, bar, value, std::trunc(pressBar_),
                          pressValue_);
        break;
    case kDrawFibonacci:
        if (!slot->fibonaccis.empty())
            Fibonacci(DrawSubwin, static_cast<int32_t>(slot->fibonaccis.size()) - 1, bar, value,
                      std::trunc(pressBar_), pressValue_, 1);
        break;
    case kDrawSegment:
    case kDrawRectangle:
    case kDrawEllipse:
    case kDrawBeeline:
    case kDrawMeasure:
        // Nothing else is added during a drag, so the last shape is the one being drawn and only
        // its second end moves.
        if (sub.shapes.count > 0) {
            sub.shapes.items[sub.shapes.count - 1].x2 = bar;
            sub.shapes.items[sub.shapes.count - 1].y2 = value;
        }
        MeasureEndBar = static_cast<int32_t>(bar);
        MeasureEndValue = value;
        break;
    default:
        break;
    }
}

// Ends the current tool. What was released without extent is removed, the rest is kept with its
// guide hidden. The pointer arguments are unused: the outcome is read from the shapes as the last
// drag left them. Afterwards the mode returns to selecting.
void TNewVQChartGraph::FinishTool(double /*barPos*/, double /*value*/)
{
    fmSubwin& sub = Graph.subwins[DrawSubwin];
    Slot* slot = SlotOf(DrawSubwin);
    const int32_t newest = sub.shapes.count - 1;
    switch (DrawMode) {
    case kDrawSegment:
    case kDrawRectangle:
    case kDrawEllipse:
        if (newest >= 0 && SamePoint(sub.shapes.items[newest]))
            RemoveShapes(DrawSubwin, newest, 1);
        break;
    case kDrawBeeline:
        if (newest < 0)
            break;
        if (SamePoint(sub.shapes.items[newest])) {
            RemoveShapes(DrawSubwin, newest, 1);
        } else {
            // The two points are copied into a record before ExtendBeeline overwrites the shape's
            // ends, because they are the source for each later repaint.
            const fmShape s = sub.shapes.items[newest];
            TVQChartGannFan line{};
            line.GannFanNo = static_cast<int32_t>(slot->beelines.size());
            line.FirstShape = newest;
            line.X1 = static_cast<int32_t>(s.x1);
            line.Y1 = s.y1;
            line.X2 = static_cast<int32_t>(s.x2);
            line.Y2 = s.y2;
            slot->beelines.push_back(line);
            ExtendBeeline(DrawSubwin, newest, line.X1, line.Y1, line.X2, line.Y2);
        }
        break;
    case kDrawGannFan:
        if (!slot->gannFans.empty()) {
            // The position is taken out first, as the record is gone by the time the shapes are
            // removed.
            const int32_t first = slot->gannFans.back().FirstShape;
            if (SamePoint(sub.shapes.items[first])) {
                slot->gannFans.pop_back();
                RemoveShapes(DrawSubwin, first, kGannFanShapes);
            } else {
                SetGuideStyle(DrawSubwin, first, qm::kPenNull);
            }
        }
        break;
    case kDrawFibonacci:
        if (!slot->fibonaccis.empty()) {
            const TVQChartFibonacci fib = slot->fibonaccis.back();
            if (SamePoint(sub.shapes.items[fib.FirstShape])) {
                slot->fibonaccis.pop_back();
                // Lines and shapes are separate lists, so a retracement needs both removals: its
                // nine lines and its one guide.
                RemoveLines(DrawSubwin, fib.FirstLine, kFibonacciLevels);
                RemoveShapes(DrawSubwin, fib.FirstShape, 1);
            } else {
                SetGuideStyle(DrawSubwin, fib.FirstShape, qm::kPenNull);
            }
        }
        break;
    case kDrawMeasure:
        Measuring = false;
        if (newest >= 0)
            RemoveShapes(DrawSubwin, newest, 1);
        break;
    case kDrawGannFibonacci:
    case kDrawGannFibTime:
    case kDrawFibonacciFibTime:
    case kDrawGannFibonacciFibTime:
        // The bar of the last drag is passed, so the zones start where the fan or retracement was
        // last drawn.
        FinishCombination(dragBar_);
        break;
    default:
        break;
    }
    DrawSubwin = -1;
    DrawMode = kDrawSelect;
}

// Puts back the look that SelectDrawn changed: guides are hidden again and time zones recoloured.
// SelectedKind and SelectedIndex stay as they are, and the selected marks of the items are not
// touched.
void TNewVQChartGraph::ClearDrawnSelection()
{
    Slot* slot = SlotOf(SelectedSubwin);
    if (!slot || SelectedIndex < 0)
        return;
    const auto inRange = [&](const auto& list) { return SelectedIndex < static_cast<int32_t>(list.size()); };
    if (SelectedKind == kSelectFibonacci && inRange(slot->fibonaccis))
        SetGuideStyle(SelectedSubwin, slot->fibonaccis[SelectedIndex].FirstShape, qm::kPenNull);
    if (SelectedKind == kSelectGannFan && inRange(slot->gannFans))
        SetGuideStyle(SelectedSubwin, slot->gannFans[SelectedIndex].FirstShape, qm::kPenNull);
    if (SelectedKind == kSelectFibTime && inRange(slot->fibTimes)) {
        const TVQChartFibTime& z = slot->fibTimes[SelectedIndex];
        // Selecting overwrote the zones' colour, so it is restored to the one StartTool draws them
        // with.
        for (int32_t i = z.FirstShape; i < z.FirstShape + z.ShapeCount; ++i)
            if (i < Graph.subwins[SelectedSubwin].shapes.count)
                Graph.subwins[SelectedSubwin].shapes.items[i].color = kDrawColor;
    }
}

namespace {

// The distance is in chart units, not pixels: up to 3 bars and up to 3 units of value. How large
// the area looks therefore depends on the zoom and the scale.
bool Near(double x, double y, double px, double py)
{
    return std::fabs(x - px) <= 3.0 && std::fabs(y - py) <= 3.0;
}

// Finds the record whose run of count shapes contains the given one, or -1. It fits only objects
// of a fixed size; time zones vary in length and are searched by their own ShapeCount.
template <typename Record> int32_t FindOfShape(const std::vector<Record>& list, int32_t shape, int32_t count)
{
    int32_t found = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (shape >= list[i].FirstShape && shape < list[i].FirstShape + count)
            found = static_cast<int32_t>(i);
    return found;
}

} // namespace

// Selects the drawn object under a press in select mode; -1 when the hit is
// none of them.
int TNewVQChartGraph::SelectDrawn(const fmXYInfo& info)
{
    const int32_t sub = info.subwin;
    Slot* slot = SlotOf(sub);
    if (!slot || fmGraphSelectObject(&Graph, sub, info.index, info.kind, 0) != 1)
        return -1;
    fmSubwin& w = Graph.subwins[sub];
    SelectedSubwin = sub;
    // What SelectedIndex means depends on SelectedKind. It starts as the item's position in the
    // library, which stays right for lines, texts, plain shapes and infinite lines. For fans,
    // retracements, time zones and combinations it is replaced by the record's position.
    SelectedIndex = info.index;
    if (info.kind == fmObjOrderLine || info.kind == fmObjOrderDetail)
        return SelectOrderMark(info);
    if (info.kind == fmObjText) {
        SelectedKind = kSelectText;
        moving_ = true;
        return 0;
    }
    const bool onLine = info.kind == fmObjLine;
    // Combinations have to be tried first. Their items appear in none of the single-tool lists, so
    // further down one of their lines would pass for a horizontal line and one of their shapes for
    // a plain shape.
    if ((onLine || info.kind == fmObjShape) && FindCombinationShape(sub, onLine, info.index) >= 0) {
        SelectCombination(sub, FindCombinationShape(sub, onLine, info.index));
        return 0;
    }
    if (onLine) {
        for (size_t i = 0; i < slot->fibonaccis.size(); ++i) {
            const TVQChartFibonacci& f = slot->fibonaccis[i];
            if (info.index >= f.FirstLine && info.index < f.FirstLine + kFibonacciLevels) {
                SelectedKind = kSelectFibonacci;
                SelectedIndex = static_cast<int32_t>(i);
            }
        }
        if (SelectedKind == kSelectFibonacci) {
            const TVQChartFibonacci& f = slot->fibonaccis[SelectedIndex];
            // A hit on one level selects all nine, and the hidden guide is shown while the
            // retracement is selected.
            for (int32_t l = f.FirstLine; l < f.FirstLine + kFibonacciLevels; ++l)
                w.lines.items[l].selected = 1;
            SetGuideStyle(sub, f.FirstShape, qm::kPenSolid);
            DrawSubwin = sub;
            dragDY1_ = std::trunc(w.shapes.items[f.FirstShape].y1);
            dragDY2_ = std::trunc(w.shapes.items[f.FirstShape].y2);
            moving_ = true;
            return 0;
        }
        // A hidden tick line must not react to a press, so a hit on it counts as no hit.
        const bool tickLine = info.index < static_cast<int32_t>(slot->lines.size()) &&
                              slot->lines[info.index].Kind == kLineKindTickLine;
        if (tickLine && !ShowTickLine) {
            SelectedKind = -1;
            return -1;
        }
        SelectedKind = tickLine ? kSelectTickLine : kSelectHorLine;
        moving_ = true;
        pressValue_ = info.rightValue;
        return 0;
    }
    if (info.kind != fmObjShape)
        return -1;
    const fmShape& s = w.shapes.items[info.index];
    const double barPos = info.barPos, value = info.rightValue;
    // A press on any segment selects the whole fan. moving_ is not set, as MoveSelected has no
    // case for fans.
    if (const int32_t fan = FindOfShape(slot->gannFans, info.index, kGannFanShapes); fan >= 0) {
        SelectedKind = kSelectGannFan;
        SelectedIndex = fan;
        DrawSubwin = sub;
        const int32_t first = slot->gannFans[fan].FirstShape;
        for (int32_t i = first; i < first + kGannFanShapes; ++i)
            w.shapes.items[i].selected = 1;
        SetGuideStyle(sub, first, qm::kPenSolid);
        return 0;
    }
    // Remembers how far both ends lie from the pointer, so that the shape does not jump to it on
    // the first move. An end at bar 10 pressed at 12.6 gives -2; the truncated pointer bar 12 plus
    // -2 is 10 again.
    dragDX1_ = std::trunc(s.x1 - barPos);
    dragDX2_ = std::trunc(s.x2 - barPos);
    dragDY1_ = std::trunc(s.y1 - value);
    dragDY2_ = std::trunc(s.y2 - value);
    for (size_t i = 0; i < slot->fibonaccis.size(); ++i)
        if (slot->fibonaccis[i].FirstShape == info.index) {
            SelectedKind = kSelectFibonacci;
            SelectedIndex = static_cast<int32_t>(i);
            const TVQChartFibonacci& f = slot->fibonaccis[i];
            for (int32_t l = f.FirstLine; l < f.FirstLine + kFibonacciLevels; ++l)
                w.lines.items[l].selected = 1;
            SetGuideStyle(sub, f.FirstShape, qm::kPenSolid);
            DrawSubwin = sub;
            // For a retracement these fields hold the guide's values themselves, not offsets.
            // MoveSelected adds the distance from pressValue_ to them, so both have to be set
            // together.
            dragDY1_ = std::trunc(s.y1);
            dragDY2_ = std::trunc(s.y2);
            pressValue_ = value;
            moving_ = true;
            return 0;
        }
    // SelectedIndex stays the shape's position here, not the record's. MoveSelected and
    // EraseSelected therefore search for the record by FirstShape.
    for (const TVQChartGannFan& b : slot->beelines)
        if (b.FirstShape == info.index) {
            SelectedKind = kSelectBeeline;
            moving_ = true;
            return 0;
        }
    if (const int32_t zones =
            [&] {
                int32_t found = -1;
                for (size_t i = 0; i < slot->fibTimes.size(); ++i)
                    if (info.index >= slot->fibTimes[i].FirstShape &&
                        info.index < slot->fibTimes[i].FirstShape + slot->fibTimes[i].ShapeCount)
                        found = static_cast<int32_t>(i);
                return found;
            }();
        zones >= 0) {
        SelectedKind = kSelectFibTime;
        SelectedIndex = zones;
        const TVQChartFibTime& z = slot->fibTimes[zones];
        // The zones show their selection by colour; ClearDrawnSelection has to run later to give
        // them their own colour back.
        for (int32_t i = z.FirstShape; i < z.FirstShape + z.ShapeCount; ++i)
            w.shapes.items[i].color = kGuideColor;
        return 0;
    }
    SelectedKind = kSelectShape;
    // What is left is a plain segment, rectangle or ellipse. A press near its second end resizes
    // it and a press anywhere else on it moves it.
    if (Near(barPos, value, s.x2, s.y2)) {
        resizing_ = true;
        DrawSubwin = sub;
    } else {
        moving_ = true;
    }
    return 0;
}

// A combination shape is selected whole and is not dragged.
void TNewVQChartGraph::SelectCombination(int32_t subwin, int32_t record)
{
    // The caller must pass a valid record of an existing slot; neither is tested here. The loops
    // are bounded by the list sizes as well as by the record.
    const TVQChartCombinationShape& shape = SlotOf(subwin)->combinations[record];
    fmSubwin& w = Graph.subwins[subwin];
    SelectedKind = kSelectCombination;
    SelectedIndex = record;
    DrawSubwin = subwin;
    for (int32_t i = shape.FirstShape; i < shape.FirstShape + shape.ShapeCount && i < w.shapes.count; ++i)
        w.shapes.items[i].selected = 1;
    for (int32_t i = shape.FirstLine; i < shape.FirstLine + shape.LineCount && i < w.lines.count; ++i)
        w.lines.items[i].selected = 1;
}

// The selected object follows the pointer; false when nothing moves.
bool TNewVQChartGraph::MoveSelected(double barPos, double value)
{
    // While a new horizontal line is placed there may be no selected sub-window, so the one being
    // drawn in serves instead.
    const int32_t sub = SelectedSubwin >= 0 ? SelectedSubwin : DrawSubwin;
    Slot* slot = SlotOf(sub);
    if (!slot || sub >= Graph.subwinCount)
        return false;
    fmSubwin& w = Graph.subwins[sub];
    const double bar = std::trunc(barPos);
    switch (SelectedKind) {
    case kSelectText:
        if (SelectedIndex < w.texts.count) {
            w.texts.items[SelectedIndex].bar = static_cast<int32_t>(bar);
            w.texts.items[SelectedIndex].value = static_cast<int32_t>(value);
        }
        return true;
    case kSelectHorLine:
        if (SelectedIndex < w.lines.count)
            w.lines.items[SelectedIndex].value = value;
        pressValue_ = value;
        return true;
    case kSelectShape:
        if (SelectedIndex < w.shapes.count) {
            fmShape& s = w.shapes.items[SelectedIndex];
            // Both ends get the same shift, so size and direction are kept. The offsets come from
            // SelectDrawn.
            s.x1 = bar + dragDX1_, s.x2 = bar + dragDX2_;
            s.y1 = dragDY1_ + value, s.y2 = dragDY2_ + value;
        }
        return true;
    case kSelectBeeline: {
        TVQChartGannFan* line = nullptr;
        for (TVQChartGannFan& b : slot->beelines)
            if (b.FirstShape == SelectedIndex)
                line = &b;
        if (line) {
            // Only the record is moved; BeelineOnPaint then rebuilds the shape from it. The
            // offsets were taken from the shape's extended ends, so after a drag the record holds
            // points out there, not the two first drawn.
            line->X1 = static_cast<int32_t>(bar + dragDX1_), line->X2 = static_cast<int32_t>(bar + dragDX2_);
            line->Y1 = dragDY1_ + value, line->Y2 = dragDY2_ + value;
        }
        return true;
    }
    case kSelectFibonacci:
        if (SelectedIndex < static_cast<int32_t>(slot->fibonaccis.size())) {
            TVQChartFibonacci& f = slot->fibonaccis[SelectedIndex];
            // The distance is measured from the press each time, so repeated calls do not add up.
            // With guide values 100 and 120, a press at 110 and the pointer at 115, d is 5 and the
            // values become 105 and 125. pressValue_ must stay unchanged during the drag.
            const double d = value - pressValue_;
            const fmShape& guide = w.shapes.items[f.FirstShape];
            Fibonacci(sub, SelectedIndex, guide.x1, dragDY1_ + d, guide.x2, dragDY2_ + d, 3);
            // guide refers to the live shape, so its y1 already has the moved value here. The bars
            // are passed through unchanged, since a retracement moves only up and down.
            f.AnchorX = guide.x1;
            f.AnchorY = guide.y1;
        }
        return true;
    default:
        break;
    }
    // Reached when no movable object is selected: the horizontal line just started is the newest
    // line and follows the pointer.
    if (DrawMode == kDrawHorLine && DrawSubwin >= 0 && Graph.subwins[DrawSubwin].lines.count > 0) {
        fmItemList<fmLine>& lines = Graph.subwins[DrawSubwin].lines;
        lines.items[lines.count - 1].value = value;
        pressValue_ = value;
        return true;
    }
    return false;
}

// Erases the selected object, its record first and its items after, and clears the selection in
// any case. Returns -1 when the kind cannot be erased, and the result of RemoveIndicator for an
// indicator. For the other kinds 0 is returned even if the position was out of range.
int TNewVQChartGraph::EraseSelected()
{
    Slot* slot = SlotOf(SelectedSubwin);
    const int32_t sub = SelectedSubwin, index = SelectedIndex;
    const auto inRange = [&](const auto& list) {
        return index >= 0 && index < static_cast<int32_t>(list.size());
    };
    int rc = 0;
    switch (SelectedKind) {
    case kSelectTickLine:
        // The tick line is not deleted but switched off or on, so it can come back with its stored
        // look.
        ShowTickLine = !ShowTickLine;
        ApplyTickLine();
        break;
    case kSelectHorLine:
        if (slot && inRange(slot->lines) && slot->lines[index].Kind != kLineKindTickLine)
            RemoveLines(sub, index, 1);
        break;
    case kSelectShape:
        if (slot && index < Graph.subwins[sub].shapes.count)
            RemoveShapes(sub, index, 1);
        break;
    case kSelectBeeline:
        if (slot) {
            // The index is a shape position, so the record is found by its FirstShape. It has to
            // go before the shapes are renumbered, as another record could hold the same position
            // afterwards.
            std::erase_if(slot->beelines, [&](const TVQChartGannFan& b) { return b.FirstShape == index; });
            RemoveShapes(sub, index, 1);
        }
        break;
    case kSelectGannFan:
        if (slot && inRange(slot->gannFans)) {
            const int32_t first = slot->gannFans[index].FirstShape;
            slot->gannFans.erase(slot->gannFans.begin() + index);
            RemoveShapes(sub, first, kGannFanShapes);
        }
        break;
    case kSelectFibonacci:
        if (slot && inRange(slot->fibonaccis)) {
            // Copied, because the erase below moves later records into this place and a reference
            // would then show the wrong object.
            const TVQChartFibonacci f = slot->fibonaccis[index];
            slot->fibonaccis.erase(slot->fibonaccis.begin() + index);
            RemoveLines(sub, f.FirstLine, kFibonacciLevels);
            RemoveShapes(sub, f.FirstShape, 1);
        }
        break;
    case kSelectFibTime:
        if (slot && inRange(slot->fibTimes)) {
            const TVQChartFibTime z = slot->fibTimes[index];
            slot->fibTimes.erase(slot->fibTimes.begin() + index);
            RemoveShapes(sub, z.FirstShape, z.ShapeCount);
        }
        break;
    case kSelectCombination:
        if (slot && inRange(slot->combinations)) {
            const TVQChartCombinationShape c = slot->combinations[index];
            slot->combinations.erase(slot->combinations.begin() + index);
            RemoveShapes(sub, c.FirstShape, c.ShapeCount);
            RemoveLines(sub, c.FirstLine, c.LineCount);
        }
        break;
    case kSelectIndicator:
        rc = RemoveIndicator(sub, index);
        break;
    case kSelectText:
        fmGraphTextRemove(&Graph, sub, index);
        break;
    case kSelectOrderLine:
        // The line goes at once only when none of its orders was deleted;
        // otherwise with its order's deletion.
        if (Graph.subwinCount > 0 && SelectedOrderLine >= 0 &&
            SelectedOrderLine < Graph.subwins[0].orderLines.count) {
            const fmOrderLine& line = Graph.subwins[0].orderLines.items[SelectedOrderLine];
            // Without a handler the result counts as 0, and the line is removed here.
            if ((OnDeleteChartOrder ? OnDeleteChartOrder(line.orderKey, line.chartOrderNo) : 0) < 1)
                RemoveOrderLine(SelectedOrderLine);
        }
        break;
    default:
        rc = -1;
        break;
    }
    // The numbers in the records equal their list positions, which an erase shifts for those
    // behind it. All lists are renumbered, whichever kind was erased.
    for (Slot& s : slots_) {
        for (size_t i = 0; i < s.gannFans.size(); ++i)
            s.gannFans[i].GannFanNo = static_cast<int32_t>(i);
        for (size_t i = 0; i < s.fibonaccis.size(); ++i)
            s.fibonaccis[i].FibonacciNo = static_cast<int32_t>(i);
        for (size_t i = 0; i < s.fibTimes.size(); ++i)
            s.fibTimes[i].FibTimeNo = static_cast<int32_t>(i);
        for (size_t i = 0; i < s.beelines.size(); ++i)
            s.beelines[i].GannFanNo = static_cast<int32_t>(i);
        for (size_t i = 0; i < s.combinations.size(); ++i)
            s.combinations[i].CombinationNo = static_cast<int32_t>(i);
    }
    SelectedKind = -1;
    moving_ = resizing_ = false;
    return rc;
}

// Fills in the look of the selected object and, where they mean something, its points. Returns 0,
// or -1 when nothing suitable is selected. Fields that do not apply to a kind are left as the
// caller set them; a horizontal line, for instance, sets y1 but no bars.
int TNewVQChartGraph::GetSelectedObjectStyle(TObjectStyle& out) const
{
    const Slot* slot = const_cast<TNewVQChartGraph*>(this)->SlotOf(SelectedSubwin);
    if (!slot || SelectedSubwin >= Graph.subwinCount || SelectedIndex < 0)
        return -1;
    const fmSubwin& w = Graph.subwins[SelectedSubwin];
    const auto takeLook = [&out](const auto& item) {
        out.color = item.color, out.width = item.width, out.penStyle = item.penStyle;
    };
    const auto takePoints = [&](const fmShape& s) {
        out.x1 = static_cast<int32_t>(s.x1), out.y1 = s.y1;
        out.x2 = static_cast<int32_t>(s.x2), out.y2 = s.y2;
        out.lastBar = Graph.lastBar;
    };
    const int32_t index = SelectedIndex;
    switch (SelectedKind) {
    case kSelectHorLine:
        if (index >= w.lines.count)
            return -1;
        takeLook(w.lines.items[index]);
        out.y1 = w.lines.items[index].value;
        return 0;
    case kSelectGannFan: {
        if (index >= static_cast<int32_t>(slot->gannFans.size()))
            return -1;
        const int32_t first = slot->gannFans[index].FirstShape;
        if (first + kGannFanShapes > w.shapes.count)
            return -1;
        // The look comes from the first fan segment, since the guide has its own colour and a
        // hidden pen. The points come from the guide, which alone holds both.
        takeLook(w.shapes.items[first + 1]);
        takePoints(w.shapes.items[first]);
        return 0;
    }
    case kSelectFibonacci: {
        if (index >= static_cast<int32_t>(slot->fibonaccis.size()))
            return -1;
        const TVQChartFibonacci& f = slot->fibonaccis[index];
        if (f.FirstShape >= w.shapes.count || f.FirstLine >= w.lines.count)
            return -1;
        // Split as for the fan: the look from the first level line, the points from the guide.
        takeLook(w.lines.items[f.FirstLine]);
        takePoints(w.shapes.items[f.FirstShape]);
        return 0;
    }
    case kSelectShape:
    case kSelectBeeline:
        if (index >= w.shapes.count)
            return -1;
        takeLook(w.shapes.items[index]);
        // An infinite line reports no points, because its shape holds the stretched ends and not
        // the points it was drawn through.
        if (SelectedKind == kSelectShape)
            takePoints(w.shapes.items[index]);
        return 0;
    default:
        return -1;
    }
}

// Applies an edited style to the selected object. The kind must still be the selected one,
// otherwise the style is dropped. A move or resize in progress ends in either case.
void TNewVQChartGraph::SetSelectedObjectStyle(int32_t kind, const TObjectStyle& style)
{
    moving_ = resizing_ = false;
    Slot* slot = SlotOf(SelectedSubwin);
    if (!slot || SelectedSubwin >= Graph.subwinCount || SelectedIndex < 0 || kind != SelectedKind)
        return;
    fmSubwin& w = Graph.subwins[SelectedSubwin];
    const auto setLook = [&style](auto& item) {
        item.color = style.color, item.width = style.width, item.penStyle = style.penStyle;
    };
    const int32_t index = SelectedIndex;
    switch (kind) {
    case kSelectShape:
        if (index < w.shapes.count) {
            fmShape& s = w.shapes.items[index];
            s.x1 = style.x1, s.y1 = style.y1, s.x2 = style.x2, s.y2 = style.y2;
            setLook(s);
        }
        break;
    case kSelectBeeline:
        // Only the look is taken. New ends would be overwritten at the next BeelineOnPaint, which
        // works from the record.
        if (index < w.shapes.count)
            setLook(w.shapes.items[index]);
        break;
    case kSelectGannFan:
        if (index < static_cast<int32_t>(slot->gannFans.size())) {
            const int32_t first = slot->gannFans[index].FirstShape;
            if (first + kGannFanShapes > w.shapes.count)
                break;
            UpdateGannFan(SelectedSubwin, first, style.x2, style.y2, style.x1, style.y1);
            // Starts behind the guide, whose own pen must stay, or the guide would show with the
            // fan's look. If both points lie on one bar the fan keeps its layout and only its look
            // changes.
            for (int32_t i = first + 1; i < first + kGannFanShapes; ++i)
                setLook(w.shapes.items[i]);
        }
        break;
    case kSelectFibonacci:
        if (index < static_cast<int32_t>(slot->fibonaccis.size())) {
            TVQChartFibonacci& f = slot->fibonaccis[index];
            if (f.FirstLine + kFibonacciLevels > w.lines.count)
                break;
            // Mode 4 sets both ends of the guide, with the style's first point as the first end,
            // and recomputes the stored levels.
            Fibonacci(SelectedSubwin, index, style.x2, style.y2, style.x1, style.y1, 4);
            for (int32_t i = f.FirstLine; i < f.FirstLine + kFibonacciLevels; ++i)
                setLook(w.lines.items[i]);
            // The labels are drawn with the record's colour, so it has to follow the lines'.
            f.Color = style.color;
        }
        break;
    case kSelectHorLine:
        if (index < w.lines.count) {
            fmLine& line = w.lines.items[index];
            line.value = style.y1;
            setLook(line);
            const bool tickLine = index < static_cast<int32_t>(slot->lines.size()) &&
                                  slot->lines[index].Kind == kLineKindTickLine;
            if (!tickLine) {
                // The colour chosen for one horizontal line also becomes that of those drawn
                // later, as StartTool reads it.
                HorizontalLineColor = style.color;
            } else if (ShowTickLine) {
                TickLineColor = style.color;
                TickLineType = style.penStyle;
                TickLineWidth = style.width;
            }
        }
        break;
    default:
        break;
    }
}

// Removes all shapes, lines and texts of the sub-windows together with their records. The records
// are cleared at once rather than adjusted after each removal, since none remains. Removing from
// the end spares the library from shifting items.
void TNewVQChartGraph::EraseAll()
{
    for (int32_t sub = 0; sub < Graph.subwinCount; ++sub) {
        fmSubwin& w = Graph.subwins[sub];
        while (w.shapes.count > 0)
            fmGraphShapeRemove(&Graph, sub, w.shapes.count - 1);
        while (w.lines.count > 0)
            fmGraphLineRemove(&Graph, sub, w.lines.count - 1);
        while (w.texts.count > 0)
            fmGraphTextRemove(&Graph, sub, w.texts.count - 1);
    }
    for (Slot& s : slots_) {
        s.lines.clear();
        s.gannFans.clear();
        s.beelines.clear();
        s.fibonaccis.clear();
        s.fibTimes.clear();
        s.combinations.clear();
    }
    SelectedKind = -1;
}

// Returns three lines of text: the change in value, the time span in bars and the volume between
// the two ends. It is empty when nothing is being measured or there are no bars.
std::string TNewVQChartGraph::MeasureText() const
{
    if (!Measuring || Bars.size <= 0)
        return {};
    const int32_t last = Bars.size - 1;
    // An end dragged past the data counts as the last bar, while one before bar 0 gives no text.
    const int32_t a = std::min(MeasureStartBar, last), b = std::min(MeasureEndBar, last);
    if (a < 0 || b < 0)
        return {};
    char text[400];
    // The precision of 30 limits each text, so the result fits the buffer whatever the language.
    // Measured leftwards from bar 30 to 20, the span is 10 and the volume is summed from 20 to 30;
    // the change in value keeps its sign.
    std::snprintf(text, sizeof text, "%.30s: %.30s\n%.30s: %d\n%.30s: %d", GetLangText(txt::UpAndDown),
                  FormatParamValue(MeasureEndValue - MeasureStartValue, 3).c_str(),
                  GetLangText(txt::TimeSpan), std::abs(b - a), GetLangText(txt::TotalVolume),
                  SumVolume(std::min(a, b), std::max(a, b)));
    return text;
}

void TNewVQChartGraph::ShowMeasureText(qm::DrawSurface& dc)
{
    const std::string text = MeasureText();
    if (text.empty())
        return;
    WriteLog("Show Measure Text:startpos: %d, endpos:%d", MeasureStartBar, MeasureEndBar);
    qm::SurfaceState keep(dc);
    dc.SetBkColor(-1);
    dc.SetTextColor(Graph.backColor == 0 ? 0x00FF00 : 0x0000FF);
    const int32_t height = dc.Metrics().height;
    int32_t y = pressY_ - 20;
    for (size_t start = 0; start <= text.size();) {
        // Without a further line break, find gives npos and min turns it into the text's end. The
        // next start is then one past the end, which stops the loop after the last line is drawn.
        const size_t end = std::min(text.find('\n', start), text.size());
        dc.TextOut(pressX_ - 120, y, text.substr(start, end - start));
        y += height;
        start = end + 1;
    }
}

void TNewVQChartGraph::ShowFibonacciText(qm::DrawSurface& dc)
{
    // Bounded by both counts, because a sub-window needs a slot for its records and a place in the
    // graph for its coordinates.
    for (int32_t sub = 0; sub < static_cast<int32_t>(subwinSlots_.size()) && sub < Graph.subwinCount; ++sub)
        for (const TVQChartFibonacci& f : slots_[subwinSlots_[sub]].fibonaccis)
            ShowLevelTexts(dc, sub, f.Levels, f.Color);
}

// Kind 42 draws no retracement; its levels stay 0 and are labelled all the
// same wherever 0 lies within the sub-window.
void TNewVQChartGraph::ShowCombinationText(qm::DrawSurface& dc)
{
    for (int32_t sub = 0; sub < static_cast<int32_t>(subwinSlots_.size()) && sub < Graph.subwinCount; ++sub)
        for (const TVQChartCombinationShape& c : slots_[subwinSlots_[sub]].combinations)
            ShowLevelTexts(dc, sub, c.Levels, kCombinationTextColor);
}

// Writes the value of each level at the left edge and its percentage at the right. It works from
// the stored levels, not from the lines, so SpreadFibonacci must have filled them for the labels
// to match.
void TNewVQChartGraph::ShowLevelTexts(qm::DrawSurface& dc, int32_t subwin, const double* levels,
                                      int32_t color)
{
    qm::SurfaceState keep(dc);
    dc.SetBkColor(-1);
    dc.SetTextColor(color);
    const fmSubwin& w = Graph.subwins[subwin];
    for (int32_t i = 0; i < kFibonacciLevels; ++i) {
        int32_t x = 0, y = 0;
        // Only y is used; the bar is given because the conversion needs one. A level that cannot
        // be converted is skipped without stopping the others.
        if (fmGraphGetXYpos(&Graph, subwin, 0, Graph.lastBar - 1, levels[i], &x, &y) != 0)
            continue;
        // Text is placed 6 pixels above its level, so a level that close to the top edge would be
        // labelled outside the sub-window.
        if (y <= w.rcSub.top + 6 || y >= w.rcSub.bottom)
            continue;
        char value[64];
        std::snprintf(value, sizeof value, "%.*f", std::max(0, Decimals), levels[i]);
        // The value of the 23.6% level, index 2, is written below its line instead of above it;
        // its percentage on the right is placed like the others.
        dc.TextOut(3, i == 2 ? y + 2 : y - 6, value);
        dc.TextOut(Graph.rcGraph.right - 45, y - 6, kFibonacciTexts[i]);
    }
}
