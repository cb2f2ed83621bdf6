/*
 * Translates between the chart's own state and the settings record the dialog edits. Reading
 * gathers the price chart's style, the interval and the grid into one record; applying writes back
 * only the group of the given page, then the unique-number choice. A style outside the list
 * travels as 0 and is replaced on the way back by the chart's present style, so confirming the
 * page does not change it.
 */
#include "charts/Mainchartsettings.h"

#include "charts/Chartperiod.h"
#include "charts/Newvqchart.h"
#include "core/Textids.h"

#include <cctype>

namespace {

// Both arrays run in the order of the dialog's list; a new style needs an entry at the same index
// in each.
constexpr int32_t kStyles[kMainChartStyleCount] = {fmStyleCandle, fmStyleLine, fmStyleOHLC};
constexpr TextId kStyleTexts[kMainChartStyleCount] = {txt::CandleStick, txt::Line, txt::Bars};
constexpr int32_t kLongestPeriod = 60;

} // namespace

int32_t MainChartStyleOfItem(int32_t item)
{
    return item >= 0 && item < kMainChartStyleCount ? kStyles[item] : 0;
}

TextId MainChartStyleText(int32_t style)
{
    for (int32_t i = 0; i < kMainChartStyleCount; ++i)
        if (kStyles[i] == style)
            return kStyleTexts[i];
    return txt::NoText;
}

TMainChartSettings ReadMainChartSettings(const TNewVQChart& chart)
{
    TMainChartSettings s;
    const TNewVQChartGraph& graph = *chart.Graph;
    TChartSettings price;
    if (graph.GetChartSettings(0, 0, price) == 0) {
        s.style = MainChartStyleText(price.style) != txt::NoText ? price.style : 0;
        s.up = price.color1;
        s.down = price.color2;
        s.outline = price.color3;
        s.width = price.width;
        s.penStyle = price.penStyle;
    }
    const TChartPeriod period = PeriodOfInterval(chart.Interval);
    s.seconds = period.seconds;
    s.number = period.number;
    s.background = graph.GetBackgroundColor();
    const fmGraph& g = graph.Graph;
    s.gridColor = g.vGridColor;
    s.xGrid = g.vGridWidth != 0;
    s.yGrid = g.subwinCount > 0 && g.subwins[0].leftGridWidth != 0;
    s.gridPenStyle = g.vGridStyle;
    // A dashed grid is one pixel wide.
    s.gridWidth = g.vGridStyle == 0 && g.vGridWidth > 0 ? g.vGridWidth : 1;
    s.flat = g.look3D == 0;
    s.showUniqueNo = chart.ShowUniqueNo;
    return s;
}

// Stops at the first character that is not a digit. The test on n comes before the multiplication
// and keeps it far from overflow: "123456789" ends as 123456, which the 1..60 check then refuses.
int32_t LeadingNumber(std::string_view text)
{
    int32_t n = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)) || n > 100000)
            break;
        n = n * 10 + (c - '0');
    }
    return n;
}

bool ApplyMainChartSettings(TNewVQChart& chart, TMainChartPage page, const TMainChartSettings& s)
{
    TNewVQChartGraph& graph = *chart.Graph;
    switch (page) {
    case TMainChartPage::Chart: {
        // A style the list does not offer stays as it is.
        TChartSettings price;
        const int32_t style =
            s.style ? s.style : (graph.GetChartSettings(0, 0, price) == 0 ? price.style : 0);
        graph.SetBaseChartStyle(style, s.up, s.down, s.outline, s.width, s.penStyle);
        break;
    }
    case TMainChartPage::Period:
        if (s.number < 1 || s.number > kLongestPeriod)
            return false;
        // Minutes become seconds here, so 5 minutes is passed as 300. The first false also takes
        // the chart out of time-sharing mode.
        chart.SetInterval(s.seconds ? s.number : s.number * 60, false, false);
        break;
    case TMainChartPage::Property: {
        graph.SetBackgroundColor(s.background);
        TGridStyle grid;
        grid.xColor = grid.yColor = s.gridColor;
        grid.xPattern = grid.yPattern = s.gridPenStyle;
        grid.xWeight = s.xGrid ? s.gridWidth : 0;
        grid.yWeight = s.yGrid ? s.gridWidth : 0;
        grid.apparence = s.flat ? 0 : 1;
        graph.SetGridStyle(grid);
        break;
    }
    }
    chart.ShowUniqueNo = s.showUniqueNo;
    return true;
}
