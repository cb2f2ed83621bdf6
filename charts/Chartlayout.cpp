// The chart model's layout and look: the value axis, chart styles and
// settings read by the settings dialog, grids, background, the remembered
// sub-window heights, the default layouts and the bar fill mode.
#include "charts/Newvqchartgraph.h"

#include "core/Commonio.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The price chart of the first sub-window; none before the first chart.
fmChart* BasePriceChart(fmGraph& graph)
{
    // Both counts are tested before the first item is addressed, so callers get nullptr when there
    // is no sub-window or it holds no chart, and must check for it.
    return graph.subwinCount > 0 && graph.subwins[0].charts.count > 0 ? &graph.subwins[0].charts.items[0]
                                                                      : nullptr;
}

// A price chart's up, down and third colours.
void SetPriceColors(fmChart& price, int32_t up, int32_t down, int32_t third)
{
    price.color1 = up;
    price.color2 = down;
    price.color3 = third;
}

} // namespace

void TNewVQChartGraph::SetAxisLabelWidth(int32_t n)
{
    Graph.valueDigits = n;
}

void TNewVQChartGraph::SetScalePosition(int32_t n)
{
    Graph.axisFlags = n;
}

// Changes the drawn chart only and leaves its record alone. A sub-window or chart number out of
// range gives -1 with nothing changed.
int TNewVQChartGraph::SetChartStyle(int32_t subwin, int32_t chart, int32_t style)
{
    if (subwin < 0 || subwin >= Graph.subwinCount || chart < 0 || chart >= Graph.subwins[subwin].charts.count)
        return -1;
    Graph.subwins[subwin].charts.items[chart].style = style;
    // Only the price chart's style in an ordinary chart is remembered. SetBackgroundColor and
    // ApplyBaseChartStyle read it back, so the line style forced on time-sharing and tick charts
    // must not overwrite it.
    if (!TimeSharing && !TickChart && subwin == 0 && chart == 0)
        MainChartStyle = MainChartStyle2 = style;
    return 0;
}

// Matches on ChartNo, not on the position in the list. The result points into the model's own
// records, so do not hold it across a change to them. The sub-window number goes to ChartData
// unchecked here.
const TVQChartData* TNewVQChartGraph::FindChartData(int32_t subwin, int32_t chart) const
{
    for (const TVQChartData& r : ChartData(subwin))
        if (r.ChartNo == chart)
            return &r;
    return nullptr;
}

// Joins two sources: name, periods and values come from the chart's record, while style, colours,
// width and pen come from the chart as it is drawn now. On -1 the caller's settings are left
// untouched.
int TNewVQChartGraph::GetChartSettings(int32_t subwin, int32_t chart, TChartSettings& out) const
{
    const TVQChartData* r = FindChartData(subwin, chart);
    // A record alone is not enough, because its number also indexes the drawn charts below.
    if (!r || chart >= Graph.subwins[subwin].charts.count)
        return -1;
    const fmChart& c = Graph.subwins[subwin].charts.items[chart];
    out.name = r->ChartName;
    out.period = r->ChartPeriod;
    out.style = c.style;
    out.color1 = c.color1;
    out.color2 = c.color2;
    out.color3 = c.color3;
    out.width = c.width;
    out.penStyle = c.penStyle;
    out.period1 = r->ChartPeriod1;
    out.period2 = r->ChartPeriod2;
    out.period3 = r->ChartPeriod3;
    out.value1 = r->ChartValue1;
    out.value2 = r->ChartValue2;
    return 0;
}

// Counts records, and an indicator has one record for each of its lines, so the default MACD
// counts as 3 and not 1.
int32_t TNewVQChartGraph::CountIndicatorCharts(int32_t type, int32_t subwin) const
{
    if (subwin < 0 || subwin > kMaxSubwins)
        return 0;
    const auto& charts = ChartData(subwin);
    return static_cast<int32_t>(std::count_if(charts.begin(), charts.end(),
                                              [type](const TVQChartData& r) { return r.ChartType == type; }));
}

int32_t TNewVQChartGraph::CountSelectedIndicator() const
{
    // GetSelection delivers the indicator type in id, which is what the count needs; field only
    // satisfies its signature.
    int32_t id = 0, field = 0;
    if (GetSelection(id, field) != 0)
        return 0;
    return CountIndicatorCharts(id, SelectedSubwin);
}

