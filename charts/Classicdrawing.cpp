/*
 * Keeps the tags of a chart's drawings in step with the graph's shape and line lists, and works
 * out the geometry of drawings made of several parts. The tag tables have a fixed size and share
 * their index with the lists, so room is checked with DrawingFits before adding, and a tag is
 * dropped while its drawing still counts. Parts of one drawing carry the same tag and are found
 * through it. The geometry functions change parts that exist already; AddTimeZones is the one that
 * adds shapes.
 */
#include "charts/Classicdrawing.h"

#include "charts/Classictexts.h"
#include "charts/Fmfunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Checks the bounds of the tag tables alone, not whether a drawing exists at that index.
bool InTable(int32_t subwin, int32_t index)
{
    return subwin >= 0 && subwin < kClassicSubwins && index >= 0 && index < kClassicDrawMax;
}

// Text beyond 255 characters is cut off. The arguments must match the format, as nothing converts
// them.
std::string DrawingPrintf(const char* format, auto... args)
{
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// First and last index of the run of entries carrying the tag of `index`.
int32_t GroupMemberIn(const int32_t* tags, int32_t count, int32_t index, int32_t n)
{
    if (index < 0 || index >= count || index >= kClassicDrawMax)
        return -1;
    const int32_t tag = tags[index];
    int32_t first = -1;
    int32_t last = -1;
    for (int32_t i = 0; i < count && i < kClassicDrawMax; ++i)
        if (tags[i] == tag) {
            if (first < 0)
                first = i;
            last = i;
        }
    // n counts from 1, and -1 asks for the last member. With tags 0, 9, 9, 9 and index 2, n = 1
    // gives 1, n = 3 gives 3, and n = 4 gives -1. The test measures the span from first to last,
    // so it relies on a group lying in one unbroken run.
    if (last - first < n - 1)
        return -1;
    return n == -1 ? last : first + n - 1;
}

void DropTagIn(int32_t* tags, int32_t count, int32_t index, bool group)
{
    count = std::min(count, kClassicDrawMax);
    if (index < 0 || index >= count)
        return;
    if (group) {
        // A copy is needed: std::remove takes the value by reference, and tags[index] is
        // overwritten while it runs.
        const int32_t tag = tags[index];
        const auto end = std::remove(tags, tags + count, tag);
        std::fill(end, tags + count, 0);
        return;
    }
    // Closes the gap from the left. Tags 4, 9, 9, 5 with index 1 become 4, 9, 5, 0 here, and 4, 5,
    // 0, 0 when the whole group goes.
    std::copy(tags + index + 1, tags + count, tags + index);
    tags[count - 1] = 0;
}

// Checks against the sub-windows the graph has now; callers that touch the tag tables compare with
// kClassicSubwins as well.
const fmSubwin* SubwinOf(const fmGraph& graph, int32_t subwin)
{
    return subwin >= 0 && subwin < graph.subwinCount ? &graph.subwins[subwin] : nullptr;
}

} // namespace

int32_t ShapeTag(const TClassicChartData& data, int32_t subwin, int32_t index)
{
    // Outside the table the answer is 0, the same as for a place without a tag.
    return InTable(subwin, index) ? data.shapeTags[subwin][index] : 0;
}

int32_t LineTag(const TClassicChartData& data, int32_t subwin, int32_t index)
{
    return InTable(subwin, index) ? data.lineTags[subwin][index] : 0;
}

void SetShapeTag(TClassicChartData& data, int32_t subwin, int32_t index, int32_t tag)
{
    if (InTable(subwin, index))
        data.shapeTags[subwin][index] = tag;
}

void SetLineTag(TClassicChartData& data, int32_t subwin, int32_t index, int32_t tag)
{
    if (InTable(subwin, index))
        data.lineTags[subwin][index] = tag;
}

void ResetDrawTags(TClassicChartData& data)
{
    for (int32_t s = 0; s < kClassicSubwins; ++s)
        for (int32_t i = 0; i < kClassicDrawMax; ++i) {
            data.shapeTags[s][i] = 0;
            data.lineTags[s][i] = 0;
        }
    data.lineTags[0][0] = kTagTicker;
}

