// Geometry shared by the graph painters and the hit test: the visible bar
// range of a band, bar centres, the chart value scale, sub-window bands and
// the small drawing helpers (fonts, 3-D edges) of the painters.
#pragma once

#include "ta/Fmgraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace fmgraph {

constexpr int32_t kNone = -1;
constexpr double kMinRange = 1e-7;

// Half bar width: spacing/2 - 1, at least 1, at most 10.
inline int32_t HalfWidth(int32_t spacing)
{
    return std::clamp(spacing / 2 - 1, 1, 10);
}

struct View {
    int32_t spacing;
    int32_t hw;
    int32_t visible;
    int32_t first;
    int32_t last;
};

inline View ViewOf(int32_t left, int32_t right, int32_t lastBar, int32_t spacing)
{
    View v{};
    v.spacing = std::max(1, spacing);
    v.hw = HalfWidth(v.spacing);
    v.visible = (right - left) / v.spacing;
    v.last = std::max(lastBar, v.visible - 1);
    v.first = std::max(0, v.last - (v.visible - 1));
    return v;
}

// Centre of bar i in the chart styles and markers.
inline int32_t BarX(const View& v, int32_t left, int32_t i)
{
    return left + 1 + (i - v.first) * v.spacing + v.hw;
}

inline double LogOrZero(double v)
{
    return v == 0.0 ? 0.0 : std::log10(v);
}

// A scale spans a range when it is wider than the smallest one and finite:
// an empty scale (no values, or none that are numbers) spans nothing.
inline bool HasRange(double min, double max)
{
    return max - min > kMinRange && std::isfinite(max - min);
}

// A device coordinate computed from a value: far-off values stay far off
// without overflowing the device range; one that is no number is the origin.
inline int32_t DevicePos(double pos)
{
    return std::isnan(pos) ? 0 : static_cast<int32_t>(std::clamp(pos, -1e8, 1e8));
}

// The charts' value mapping: y = y0 + floor(v * k' + 0.5) with the origin y0
// at the scale's zero.
struct ChartScale {
    double y0 = 0.0;
    double k = 0.0;
    bool log = false;
    int32_t Y(double v) const
    {
        if (log)
            v = LogOrZero(v);
        return DevicePos(y0 + std::floor(v * k + 0.5));
    }
};

inline ChartScale ChartScaleOf(int32_t top, int32_t bottom, int32_t flags, double min, double max)
{
    ChartScale s;
    s.log = (flags & fmScaleLog) != 0;
    if (s.log) {
        min = LogOrZero(min);
        max = LogOrZero(max);
    }
    const double k = (bottom - top) / (max - min);
    if (flags & fmScaleDown) {
        s.y0 = std::floor(top - min * k + 0.5);
        s.k = k;
    } else {
        s.y0 = std::floor(bottom + min * k + 0.5);
        s.k = -k;
    }
    return s;
}

inline bool TakesPart(const fmSubwin& sub)
{
    return sub.charts.count > 0 && sub.heightWeight != 0;
}

// Top of a sub-window's band: below the title strip when shown.
inline int32_t BandTop(const fmGraph& g, const fmSubwin& sub)
{
    return sub.showTitle ? std::min(sub.rcSub.top + g.titleHeight, sub.rcSub.bottom) : sub.rcSub.top;
}

inline const fmChart* ChartAt(const fmSubwin& sub, int32_t index)
{
    return index >= 0 && index < sub.charts.count ? &sub.charts.items[index] : nullptr;
}

// The chart whose scale draws chart `index` (its scale owner).
inline const fmChart* ScaleOf(const fmSubwin& sub, int32_t index)
{
    const fmChart* chart = ChartAt(sub, index);
    if (!chart)
        return nullptr;
    const fmChart* owner = ChartAt(sub, chart->scaleChart);
    return owner ? owner : chart;
}

inline bool IsBarStyle(int32_t style)
{
    return style >= fmStyleHLC && style <= fmStyleCandle;
}

inline double ItemOf(const fmArray& a, int32_t i)
{
    return a.data && i >= 0 && i < a.size ? a.data[i] : 0.0;
}

// "Arial" at a size in points on the surface.
inline qm::SurfFont PointFont(const qm::DrawSurface& dc, double points, bool bold, const char* face = "Arial")
{
    qm::SurfFont font;
    font.face = face;
    font.pixelHeight = static_cast<int32_t>(std::lround(points * dc.DpiY() / 72.0));
    font.bold = bold;
    return font;
}

inline void SelectFont(qm::DrawSurface& dc, const fmFont& font)
{
    dc.SetFont(fmGraphCreateFont(&font, dc.DpiY()));
}

inline std::string TrimmedText(const char* text, size_t size, size_t max)
{
    std::string s(text, strnlen(text, std::min(size, max)));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// 3-D edges in the fixed system colours.
enum Edge { kSunken, kRaised, kThinSunken };
enum Sides { kAllSides = 15, kBottomSide = 8, kTopSide = 2 };
void DrawEdge(qm::DrawSurface& dc, const fmRect& rc, Edge edge, int32_t sides);

// A pen of the record's style, width and colour.
inline qm::SurfPen Pen(int32_t style, int32_t width, int32_t color)
{
    qm::SurfPen pen;
    pen.style = style;
    pen.width = width;
    pen.color = color;
    return pen;
}

inline qm::SurfBrush Solid(int32_t color)
{
    qm::SurfBrush brush;
    brush.kind = qm::SurfBrush::kSolid;
    brush.color = color;
    return brush;
}

// Exclusive-or white 5x5 squares centred on the points.
void XorSquares(qm::DrawSurface& dc, const std::vector<qm::SurfPoint>& centres);
// A selected horizontal line's squares at y, every 64 pixels from left + 64
// to short of its right end.
void XorLineMarks(qm::DrawSurface& dc, int32_t left, int32_t right, int32_t y);

} // namespace fmgraph