bool TNewVQChartGraph::IsChartOfIndicator(int32_t type, int32_t subwin, int32_t chart) const
{
    if (subwin < 0 || subwin > kMaxSubwins)
        return false;
    const TVQChartData* r = FindChartData(subwin, chart);
    return r && r->ChartType == type;
}

// The X grid is the set of vertical lines. Weight 0 hides them but leaves the previous colour and
// pattern in the graph.
void TNewVQChartGraph::SetXGrid(int32_t weight, int32_t color, int32_t pattern)
{
    Graph.vGridWidth = weight;
    if (weight != 0) {
        Graph.vGridColor = color;
        Graph.vGridStyle = pattern;
    }
}

// Left and right grids are kept alike. Only the sub-windows present at the time of the call are
// reached, and weight 0 again leaves colour and pattern as they were.
void TNewVQChartGraph::SetYGrid(int32_t weight, int32_t color, int32_t pattern)
{
    for (int32_t i = 0; i < Graph.subwinCount; ++i) {
        fmSubwin& s = Graph.subwins[i];
        s.leftGridWidth = s.rightGridWidth = weight;
        if (weight != 0) {
            s.leftGridColor = s.rightGridColor = color;
            s.leftGridStyle = s.rightGridStyle = pattern;
        }
    }
}

void TNewVQChartGraph::SetGridStyle(const TGridStyle& style)
{
    Grid = style;
    SetYGrid(style.yWeight, style.yColor, style.yPattern);
    SetXGrid(style.xWeight, style.xColor, style.xPattern);
    Graph.look3D = style.apparence;
}

// Recolours the drawn price chart without touching its record or the saved colours.
void TNewVQChartGraph::SetBackgroundColor(int32_t color)
{
    Background = color;
    Graph.backColor = color;
    Graph.titleBackColor = color;
    for (int32_t i = 0; i < Graph.subwinCount; ++i)
        Graph.subwins[i].backColor = color;
    // Only exact black counts as dark here; any other colour takes the system's window text colour
    // for the axis texts.
    const bool black = color == 0;
    Graph.valueFont.color = Graph.dateFont.color = black ? 0xFFFFFF : fmSysWindowText;
    // A third colour that would vanish into the background flips between white and black. Other
    // third colours stay. This has to precede the copies taken below, which use the flipped value.
    if (!black && ThirdColor == 0xFFFFFF)
        ThirdColor = 0;
    if (black && ThirdColor == 0)
        ThirdColor = 0xFFFFFF;
    int32_t style = MainChartStyle2, up = UpColor, down = DownColor, third = ThirdColor;
    if (TimeSharing || TickChart) {
        // Local copies are changed, so the ordinary chart's style and colours survive time-sharing
        // and tick mode. A tick chart on a light background ends with 0x008000 for up and down and
        // 0 for the third colour.
        style = fmStyleLine;
        up = down = third = black ? 0xFFFFFF : 0;
        if (!black && TickChart)
            up = down = 0x008000;
    }
    if (fmChart* price = BasePriceChart(Graph)) {
        price->style = style;
        SetPriceColors(*price, up, down, third);
    }
}

// Writes the look to the price chart's record, to the remembered colours and to the drawn chart,
// so that the three agree. Nothing happens unless the first record of the first sub-window is the
// price chart.
void TNewVQChartGraph::SetBaseChartStyle(int32_t style, int32_t up, int32_t down, int32_t third,
                                         int32_t width, int32_t penStyle)
{
    if (subwinSlots_.empty() || slots_[subwinSlots_[0]].charts.empty())
        return;
    TVQChartData& record = slots_[subwinSlots_[0]].charts.front();
    if (record.ChartType != kIndPrice)
        return;
    record.Color1 = up;
    record.Color2 = down;
    record.Color3 = third;
    record.Weight = width;
    record.Pattern = penStyle;
    // The single colour of a time-sharing or tick chart goes into the record and the drawing but
    // not into the remembered colours, which are needed when the ordinary chart returns.
    const bool ownColors = !TimeSharing && !TickChart;
    if (ownColors) {
        SavedUpColor = UpColor = up;
        SavedDownColor = DownColor = down;
        SavedThirdColor = ThirdColor = third;
    }
    if (fmChart* price = BasePriceChart(Graph)) {
        price->width = width;
        price->penStyle = penStyle;
        SetPriceColors(*price, up, down, third);
        SetChartStyle(0, 0, style);
    }
    // This must follow the assignments to UpColor and DownColor, since SetHollowBar reads both. A
    // non-zero mode passed back to it stays as it is.
    SetHollowBar(Graph.candleMode); // the volume charts follow the colours
}