int32_t FindShapeOfGroup(const TClassicChartData& data, int32_t subwin, int32_t index, int32_t n)
{
    const fmSubwin* sub = SubwinOf(data.graph, subwin);
    if (!sub || subwin >= kClassicSubwins)
        return -1;
    return GroupMemberIn(data.shapeTags[subwin], sub->shapes.count, index, n);
}

int32_t FindLineOfGroup(const TClassicChartData& data, int32_t subwin, int32_t index, int32_t n)
{
    const fmSubwin* sub = SubwinOf(data.graph, subwin);
    if (!sub || subwin >= kClassicSubwins)
        return -1;
    return GroupMemberIn(data.lineTags[subwin], sub->lines.count, index, n);
}

// Kind 1 looks through the shapes and kind 2 through the lines. The first entry with the tag leads
// into its group, from which the n-th member is taken.
int32_t FindGroupMember(const TClassicChartData& data, int32_t subwin, int32_t tag, int32_t kind, int32_t n)
{
    const fmSubwin* sub = SubwinOf(data.graph, subwin);
    if (!sub || subwin >= kClassicSubwins || (kind != 1 && kind != 2))
        return -1;
    const int32_t* tags = kind == 1 ? data.shapeTags[subwin] : data.lineTags[subwin];
    const int32_t count = std::min(kind == 1 ? sub->shapes.count : sub->lines.count, kClassicDrawMax);
    for (int32_t i = 0; i < count; ++i)
        if (tags[i] == tag)
            return kind == 1 ? FindShapeOfGroup(data, subwin, i, n) : FindLineOfGroup(data, subwin, i, n);
    return -1;
}

void DropShapeTag(TClassicChartData& data, int32_t subwin, int32_t index)
{
    const fmSubwin* sub = SubwinOf(data.graph, subwin);
    if (!sub || !InTable(subwin, index))
        return;
    // For groups 4 to 6 one call clears the tag of every shape in the group, so it is made once
    // for the group and not once per shape. Call it before the shapes are removed, as it works
    // with their present count.
    const int32_t group = TagGroup(data.shapeTags[subwin][index]);
    DropTagIn(data.shapeTags[subwin], sub->shapes.count, index, group >= 4 && group <= 6);
}

void DropLineTag(TClassicChartData& data, int32_t subwin, int32_t index)
{
    const fmSubwin* sub = SubwinOf(data.graph, subwin);
    if (!sub || !InTable(subwin, index))
        return;
    const int32_t group = TagGroup(data.lineTags[subwin][index]);
    // Lines are dropped as a whole for groups 3 and 6. Group 6 is named for shapes too, so its
    // tags are cleared from both tables by one call to each function.
    DropTagIn(data.lineTags[subwin], sub->lines.count, index, group == 3 || group == 6);
}

bool DrawingFits(const TClassicChartData& data, int32_t subwin, int32_t shapes, int32_t lines)
{
    const fmSubwin* sub = SubwinOf(data.graph, subwin);
    // The limit is the size of the tag tables: a drawing beyond it could not be tagged.
    return sub && subwin < kClassicSubwins && sub->shapes.count + shapes <= kClassicDrawMax &&
           sub->lines.count + lines <= kClassicDrawMax;
}

std::vector<double> FibLevels(double a, double b, double c, double d)
{
    // r is the value at the point further right and l the value at the other, whichever way round
    // the points come in. From 200 on the left to 100 on the right, the levels are 100, 200,
    // 123.6, 161.8, 150, 138.2, 261.8, 361.8 and 523.6. FibLevelLabels depends on this order.
    const double r = a >= c ? b : d;
    const double l = a >= c ? d : b;
    const double span = l - r;
    return {r,
            l,
            l - span * 0.764,
            l - span * 0.382,
            l - span * 0.5,
            l - span * 0.618,
            l + span * 0.618,
            l + span * 1.618,
            l + span * 3.236};
}

