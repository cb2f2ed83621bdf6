// The chart styles (bars, candles, signal arrows, lines, dots, histograms,
// areas), drawn horizontal lines and drawn shapes.
#include "ta/Fmgraphgeom.h"

using namespace fmgraph;
using qm::DrawSurface;
using qm::SurfBrush;
using qm::SurfPen;
using qm::SurfPoint;

namespace {

// These values reach callers as plain integers through fmGraphBarDirection, so 1 and 2 cannot be
// renumbered freely.
enum Direction : int32_t { kUp = 1, kDown = 2 };

// An unchanged bar returns `before`, which lets a loop over consecutive bars carry the last real
// direction forward. The index is not checked here; the caller must have compared it with both
// array sizes.
int32_t DirectionOf(const fmBars& b, int32_t i, int32_t before)
{
    const double c = b.close.data[i], o = b.open.data[i];
    return c > o ? kUp : c < o ? kDown : before;
}

// For histograms and areas the pen style argument doubles as a 16-bit fill pattern; the other
// styles get plain color1.
SurfBrush FillBrush(int32_t style, int32_t penStyle, int32_t color1, int32_t color2)
{
    if (style != fmStyleHistogram && style != fmStyleArea)
        return Solid(color1);
    // Only the low 16 bits count, so -1 becomes 0xFFFF and fills with solid color1, while 0 gives
    // solid color2. Mixed bits such as 0x5A5A yield a two-colour pattern brush.
    const uint16_t pattern = static_cast<uint16_t>(penStyle);
    if (pattern == 0xFFFF)
        return Solid(color1);
    if (pattern == 0)
        return Solid(color2);
    SurfBrush brush;
    brush.kind = SurfBrush::kPattern;
    brush.color = color1;
    brush.color2 = color2;
    brush.pattern = pattern;
    return brush;
}

struct Arrow {
    int32_t x;
    int32_t tip;  // y of the tip
    int32_t away; // +1 when the shaft runs down from the tip, -1 up
};

// The shaft and both barbs start at the tip, and the barbs run at 45 degrees because x and y
// change by the same u. With tip 122, away 1, shaft 11 and u 5, the shaft ends at row 133 and the
// barbs at row 127.
void DrawArrow(DrawSurface& dc, const Arrow& a, int32_t shaft, int32_t u, int32_t width, bool crossbar)
{
    const int32_t end = a.tip + a.away * shaft;
    dc.Line(a.x, a.tip, a.x, end);
    dc.Line(a.x, a.tip, a.x - u, a.tip + a.away * u);
    dc.Line(a.x, a.tip, a.x + u, a.tip + a.away * u);
    if (crossbar)
        dc.Line(a.x - u, end, a.x + u - width, end);
}

// Built once per paint so that the drawing loops only choose among ready pens and brushes.
struct ChartPens {
    SurfPen p1, p2, p3, p4, p5;
    SurfBrush bk, b1, b2;
};

ChartPens PensOf(const DrawSurface& dc, int32_t style, int32_t color1, int32_t color2, int32_t color3,
                 int32_t width, int32_t penStyle)
{
    ChartPens p;
    // Only a line chart at most one pixel wide keeps the requested pen style; wider lines are
    // drawn solid.
    const bool styledLine = style == fmStyleLine && width <= 1;
    // Dots and areas take a null pen here so that their rectangles and polygons are filled without
    // an outline.
    if (styledLine)
        p.p1 = Pen(penStyle, width, color1);
    else if (style == fmStyleDots || style == fmStyleArea)
        p.p1 = Pen(qm::kPenNull, 0, color1);
    else
        p.p1 = Pen(qm::kPenSolid, width, color1);
    p.p2 = Pen(styledLine ? penStyle : qm::kPenSolid, width, color2);
    p.p3 = Pen(qm::kPenSolid, width, color3);
    p.p3.insideFrame = style == fmStyleHistogram;
    p.p4 = Pen(qm::kPenSolid, width, color1);
    p.p5 = Pen(qm::kPenSolid, width, color2);
    // Reads the surface's current background colour, which hollow candles and rising histogram
    // bars are filled with.
    p.bk = Solid(dc.BkColor());
    p.b1 = FillBrush(style, penStyle, color1, color2);
    p.b2 = Solid(color2);
    return p;
}

} // namespace