// Works out the price chart's look from what was saved and hands it to SetBaseChartStyle. In an
// ordinary chart that call stores the result as the saved colours, so a default picked here is a
// saved colour from then on.
void TNewVQChartGraph::ApplyBaseChartStyle()
{
    const bool black = Graph.backColor == 0;
    int32_t style = MainChartStyle2;
    // A negative saved colour means none was chosen: 255 stands in for up, 65280 for down, and
    // white or black for the third, whichever contrasts with the background.
    int32_t up = SavedUpColor < 0 ? 255 : SavedUpColor;
    int32_t down = SavedDownColor < 0 ? 65280 : SavedDownColor;
    int32_t third = SavedThirdColor < 0 ? (black ? 0xFFFFFF : 0) : SavedThirdColor;
    if (TimeSharing || TickChart) {
        style = fmStyleLine;
        up = down = third = black ? 0xFFFFFF : 0;
        if (!black && TickChart)
            up = down = 0x008000;
    }
    // Narrows a view wider than the bars plus the right margin by moving its right end. With 120
    // bars and a view from 0 to 400, lastBar becomes 120 + kRightMarginBars.
    if (kRightMarginBars + Bars.size < Graph.lastBar - Graph.firstBar)
        Graph.lastBar = kRightMarginBars + Bars.size;
    if (subwinSlots_.empty() || slots_[subwinSlots_[0]].charts.empty())
        return;
    const TVQChartData record = slots_[subwinSlots_[0]].charts.front();
    SetBaseChartStyle(style, up, down, third, record.Weight, record.Pattern);
}

void TNewVQChartGraph::RememberSubwinHeights()
{
    // Cleared first, so entries past the present sub-windows read 0 instead of an old height.
    SubwinHeight.fill(0);
    for (int32_t i = 0; i < Graph.subwinCount && i < kMaxSubwins; ++i) {
        SubwinHeight[i] = Graph.subwins[i].heightWeight;
        DebugPrint("Up Subwin Heithe:%d, %d", i, SubwinHeight[i]);
    }
}

int32_t TNewVQChartGraph::RestoreSubwinHeights()
{
    for (int32_t i = 0; i < Graph.subwinCount && i < kMaxSubwins; ++i)
        Graph.subwins[i].heightWeight = SubwinHeight[i];
    return Graph.subwinCount;
}

// Works from the last sub-window down. The first loop ends only because RemoveSubwinAt takes its
// entry out of subwinSlots_; the second clears sub-windows the graph still has without a slot.
void TNewVQChartGraph::RemoveAllSubwins()
{
    while (!subwinSlots_.empty())
        RemoveSubwinAt(static_cast<int32_t>(subwinSlots_.size()) - 1);
    while (Graph.subwinCount > 0)
        fmGraphSubwinRemove(&Graph, Graph.subwinCount - 1);
    BaseChartAdded = false;
    TradeSignalChart = -1;
}

// Sub-window 0 holds the price chart and is refused with -1. The heights are remembered anew
// afterwards, so that they match the sub-windows that remain.
int TNewVQChartGraph::RemoveSubwin(int32_t subwin)
{
    if (subwin <= 0 || subwin >= static_cast<int32_t>(subwinSlots_.size()))
        return -1;
    RemoveSubwinAt(subwin);
    RememberSubwinHeights();
    return 0;
}

int TNewVQChartGraph::ResetCharts(bool withIndicators)
{
    // The default layout starts without the user's drawings.
    EraseAll();
    ClearIndicators();
    for (Slot& slot : slots_)
        slot.texts.clear();
    // Set before the charts are built but applied only by RestoreSubwinHeights at the end, once
    // the sub-windows exist to receive them.
    SubwinHeight = {400, 200, 200, 200, 200};
    DefaultIndicatorsPending = false;
    AddBaseChart(Decimals, PriceStep);
    if (withIndicators) {
        // Five SMA lines join the price chart in sub-window 0, one per period, each paired with
        // the colour at the same index.
        const int32_t periods[] = {5, 10, 15, 20, 25};
        const int32_t colours[] = {0x000080, 0xBA55D3, 0x008080, 0x800080, 0x808000};
        for (int i = 0; i < 5; ++i)
            AddIndicator({kIndSMA, 1, periods[i], 0, 0, 0, colours[i]}, 0);
    }
    AddVolumeChart(1, -1, 0xFF0000);
    if (withIndicators) {
        const int32_t colours[] = {0x808000, 0x000080, 0x008000};
        for (int32_t line = 1; line <= 3; ++line)
            AddIndicator({kIndMACD, line, 12, 26, 9, 0, colours[line - 1]}, 2);
    }
    RestoreSubwinHeights();
    return 0;
}