void SetFibGeometry(fmGraph& graph, int32_t subwin, int32_t diagonal, int32_t lastLine, double a, double b,
                    double c, double d, int32_t mode)
{
    if (subwin < 0 || subwin >= graph.subwinCount)
        return;
    fmSubwin& sub = graph.subwins[subwin];
    if (diagonal >= 0 && diagonal < sub.shapes.count) {
        fmShape& shape = sub.shapes.items[diagonal];
        // Modes 1 and 2 move one end of the diagonal, 3 changes the heights alone and 4 sets both
        // ends. Mode 3 gives b to the first end, whereas mode 4 gives it to the second. Other
        // modes leave the diagonal and still update the levels.
        switch (mode) {
        case 1:
            shape.x2 = a;
            shape.y2 = b;
            break;
        case 2:
            shape.x1 = a;
            shape.y1 = b;
            break;
        case 3:
            shape.y1 = b;
            shape.y2 = d;
            break;
        case 4:
            shape.x1 = c;
            shape.y1 = d;
            shape.x2 = a;
            shape.y2 = b;
            break;
        default:
            break;
        }
    }
    const std::vector<double> levels = FibLevels(a, b, c, d);
    for (int32_t i = 0; i < kFibLevels; ++i) {
        const int32_t line = lastLine - (kFibLevels - 1) + i;
        if (line >= 0 && line < sub.lines.count)
            sub.lines.items[line].value = levels[static_cast<size_t>(i)];
    }
}

void SetFanGeometry(fmGraph& graph, int32_t subwin, int32_t frame, double a, double b, double c, double d)
{
    if (subwin < 0 || subwin >= graph.subwinCount || frame < 0)
        return;
    fmSubwin& sub = graph.subwins[subwin];
    // A fan is changed whole or not at all, so there is no half-moved fan when shapes are missing.
    if (frame + kFanShapes > sub.shapes.count)
        return;
    // Multiples of the slope of the drawn line. Shape 0 is that line itself, so shape i takes
    // entry i - 1.
    constexpr double kRatios[] = {1, 8, 4, 3, 2, 0.5, 1.0 / 3, 0.25, 0.125};
    const double n = a - c;
    const double dv = b - d;
    fmShape* shapes = sub.shapes.items + frame;
    if (n > 0) {
        // The rise of the drawn line when carried on 3000 bars past a. From (100, 50) to (200, 60)
        // the slope is 0.1, so f = 3100 * 0.1 = 310 and the ray of ratio 1 ends at (3200, 360).
        const double f = (n + 3000) * dv / n;
        for (int32_t i = 0; i < kFanShapes; ++i) {
            shapes[i].x1 = c;
            shapes[i].y1 = d;
        }
        shapes[0].x2 = a;
        shapes[0].y2 = b;
        for (int32_t i = 1; i < kFanShapes; ++i) {
            shapes[i].x2 = a + 3000;
            shapes[i].y2 = d + f * kRatios[i - 1];
        }
    } else if (n < 0) {
        // The same for a fan opening to the left, carried on to x = -100. From (200, 50) to (100,
        // 60) m is 30, and the ray of ratio 1 ends at height 80. When both x are equal there is no
        // slope, and neither branch changes the fan.
        const double m = dv * (-c - 100) / n;
        for (int32_t i = 0; i < kFanShapes; ++i) {
            shapes[i].x2 = c;
            shapes[i].y2 = d;
        }
        shapes[0].x1 = a;
        shapes[0].y1 = b;
        for (int32_t i = 1; i < kFanShapes; ++i) {
            shapes[i].x1 = -100.0;
            shapes[i].y1 = d + m * kRatios[i - 1];
        }
    }
}

int32_t FanOrigin(const fmGraph& graph, int32_t subwin, int32_t frame)
{
    const fmSubwin* sub = SubwinOf(graph, subwin);
    if (!sub || frame < 0 || frame + 1 >= sub->shapes.count)
        return 1;
    // Tells which end the shapes share. A fan to the right has the same x1 throughout, giving 1;
    // one to the left shares x2, so the first two x1 differ, giving 2.
    return sub->shapes.items[frame].x1 != sub->shapes.items[frame + 1].x1 ? 2 : 1;
}