// Walks back from bar i to the nearest bar whose close differs from its open. The walk stops
// before reading bar 0, so it answers up whenever no later bar decides, and also for missing data
// or i <= 0.
int32_t fmGraphBarDirection(const fmBars* bars, int32_t i)
{
    if (!bars || !bars->close.data || !bars->open.data || i <= 0)
        return kUp;
    // An index past the end is moved to the last bar both arrays hold; empty arrays make it -1,
    // which skips the loop.
    i = std::min({i, bars->close.size - 1, bars->open.size - 1});
    for (; i > 0; --i) {
        const double c = bars->close.data[i], o = bars->open.data[i];
        if (c != o)
            return c > o ? kUp : kDown;
    }
    return kUp;
}

// Returns -1 for a null surface, an unknown style or missing data, and 0 otherwise, even when
// there is nothing to draw. The arguments are checked before the surface is touched; then one of
// three branches draws (price bars, signal arrows or series styles) and collects points for the
// selection marks.
int32_t fmGraphPaintChart(DrawSurface* dc, int32_t candleMode, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, int32_t scaleFlags, double min, double max, int32_t lastBar,
                          int32_t spacing, const fmArray* series, const fmBars* bars, int32_t style,
                          int32_t color1, int32_t color2, int32_t color3, int32_t width, int32_t penStyle,
                          int32_t selected)
{
    if (!dc || style < fmStyleHLC || style > fmStyleArea)
        return -1;
    // These comparisons rely on the numeric order of the styles: those up to the signal style need
    // bars, those from it on need a series, and the signal style itself needs both.
    const bool barStyle = style <= fmStyleSignal;
    const bool needsBars = barStyle && (!bars || !bars->date.data || !bars->low.data || !bars->high.data ||
                                        !bars->close.data || !bars->open.data);
    const bool needsSeries = style >= fmStyleSignal && (!series || !series->data);
    if (needsBars || needsSeries)
        return -1;
    if (width == 0 || (style == fmStyleLine && penStyle == qm::kPenNull))
        return 0;
    // On a logarithmic scale the range is tested on the logarithms, since those are what must
    // differ. An empty range such as 100 to 100 is not an error; it just draws nothing.
    if (scaleFlags & fmScaleLog) {
        if (!HasRange(LogOrZero(min), LogOrZero(max)))
            return 0;
    } else if (!HasRange(min, max)) {
        return 0;
    }
    DrawSurface& d = *dc;
    qm::SurfaceState keep(d);
    d.IntersectClip(left, top, right, bottom);
    const View v = ViewOf(left, right, lastBar, spacing);
    const ChartScale sc = ChartScaleOf(top, bottom, scaleFlags, min, max);
    // Must come before SetBkColor below: PensOf takes the background colour from the surface, and
    // afterwards it would pick up color2 for the hollow histogram bars.
    const ChartPens p = PensOf(d, style, color1, color2, color3, width, penStyle);
    if (style == fmStyleHistogram || style == fmStyleArea) {
        d.SetTextColor(color1);
        d.SetBkColor(color2);
    }
    const int32_t hw = v.hw;
    std::vector<SurfPoint> marks;
    // Spaces the marks up to 64 pixels apart: at spacing 10, every 6th bar. Above spacing 64 the
    // quotient is 0, and the lower limit of 1 keeps it from being used as a modulus.
    const int32_t markEvery = std::max(1, 64 / v.spacing);

    if (style <= fmStyleCandle) {
        const fmBars& b = *bars;
        // Stops at the shortest of the arrays read, so price arrays of unequal length are not
        // overrun.
        const int32_t end = std::min(
            {v.last, b.size - 1, b.close.size - 1, b.open.size - 1, b.low.size - 1, b.high.size - 1});
        for (int32_t i = v.first; i <= end; ++i) {
            const double close = b.close.data[i], open = b.open.data[i];
            // A close of exactly zero means no bar: neither a shape nor a selection mark is
            // produced.
            if (close == 0.0)
                continue;
            const int32_t x = BarX(v, left, i);
            const int32_t yc = sc.Y(close), yh = sc.Y(b.high.data[i]), yl = sc.Y(b.low.data[i]);
            if ((i - v.first) % markEvery == 0)
                marks.push_back({x, yc});
            if (style != fmStyleCandle) {
                // In the two bar styles an unchanged bar takes the falling pen, unlike candles in
                // negative mode, which have a third pen for it.
                d.SetPen(close > open ? p.p1 : p.p2);
                d.Line(x, yl, x, yh);
                // The close tick lies right of the bar and the open tick left. Each is shortened
                // by (width - 1) / 2 for thick pens: with hw 4 and width 3 the close tick starts
                // at x + 3.
                d.Line(x + hw - (width - 1) / 2, yc, x, yc);
                if (style == fmStyleOHLC && open != 0.0 && v.spacing > 2) {
                    const int32_t yo = sc.Y(open);
                    d.Line(x - hw + (width - 1) / 2, yo, x, yo);
                }
                continue;
            }
            // A negative candle mode colours the outline by direction and leaves rising bodies
            // hollow; otherwise the outline is always color3 and the body alone shows the
            // direction.
            if (candleMode < 0)
                d.SetPen(close > open ? p.p4 : close < open ? p.p5 : p.p3);
            else
                d.SetPen(p.p3);
            // The high-low line goes first so that the body painted afterwards covers its middle
            // part.
            d.Line(x, yl, x, yh);
            const int32_t yo = sc.Y(open);
            // Rows are compared, not prices, so a small move that rounds to one row is also drawn
            // as a flat line. That line ends at x + hw + 1 to span the same columns as a body.
            if (open != 0.0 && yo != yc) {
                d.SetBrush(close > open ? (candleMode < 0 ? p.bk : p.b1) : p.b2);
                // The body covers both the open and the close row.
                d.Rectangle(x - hw, std::min(yo, yc), x + hw + 1, std::max(yo, yc) + 1);
            } else {
                d.Line(x - hw, yc, x + hw + 1, yc);
            }
        }
    } else if (style == fmStyleSignal) {
        const fmBars& b = *bars;
        // The size limit follows the resolution: 9 pixels at 96 dpi, 18 at 192.
        const int32_t s = 9 * d.DpiX() / 96;
        // With width 1, spacing 10, hw 4 and s 9, the barbs reach 5 pixels and the shaft is 11
        // long.
        const int32_t u = std::min(std::max(width + hw, 3), s);
        const int32_t len = std::min(2 * s, std::max(width + v.spacing, 5));
        const int32_t end = std::min({v.last, b.size - 1, series->size - 1, b.low.size - 1, b.high.size - 1});
        for (int32_t i = std::max(v.first, series->firstValid); i <= end; ++i) {
            // The fraction is dropped before the bits are read, so 3.7 counts as 3 and draws both
            // plain arrows.
            const int32_t bits = static_cast<int32_t>(series->data[i]);
            if (bits == 0)
                continue;
            const int32_t x = BarX(v, left, i);
            // "Below" and "above" the bar on the screen, whatever the scale's direction.
            const int32_t yl = sc.Y(b.low.data[i]), yh = sc.Y(b.high.data[i]);
            // With the low on row 120 and the high on row 80, away is 1 and the tips land on rows
            // 122 and 78, two pixels outside the bar. If the scale puts the low above the high,
            // both signs flip and the arrows still lead away from the bar.
            const int32_t away = yl >= yh ? 1 : -1;
            const Arrow below{x, yl + 2 * away, away};
            const Arrow above{x, yh - 2 * away, -away};
            if ((i - v.first) % markEvery == 0)
                marks.push_back({x, sc.Y(series->data[i])});
            if (bits & 1) {
                d.SetPen(p.p1);
                DrawArrow(d, below, len, u, width, false);
            }
            if (bits & 2) {
                d.SetPen(p.p2);
                DrawArrow(d, above, len, u, width, false);
            }
            // Bits 4 and 8 draw crossbarred arrows one shaft length further out, where the plain
            // arrow's shaft ends. The offset applies even when the plain arrow is absent.
            if (bits & 4) {
                d.SetPen(p.p3);
                DrawArrow(d, {x, below.tip + away * len, away}, len, u, width, true);
            }
            if (bits & 8) {
                d.SetPen(p.p3);
                DrawArrow(d, {x, above.tip - away * len, -away}, len, u, width, true);
            }
        }
    } else {
        const fmArray& s = *series;
        const int32_t from = std::max(v.first, s.firstValid);
        // Lines and areas run on to one bar past the view.
        const int32_t end = (style == fmStyleLine || style == fmStyleArea) ? std::min(v.last + 1, s.size - 1)
                                                                           : std::min(v.last, s.size - 1);
        const bool withBars = bars && bars->close.data && bars->open.data;
        const int32_t zero = sc.Y(0.0);
        // Seeded from the bars before the first one drawn, so an unchanged bar at the view's left
        // edge keeps its colour however far the chart is scrolled.
        int32_t direction = withBars && from <= end ? fmGraphBarDirection(bars, from - 1) : kUp;
        std::vector<SurfPoint> run;
        const SurfPen* runPen = nullptr;
        // Draws the gathered line segments as one polyline. It must run at each pen change and
        // once after the loop, or the last run would be lost. Points enter `run` only after runPen
        // is set, so the pen is never null here.
        auto flush = [&]() {
            if (run.size() > 1) {
                d.SetPen(*runPen);
                d.Polyline(run);
            }
            run.clear();
        };
        std::vector<SurfPoint> points;
        if (style == fmStyleDots) {
            d.SetPen(p.p1);
        } else if (style == fmStyleArea) {
            d.SetPen(p.p1);
            d.SetBrush(p.b1);
        }
        for (int32_t i = from; i <= end; ++i) {
            const int32_t x = BarX(v, left, i);
            const int32_t y = sc.Y(s.data[i]);
            // An equal value counts as not risen, so flat stretches take the second colour.
            const bool rose = i == 0 || s.data[i] > s.data[i - 1];
            // The extra bar that lines and areas run on to gets no mark.
            if ((i - v.first) % markEvery == 0 && i <= v.last)
                marks.push_back({x, y});
            switch (style) {
            case fmStyleLine:
                if (i > from) {
                    const SurfPen* pen = rose ? &p.p1 : &p.p2;
                    // A new run begins with the previous point, so the segments of different
                    // colours still join.
                    if (pen != runPen) {
                        flush();
                        runPen = pen;
                        run.push_back(points.back());
                    }
                    run.push_back({x, y});
                }
                points.push_back({x, y});
                break;
            case fmStyleDots: {
                // Right and bottom edges are exclusive: width 1 gives a = 1 and t = 2, a 3 by 3
                // square centred on the point.
                const int32_t a = (width + 1) / 2, t = (width + 2) / 2 + 1;
                d.SetBrush(rose ? p.b1 : p.b2);
                d.Rectangle(x - a, y - a, x + t, y + t);
                break;
            }
            case fmStyleHistogram: {
                // Where the price bars end before the series, the remaining histogram bars keep
                // the last direction.
                if (withBars && i < bars->size && i < bars->close.size && i < bars->open.size)
                    direction = DirectionOf(*bars, i, i == 0 ? kUp : direction);
                if (withBars) {
                    d.SetPen(direction == kUp ? p.p1 : p.p2);
                    d.SetBrush(direction == kUp ? p.bk : p.b2);
                } else {
                    d.SetPen(p.p1);
                    d.SetBrush(p.b1);
                }
                // The bar covers both the zero row and the value row.
                d.Rectangle(x - hw, std::min(y, zero), x + hw + 1, std::max(y, zero) + 1);
                break;
            }
            case fmStyleArea:
                // Each step fills a four-cornered slice between two neighbouring values and the
                // zero row; a single value fills nothing.
                if (!points.empty()) {
                    const SurfPoint prev = points.back();
                    d.Polygon({prev, {prev.x, zero}, {x, zero}, {x, y}});
                }
                points.push_back({x, y});
                break;
            }
        }
        if (style == fmStyleLine)
            flush();
        // The outline follows all the slices so that no fill paints over it.
        if (style == fmStyleArea && points.size() > 1) {
            d.SetPen(p.p3);
            d.Polyline(points);
        }
    }
    // Marks come last because they are XORed onto the finished picture.
    if (selected)
        XorSquares(d, marks);
    return 0;
}