int TNewVQChartGraph::SetHollowBar(int32_t mode)
{
    // Mode 0 flips the sign and other values are taken as given, so repeated zeros go from -1 to 1
    // and back. A mode still at 0 has no sign to flip and becomes 1.
    Graph.candleMode = mode == 0 ? -Graph.candleMode : mode;
    if (Graph.candleMode == 0)
        Graph.candleMode = 1;
    // Volume charts take the price chart's colours in the filled mode.
    for (int32_t sub = 0; sub < Graph.subwinCount && sub < static_cast<int32_t>(subwinSlots_.size()); ++sub)
        for (const TVQChartData& r : slots_[subwinSlots_[sub]].charts)
            if (r.ChartType == kIndVolume && r.ChartNo < Graph.subwins[sub].charts.count) {
                // Only the drawn colours change. The record keeps the volume chart's own pair,
                // which mode -1 brings back.
                fmChart& c = Graph.subwins[sub].charts.items[r.ChartNo];
                c.color1 = Graph.candleMode != -1 ? UpColor : r.Color1;
                c.color2 = Graph.candleMode != -1 ? DownColor : r.Color2;
            }
    return 0;
}

int32_t TNewVQChartGraph::GetCrossHairBar() const
{
    if (!BaseChartAdded || Bars.size <= 0)
        return 0;
    // Without a cross-hair the newest bar is used. The clamp matters when the bar count has
    // dropped since the cross-hair was placed. The 0 returned above for an empty chart is also a
    // valid bar number.
    return crossHair_ && crossBar_ >= 0 ? std::min(crossBar_, Bars.size - 1) : Bars.size - 1;
}

int TNewVQChartGraph::GetLastClose(double* out) const
{
    if (!out || Bars.size <= 0)
        return -1;
    *out = fmRoundToStep(Bars.close.data[Bars.size - 1], Decimals, PriceStep);
    return 0;
}

// The destination needs kBarArrayBlock doubles for each series asked for, at most four, in the
// order open, high, low, close. Each series starts at its own block, however few bars there are.
void TNewVQChartGraph::CopyBarArrays(int32_t series, double* destination, int32_t& count) const
{
    const fmArray* fields[] = {&Bars.open, &Bars.high, &Bars.low, &Bars.close};
    // A model larger than a block hands over the block's worth only.
    const int32_t values = std::min(Bars.max, kBarArrayBlock);
    // Copies by capacity and not by size, so values past count are not bars and the caller must
    // stop at count.
    for (int32_t i = 0; i < std::min(series, 4); ++i)
        std::copy_n(fields[i]->data, values, destination + size_t(i) * kBarArrayBlock);
    count = std::min(Bars.size, values);
}

void TNewVQChartGraph::SetBars(const fmBars& bars)
{
    // When more bars come in than fit, the first ones are taken and the rest left out.
    const int32_t count = std::min(bars.size, Bars.max);
    ResizeBars(count);
    for (int k = 0; k < fmSeriesCount; ++k)
        std::copy_n(fmBarSeries(&bars, k)->data, count, fmBarSeries(&Bars, k)->data);
    AddBaseChart(Decimals, PriceStep);
    UpdateIndicatorCharts(false);
}

// Sums the half-open range from first up to but not including end, cut to the bars that exist.
// With 120 bars, 118 to 500 adds bars 118 and 119 only.
int32_t TNewVQChartGraph::SumVolume(int32_t first, int32_t end) const
{
    int32_t sum = 0;
    // The running sum is cut to a whole number after each bar, so fractions of a volume do not add
    // up.
    for (int32_t i = std::max(0, first); i < end && i < Bars.size; ++i)
        sum = static_cast<int32_t>(sum + Bars.volume.data[i]);
    return sum;
}
