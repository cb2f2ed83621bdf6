// The graph painter: frame, footer, sub-window layout, scales, the date axis
// with its vertical grid, separators, titles and value axes, then the objects
// of every sub-window. The geometry it computes is stored in the record for
// the hit test and the chart engine's mouse handling.
#include "ta/Fmgraphgeom.h"

#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>

using namespace fmgraph;
using qm::DrawSurface;
using qm::SurfPoint;

namespace fmgraph {

// Draws up to two nested one-pixel rings, each with one colour for top and left and another for
// bottom and right. Rectangles exclude their right and bottom coordinates, so the last pixel is at
// right - 1. In `sides`, bit 1 selects the left side and bit 4 the right.
void DrawEdge(DrawSurface& dc, const fmRect& rc, Edge edge, int32_t sides)
{
    // Outer and inner colours of the top-left and bottom-right sides.
    int32_t outerTL, outerBR, innerTL, innerBR;
    switch (edge) {
    case kRaised:
        outerTL = fmSysLight, outerBR = fmSysDkShadow, innerTL = fmSysBtnHighlight, innerBR = fmSysBtnShadow;
        break;
    case kThinSunken:
    case kSunken:
    default:
        outerTL = fmSysBtnShadow, outerBR = fmSysBtnHighlight, innerTL = fmSysDkShadow, innerBR = fmSysLight;
        break;
    }
    // A thin edge stops after the outer ring, so the inner colours chosen above go unused for it.
    const int32_t rings = edge == kThinSunken ? 1 : 2;
    for (int32_t ring = 0; ring < rings; ++ring) {
        const int32_t tl = ring == 0 ? outerTL : innerTL;
        const int32_t br = ring == 0 ? outerBR : innerBR;
        const int32_t l = rc.left + ring, t = rc.top + ring, r = rc.right - 1 - ring,
                      b = rc.bottom - 1 - ring;
        // A rectangle too small for the next ring ends here. One of 2 x 2 px has an outer ring
        // from 0 to 1, but the inner one would run from 1 to 0.
        if (r < l || b < t)
            break;
        // The order decides the corners: bottom and right are filled after top and left, so the
        // top-right and bottom-left pixels take the bottom-right colour when all sides are drawn.
        if (sides & kTopSide)
            dc.FillRect(l, t, r + 1, t + 1, tl);
        if (sides & 1)
            dc.FillRect(l, t, l + 1, b + 1, tl);
        if (sides & kBottomSide)
            dc.FillRect(l, b, r + 1, b + 1, br);
        if (sides & 4)
            dc.FillRect(r, t, r + 1, b + 1, br);
    }
}

// Inverts a 5 x 5 px square around each centre. Painting the same centres a second time restores
// the picture, so callers must repeat exactly the same points to remove the marks.
void XorSquares(DrawSurface& dc, const std::vector<SurfPoint>& centres)
{
    qm::SurfaceState keep(dc);
    dc.SetXor(true);
    dc.SetPen(Pen(qm::kPenSolid, 1, 0xFFFFFF));
    dc.SetBrush(Solid(0xFFFFFF));
    for (const SurfPoint& p : centres)
        dc.Rectangle(p.x - 2, p.y - 2, p.x + 3, p.y + 3);
}

void XorLineMarks(DrawSurface& dc, int32_t left, int32_t right, int32_t y)
{
    std::vector<SurfPoint> marks;
    for (int32_t x = left + 64; x < right - 3; x += 64)
        marks.push_back({x, y});
    XorSquares(dc, marks);
}

} // namespace fmgraph

// Maps `min` to the last row, bottom - 1, and `max` to `top`; fmScaleDown turns this round. In a
// band of 0 to 200 with a scale of 0 to 200, 50 gives floor(49.75 + 0.5) = 50 and so row 149. The
// offset is not limited to the band, so a value outside the scale maps beyond it. An empty range
// returns 0, which is also a valid row, so callers that care must test the range themselves.
int32_t fmGraphValueToY(double value, int32_t top, int32_t bottom, int32_t scaleFlags, double min, double max)
{
    if (!HasRange(min, max))
        return 0;
    if (scaleFlags & fmScaleLog) {
        value = LogOrZero(value);
        min = LogOrZero(min);
        max = LogOrZero(max);
        // The range is tested again because limits that differ can become equal once converted,
        // and the division below needs a difference.
        if (!HasRange(min, max))
            return 0;
    }
    const double h = std::floor((value - min) * (bottom - top - 1) / (max - min) + 0.5);
    const double y = (scaleFlags & fmScaleDown) ? top + h : bottom - h - 1;
    return DevicePos(y);
}

// Rounds a step up to a readable one. 0.03 is scaled by 1000 to 30, meets 50 and returns 0.05; 340
// is scaled down to 34 and returns 500; 7 needs no scaling and returns 10.
double fmGraphNiceStep(double step)
{
    // Written as a negated test so that NaN is caught as well. Zero is the sign for "no step",
    // which the axis painters test before they divide by it.
    if (!(step > 0.0) || !std::isfinite(step))
        return 0.0;
    double scale = 1.0;
    if (step < 1.0) {
        while (step * scale < 10.0)
            scale *= 10.0;
    } else {
        while (step / scale > 100.0)
            scale *= 10.0;
        scale = 1.0 / scale;
    }
    const double scaled = step * scale;
    static const double kNice[] = {1, 2, 5, 10, 20, 25, 50, 100};
    // The small tolerance keeps a step that is a hair above a listed value through rounding from
    // jumping to the next one.
    double nice = 100;
    for (double n : kNice)
        if (n >= scaled - 1e-9) {
            nice = n;
            break;
        }
    return nice / scale;
}

