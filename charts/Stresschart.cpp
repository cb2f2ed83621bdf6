#include "charts/Stresschart.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "charts/Classictexts.h"

namespace {

constexpr int32_t kStressMaroon = 128;
constexpr int32_t kStressGreen = 32768;
constexpr int32_t kStressNavy = 8388608;

// Every how many bars a price label stands, for the number of bars shown.
int32_t StressLabelStep(int32_t shown)
{
    if (shown >= 80)
        return 29;
    if (shown >= 60)
        return 6;
    if (shown >= 40)
        return 4;
    if (shown >= 20)
        return 3;
    if (shown >= 10)
        return 2;
    return 1;
}

// A label starts this far left of its bar, and keeps this gap to the next.
constexpr int32_t kLabelLead = 16;
constexpr int32_t kLabelGap = 6;
// The cross-hair's readings keep this far from its lines.
constexpr int32_t kCrossTextGap = 2;
// The title, over the right axis, ends this far inside the graph's right edge.
constexpr int32_t kTitleMargin = 4;
constexpr const char* kTitle = "PRICE/P&L";

} // namespace

TStressChart::TStressChart()
{
    fmGraphInit(&graph_);
    (void)fmGraphSubwinAdd(&graph_, 0);
    // Room for every scenario, none of them computed yet.
    if (fmAllocBars(&bars_, kStressScenarios) == 0)
        (void)fmReSizeBars(&bars_, 0);
    ResetDisplay();
}

TStressChart::~TStressChart()
{
    fmGraphFree(&graph_);
    fmFreeBars(&bars_);
}

void TStressChart::ResetDisplay()
{
    graph_.barSpacing = 9;
    graph_.valueDigits = 12;
    graph_.dateLabels = 0;
    graph_.footer = 0;
    graph_.border = 0;
    graph_.separatorHeight = 10;
    graph_.frameColor = fmSysInactiveCaptionText;
    if (graph_.subwinCount > 0)
        graph_.subwins[0].showTitle = 1;
}

bool TStressChart::SetScenarios(const TStressResult& result)
{
    const int32_t n = static_cast<int32_t>(std::min<size_t>(result.prices.size(), kStressScenarios));
    for (int32_t i = 0; i < bars_.max; ++i) {
        bars_.open.data[i] = bars_.high.data[i] = bars_.low.data[i] = bars_.close.data[i] = 0;
        bars_.date.data[i] = bars_.volume.data[i] = 0;
    }
    for (int32_t i = 0; i < n; ++i) {
        const double total =
            i < static_cast<int32_t>(result.total.size()) ? static_cast<double>(result.total[i]) : 0;
        bars_.date.data[i] = i;
        bars_.volume.data[i] = result.prices[static_cast<size_t>(i)];
        bars_.open.data[i] = bars_.high.data[i] = bars_.low.data[i] = bars_.close.data[i] = total;
    }
    (void)fmReSizeBars(&bars_, n);
    priceTexts_.assign(result.priceTexts.begin(), result.priceTexts.begin() + n);
    if (!result.matched)
        return true;
    // A later run replaces the chart of the one before.
    if (Charted())
        (void)fmGraphChartRemove(&graph_, 0, 0);
    // No series of its own: the chart draws the bar set.
    const fmArray noSeries{};
    const int32_t code = fmGraphChartAdd(&graph_, 0, 0, 0, 2, 2, 0, 0, 0, &noSeries, &bars_, fmStyleCandle,
                                         kStressMaroon, kStressGreen, kStressNavy, 2, 0, 0);
    if (code != 0) {
        fmErrMessageBox(code, "Error in fmGraphChartAdd");
        return false;
    }
    return true;
}

void TStressChart::Resize(int32_t width, int32_t height)
{
    graph_.rcGraph.right = width;
    graph_.rcGraph.bottom = height;
    LimitLastBar();
}

void TStressChart::LimitLastBar()
{
    graph_.lastBar = std::min(graph_.lastBar, bars_.size + 5);
}

void TStressChart::Paint(qm::DrawSurface& surface)
{
    fmGraphPaint(&graph_, &surface);
    if (bars_.size <= 0 || graph_.subwinCount < 1)
        return;
    qm::SurfaceState state(surface);
    if (crossOn_)
        DrawCrosshair(surface);
    DrawPriceLabels(surface);
    surface.SetBrush({});
    surface.SetTextColor(0);
    surface.TextOut(TitleLeft(surface), graph_.rcGraph.top, kTitle);
}

int32_t TStressChart::TitleLeft(qm::DrawSurface& surface) const
{
    return graph_.rcGraph.right - kTitleMargin - surface.TextWidth(kTitle);
}

