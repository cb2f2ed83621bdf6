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
// The cross-hair's readings keep this far from its lines; its price stands
// this far above the graph's foot.
constexpr int32_t kCrossTextGap = 2;
constexpr int32_t kCrossPriceRise = 20;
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
    const bool vertical = crossX_ >= g.left && crossX_ < g.right;
    const bool horizontal = crossY_ >= g.top && crossY_ < g.bottom;
    const TCrossReadings readings = PlaceCrossReadings(surface, vertical, horizontal);
    if (vertical)
        surface.Line(crossX_, g.top, crossX_, g.bottom);
    if (readings.price)
        surface.TextOut(readings.priceBox.left, readings.priceBox.top, *readings.price);
    if (horizontal) {
        surface.Line(g.left, crossY_, g.right, crossY_);
        surface.TextOut(readings.totalBox.left, readings.totalBox.top, crossText_);
    }
}

// Each reading stands whole inside the plot, clear of the lines and of the
// other: past the plot's edge it would be cut or run into the value axis's
// labels. The price stands beside the vertical line near the graph's foot,
// above the horizontal line where that would strike it through; the total
// under the horizontal line at the plot's left, above it at the plot's foot,
// and at the plot's right where the price already stands there.
TStressChart::TCrossReadings TStressChart::PlaceCrossReadings(qm::DrawSurface& surface, bool vertical,
                                                              bool horizontal) const
{
    const fmRect& plot = graph_.rcPlot;
    const int32_t height = surface.Metrics().height;
    const auto box = [height](int32_t left, int32_t top, int32_t width) {
        return fmRect{left, top, left + width, top + height};
    };
    TCrossReadings readings;
    if (vertical && crossBar_ >= 0 && crossBar_ < static_cast<int32_t>(priceTexts_.size())) {
        readings.price = &priceTexts_[static_cast<size_t>(crossBar_)];
        const int32_t width = surface.TextWidth(*readings.price);
        int32_t left = crossX_ + kCrossTextGap;
        if (left + width > plot.right)
            left = crossX_ - kCrossTextGap - width;
        int32_t top = graph_.rcGraph.bottom - kCrossPriceRise;
        if (horizontal && crossY_ >= top && crossY_ < top + height)
            top = crossY_ - kCrossTextGap - height;
        readings.priceBox = box(std::max(left, plot.left), top, width);
    }
    if (horizontal) {
        const int32_t width = surface.TextWidth(crossText_);
        int32_t top = crossY_ + kCrossTextGap;
        if (top + height > plot.bottom)
            top = crossY_ - kCrossTextGap - height;
        readings.totalBox = box(plot.left, std::max(top, plot.top), width);
        const fmRect& price = readings.priceBox;
        const fmRect& total = readings.totalBox;
        if (readings.price && price.left < total.right && total.left < price.right &&
            price.top < total.bottom && total.top < price.bottom)
            readings.totalBox = box(plot.right - width, total.top, width);
    }
    return readings;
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