namespace {

constexpr int32_t kLeftAxis = 1;
constexpr int32_t kRightAxis = 2;

// State of one paint call, passed through all its stages. `dx` and `dy` are spacing units that
// grow with the resolution, 2 px at 96 dpi. `labelHeight` and `dates` are filled by LayoutAxes, so
// the stages that use them must come after it; `dates` stays null when neither date labels nor a
// vertical grid are wanted.
struct Ctx {
    fmGraph& g;
    DrawSurface& dc;
    int32_t dx;
    int32_t dy;
    int32_t labelHeight = 0; // L: value font height less its descent
    const fmArray* dates = nullptr;
    int32_t lastSub = -1; // last sub-window that takes part
};

// True when the rectangle has an area and overlaps the surface. The painters use it to skip
// drawing, after the geometry has been stored.
bool Visible(const DrawSurface& dc, const fmRect& rc)
{
    return rc.right > 0 && rc.bottom > 0 && rc.left < dc.Width() && rc.top < dc.Height() &&
           rc.left < rc.right && rc.top < rc.bottom;
}

// The clip stops long text from running out of its box. The background is filled once for the
// whole box, so the text itself is written without one.
void TextBox(DrawSurface& dc, const fmRect& rc, int32_t x, int32_t y, const std::string& text, int32_t back)
{
    qm::SurfaceState keep(dc);
    dc.IntersectClip(rc.left, rc.top, rc.right, rc.bottom);
    if (back != kNone)
        dc.FillRect(rc.left, rc.top, rc.right, rc.bottom, back);
    dc.SetBkColor(kNone);
    dc.TextOut(x, y, text);
}

// Cuts the footer off the bottom of rcPlot, so it must run before the plot's frame is drawn and
// the axes are laid out. With a text height of 16 and a bottom at 300, the 3D border puts both the
// plot's end and the footer's top at 281.
void PaintFooter(Ctx& c)
{
    fmGraph& g = c.g;
    if (g.footer != 1) {
        // Without a footer its rectangle becomes empty at the bottom edge instead of keeping the
        // full area it was given at the start of the paint.
        g.rcFooter.top = g.rcFooter.bottom;
        return;
    }
    SelectFont(c.dc, g.footerFont);
    const int32_t h = c.dc.Metrics().height;
    g.rcPlot.bottom -= h;
    g.rcFooter.top = g.rcPlot.bottom;
    fmRect text = g.rcFooter;
    if (g.border && g.look3D) {
        g.rcPlot.bottom -= 3;
        g.rcFooter.top -= 3;
        text.top = g.rcFooter.top + 1;
    } else if (g.border) {
        // The plot loses one row and the footer gains two, so the two flat frames share one line:
        // with the text at 284 the plot ends at 283 and the footer starts at 282, the plot's last
        // row.
        g.rcPlot.bottom -= 1;
        g.rcFooter.top -= 2;
        text.top = g.rcFooter.top;
    }
    if (!Visible(c.dc, g.rcFooter))
        return;
    if (g.border && g.look3D) {
        c.dc.FillRect(g.rcFooter.left, g.rcFooter.top, g.rcFooter.right, g.rcFooter.top + 1, fmSysBtnFace);
        DrawEdge(c.dc, text, kThinSunken, kAllSides);
    } else if (g.border) {
        c.dc.SetPen(Pen(qm::kPenSolid, 1, g.frameColor));
        c.dc.SetBrush({});
        c.dc.Rectangle(g.rcFooter.left, g.rcFooter.top, g.rcFooter.right, g.rcFooter.bottom);
    }
    c.dc.SetTextColor(g.footerFont.color);
    TextBox(c.dc, text, text.left + 2, text.top, TrimmedText(g.footerText, sizeof g.footerText, 255),
            g.footerBackColor);
}

// Takes the first chart, in sub-window order, whose date array covers its bars and whose last date
// is filled in. The result points into the graph's own record, so it holds just as long as that
// chart's data stays in place. An array returned here has at least one element, which
// ChooseDateRule relies on.
const fmArray* FindDates(const fmGraph& g)
{
    for (int32_t s = 0; s < g.subwinCount; ++s) {
        const fmSubwin& sub = g.subwins[s];
        for (int32_t i = 0; i < sub.charts.count; ++i) {
            const fmBars& bars = sub.charts.items[i].bars;
            if (bars.date.data && bars.size > 0 && bars.date.size >= bars.size &&
                bars.date.data[bars.size - 1] != 0.0)
                return &bars.date;
        }
    }
    return nullptr;
}

// Shrinks rcPlot by the width of the value axes and the height of the date axis, and gives the
// freed strips to the axis rectangles. Seven-pixel digits, 6 places and 96 dpi make the left axis
// 42 + 2 + 2 = 46 px wide and the right one 48 px.
void LayoutAxes(Ctx& c)
{
    fmGraph& g = c.g;
    SelectFont(c.dc, g.valueFont);
    const qm::SurfMetrics m = c.dc.Metrics();
    c.labelHeight = m.height - m.descent;
    const int32_t digitsWidth = c.dc.TextWidth("0") * g.valueDigits;
    const fmRect outer = g.rcPlot;
    if (g.axisFlags & kLeftAxis)
        g.rcPlot.left += digitsWidth + c.dx + 2;
    if (g.axisFlags & kRightAxis)
        g.rcPlot.right -= digitsWidth + c.dx + 4;
    // Both value axes reach down to the old bottom, so they also cover the corners beside the date
    // axis.
    g.rcLeftAxis = {outer.left, outer.top, g.rcPlot.left, outer.bottom};
    g.rcRightAxis = {g.rcPlot.right, outer.top, outer.right, outer.bottom};
    // The vertical grid needs the dates even when no labels are shown, but it reserves no space
    // for them.
    c.dates = (g.dateLabels || g.vGridWidth) ? FindDates(g) : nullptr;
    if (g.dateLabels && c.dates) {
        SelectFont(c.dc, g.dateFont);
        // Room for two rows of text, which PaintDateAxis separates with a line in the middle.
        g.rcPlot.bottom -= 2 * (c.dc.Metrics().height + c.dy + 2);
    }
    g.rcDateAxis = {outer.left, g.rcPlot.bottom, outer.right, outer.bottom};
}

// Starts the wrong way round, so the first value replaces both ends and lo > hi afterwards means
// that nothing was found.
struct Extremes {
    double lo = DBL_MAX;
    double hi = -DBL_MAX;
};

// Lowest and highest value a chart shows over bars from..to.
Extremes ChartExtremes(const fmChart& chart, int32_t from, int32_t to)
{
    Extremes e;
    // Bar styles are measured by low and high, other styles by their single series. The end index
    // is cut to the shortest array in use, so callers may pass a bar number beyond the data.
    if (IsBarStyle(chart.style)) {
        const fmBars& b = chart.bars;
        if (!b.low.data || !b.high.data)
            return e;
        to = std::min({to, b.size - 1, b.low.size - 1, b.high.size - 1});
        for (int32_t i = std::max(0, from); i <= to; ++i) {
            // Empty bars (no close) are not drawn and do not stretch the scale.
            if (b.close.data && i < b.close.size && b.close.data[i] == 0.0)
                continue;
            e.lo = std::min(e.lo, b.low.data[i]);
            e.hi = std::max(e.hi, b.high.data[i]);
        }
    } else if (chart.series.data) {
        to = std::min(to, chart.series.size - 1);
        // Values before firstValid are left out, so the unfilled start of a series cannot stretch
        // the scale. A NaN further on changes nothing, because std::min and std::max keep their
        // first argument when a comparison fails.
        for (int32_t i = std::max(from, chart.series.firstValid); i <= to; ++i) {
            e.lo = std::min(e.lo, chart.series.data[i]);
            e.hi = std::max(e.hi, chart.series.data[i]);
        }
    }
    return e;
}

// Works out the scale of chart `owner` from the charts that name it as their scale chart, and
// stores it in the owner alone. An end that is not automatic keeps its set value.
void AutoScale(const fmGraph& g, fmSubwin& sub, int32_t owner)
{
    fmChart& o = sub.charts.items[owner];
    if (o.autoMin)
        o.minValue = DBL_MAX;
    if (o.autoMax)
        o.maxValue = DBL_MIN;
    if (o.autoMin || o.autoMax) {
        // Mode 1 looks at the visible bars and other non-zero modes at the whole series; the huge
        // end index is cut down in ChartExtremes. The two ends can use different modes.
        auto range = [&](int32_t mode, int32_t& from, int32_t& to) {
            from = mode == 1 ? g.firstBar : 0;
            to = mode == 1 ? g.lastBar : INT32_MAX - 1;
        };
        int32_t minFrom, minTo, maxFrom, maxTo;
        range(o.autoMin, minFrom, minTo);
        range(o.autoMax, maxFrom, maxTo);
        for (int32_t i = 0; i < sub.charts.count; ++i) {
            const fmChart& chart = sub.charts.items[i];
            if (chart.scaleChart != owner || chart.style == fmStyleSignal)
                continue;
            if (o.autoMin)
                o.minValue = std::min(o.minValue, ChartExtremes(chart, minFrom, minTo).lo);
            if (o.autoMax)
                o.maxValue = std::max(o.maxValue, ChartExtremes(chart, maxFrom, maxTo).hi);
        }
    }
    // Fixed limits may have been entered the wrong way round. With both ends automatic an inverted
    // pair is left as it is.
    if ((!o.autoMin || !o.autoMax) && o.minValue > o.maxValue)
        std::swap(o.minValue, o.maxValue);
    // Takes the larger distance from the reference price for both sides: reference 100 with 95 to
    // 108 becomes 92 to 108.
    if (o.scaleFlags & fmScaleRefSym) {
        const double d = std::max(std::fabs(o.refPrice - o.minValue), std::fabs(o.refPrice - o.maxValue));
        o.maxValue = o.refPrice + d;
        o.minValue = o.refPrice - d;
    }
    // Comes after the reference rule and replaces its result when both flags are set. A scale of
    // -3 to 5 becomes -5 to 5.
    if (o.scaleFlags & fmScaleZeroSym) {
        o.maxValue = std::max(std::fabs(o.minValue), std::fabs(o.maxValue));
        o.minValue = -o.maxValue;
    }
    // The flag is cleared in the chart's record and not just for this paint, so the scale stays
    // linear until the flag is set again elsewhere.
    if (o.minValue < 0 || o.maxValue < 0)
        o.scaleFlags &= ~fmScaleLog;
}

// A chart whose scaleChart is its own index owns a scale; the others borrow one, so their own
// limits are not updated here. The visible bar range must be settled first, as AutoScale reads
// firstBar and lastBar.
void ComputeScales(fmGraph& g)
{
    for (int32_t s = 0; s < g.subwinCount; ++s) {
        fmSubwin& sub = g.subwins[s];
        for (int32_t i = 0; i < sub.charts.count; ++i)
            if (sub.charts.items[i].scaleChart == i && sub.charts.items[i].style != fmStyleSignal)
                AutoScale(g, sub, i);
    }
}

// Stacks the sub-windows from top to bottom. With a plot from 0 to 300, weights 2 and 1 and a flat
// separator of 3 px, the first spans 0 to 197 and the second 200 to 300. `total` must be positive;
// fmGraphPaint returns early when it is not.
void LayoutSubwins(Ctx& c, int64_t total)
{
    fmGraph& g = c.g;
    const int32_t sepSpace = g.separatorHeight == 0 ? 0 : g.separatorHeight + (g.look3D ? 3 : 0);
    int32_t top = g.rcPlot.top;
    for (int32_t s = 0; s < g.subwinCount; ++s) {
        fmSubwin& sub = g.subwins[s];
        sub.rcSub.left = g.rcPlot.left;
        sub.rcSub.right = g.rcPlot.right;
        sub.rcSub.top = top;
        if (!TakesPart(sub)) {
            // One that takes no part gets zero height at the current position, so it does not keep
            // an outdated rectangle.
            sub.rcSub.bottom = top;
            continue;
        }
        // The plot's bottom coordinate, not its height, is shared out.
        const int32_t h =
            std::max<int32_t>(1, static_cast<int32_t>(g.rcPlot.bottom * int64_t{sub.heightWeight} / total));
        // The pixel height becomes the new weight, so the next paint shares out by these heights.
        // The minimum of 1 keeps a tiny share from turning into a weight of zero.
        sub.heightWeight = h;
        // The last one ends at the plot's bottom whatever its share says, which absorbs the
        // rounding of the divisions.
        sub.rcSub.bottom = s == c.lastSub ? g.rcPlot.bottom : top + h - sepSpace;
        top += h;
    }
}

void PaintBackgrounds(Ctx& c)
{
    const fmGraph& g = c.g;
    for (int32_t s = 0; s < g.subwinCount; ++s) {
        const fmSubwin& sub = g.subwins[s];
        if (!TakesPart(sub) || sub.backColor == kNone)
            continue;
        // The last sub-window's colour runs on under the date axis. This fill covers the axis
        // strips too, so it must come before anything is drawn on them.
        const int32_t bottom =
            s == c.lastSub ? std::max(sub.rcSub.bottom, g.rcDateAxis.bottom) : sub.rcSub.bottom;
        c.dc.FillRect(g.rcLeftAxis.left, sub.rcSub.top, g.rcRightAxis.right, bottom, sub.backColor);
    }
}

// Boundaries a bar can start, one bit each, so that a bar can carry several and a DateRule can
// select some by mask.
enum DateFlag : int32_t {
    kYear = 1 << 0,
    kQuarter = 1 << 1,
    kMonth = 1 << 2,
    kWeek = 1 << 3,
    kDay = 1 << 4,
    kHour = 1 << 5,
    k30 = 1 << 6,
    k15 = 1 << 7,
    k10 = 1 << 8,
    k5 = 1 << 9,
    kMinute = 1 << 10,
    kAllFlags = (1 << 11) - 1,
};

struct DateParts {
    int32_t year, month, day, hour, minute, second, weekday;
    double whole;
};

// `whole` is the date without its time of day, so two bars lie on the same day exactly when their
// `whole` is equal.
DateParts Split(double date)
{
    DateParts p{};
    fmDateToYMD(date, &p.year, &p.month, &p.day, &p.hour, &p.minute, &p.second);
    p.weekday = fmDayOfWeek(date);
    p.whole = std::floor(date);
    return p;
}

// Tells which periods begin at bar `b`, given the bar `a` before it. A larger period brings the
// smaller ones with it, so a new year also counts as a new quarter and month.
int32_t BoundaryFlags(const DateParts& a, const DateParts& b)
{
    int32_t f = 0;
    if (a.year != b.year)
        f |= kYear | kQuarter | kMonth;
    else if (a.month != b.month && (b.month == 1 || b.month == 4 || b.month == 7 || b.month == 10))
        f |= kQuarter | kMonth;
    else if (a.month != b.month)
        f |= kMonth;
    // A weekday lower than the last one means a new week. After a Friday this holds for a Tuesday
    // too, so a week whose Monday is missing still gets its start.
    if (b.weekday < a.weekday)
        f |= kWeek;
    const int32_t timeFlags = kHour | k30 | k15 | k10 | k5 | kMinute;
    // The tests run from coarse to fine and the first match decides. From 9:44 to 9:45 the
    // quarter-hour test matches and sets the 15, 5 and 1 minute flags, but not the 10 minute one,
    // as 45 is no multiple of 10.
    if (a.whole != b.whole)
        f |= kDay | timeFlags;
    else if (a.hour != b.hour)
        f |= timeFlags;
    else if (a.minute / 30 < b.minute / 30)
        f |= k30 | k15 | k10 | k5 | kMinute;
    else if (a.minute / 15 < b.minute / 15)
        f |= k15 | k5 | kMinute;
    else if (a.minute / 10 < b.minute / 10)
        f |= k10 | k5 | kMinute;
    else if (a.minute / 5 < b.minute / 5)
        f |= k5 | kMinute;
    else if (a.minute < b.minute)
        f |= kMinute;
    return f;
}

// Two masks over DateFlag choose which bars get a label and which a grid line; `form` selects the
// text layout in DateLabel.
struct DateRule {
    int32_t labelMask;
    int32_t gridMask;
    int32_t form;
};

// Picks the finest labelling whose text fits the space between labels. `p` is pixels per minute
// and `q` pixels per calendar day, both measured from the data. With 5-minute bars 10 px apart `p`
// is 2; a ":00 " of 28 px does not fit 10 minutes (20 px) but fits 15 (30 px), so every quarter
// hour is marked.
DateRule ChooseDateRule(Ctx& c)
{
    const fmArray& d = *c.dates;
    const int32_t n = d.size;
    DrawSurface& dc = c.dc;
    int32_t w1 = 0;
    char month[16];
    for (int32_t m = 1; m <= 12; ++m) {
        std::snprintf(month, sizeof month, "%d", m);
        w1 = std::max(w1, dc.TextWidth(month));
    }
    w1 += 1;
    const int32_t w2 = dc.TextWidth(" 00");
    const int32_t w3 = w1 + w2;
    const int32_t w4 = dc.TextWidth(":00 ");
    double sum = 0;
    int32_t count = 0;
    // At most 100 gaps are averaged, and gaps of a day or more are ignored so that weekends do not
    // distort the bar length. Daily bars leave the count at 0, which makes `p` 0 and rules out all
    // the minute and hour rules.
    for (int32_t i = 1; i <= std::min(100, n - 1); ++i) {
        const double gap = d.data[i] - d.data[i - 1];
        if (gap < 1.0) {
            sum += gap;
            ++count;
        }
    }
    const double spacing = c.g.barSpacing;
    // A series of equal times has no minute length to measure.
    const double p = count > 0 && sum > 0 ? spacing / (sum * 1440.0 / count) : 0.0;
    // Calendar days per bar, closed days included: daily bars on five days a week give about 1.4,
    // so at 10 px a bar a day takes about 7 px.
    const double days = (d.data[n - 1] - d.data[0] + 1) / n;
    const double q = days > 0 ? spacing / days : 0.0;
    if (w4 < p)
        return {kMinute, k5, 1};
    if (w4 < 5 * p)
        return {k5, k5, 1};
    if (w4 < 10 * p)
        return {k10, k10, 1};
    if (w4 < 15 * p)
        return {k15, k15, 1};
    if (w4 < 30 * p)
        return {k30, k30, 1};
    if (w4 < 60 * p)
        return {kHour, kHour, 1};
    if (w2 < q)
        return {kDay, kWeek, 2};
    if (w3 < 7 * q)
        return {kWeek | kMonth, kWeek, 2};
    if (w1 < 30 * q)
        return {kMonth, kMonth, 3};
    if (w1 < 90 * q)
        return {kQuarter, kMonth, 4};
    return {kYear, kMonth, 5};
}

// Gives the text for the upper row in `first` and for the lower row in `second`; either may be
// empty. In form 1 a new day writes date and time, while other bars get a time only if `timeDue`
// is set, and writing it clears the flag.
void DateLabel(const DateRule& rule, int32_t flags, const DateParts& p, bool& timeDue, std::string& first,
               std::string& second)
{
    char a[64] = "", b[64] = "";
    switch (rule.form) {
    case 1:
        if (flags & kDay) {
            std::snprintf(a, sizeof a, "%i-%i-%i", p.year, p.month, p.day);
            std::snprintf(b, sizeof b, "%i:%02i", p.hour, p.minute);
        } else if (timeDue) {
            std::snprintf(b, sizeof b, "%i:%02i", p.hour, p.minute);
            timeDue = false;
        }
        break;
    case 2:
        if (flags & kMonth)
            std::snprintf(a, sizeof a, "%i-%i", p.year, p.month);
        else
            std::snprintf(a, sizeof a, "%02i", p.day);
        break;
    case 3:
        if (flags & kYear)
            std::snprintf(a, sizeof a, "%i %i", p.month, p.year);
        else
            std::snprintf(a, sizeof a, "%i", p.month);
        break;
    case 4:
        if (flags & kYear)
            std::snprintf(a, sizeof a, "%i", p.year);
        else
            std::snprintf(a, sizeof a, "%i", p.month);
        break;
    default:
        std::snprintf(a, sizeof a, "%i", p.year);
        break;
    }
    first = a;
    second = b;
}

void PaintDateAxis(Ctx& c)
{
    fmGraph& g = c.g;
    if (!c.dates || !(g.dateLabels || g.vGridWidth) ||
        !(Visible(c.dc, g.rcDateAxis) || Visible(c.dc, g.rcPlot)))
        return;
    DrawSurface& dc = c.dc;
    qm::SurfaceState keep(dc);
    const fmRect& axis = g.rcDateAxis;
    // The date axis lies on the background of the last sub-window, so the labels use that colour.
    const int32_t back = c.lastSub >= 0 ? g.subwins[c.lastSub].backColor : kNone;
    const qm::SurfPen axisPen = Pen(qm::kPenSolid, 1, g.dateFont.color);
    const qm::SurfPen gridPen = Pen(g.vGridStyle, g.vGridWidth, g.vGridColor);
    SelectFont(dc, g.dateFont);
    dc.SetTextColor(g.dateFont.color);
    const bool labels = g.dateLabels && axis.bottom > axis.top;
    if (labels) {
        dc.SetPen(axisPen);
        dc.Line(g.rcLeftAxis.left, axis.top, g.rcRightAxis.right, axis.top);
    }
    const DateRule rule = ChooseDateRule(c);
    const View v = ViewOf(g.rcPlot.left, g.rcPlot.right, g.lastBar, g.barSpacing);
    const fmArray& d = *c.dates;
    const bool axisVisible = Visible(dc, axis);
    DateParts prev{};
    int32_t ticks = 0;
    bool timeDue = false;
    // Far to the left of any position, so the first label passes the overlap test, and still far
    // enough from the limit to add 2.
    int32_t labelEnd = INT_MIN / 2;
    // The plot can have room for more bars than there is data, so the loop also stops at the end
    // of the dates.
    for (int32_t k = 0; k < v.visible && g.firstBar + k < d.size; ++k) {
        const DateParts p = Split(d.data[g.firstBar + k]);
        // The first visible bar has no predecessor here and counts as the start of everything, so
        // the axis opens with a label. It gets no grid line, as the test for k > 0 below shows.
        const int32_t flags = k == 0 ? kAllFlags : BoundaryFlags(prev, p);
        prev = p;
        int32_t x = g.rcPlot.left + k * v.spacing + v.hw;
        if (k > 0 && (flags & rule.gridMask) && g.vGridWidth) {
            dc.SetPen(gridPen);
            dc.Line(x, g.rcPlot.top, x, g.rcPlot.bottom);
        }
        if (!labels)
            continue;
        dc.SetPen(axisPen);
        if (flags & (rule.labelMask | rule.gridMask)) {
            dc.Line(x, axis.top, x, axis.top + c.dy + 3);
            // Every fifth tick makes a time label due, which thins out the times between two days.
            if (++ticks == 5) {
                timeDue = true;
                ticks = 0;
            }
        }
        // On the intraday axis a new day gets a line through both rows. Moving x keeps the text
        // off that line, and resetting labelEnd lets the date be written even where it runs into
        // the previous time label.
        if (rule.form == 1 && (flags & kDay)) {
            dc.Line(x, axis.top, x, axis.bottom);
            ++x;
            ticks = 0;
            timeDue = false;
            labelEnd = INT_MIN / 2;
        }
        // Skipping here leaves `timeDue` set, so a time that found no room is written at the next
        // labelled bar that has some.
        if (!(flags & rule.labelMask) || x <= labelEnd + 2 || !axisVisible)
            continue;
        std::string first, second;
        DateLabel(rule, flags, p, timeDue, first, second);
        {
            qm::SurfaceState clip(dc);
            dc.IntersectClip(x + 1, axis.top + 3, axis.right, axis.bottom);
            dc.SetBkColor(back);
            if (!first.empty())
                dc.TextOut(x + 1, axis.top + c.dy + 1, first);
            if (!second.empty())
                dc.TextOut(x + 1, axis.top + (axis.bottom - axis.top) / 2 + c.dy + 1, second);
        }
        // The wider of the two rows decides where the next label may start. With both texts empty
        // this is just x, so a bar without text blocks nothing.
        labelEnd = x + std::max(dc.TextWidth(first), dc.TextWidth(second));
    }
    if (labels) {
        dc.SetPen(axisPen);
        const int32_t mid = axis.top + (axis.bottom - axis.top) / 2;
        dc.Line(g.rcLeftAxis.left, mid, g.rcRightAxis.right, mid);
    }
}

// Fills the gaps that LayoutSubwins left between sub-windows. The extra 3 px of the 3D strip must
// match the space reserved there, or the strip would cover the next sub-window or leave a gap.
void PaintSeparators(Ctx& c)
{
    const fmGraph& g = c.g;
    if (g.separatorHeight == 0)
        return;
    DrawSurface& dc = c.dc;
    for (int32_t s = 0; s < g.subwinCount; ++s) {
        const fmSubwin& sub = g.subwins[s];
        if (!TakesPart(sub) || s == c.lastSub)
            continue;
        if (g.look3D) {
            const fmRect strip{g.rcGraph.left, sub.rcSub.bottom, g.rcGraph.right,
                               sub.rcSub.bottom + g.separatorHeight + 3};
            if (!Visible(dc, strip))
                continue;
            dc.FillRect(strip.left, strip.top, strip.right, strip.bottom, fmSysBtnFace);
            DrawEdge(dc, strip, kRaised, kTopSide | kBottomSide);
            // The strip's edge is drawn on top and bottom only, so its four corner pixels are set
            // one by one.
            dc.SetPixel(strip.left, strip.top, fmSysBtnShadow);
            dc.SetPixel(strip.left, strip.bottom - 1, fmSysBtnShadow);
            dc.SetPixel(strip.right - 1, strip.top, fmSysBtnHighlight);
            dc.SetPixel(strip.right - 1, strip.bottom - 1, fmSysBtnHighlight);
        } else {
            const int32_t colour = g.subwins[0].rightGridColor;
            dc.SetPen(Pen(qm::kPenSolid, 1, colour));
            dc.SetBrush(Solid(colour));
            dc.Rectangle(g.rcGraph.left, sub.rcSub.bottom, g.rcGraph.right,
                         sub.rcSub.bottom + g.separatorHeight);
        }
    }
}

void PaintTitles(Ctx& c)
{
    fmGraph& g = c.g;
    DrawSurface& dc = c.dc;
    SelectFont(dc, g.titleFont);
    // Written to the record before any sub-window is tested, so the height is up to date even when
    // no title is shown.
    g.titleHeight = dc.Metrics().height + (g.border == 0 && g.look3D == 1 ? 4 : 2);
    dc.SetTextColor(g.titleFont.color);
    for (int32_t s = 0; s < g.subwinCount; ++s) {
        const fmSubwin& sub = g.subwins[s];
        if (!TakesPart(sub) || !sub.showTitle)
            continue;
        const fmRect strip{g.rcLeftAxis.left, sub.rcSub.top, g.rcRightAxis.right,
                           std::min(sub.rcSub.top + g.titleHeight, sub.rcSub.bottom)};
        if (!Visible(dc, strip))
            continue;
        TextBox(dc, strip, strip.left + 2, strip.top + 1, TrimmedText(sub.title, sizeof sub.title, 255),
                g.titleBackColor);
        if (g.border && g.look3D) {
            DrawEdge(dc, strip, kRaised, kBottomSide);
        } else if (g.border) {
            dc.SetPen(Pen(qm::kPenSolid, 1, g.frameColor));
            dc.SetBrush({});
            // One pixel larger than the strip on each side, so its frame falls on the plot's own
            // frame instead of doubling it.
            dc.Rectangle(strip.left - 1, strip.top - 1, strip.right + 1, strip.bottom + 1);
        }
    }
}

// Label count of a sub-window's value axes; 0 = no axis, grid or margin.
int32_t LabelCount(const Ctx& c, const fmSubwin& sub)
{
    // The space above the labels is left out through BandTop. With a label height of 13, a band of
    // 150 px gives 10 labels, while 165 px gives 11, which is halved to 5.
    const int32_t band = sub.rcSub.bottom - BandTop(c.g, sub);
    int32_t n = band / (c.labelHeight + 2);
    if (n > 10)
        n /= 2;
    return n;
}

// Spacing and number format of one value axis. A step of 0 means that no axis values can be drawn.
struct AxisStep {
    double step = 0;
    int32_t intChars = 0;
    int32_t fracDigits = 0;
};

// The whole part of a value of any size, as a label writes it ("%.0f"):
// truncated towards zero, and never "-0".
double WholePart(double value)
{
    // Adding 0.0 turns a negative zero into a positive one and leaves other values unchanged.
    return std::trunc(value) + 0.0;
}

// Divides the range into `n` parts and rounds the step up. With 95 to 105, n = 6, two decimals and
// a price step of 1, the raw 1.67 is met by doubling 0.01 up to 2.56, and fmGraphNiceStep makes
// that 5.
AxisStep StepOf(const fmChart& a, int32_t n)
{
    AxisStep st;
    double s = (a.maxValue - a.minValue) / n;
    if (a.decimals) {
        double p = a.priceStep / fmPow10(a.decimals);
        // A price step of zero would stay zero when doubled and the loop below would not end, so
        // the raw step takes its place.
        if (p <= 0)
            p = s;
        while (p < s)
            p *= 2;
        s = p;
    }
    s = fmGraphNiceStep(s);
    st.step = s;
    if (s == 0)
        return st;
    char text[64];
    // snprintf returns the full length even when the text is cut to the buffer, so very large
    // values are still measured correctly.
    st.intChars = std::snprintf(text, sizeof text, "%.0f", WholePart(n * s + a.minValue));
    if (a.minValue < 0 || a.maxValue < 0)
        ++st.intChars;
    // Finds the decimals the step needs by stripping zeros from its fraction written as eight
    // digits: 0.05 becomes 05000000 and leaves 2. A fraction that rounds up to a whole unit counts
    // as none.
    long frac = std::lround((s - std::floor(s)) * 1e8);
    if (frac >= 100000000)
        frac = 0;
    std::snprintf(text, sizeof text, "%08li", frac);
    int32_t f = 8;
    while (f > 0 && text[f - 1] == '0')
        --f;
    st.fracDigits = f;
    return st;
}

std::string ValueLabel(const fmGraph& g, const fmChart& a, const AxisStep& st, double value)
{
    char text[64];
    if (st.fracDigits == 0) {
        // Whole values wider than the axis shows lose their last digits.
        const double shown = std::pow(10.0, std::max(0, st.intChars - g.valueDigits));
        std::snprintf(text, sizeof text, "%.0f", WholePart(value / shown));
    } else {
        // The chart's own decimals are used; fracDigits only decides between whole and fractional
        // labels.
        std::snprintf(text, sizeof text, "%.*f", a.decimals, value);
    }
    if (value < 0)
        text[0] = '-';
    return text;
}

// Distance from `ref` in percent with two decimals: 103 against 100 gives 3.00% and 97 gives
// -3.00%. `ref` must be positive, which PaintLeftAxis checks before it calls.
std::string PercentLabel(double value, double ref)
{
    char text[64];
    const double pct = std::fabs(value - ref) / ref * 100.0;
    if (value >= ref)
        std::snprintf(text, sizeof text, "%.*f%s", 2, pct, "%");
    else
        std::snprintf(text, sizeof text, "%s%.*f%s", "-", 2, pct, "%");
    return text;
}

// Values of the grid lines of an axis; `refCase` with the reference price.
std::vector<double> GridValues(const fmChart& a, double step, bool refCase, bool left)
{
    std::vector<double> values;
    // Splits the scale into ten equal parts and returns the nine inner values: 90 to 110 gives 92,
    // 94 and so on to 108. The fifth is the middle, which both axis painters draw as a solid line.
    // The tolerance keeps rounding from adding the upper limit as a tenth value.
    if (refCase) {
        const double r = 0.1 * std::fabs(a.maxValue - a.minValue);
        if (r <= 0)
            return values;
        for (int32_t k = 1; a.minValue + k * r < a.maxValue - r * 1e-9 && k < 1000; ++k)
            values.push_back(a.minValue + k * r);
        return values;
    }
    // Starts at the first multiple of the step at or above the minimum; the left axis skips that
    // one. With 94 to 111 and a step of 5 the right axis has 95, 100, 105 and 110, the left one
    // starts at 100. The count limit stops the loop if the step is too small to change `v`.
    double v = std::ceil(a.minValue / step - 1e-9) * step;
    if (left)
        v += step;
    for (int32_t k = 0; v < a.maxValue && k < 1000; ++k, v += step)
        values.push_back(v);
    return values;
}

// Draws the right axis and its grid, and also widens the chart's scale for everything drawn after
// it. It therefore does part of its work even when the right axis is switched off, and must run
// before the objects are painted.
void PaintRightAxis(Ctx& c, fmSubwin& sub, bool firstSub)
{
    fmGraph& g = c.g;
    DrawSurface& dc = c.dc;
    const int32_t n = LabelCount(c, sub);
    if (n <= 0 || sub.rightAxisChart < 0 || sub.rightAxisChart >= sub.charts.count)
        return;
    fmChart& a = sub.charts.items[sub.rightAxisChart];
    const int32_t textColor = g.valueFont.color == kNone ? a.color1 : g.valueFont.color;
    const int32_t bandTop = BandTop(g, sub);
    if (g.axisFlags & kRightAxis) {
        dc.SetPen(Pen(qm::kPenSolid, 1, textColor));
        dc.Line(g.rcRightAxis.left, sub.rcSub.top, g.rcRightAxis.left, sub.rcSub.bottom);
    }
    if (!HasRange(a.minValue, a.maxValue))
        return;
    const double r = a.maxValue - a.minValue;
    // Leaves a margin of a tenth of the range at each automatic end, so 100 to 110 becomes 99 to
    // 111. `r` is taken beforehand so that both margins are equal. ComputeScales sets a scale
    // owner's automatic ends afresh on each paint, so its margins do not add up.
    if (a.autoMax)
        a.maxValue += 0.1 * r;
    if (a.autoMin)
        a.minValue -= 0.1 * r;
    const AxisStep st = StepOf(a, n);
    if (st.step == 0)
        return;
    const bool refCase = firstSub && sub.charts.items[0].refPrice != 0;
    const std::vector<double> values = GridValues(a, st.step, refCase, false);
    const int32_t gridColor = sub.rightGridColor == kNone ? a.color1 : sub.rightGridColor;
    for (size_t k = 0; k < values.size(); ++k) {
        // Every second value gets a grid line. The call below is made for width 0 as well, because
        // the row it returns also places the label and its tick.
        int32_t width = k % 2 == 1 ? sub.rightGridWidth : 0;
        int32_t style = sub.rightGridStyle;
        // The fifth value would otherwise have width 0; here it becomes the solid middle line.
        if (refCase && k + 1 == 5) {
            width = 1;
            style = qm::kPenSolid;
        }
        const int32_t y =
            fmGraphPaintLine(&dc, sub.rcSub.left, bandTop, sub.rcSub.right, sub.rcSub.bottom, a.scaleFlags,
                             a.minValue, a.maxValue, values[k], gridColor, width, style, 0, 0, 0);
        if (!(g.axisFlags & kRightAxis))
            continue;
        qm::SurfaceState keep(dc);
        dc.IntersectClip(g.rcRightAxis.left, g.rcRightAxis.top, g.rcRightAxis.right, g.rcRightAxis.bottom);
        dc.SetTextColor(textColor);
        dc.SetBkColor(kNone);
        const std::string label = ValueLabel(g, a, st, values[k]);
        dc.TextOut(g.rcRightAxis.right - 1 - dc.TextWidth(label), y - c.labelHeight / 2, label);
        dc.SetPen(Pen(qm::kPenSolid, 1, textColor));
        dc.Line(g.rcRightAxis.left, y, g.rcRightAxis.left + c.dx + 1, y);
    }
}

// Uses the limits as the right axis pass left them and does not change them. Unlike the right axis
// it draws grid lines only in the case with a reference price.
void PaintLeftAxis(Ctx& c, fmSubwin& sub, bool firstSub)
{
    fmGraph& g = c.g;
    DrawSurface& dc = c.dc;
    const int32_t n = LabelCount(c, sub);
    if (n <= 0 || sub.leftAxisChart < 0 || sub.leftAxisChart >= sub.charts.count)
        return;
    const fmChart& b = sub.charts.items[sub.leftAxisChart];
    const int32_t textColor = g.valueFont.color == kNone ? b.color1 : g.valueFont.color;
    const int32_t bandTop = BandTop(g, sub);
    const int32_t axisX = g.rcLeftAxis.right - 1;
    if (g.axisFlags & kLeftAxis) {
        dc.SetPen(Pen(qm::kPenSolid, 1, textColor));
        dc.Line(axisX, bandTop, axisX, sub.rcSub.bottom);
    }
    if (!HasRange(b.minValue, b.maxValue))
        return;
    const AxisStep st = StepOf(b, n);
    if (st.step == 0)
        return;
    const bool refCase = firstSub && sub.charts.items[0].refPrice != 0;
    const double ref = sub.charts.items[0].refPrice;
    const std::vector<double> values = GridValues(b, st.step, refCase, true);
    const int32_t gridColor = sub.leftGridColor == kNone ? b.color1 : sub.leftGridColor;
    // Starting at the bottom edge also keeps the first label clear of that edge.
    int32_t lastLabelY = sub.rcSub.bottom;
    const int32_t half = c.labelHeight / 2;
    for (size_t k = 0; k < values.size(); ++k) {
        int32_t width = refCase && k % 2 == 1 ? sub.leftGridWidth : 0;
        int32_t style = sub.leftGridStyle;
        if (refCase && k + 1 == 5) {
            width = 1;
            style = qm::kPenSolid;
        }
        const int32_t y =
            fmGraphPaintLine(&dc, sub.rcSub.left, bandTop, sub.rcSub.right, sub.rcSub.bottom, b.scaleFlags,
                             b.minValue, b.maxValue, values[k], gridColor, width, style, 0, 0, 0);
        if (!(g.axisFlags & kLeftAxis))
            continue;
        qm::SurfaceState keep(dc);
        dc.SetPen(Pen(qm::kPenSolid, 1, textColor));
        dc.Line(axisX, y, g.rcLeftAxis.right - c.dx - 2, y);
        // The tick is already drawn; the label is dropped when it would leave the band or come
        // closer to the last written label than its own height.
        if (!(y + half < sub.rcSub.bottom && y - half > bandTop && std::abs(lastLabelY - y) > c.labelHeight))
            continue;
        lastLabelY = y;
        dc.IntersectClip(g.rcLeftAxis.left, g.rcLeftAxis.top, g.rcLeftAxis.right, g.rcLeftAxis.bottom);
        dc.SetTextColor(textColor);
        dc.SetBkColor(kNone);
        // With a positive reference price in the sub-window's first chart the left axis shows the
        // change in percent, otherwise plain values.
        const std::string label = ref > 0 ? PercentLabel(values[k], ref) : ValueLabel(g, b, st, values[k]);
        dc.TextOut(g.rcLeftAxis.right - c.dx - 1 - dc.TextWidth(label), y - half, label);
    }
}

void PaintValueAxes(Ctx& c)
{
    fmGraph& g = c.g;
    qm::SurfaceState keep(c.dc);
    SelectFont(c.dc, g.valueFont);
    // All right axes are done before any left axis, because the right pass widens automatic scales
    // that a left axis may share.
    for (int32_t s = 0; s < g.subwinCount; ++s)
        if (TakesPart(g.subwins[s]))
            PaintRightAxis(c, g.subwins[s], s == 0);
    for (int32_t s = 0; s < g.subwinCount; ++s)
        if (TakesPart(g.subwins[s]))
            PaintLeftAxis(c, g.subwins[s], s == 0);
}

// Lowest low and highest high of the visible bars of chart 0 of sub-window 0.
bool VisibleRange(const fmGraph& g, double& lo, double& hi)
{
    if (g.subwinCount == 0 || g.subwins[0].charts.count == 0)
        return false;
    const fmChart& base = g.subwins[0].charts.items[0];
    // The style is changed on a copy, so that lows and highs are measured even when the chart
    // itself is drawn as a line.
    fmChart asBars = base;
    asBars.style = base.bars.low.data && base.bars.high.data ? fmStyleCandle : base.style;
    const Extremes e = ChartExtremes(asBars, g.firstBar, g.lastBar);
    if (e.lo > e.hi)
        return false;
    lo = e.lo;
    hi = e.hi;
    return true;
}

// Paints one sub-window's objects from back to front: lines, order lines, charts, texts, shapes
// and marks, so later kinds cover earlier ones. Each is placed on the scale of the chart it names
// and is skipped when ChartAt finds none.
void PaintSubwinObjects(Ctx& c, fmSubwin& sub)
{
    fmGraph& g = c.g;
    DrawSurface& dc = c.dc;
    const int32_t left = sub.rcSub.left, top = BandTop(g, sub), right = sub.rcSub.right,
                  bottom = sub.rcSub.bottom;
    qm::SurfaceState keep(dc);
    dc.SetBkColor(sub.backColor == kNone ? fmSysWindow : sub.backColor);
    SelectFont(dc, g.valueFont);
    for (int32_t i = 0; i < sub.lines.count; ++i) {
        const fmLine& line = sub.lines.items[i];
        const fmChart* s = ChartAt(sub, line.chart);
        if (s)
            fmGraphPaintLine(&dc, left, top, right, bottom, s->scaleFlags, s->minValue, s->maxValue,
                             line.value, line.color, line.width, line.penStyle, line.selected, line.showValue,
                             s->decimals);
    }
    for (int32_t i = 0; i < sub.orderLines.count; ++i) {
        fmOrderLine& o = sub.orderLines.items[i];
        const fmChart* s = ChartAt(sub, o.chart);
        if (!s)
            continue;
        // The rounded price is stored back, so the record holds the price that is shown. The paint
        // call also fills the box rectangles in the record.
        o.price = fmRoundToStep(o.price, s->decimals, s->priceStep);
        fmGraphPaintOrderLine(&g, &dc, left, top, right, bottom, s->scaleFlags, s->minValue, s->maxValue,
                              o.price, o.color, o.width, o.penStyle, o.selected, o.boxCount, o.qty, o.side,
                              o.kind, s->decimals, &o.rcTriggerBox, &o.rcDeleteBox, &o.rcCountBox,
                              &o.rcLabel);
    }
    for (int32_t i = 0; i < sub.charts.count; ++i) {
        const fmChart& chart = sub.charts.items[i];
        // A chart that borrows a scale must be drawn with its owner's limits, as only those are
        // computed.
        const fmChart* s = ScaleOf(sub, i);
        fmGraphPaintChart(&dc, g.candleMode, left, top, right, bottom, s->scaleFlags, s->minValue,
                          s->maxValue, g.lastBar, g.barSpacing, &chart.series, &chart.bars, chart.style,
                          chart.color1, chart.color2, chart.color3, chart.width, chart.penStyle,
                          chart.selected);
    }
    for (int32_t i = 0; i < sub.texts.count; ++i) {
        const fmText& text = sub.texts.items[i];
        const fmChart* s = ChartAt(sub, text.chart);
        if (s)
            fmGraphPaintText(&dc, left, top, right, bottom, s->scaleFlags, s->minValue, s->maxValue,
                             g.lastBar, g.barSpacing, text.value, text.bar, text.text, text.selected);
    }
    for (int32_t i = 0; i < sub.shapes.count; ++i) {
        const fmShape& shape = sub.shapes.items[i];
        const fmChart* s = ChartAt(sub, shape.chart);
        if (s)
            fmGraphPaintShape(&dc, left, top, right, bottom, s->scaleFlags, s->minValue, s->maxValue,
                              g.lastBar, g.barSpacing, shape.kind, shape.x1, shape.y1, shape.x2, shape.y2,
                              shape.color, shape.width, shape.penStyle, shape.selected);
    }
    double lo = 0, hi = 0;
    if (sub.marks.count > 0 && VisibleRange(g, lo, hi)) {
        // All marks share one height, a tenth of the visible range above the lowest low: 90 to 110
        // gives 92. The range comes from the first chart of sub-window 0 even for marks in other
        // sub-windows.
        const double level = lo + 0.1 * (hi - lo);
        for (int32_t i = 0; i < sub.marks.count; ++i) {
            const fmMark& mark = sub.marks.items[i];
            const fmChart* s = ChartAt(sub, mark.chart);
            if (s)
                fmGraphPaintMark(&dc, left, top, right, bottom, s->scaleFlags, s->minValue, s->maxValue,
                                 g.lastBar, g.barSpacing, mark.bar, level);
        }
    }
}

// Draws a vertical line through all sub-windows that take part at each visible bar whose `extra`
// value is exactly 1. The x position uses the same formula as PaintDateAxis, so the dividers line
// up with the date ticks.
void PaintDayDividers(Ctx& c)
{
    const fmGraph& g = c.g;
    if (!g.dayDividers || g.subwinCount == 0 || g.subwins[0].charts.count == 0)
        return;
    const fmBars& bars = g.subwins[0].charts.items[0].bars;
    if (!bars.extra.data)
        return;
    DrawSurface& dc = c.dc;
    const View v = ViewOf(g.rcPlot.left, g.rcPlot.right, g.lastBar, g.barSpacing);
    dc.SetPen(Pen(qm::kPenDashDotDot, 1, 0x800080));
    // lastBar can lie beyond the data, so the end is cut to both array lengths.
    const int32_t end = std::min({g.lastBar, bars.size - 1, bars.extra.size - 1});
    for (int32_t i = g.firstBar; i <= end; ++i) {
        if (bars.extra.data[i] != 1.0)
            continue;
        const int32_t x = g.rcPlot.left + (i - g.firstBar) * v.spacing + v.hw;
        for (int32_t s = 0; s < g.subwinCount; ++s) {
            const fmSubwin& sub = g.subwins[s];
            if (TakesPart(sub))
                dc.Line(x, BandTop(g, sub), x, sub.rcSub.bottom);
        }
    }
}

// Runs after the objects of all sub-windows, so trade marks and order details lie on top of them.
// Trade marks can be switched off by a flag; order details cannot.
void PaintSubwin0Markers(Ctx& c)
{
    fmGraph& g = c.g;
    if (g.subwinCount == 0 || !TakesPart(g.subwins[0]))
        return;
    DrawSurface& dc = c.dc;
    fmSubwin& sub = g.subwins[0];
    const int32_t left = sub.rcSub.left, top = BandTop(g, sub), right = sub.rcSub.right,
                  bottom = sub.rcSub.bottom;
    qm::SurfaceState keep(dc);
    SelectFont(dc, g.valueFont);
    if (g.tradeMarks) {
        for (int32_t i = 0; i < sub.tradeMarks.count; ++i) {
            const fmTradeMark& mark = sub.tradeMarks.items[i];
            const fmChart* s = ChartAt(sub, mark.chart);
            // The scale comes from the chart the mark names, but the bars come from chart 0.
            if (s)
                fmGraphPaintTradeMark(&dc, left, top, right, bottom, s->scaleFlags, s->minValue, s->maxValue,
                                      g.lastBar, g.barSpacing, mark.bar, &mark, &sub.charts.items[0].bars);
        }
    }
    for (int32_t i = 0; i < sub.orderDetails.count; ++i) {
        fmOrderDetail& o = sub.orderDetails.items[i];
        const fmChart* s = ChartAt(sub, o.chart);
        if (!s)
            continue;
        // Rounded and stored back as for order lines, and the label's rectangle is kept in the
        // record with it.
        o.price = fmRoundToStep(o.price, s->decimals, s->priceStep);
        fmGraphPaintOrders(&g, &dc, left, top, right, bottom, s->scaleFlags, s->minValue, s->maxValue,
                           o.price, o.width, o.penStyle, o.selected, o.count, o.side, s->decimals, &o.rcLabel,
                           o.orderKey, o.kind, o.stopPrice, o.upperTrigger, o.upperPrice, o.lowerTrigger,
                           o.lowerPrice);
    }
}

// The text position is passed separately because the two buttons indent their text differently. A
// long word is cut to the buffer, so it cannot overrun it.
void PaintButton(DrawSurface& dc, int32_t l, int32_t t, int32_t r, int32_t b, int32_t textX, int32_t colour,
                 const char* word, int32_t qty)
{
    dc.SetPen(Pen(qm::kPenSolid, 1, colour));
    dc.SetBrush(Solid(colour));
    dc.Rectangle(l, t, r, b);
    char text[80];
    std::snprintf(text, sizeof text, "%s(%d)", word, qty);
    dc.SetFont(PointFont(dc, 12, true));
    dc.SetTextColor(0xFFFFFF);
    dc.SetBkColor(colour);
    dc.TextOut(textX, t + 1, text);
}

// Places both buttons from the bottom right corner of sub-window 0 and stores their rectangles. A
// corner at (400, 200) gives 200 to 245 for buying and 250 to 295 for selling, both from row 160
// to 185. When it returns early the stored rectangles keep their last values.
void PaintTradeButtons(Ctx& c)
{
    fmGraph& g = c.g;
    if (!g.tradeButtons || g.subwinCount == 0 || g.subwins[0].charts.count == 0)
        return;
    const fmRect& rc = g.subwins[0].rcSub;
    const int32_t r = rc.right, b = rc.bottom;
    qm::SurfaceState keep(c.dc);
    g.rcBuyButton = {r - 200, b - 40, r - 155, b - 15};
    PaintButton(c.dc, r - 199, b - 40, r - 155, b - 15, r - 199, 0xFF0000, g.buyText, g.buttonQty);
    g.rcSellButton = {r - 150, b - 40, r - 105, b - 15};
    PaintButton(c.dc, r - 150, b - 40, r - 105, b - 15, r - 149, 0x0000FF, g.sellText, g.buttonQty);
}

} // namespace