std::vector<int32_t> TimeZoneBars(int32_t start, int32_t barCount)
{
    std::vector<int32_t> bars;
    int32_t f = 1;
    int32_t g = 0;
    for (int32_t c = start; c <= barCount - 1;) {
        bars.push_back(c);
        // The step is the sum of the two before it: 1, 1, 2, 3, 5. Starting at bar 10 this gives
        // 10, 11, 12, 14, 17, 22, up to the last bar.
        c += f;
        const int32_t next = f + g;
        g = f;
        f = next;
    }
    return bars;
}

int32_t AddTimeZones(TClassicChartData& data, int32_t subwin, int32_t start, int32_t tag, int32_t color)
{
    int32_t added = 0;
    for (const int32_t bar : TimeZoneBars(start, data.bars.size)) {
        if (!DrawingFits(data, subwin, 1, 0))
            break;
        if (!AddGraphShape(&data.graph, subwin, -1, 1, bar, 100000.0, bar, -100000.0, color, 1,
                           qm::kPenSolid))
            continue;
        // Reached after a successful add, so the last index is the new shape; tagging after a
        // refused one would change an older drawing's tag.
        SetShapeTag(data, subwin, data.graph.subwins[subwin].shapes.count - 1, tag);
        ++added;
    }
    return added;
}

int32_t TotalVolume(const fmBars& bars, int32_t from, int32_t to)
{
    double total = 0;
    for (int32_t i = std::max(from, 0); i < to && i < bars.size; ++i)
        total = std::trunc(total + bars.volume.data[i]);
    return static_cast<int32_t>(total);
}

std::string RulerText(double rise, int32_t span, int32_t volume)
{
    return DrawingPrintf("Up and Down: %s\r\nTime Span:  %d\r\nTotal Volume: %d",
                         FormatTrimmedReal(rise, 3).c_str(), span, volume);
}

TBeelineEnds BeelineThrough(int32_t a, double p, int32_t b, double q, double top)
{
    // Two points on one bar have no slope, so the line stands upright from twice top down to 0.
    if (a == b)
        return {static_cast<double>(a), top * 2, static_cast<double>(a), 0};
    const double da = a;
    const double db = b;
    // The straight line through both points, taken at x = -1000 and x = 16000 so that it runs far
    // past them. Through (0, 10) and (10, 20) the ends lie at -990 and 16010.
    return {-1000.0, (db * p - da * q - 1000 * q + 1000 * p) / (db - da), 16000.0,
            (db * p - da * q + 16000 * q - 16000 * p) / (db - da)};
}

std::vector<TFibLabel> FibLevelLabels(const fmGraph& graph, int32_t subwin, int32_t first, int32_t decimals)
{
    const fmSubwin* sub = SubwinOf(graph, subwin);
    if (!sub || first < 0 || sub->lines.count < first + kFibLevels)
        return {};
    // Decimals outside 0 to 10 are replaced by 2.
    if (decimals < 0 || decimals > 10)
        decimals = 2;
    struct Level {
        int32_t offset;
        const char* format;
    };
    // The offsets are places in the FibLevels order, and the percentages belong to those places,
    // so both have to change together. With two decimals, 123.6 at offset 2 reads 123.60(23.6%).
    constexpr Level kOrder[] = {{2, "%.*f(23.6%%)"},  {3, "%.*f(61.8%%)"},  {4, "%.*f(50%%)"},
                                {5, "%.*f(38.2%%)"},  {6, "%.*f(161.8%%)"}, {7, "%.*f(261.8%%)"},
                                {8, "%.*f(423.6%%)"}, {0, "%.*f(0.0%%)"},   {1, "%.*f(100%%)"}};
    std::vector<TFibLabel> labels;
    for (const Level& level : kOrder) {
        const int32_t line = first + level.offset;
        labels.push_back({line, DrawingPrintf(level.format, decimals, sub->lines.items[line].value)});
    }
    return labels;
}