void TStressChart::DrawPriceLabels(qm::DrawSurface& surface)
{
    surface.SetBrush({});
    surface.SetTextColor(0);
    const int32_t first = std::max(graph_.firstBar, 0);
    const int32_t end = std::min({graph_.lastBar, bars_.size, static_cast<int32_t>(priceTexts_.size())});
    // Wide prices on narrow bars stand further apart than the bar count asks.
    int32_t widest = 0;
    for (int32_t bar = first; bar < end; ++bar)
        widest = std::max(widest, surface.TextWidth(priceTexts_[static_cast<size_t>(bar)]));
    const int32_t roomPerLabel = widest + kLabelGap;
    const int32_t spacing = std::max(graph_.barSpacing, 1);
    const int32_t step =
        std::max(StressLabelStep(graph_.lastBar - graph_.firstBar), (roomPerLabel + spacing - 1) / spacing);
    const int32_t top = graph_.subwins[0].rcSub.top;
    // Nothing runs into the title, nor into the label before it.
    const int32_t titleLeft = TitleLeft(surface);
    int32_t freeFrom = INT32_MIN;
    for (int32_t bar = first; bar < end; bar += step) {
        int32_t x = 0;
        int32_t y = 0;
        if (Charted() && fmGraphGetXYpos(&graph_, 0, 0, bar, 0, &x, &y) < 0)
            continue;
        const std::string& text = priceTexts_[static_cast<size_t>(bar)];
        // A label at an edge of the plot is shifted in to show whole.
        const int32_t width = surface.TextWidth(text);
        const int32_t left =
            std::max(std::min(x - kLabelLead, graph_.rcPlot.right - width), graph_.rcPlot.left);
        const int32_t right = left + width;
        if (left < freeFrom || right + kLabelGap > titleLeft)
            continue;
        surface.TextOut(left, top, text);
        freeFrom = right + kLabelGap;
    }
}

void TStressChart::DrawCrosshair(qm::DrawSurface& surface)
{
    surface.SetFont({.face = "Arial", .pixelHeight = 13});
    surface.SetPen({.color = graph_.subwins[0].backColor == 0 ? 0xFFFFFF : 0});
    surface.SetBrush({});
    surface.SetTextColor(0);
    const fmRect& g = graph_.rcGraph;
    const fmRect& plot = graph_.rcPlot;
    // Each reading stands beside its line inside the plot: past the plot's
    // edge it would be cut, or run into the value axis's labels.
    if (crossX_ >= g.left && crossX_ < g.right) {
        surface.Line(crossX_, g.top, crossX_, g.bottom);
        if (crossBar_ >= 0 && crossBar_ < static_cast<int32_t>(priceTexts_.size())) {
            const std::string& price = priceTexts_[static_cast<size_t>(crossBar_)];
            const int32_t width = surface.TextWidth(price);
            int32_t left = crossX_ + kCrossTextGap;
            if (left + width > plot.right)
                left = crossX_ - kCrossTextGap - width;
            surface.TextOut(std::max(left, plot.left), g.bottom - 20, price);
        }
    }
    if (crossY_ >= g.top && crossY_ < g.bottom) {
        surface.Line(g.left, crossY_, g.right, crossY_);
        const int32_t height = surface.Metrics().height;
        int32_t top = crossY_ + kCrossTextGap;
        if (top + height > plot.bottom)
            top = crossY_ - kCrossTextGap - height;
        surface.TextOut(plot.left, std::max(top, plot.top), crossText_);
    }
}

void TStressChart::ZoomIn()
{
    if (bars_.size <= 0 || graph_.barSpacing > 100)
        return;
    LimitLastBar();
    ++graph_.barSpacing;
}

void TStressChart::ZoomOut()
{
    if (bars_.size <= 0 || graph_.barSpacing <= 4)
        return;
    LimitLastBar();
    --graph_.barSpacing;
}

TStressScroll TStressChart::Scroll() const
{
    const int32_t n = graph_.lastBar - graph_.firstBar;
    if (n <= 0)
        return {};
    return {.shown = true,
            .largeChange = n,
            .position = graph_.lastBar,
            .minimum = n,
            .maximum = std::max(bars_.size + 5, graph_.lastBar)};
}

void TStressChart::ScrollTo(int32_t position)
{
    if (bars_.size > 0 && position != graph_.lastBar)
        graph_.lastBar = position;
}

void TStressChart::SnapCrossToBar(int32_t bar, int32_t& x, int32_t& y)
{
    crossBar_ = bar;
    (void)fmGraphGetXYpos(&graph_, 0, 0, bar, bars_.close.data[bar], &crossX_, &crossY_);
    crossText_ = FormatTrimmedReal(bars_.close.data[bar], 0);
    x = crossX_;
    y = crossY_;
}

bool TStressChart::KeyDown(TStressKey key, int32_t& x, int32_t& y)
{
    if (bars_.size <= 0)
        return false;
    const bool back = key == TStressKey::Left || key == TStressKey::Down;
    if (!crossOn_) {
        if (key == TStressKey::Up)
            ZoomIn();
        else if (key == TStressKey::Down)
            ZoomOut();
        else {
            const TStressScroll scroll = Scroll();
            if (scroll.shown)
                ScrollTo(std::clamp(scroll.position + (back ? -1 : 1), scroll.minimum, scroll.maximum));
        }
        return false;
    }
    if (back ? crossBar_ <= graph_.firstBar : crossBar_ >= graph_.lastBar || crossBar_ >= bars_.size - 1)
        return false;
    SnapCrossToBar(crossBar_ + (back ? -1 : 1), x, y);
    return true;
}

bool TStressChart::MouseMove(qm::DrawSurface& surface, int32_t x, int32_t y)
{
    if (!crossOn_ || bars_.size <= 0 || !Charted())
        return false;
    fmXYInfo info{};
    fmGraphGetXYinfo(&graph_, &surface, x, y, &info);
    const auto bar = static_cast<int32_t>(std::trunc(info.barPos));
    if (bar < 0 || bar >= bars_.size)
        return false;
    crossX_ = info.x;
    crossY_ = y;
    crossBar_ = bar;
    crossText_ = FormatTrimmedReal(info.rightValue, 0);
    return true;
}
