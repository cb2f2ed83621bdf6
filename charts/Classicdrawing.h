// What the classic chart's drawing tools draw: the group tags that tie
// several graph objects into one drawing, the tag tables kept at the same
// indexes as the graph's shape and line lists, and the geometry of
// Fibonacci retracements, Gann fans, time zones, beelines and the ruler.
#pragma once

#include "charts/Classicindicators.h"

#include <cstdint>
#include <string>
#include <vector>

// Group tags. A tag's hundreds tell the kind of group.
enum : int32_t {
    kTagTicker = -1,
    kTagPlain = 1,
    kTagBeeline = 2,
    kTagFoundBar = 7,
    kTagSelectedBar = 8,
    kTagBacktestStart = 9,
    kTagBacktestEnd = 10,
    kTagFibonacci = 300,
    kTagTimeZones = 400,
    kTagGannFan = 500,
    kTagCombination = 600,
};

// Colours of the tools.
enum : int32_t {
    kDrawNewColor = 0x80FF,
    kDrawComboFanColor = 0x800000,
    kDrawComboZoneColor = 0x8080,
    kDrawRulerColor = 0,
    kDrawHighlight = 0xC0C0C0,
};

// Lines of a Fibonacci group and shapes of a Gann fan (frame and nine rays).
constexpr int32_t kFibLevels = 9;
constexpr int32_t kFanShapes = 10;

inline int32_t TagGroup(int32_t tag)
{
    return tag / 100;
}

int32_t ShapeTag(const TClassicChartData& data, int32_t subwin, int32_t index);
int32_t LineTag(const TClassicChartData& data, int32_t subwin, int32_t index);
void SetShapeTag(TClassicChartData& data, int32_t subwin, int32_t index, int32_t tag);
void SetLineTag(TClassicChartData& data, int32_t subwin, int32_t index, int32_t tag);
// Every tag zero, the ticker line's -1.
void ResetDrawTags(TClassicChartData& data);

// Member n (1 the first, -1 the last) of the group of shape `index`; -1
// when the index is -1 or the group is shorter.
int32_t FindShapeOfGroup(const TClassicChartData& data, int32_t subwin, int32_t index, int32_t n);
int32_t FindLineOfGroup(const TClassicChartData& data, int32_t subwin, int32_t index, int32_t n);
// Member n of the group tagged `tag`: kind 1 among the shapes, 2 the lines.
int32_t FindGroupMember(const TClassicChartData& data, int32_t subwin, int32_t tag, int32_t kind, int32_t n);

// Called before the object (or its whole group) is removed from the graph:
// a group tag goes from every entry that carries it, any other tag only
// from its own entry, the entries after it closing up.
void DropShapeTag(TClassicChartData& data, int32_t subwin, int32_t index);
void DropLineTag(TClassicChartData& data, int32_t subwin, int32_t index);

// Whether `shapes` more shapes and `lines` more lines fit the sub-window.
bool DrawingFits(const TClassicChartData& data, int32_t subwin, int32_t shapes, int32_t lines);

// The nine levels of a retracement from (a, b) to (c, d), in the order of
// its level lines: 0 %, 100 %, 23.6 %, 61.8 %, 50 %, 38.2 %, 161.8 %,
// 261.8 %, 423.6 %, measured from the later point back to the earlier one.
std::vector<double> FibLevels(double a, double b, double c, double d);
// Mode 1 puts (a, b) at the diagonal's second point, 2 at its first, 3
// takes only the values b and d, 4 sets both points ((c, d) first); the
// nine lines ending at `lastLine` take the levels.
void SetFibGeometry(fmGraph& graph, int32_t subwin, int32_t diagonal, int32_t lastLine, double a, double b,
                    double c, double d, int32_t mode);
// The fan with its origin at (c, d) and far point (a, b): the frame spans
// both, the nine rays run from the origin out to bar a + 3000 (or back to
// bar -100 when the far point lies before the origin). Origin and far point
// on one bar change nothing.
void SetFanGeometry(fmGraph& graph, int32_t subwin, int32_t frame, double a, double b, double c, double d);
// Which point of the frame is the fan's origin: 2 when the first ray does
// not start at the frame's first point, else 1.
int32_t FanOrigin(const fmGraph& graph, int32_t subwin, int32_t frame);

// The bars of time zones started at `start`: start + 0, 1, 2, 4, 7, 12 ...
// up to the last bar.
std::vector<int32_t> TimeZoneBars(int32_t start, int32_t barCount);
// Appends the zones as vertical shapes tagged `tag`; the number added.
int32_t AddTimeZones(TClassicChartData& data, int32_t subwin, int32_t start, int32_t tag, int32_t color);

// The volume of bars from .. to - 1, each partial sum cut to an integer.
int32_t TotalVolume(const fmBars& bars, int32_t from, int32_t to);
// The ruler's box: the rise (cut after two decimals), the bars spanned and
// their volume.
std::string RulerText(double rise, int32_t span, int32_t volume);

// A beeline through (a, p) and (b, q): cut at bar positions -1000 and
// 16000, or upright from twice `top` down to 0 when both lie on one bar.
struct TBeelineEnds {
    double x1;
    double y1;
    double x2;
    double y2;
};
TBeelineEnds BeelineThrough(int32_t a, double p, int32_t b, double q, double top);

// The level labels of a Fibonacci group whose lines start at `first`, in
// the order they are written: the line each belongs to and its text.
struct TFibLabel {
    int32_t line;
    std::string text;
};
std::vector<TFibLabel> FibLevelLabels(const fmGraph& graph, int32_t subwin, int32_t first, int32_t decimals);