// Returns the row of the value in every case, also with a null surface or a row outside the band,
// where nothing is drawn.
int32_t fmGraphPaintLine(DrawSurface* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                         int32_t scaleFlags, double min, double max, double value, int32_t color,
                         int32_t width, int32_t penStyle, int32_t selected, int32_t showValue,
                         int32_t decimals)
{
    const int32_t y = fmGraphValueToY(value, top, bottom, scaleFlags, min, max);
    if (!dc || y < top || y > bottom - 1 || width == 0 || penStyle == qm::kPenNull)
        return y;
    DrawSurface& d = *dc;
    qm::SurfaceState keep(d);
    if (showValue) {
        char text[64];
        // Clamping limits the decimals to 0..20, and snprintf cuts a very large value to the
        // buffer.
        std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 20), value);
        d.SetTextColor(color);
        d.SetBkColor(kNone);
        // The text is right-aligned to end two pixels before the band's edge and sits just above
        // the line.
        d.TextOut(right - 2 - d.TextWidth(text), y - d.Metrics().height - 1, text);
    }
    d.SetPen(Pen(penStyle, width, color));
    d.Line(left, y, right, y);
    if (selected)
        XorLineMarks(d, left, right, y);
    return y;
}

// Kind 1 is a segment, 2 a rectangle and 3 an ellipse; others return -1. The x positions are bar
// numbers and may be fractional.
int32_t fmGraphPaintShape(DrawSurface* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                          int32_t scaleFlags, double min, double max, int32_t lastBar, int32_t spacing,
                          int32_t kind, double x1, double y1, double x2, double y2, int32_t color,
                          int32_t width, int32_t penStyle, int32_t selected)
{
    if (!dc || kind < 1 || kind > 3)
        return -1;
    const View v = ViewOf(left, right, lastBar, spacing);
    // Agrees with the bar centres: with left 0, hw 4, spacing 10 and first bar 0, position 10
    // gives floor(105.5) = 105. Using floor keeps the rounding direction the same for points left
    // of the surface.
    auto px = [&](double pos) {
        return static_cast<int32_t>(std::floor(left + v.hw + 1.5 + (pos - v.first) * v.spacing));
    };
    const int32_t xa = px(x1), xb = px(x2);
    const int32_t ya = fmGraphValueToY(y1, top, bottom, scaleFlags, min, max);
    const int32_t yb = fmGraphValueToY(y2, top, bottom, scaleFlags, min, max);
    DrawSurface& d = *dc;
    qm::SurfaceState keep(d);
    d.IntersectClip(left, top, right, bottom);
    d.SetPen(Pen(width > 1 ? qm::kPenSolid : penStyle, width, color));
    d.SetBrush({});
    std::vector<SurfPoint> marks{{xa, ya}, {xb, yb}};
    if (kind == 1) {
        // One pixel further in the direction of travel, so both ends are drawn.
        const int32_t sx = (xb > xa) - (xb < xa), sy = (yb > ya) - (yb < ya);
        d.Line(xa, ya, xb + sx, yb + sy);
    } else {
        // Sorting the corners lets the two points come in any order; the added 1 makes up for the
        // exclusive right and bottom edges.
        const int32_t l = std::min(xa, xb), r = std::max(xa, xb), t = std::min(ya, yb), b = std::max(ya, yb);
        if (kind == 2)
            d.Rectangle(l, t, r + 1, b + 1);
        else
            d.Ellipse(l, t, r + 1, b + 1);
        // Boxes are marked at all four corners, segments only at their two ends.
        marks.push_back({xa, yb});
        marks.push_back({xb, ya});
    }
    if (selected)
        XorSquares(d, marks);
    return 0;
}
