// The option stress test's picture: the total profit or loss of every
// scenario drawn by the technical-analysis graph (one short mark a scenario),
// the scenario prices written along the top, the title, the crosshair, and
// the zoom, scroll and arrow-key navigation over the 200 scenarios. The
// window hands it its size, the user's input and a surface to paint on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "charts/Stresstest.h"
#include "ta/Drawsurface.h"
#include "ta/Fmarray.h"
#include "ta/Fmgraph.h"

enum class TStressKey { Left, Right, Up, Down };

// The scroll bar over the bars; `shown` false leaves it as it is.
struct TStressScroll {
    bool shown = false;
    int32_t largeChange = 0;
    int32_t position = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
};

class TStressChart {
  public:
    TStressChart();
    ~TStressChart();
    TStressChart(const TStressChart&) = delete;
    TStressChart& operator=(const TStressChart&) = delete;

    // The display values set on every show.
    void ResetDisplay();
    // The scenarios of a computation: their prices, and the chart of the
    // total when a position was valued. False when the graph refused the chart.
    bool SetScenarios(const TStressResult& result);
    void Resize(int32_t width, int32_t height);
    void Paint(qm::DrawSurface& surface);

    void ZoomIn();
    void ZoomOut();
    TStressScroll Scroll() const;
    void ScrollTo(int32_t position);
    // An arrow key; true when the crosshair moved to (x, y), where the
    // mouse pointer belongs.
    bool KeyDown(TStressKey key, int32_t& x, int32_t& y);
    void ToggleCrosshair() { crossOn_ = !crossOn_; }
    // The mouse over the picture; true when the crosshair follows it.
    bool MouseMove(qm::DrawSurface& surface, int32_t x, int32_t y);

    int32_t BarCount() const { return bars_.size; }
    int32_t BarSpacing() const { return graph_.barSpacing; }
    int32_t FirstBar() const { return graph_.firstBar; }
    int32_t LastBar() const { return graph_.lastBar; }
    bool CrossOn() const { return crossOn_; }
    int32_t CrossBar() const { return crossBar_; }
    const std::string& CrossText() const { return crossText_; }
    bool Charted() const { return graph_.subwinCount > 0 && graph_.subwins[0].charts.count > 0; }
    double Total(int32_t bar) const { return bars_.close.data[bar]; }
    // The plot as last painted: the graph without its axes.
    const fmRect& PlotArea() const { return graph_.rcPlot; }

  private:
    void LimitLastBar();
    void SnapCrossToBar(int32_t bar, int32_t& x, int32_t& y);
    void DrawPriceLabels(qm::DrawSurface& surface);
    int32_t TitleLeft(qm::DrawSurface& surface) const;
    void DrawCrosshair(qm::DrawSurface& surface);
    // Where the cross-hair's price (under the vertical line) and total
    // (beside the horizontal one) stand.
    struct TCrossReadings {
        const std::string* price = nullptr; // none without a bar under the cross
        fmRect priceBox{};
        fmRect totalBox{};
    };
    TCrossReadings PlaceCrossReadings(qm::DrawSurface& surface, bool vertical, bool horizontal) const;

    fmGraph graph_{};
    fmBars bars_{};
    std::vector<std::string> priceTexts_;
    bool crossOn_ = false;
    int32_t crossX_ = 0;
    int32_t crossY_ = 0;
    int32_t crossBar_ = 0;
    std::string crossText_;
};