// Runs the stages in a fixed order: first rcPlot is cut down step by step, then bars, scales and
// sub-windows are settled, then everything is painted from back to front. Much of the result is
// written back to the graph, so painting changes the record.
void fmGraphPaint(fmGraph* graph, DrawSurface* dc)
{
    if (!graph || !dc)
        return;
    if (!graph->initialised)
        fmGraphInit(graph);
    fmGraph& g = *graph;
    qm::SurfaceState keep(*dc);
    Ctx c{g, *dc, dc->DpiX() / 48, dc->DpiY() / 48};
    // An all-zero rectangle means the whole surface. The size is stored, so later paints keep it
    // even on a surface of another size until the caller resets it.
    if (g.rcGraph.left == 0 && g.rcGraph.top == 0 && g.rcGraph.right == 0 && g.rcGraph.bottom == 0)
        g.rcGraph = {0, 0, dc->Width(), dc->Height()};
    // Each paint starts again from the full area, so the cuts made by the stages below do not add
    // up from one paint to the next.
    g.rcPlot = g.rcFooter = g.rcGraph;
    PaintFooter(c);
    int64_t total = 0;
    for (int32_t s = 0; s < g.subwinCount; ++s)
        if (TakesPart(g.subwins[s])) {
            total += g.subwins[s].heightWeight;
            c.lastSub = s;
        }
    if (g.border) {
        if (g.look3D) {
            DrawEdge(*dc, g.rcPlot, kSunken, kAllSides);
            // The plot moves inside its frame, by two pixels for the two rings of the sunken edge
            // and by one for the flat frame.
            g.rcPlot = {g.rcPlot.left + 2, g.rcPlot.top + 2, g.rcPlot.right - 2, g.rcPlot.bottom - 2};
        } else {
            dc->SetPen(Pen(qm::kPenSolid, 1, g.frameColor));
            dc->SetBrush({});
            dc->Rectangle(g.rcPlot.left, g.rcPlot.top, g.rcPlot.right, g.rcPlot.bottom);
            g.rcPlot = {g.rcPlot.left + 1, g.rcPlot.top + 1, g.rcPlot.right - 1, g.rcPlot.bottom - 1};
        }
    }
    // Weights of opposite signs can cancel out; nothing sensible to lay out.
    if (total <= 0) {
        const fmRect& p = g.rcPlot;
        // The axes become empty strips at the plot's edges, replacing those of the last paint. The
        // graph's own background colour is used in this case only; otherwise each sub-window fills
        // its own.
        g.rcLeftAxis = {p.left, p.top, p.left, p.bottom};
        g.rcRightAxis = {p.right, p.top, p.right, p.bottom};
        g.rcDateAxis = {p.left, p.bottom, p.right, p.bottom};
        if (g.backColor != kNone)
            dc->FillRect(p.left, p.top, p.right, p.bottom, g.backColor);
        return;
    }
    LayoutAxes(c);
    // Keeps the division below from failing on a spacing of zero.
    g.barSpacing = std::max(1, g.barSpacing);
    const int32_t visible = (g.rcPlot.right - g.rcPlot.left) / g.barSpacing;
    // Fills the plot from the left when there are few bars. A width of 400 px at 10 px a bar shows
    // 40 bars: lastBar 20 becomes 39 with firstBar 0, while lastBar 99 stays and gives firstBar
    // 60.
    g.lastBar = std::max(g.lastBar, visible - 1);
    g.firstBar = std::max(0, g.lastBar - visible + 1);
    // Needs the bar range set just above, as automatic limits can depend on the visible bars.
    ComputeScales(g);
    LayoutSubwins(c, total);
    PaintBackgrounds(c);
    PaintDateAxis(c);
    PaintSeparators(c);
    PaintTitles(c);
    // Must come before the objects: it adds the margins to automatic scales, and objects painted
    // earlier would not match the axis labels.
    PaintValueAxes(c);
    for (int32_t s = 0; s < g.subwinCount; ++s)
        if (TakesPart(g.subwins[s]))
            PaintSubwinObjects(c, g.subwins[s]);
    PaintDayDividers(c);
    PaintSubwin0Markers(c);
    PaintTradeButtons(c);
}
