// The chart model's charts: the price and volume charts, the indicator lines
// computed into work arrays, their captions and their recomputation.
#include "charts/Newvqchartgraph.h"

#include "ta/Fmaverage.h"
#include "ta/Fmbands.h"
#include "ta/Fmoscil.h"
#include "ta/Fmstats.h"
#include "ta/Fmtrend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Empty objects for library arguments that do not apply: the price chart has no series of its own,
// and most indicator lines are passed without bars.
const fmBars kNoBars{};
const fmArray kNoArray{};

// Describes the lines an indicator kind can draw. Names not given are null, and AddIndicator
// refuses a line whose name is null.
struct IndicatorInfo {
    int32_t id;
    const char* names[3]; // ChartName of lines 1..3
    int32_t style;
    int32_t scaleFlags;
};

constexpr IndicatorInfo kIndicators[] = {
    {kIndSMA, {"SMA"}, fmStyleLine, 0},
    {kIndWMA, {"WMA"}, fmStyleLine, 0},
    {kIndEMA, {"EMA"}, fmStyleLine, 0},
    {kIndRSI, {"RSI"}, fmStyleLine, 0},
    {kIndDMI, {"ADX", "DI+", "DI-"}, fmStyleLine, 0},
    {kIndKDJ, {"K", "D", "J"}, fmStyleLine, 0},
    {kIndRange, {"RI"}, fmStyleLine, 0},
    {kIndDPO, {"DPO"}, fmStyleLine, fmScaleZeroSym},
    {kIndSAR, {"SAR"}, fmStyleLine, 0},
    {kIndBollinger, {"BOL-H", "BOL-M", "BOL-L"}, fmStyleLine, 0},
    {kIndOBV, {"OBV"}, fmStyleLine, 0},
    {kIndMACD, {"DIF", "MACD", "DEA"}, fmStyleLine, fmScaleZeroSym},
    {kIndPROC, {"PROC"}, fmStyleLine, fmScaleZeroSym},
    {kIndCCI, {"CCI"}, fmStyleLine, 0},
    {kIndWilliamsR, {"WILLIAMS"}, fmStyleLine, 0},
    {kIndDX, {"DX"}, fmStyleLine, 0},
    {kIndVWAP, {"VWAP"}, fmStyleLine, 0},
    {kIndBIAS, {"BIAS"}, fmStyleLine, 0},
};

const IndicatorInfo* FindIndicator(int32_t id)
{
    for (const IndicatorInfo& info : kIndicators)
        if (info.id == id)
            return &info;
    return nullptr;
}

// Averages and BIAS hide their line and compute with period 1 while the bars
// do not reach the period.
bool ShortOfPeriod(const TIndicatorSpec& spec, int32_t bars)
{
    const bool averaging =
        spec.id == kIndSMA || spec.id == kIndWMA || spec.id == kIndEMA || spec.id == kIndBIAS;
    // Equality still counts as short: with 20 bars an SMA(20) stays hidden, and with 21 it
    // appears.
    return averaging && bars <= spec.period1;
}

std::string CaptionOf(const TIndicatorSpec& s)
{
    char text[100];
    switch (s.id) {
    case kIndSMA:
    case kIndWMA:
    case kIndEMA:
    case kIndBIAS:
    case kIndRSI:
    case kIndCCI:
    case kIndDX:
        std::snprintf(text, sizeof text, "%s(%d)", FindIndicator(s.id)->names[0], s.period1);
        break;
    case kIndWilliamsR:
        std::snprintf(text, sizeof text, "Williams R(%d)", s.period1);
        break;
    case kIndPROC:
        std::snprintf(text, sizeof text, "Price ROC(%d)", s.period1);
        break;
    case kIndDPO:
        std::snprintf(text, sizeof text, "DPO(%d)", s.period1);
        break;
    case kIndRange:
        std::snprintf(text, sizeof text, "Range Indicator(%d,%d)", s.period1, s.period2);
        break;
    case kIndSAR:
        std::snprintf(text, sizeof text, "SAR(%.30s,%.30s)", FormatParamValue(s.value1, 4).c_str(),
                      FormatParamValue(s.value2, 3).c_str());
        break;
    case kIndDMI:
        if (s.line == 1)
            std::snprintf(text, sizeof text, "ADX(%d)", s.period2);
        else
            std::snprintf(text, sizeof text, "%s", s.line == 2 ? "DI+" : "DI-");
        break;
    case kIndKDJ:
        if (s.line == 1)
            std::snprintf(text, sizeof text, "KDJ(%d,%d,%d) K", s.period1, s.period2, s.period3);
        else
            std::snprintf(text, sizeof text, "%s", s.line == 2 ? "D" : "J");
        break;
    case kIndBollinger:
        if (s.line == 1)
            std::snprintf(text, sizeof text, "BOL(%d,%.30s)(h)", s.period1,
                          FormatParamValue(s.value1, 3).c_str());
        else
            std::snprintf(text, sizeof text, "%s", s.line == 2 ? "BOL(m)" : "BOL(l)");
        break;
    case kIndMACD:
        if (s.line == 3)
            std::snprintf(text, sizeof text, "DEA(%d,%d,%d)", s.period1, s.period2, s.period3);
        else
            std::snprintf(text, sizeof text, "%s", s.line == 1 ? "DIF" : "MACD");
        break;
    default:
        std::snprintf(text, sizeof text, "%s", FindIndicator(s.id) ? FindIndicator(s.id)->names[0] : "");
    }
    return text;
}

TIndicatorSpec SpecOf(const TVQChartData& r)
{
    TIndicatorSpec s;
    s.id = r.ChartType;
    s.color = r.Color1;
    s.width = r.Weight;
    s.pattern = r.Pattern;
    s.value1 = r.ChartValue1;
    s.value2 = r.ChartValue2;
    s.period1 = r.ChartPeriod1;
    s.period2 = r.ChartPeriod2;
    s.period3 = r.ChartPeriod3;
    s.line = 1;
    if (const IndicatorInfo* info = FindIndicator(r.ChartType))
        for (int i = 0; i < 3; ++i)
            if (info->names[i] && std::strcmp(info->names[i], r.ChartName) == 0)
                s.line = i + 1;
    return s;
}

} // namespace

std::string FormatParamValue(double value, int n)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.18g", value);
    std::string s = text;
    const size_t point = s.find('.');
    // The count n includes the point, so n - 1 decimals remain, cut and not rounded: 2.999 with n
    // = 3 gives "2.99". A whole number such as 2 prints without a point and stays as it is.
    if (point != std::string::npos && s.size() > point + n)
        s.resize(point + n);
    return s;
}

// Indicators read from the settings, made again in their sub-windows over
// the loaded bars with fresh work arrays (a stored array number is not
// trusted). The price chart is made by the caller.
void TNewVQChartGraph::RebuildLoadedCharts()
{
    chartsPending_ = false;
    ApplyBaseChartStyle();
    for (int32_t n = 0; n < kMaxSubwins; ++n) {
        // Gaps close up: if the settings hold charts for sub-windows 0 and 2 only, those of 2 go
        // into sub-window 1. The target is fixed once per group, so charts stored together stay
        // together.
        const int32_t subwin = std::min(n, Graph.subwinCount);
        for (const TVQChartData& r : loadedCharts_[n]) {
            // A plug-in's charts come back only with their plug-in, and
            // restoring settings runs none.
            if (r.ChartType == kIndPrice || r.ChartType == kIndUserDefined || r.ChartType == kIndTradeSignal)
                continue;
            // Volume has no entry in the indicator table, so AddIndicator would refuse it. The -1
            // asks for a new chart with its own record.
            if (r.ChartType == kIndVolume)
                AddVolumeChart(subwin, -1, r.Color3);
            else
                AddIndicator(SpecOf(r), subwin);
        }
        loadedCharts_[n].clear();
    }
    // Heights come last, when the sub-windows they belong to have been made.
    RestoreSubwinHeights();
}

// The directional lines are shown with the bars they were computed on;
// every other indicator line with none.
const fmBars& TNewVQChartGraph::BarsShownWith(int32_t id) const
{
    return id == kIndDMI ? Bars : kNoBars;
}

// Fills `out` with one line of an indicator and returns 0, or an error code for the caller to
// handle. The shared priceField_ and scratch_ arrays are overwritten by each call, so no result
// may be left in them for later. Library functions that yield several lines get `out` for the
// wanted one and scratch arrays for the rest.
int TNewVQChartGraph::ComputeIndicator(const TIndicatorSpec& s, fmArray& out)
{
    const int32_t n = Bars.size;
    // The whole capacity is cleared, not just the bars in use, so no values of an earlier
    // indicator or a longer bar list remain. Without bars the empty array counts as success, which
    // lets charts be set up before data arrives.
    std::fill(out.data, out.data + out.max, 0.0);
    out.size = n;
    out.firstValid = 0;
    if (n <= 0)
        return 0;
    // Only the averages and BIAS fall back to period 1. The other kinds pass their own period on,
    // and any error from the library reaches the caller.
    const int32_t period = ShortOfPeriod(s, n) ? 1 : s.period1;
    fmArray& field = priceField_;
    CopyBarsField(MAPriceType, &field, &Bars);
    fmArray* sc = scratch_.data();
    switch (s.id) {
    case kIndSMA:
        return fmSimpleMA(&field, &out, period, 0);
    case kIndWMA:
        return fmWeightedMA(&field, &out, period, 0);
    case kIndEMA:
        return fmExpMA(&field, &out, period, 0);
    case kIndBIAS:
        return fmBIAS(&field, &out, period, 0);
    case kIndRSI:
        return fmRSI(&Bars.close, &out, s.period1, 0);
    case kIndCCI:
        return fmCCI(&Bars, &out, s.period1, 0);
    case kIndWilliamsR:
        return fmWilliamsR(&Bars, &out, s.period1, 0);
    case kIndDX:
        return fmDX(&Bars, &out, s.period1, 0);
    case kIndPROC:
        return fmRateOfChange(&Bars.close, &out, 100.0, s.period1, 0);
    case kIndOBV:
        return fmOBV(&Bars, &out, 0);
    case kIndVWAP:
        return fmVWAP(&Bars, &out, 0);
    case kIndDPO:
        return fmDPO(&Bars.close, &out, s.period1, 0);
    case kIndRange:
        return fmRangeIndicator(&Bars, &out, s.period1, s.period2, 0);
    case kIndSAR:
        return fmSAR(&Bars, &out, &sc[0], s.value1, s.value2, 0);
    case kIndDMI:
        if (s.line == 1)
            return fmADX(&Bars, &out, s.period1, s.period2, 0);
        // One call yields both directional lines, the plus line in the second argument and the
        // minus line in the third. Swapping `out` and the scratch array picks the one to keep.
        return s.line == 2 ? fmDI(&Bars, &out, &sc[0], s.period1, 0)
                           : fmDI(&Bars, &sc[0], &out, s.period1, 0);
    case kIndKDJ: {
        // %K, smoothed, and %D by exponential averages; J = 3K - 2D.
        if (s.line == 1)
            return fmStochasticOscillator(&Bars, &out, &sc[0], 0, s.period1, s.period2, s.period3, 0);
        if (s.line == 2)
            return fmStochasticOscillator(&Bars, &sc[0], &out, 0, s.period1, s.period2, s.period3, 0);
        const int32_t rc =
            fmStochasticOscillator(&Bars, &sc[0], &sc[1], 0, s.period1, s.period2, s.period3, 0);
        if (rc != 0)
            return rc;
        // With K = 80 and D = 70, J is 240 - 140 = 100. J can be used only where both inputs are
        // valid, hence the larger firstValid.
        for (int32_t i = 0; i < out.max; ++i)
            out.data[i] = 3 * sc[0].data[i] - 2 * sc[1].data[i];
        out.size = sc[0].size;
        out.firstValid = std::max(sc[0].firstValid, sc[1].firstValid);
        return 0;
    }
    case kIndBollinger: {
        fmArray* lines[3] = {&sc[0], &sc[1], &sc[2]};
        // The index needs a line from 1 to 3. AddIndicator checks this, and SpecOf yields nothing
        // else.
        lines[s.line - 1] = &out;
        return fmBollinger(&Bars, lines[0], lines[1], lines[2], s.value1, s.period1, 0);
    }
    case kIndMACD: {
        if (s.line == 2)
            return fmPriceOscillator(&Bars.close, &out, s.period1, s.period2, 0, 0);
        int32_t rc = fmPriceOscillator(&Bars.close, &sc[0], s.period1, s.period2, 0, 0);
        if (rc != 0)
            return rc;
        if (s.line == 3)
            return fmExpMA(&sc[0], &out, s.period3, 0);
        if ((rc = fmExpMA(&sc[0], &sc[1], s.period3, 0)) != 0)
            return rc;
        for (int32_t i = 0; i < out.max; ++i)
            out.data[i] = sc[0].data[i] - sc[1].data[i];
        // The loop fills only the data, so size and start are set by hand. The start is that of
        // the averaged line, as the subtraction needs both values.
        out.size = n;
        out.firstValid = sc[1].firstValid;
        return 0;
    }
    default:
        return -1;
    }
}

// Appends a chart to the sub-window and returns its position there, or the library's error code.
// Callers tell the two apart by the sign, and the position becomes the ChartNo by which records
// and captions find the chart.
int TNewVQChartGraph::AddLibraryChart(int32_t subwin, const fmArray* series, const fmBars* bars,
                                      int32_t style, int32_t scaleFlags, int32_t autoMin, int32_t color,
                                      int32_t width, int32_t penStyle)
{
    const int32_t rc = fmGraphChartAdd(&Graph, subwin, -1, scaleFlags, autoMin, 1, 0, 0, 0, series, bars,
                                       style, color, color, color, width, penStyle, 0);
    // This runs before the error check, so the sub-window may not exist yet if the library refused
    // the chart; hence the range test.
    if (subwin < Graph.subwinCount)
        Graph.subwins[subwin].showTitle = 1;
    if (rc != 0)
        return rc;
    SetYGrid(Grid.yWeight, Grid.yColor, Grid.yPattern);
    const int32_t position = Graph.subwins[subwin].charts.count - 1;
    if (Graph.subwins[0].charts.count > 0)
        fmGraphChartSetPrecision(&Graph, subwin, position, Decimals + 1, 0);
    return position;
}

// Works in a fixed order: check the request, take a work array, compute, add the library chart,
// then store the record and caption. The record comes last, so a failure leaves no entry for a
// chart that was never added. From the moment the array is taken, each failing path has to give it
// back.
int TNewVQChartGraph::AddIndicator(const TIndicatorSpec& spec, int32_t subwin)
{
    const IndicatorInfo* info = FindIndicator(spec.id);
    if (!info || spec.line < 1 || spec.line > 3 || !info->names[spec.line - 1])
        return -1;
    if (spec.period1 <= 0 && !spec.TakesNoPeriod())
        return -1;
    // A number past the end means the next new sub-window: asking for 5 while there are 2 gives
    // index 2.
    subwin = std::min(subwin, Graph.subwinCount);
    if (subwin >= kMaxSubwins)
        return -1;
    Slot* slot = SlotOf(subwin);
    if (!slot || slot->charts.size() >= kSlotListCapacity)
        return -1;
    const int32_t arrayNum = TakeWorkArray(-1);
    if (arrayNum < 0) {
        fmErrMessageBox(fmErrInvalidParm, "Error in AddIndicatorChart: no free work array");
        return -1;
    }
    fmArray& out = workArrays_[arrayNum];
    int32_t rc = ComputeIndicator(spec, out);
    if (rc != 0) {
        ReturnWorkArray(arrayNum);
        fmErrMessageBox(rc, ("Error in " + std::string(info->names[spec.line - 1])).c_str());
        return rc;
    }
    const bool dif = spec.id == kIndMACD && spec.line == 1;
    // The null pen goes only to the library. The record below keeps the requested pattern, so
    // UpdateIndicatorCharts can show the line once there are enough bars.
    const int32_t pattern = ShortOfPeriod(spec, Bars.size) ? qm::kPenNull : spec.pattern;
    const int32_t position =
        AddLibraryChart(subwin, &out, &BarsShownWith(spec.id), dif ? fmStyleHistogram : info->style,
                        info->scaleFlags, 1, spec.color, spec.width, dif ? 0 : pattern);
    if (position < 0) {
        ReturnWorkArray(arrayNum);
        fmErrMessageBox(position, "Error in fmGraphChartAdd Indicator");
        return position;
    }
    TVQChartData record{};
    // ChartNo must equal the chart's position in the library, because removal, changes and
    // recomputation look charts up by it.
    record.ChartNo = position;
    std::snprintf(record.ChartName, sizeof record.ChartName, "%s", info->names[spec.line - 1]);
    record.ChartPeriod = spec.period1;
    record.ChartType = spec.id;
    record.Color1 = record.Color2 = record.Color3 = spec.color;
    record.ArrayNum = arrayNum;
    record.Weight = spec.width;
    record.Pattern = spec.pattern;
    record.ChartPeriod1 = spec.period1;
    record.ChartPeriod2 = spec.period2;
    record.ChartPeriod3 = spec.period3;
    record.ChartValue1 = spec.value1;
    record.ChartValue2 = spec.value2;
    record.MAPriceType = MAPriceType;
    slot->charts.push_back(record);
    AddCaption(subwin, spec, arrayNum, position);
    return 0;
}

// Adds the text entry that belongs to a chart. Nothing is added while there are no bars, since the
// last value is read from index Bars.size - 1.
void TNewVQChartGraph::AddCaption(int32_t subwin, const TIndicatorSpec& spec, int32_t arrayNum,
                                  int32_t chartNo)
{
    Slot* slot = SlotOf(subwin);
    if (!slot || Bars.size <= 0 || slot->texts.size() >= kSlotListCapacity)
        return;
    TVQChartIndText text{};
    text.TextNo = static_cast<int32_t>(slot->texts.size());
    text.ChartType = spec.id;
    std::snprintf(text.Caption, sizeof text.Caption, "%s", CaptionOf(spec).c_str());
    text.Color = spec.color;
    text.ArrayNum = arrayNum;
    text.ChartNo = chartNo;
    // Number 100 stands for the volume of the bars and is not an index into the work arrays.
    // RefreshCaptions tests for the same number.
    text.LastValue =
        arrayNum == 100 ? Bars.volume.data[Bars.size - 1] : workArrays_[arrayNum].data[Bars.size - 1];
    slot->texts.push_back(text);
}

void TNewVQChartGraph::RefreshCaptions()
{
    for (int32_t sub = 0; sub < static_cast<int32_t>(subwinSlots_.size()); ++sub)
        for (TVQChartIndText& text : slots_[subwinSlots_[sub]].texts) {
            // The value shown is that of the cross-hair's bar, or of the last bar without a
            // cross-hair. A cross-hair at bar 150 over 120 bars reads bar 119. Without bars the
            // result is negative and the value becomes 0.
            const int32_t bar =
                crossHair_ && crossBar_ >= 0 ? std::min(crossBar_, Bars.size - 1) : Bars.size - 1;
            if (bar < 0)
                text.LastValue = 0;
            else if (text.ArrayNum == 100)
                text.LastValue = Bars.volume.data[bar];
            else if (text.ArrayNum >= 0 && text.ArrayNum < kWorkArrayCount)
                text.LastValue = workArrays_[text.ArrayNum].data[bar];
        }
}

int TNewVQChartGraph::AddBaseChart(int32_t decimals, int32_t priceStep)
{
    Slot* slot = SlotOf(0);
    if (!slot)
        return -1;
    // The price record is made once. A later call keeps it, with its weight and pattern, and draws
    // the chart again at position 0.
    if (slot->charts.empty()) {
        TVQChartData record{};
        record.ChartType = kIndPrice;
        record.Weight = 1;
        record.Color1 = UpColor;
        record.Color2 = DownColor;
        record.Color3 = ThirdColor;
        record.ArrayNum = -1;
        slot->charts.push_back(record);
    }
    const TVQChartData& record = slot->charts.front();
    double lowest = 0, highest = 0;
    // The view may reach past the data at both ends, for instance by the right margin, so the
    // range is held to existing bars. Otherwise both limits passed on are 0.
    if (Graph.tradeButtons && Bars.size > 0)
        fmBarStats(&Bars, &lowest, &highest, std::max(0, Graph.firstBar),
                   std::min(Graph.lastBar, Bars.size - 1));
    const int32_t rc =
        fmGraphChartAdd(&Graph, 0, 0, 0, 1, 1, lowest, highest, 0, &kNoArray, &Bars, MainChartStyle, UpColor,
                        DownColor, ThirdColor, record.Weight, record.Pattern, 0);
    if (rc != 0) {
        fmErrMessageBox(rc, "Error in fmGraphChartAdd BASE CHART");
        return rc;
    }
    fmGraphChartSetPrecision(&Graph, 0, 0, decimals, priceStep);
    Decimals = decimals;
    PriceStep = priceStep;
    SetYGrid(Grid.yWeight, Grid.yColor, Grid.yPattern);
    BaseChartAdded = true;
    Graph.subwins[0].showTitle = 1;
    // The price chart must be in place before other charts follow, as position 0 of the first
    // sub-window is treated as the price chart throughout. Decimals is also set by now, and
    // AddLibraryChart needs it for the precision of each line.
    if (chartsPending_)
        RebuildLoadedCharts();
    if (DefaultIndicatorsPending) {
        // The flag is cleared first, so the defaults are added once even if this method is called
        // again.
        DefaultIndicatorsPending = false;
        AddDefaultIndicators();
    }
    return 0;
}

void TNewVQChartGraph::AddDefaultIndicators()
{
    // Each group is added only if its sub-window is not there yet, so restored sub-windows are not
    // given a second volume or MACD chart. The averages have no such test.
    if (Graph.subwinCount < 2)
        AddVolumeChart(1, -1, 0xFF0000);
    if (Graph.subwinCount < 3) {
        const int32_t macd[] = {0x0080FF, 0x000080, 0x008000};
        for (int32_t line = 1; line <= 3; ++line)
            AddIndicator({kIndMACD, line, 12, 26, 9, 0, macd[line - 1]}, 2);
    }
    const int32_t periods[] = {5, 10, 15, 20, 25};
    const int32_t colours[] = {0x000080, 0xBA55D3, 0x008080, 0x800080, 0x808000};
    for (int i = 0; i < 5; ++i)
        AddIndicator({kIndSMA, 1, periods[i], 0, 0, 0, colours[i]}, 0);
    if (Graph.subwinCount >= 3) {
        // The total is shared out anew, half for the price and a quarter for each of the others:
        // 100 becomes 50, 25 and 25. Integer division may lose a little, as 10 becomes 5, 2 and 2.
        const int32_t s =
            Graph.subwins[0].heightWeight + Graph.subwins[1].heightWeight + Graph.subwins[2].heightWeight;
        Graph.subwins[0].heightWeight = s / 2;
        Graph.subwins[1].heightWeight = s / 4;
        Graph.subwins[2].heightWeight = s / 4;
    }
}

// With position -1 a new chart is appended and gets a record and a caption. With another position
// only the library's chart is set again, and the existing record is left alone.
int TNewVQChartGraph::AddVolumeChart(int32_t subwin, int32_t position, int32_t thirdColor)
{
    int32_t up = UpColor, down = DownColor, third = thirdColor;
    // The modes are tested in order, and the first that applies decides the colours. The caller's
    // third colour survives only if none of them does.
    if (Graph.candleMode != -1)
        third = ThirdColor;
    else if (TimeSharing)
        up = 255, down = 65280, third = ThirdColor;
    else if (TickChart)
        up = down = 0x0080FF, third = ThirdColor;
    subwin = std::min(subwin, Graph.subwinCount);
    if (subwin >= kMaxSubwins)
        return -1;
    const int32_t rc = fmGraphChartAdd(&Graph, subwin, position, 0, 0, 1, 0, 0, 0, &Bars.volume, &Bars,
                                       fmStyleHistogram, up, down, third, 1, 0xFFFF, 0);
    if (rc != 0) {
        fmErrMessageBox(rc, "Error in fmGraphChartAdd Volume");
        return rc;
    }
    Graph.subwins[subwin].showTitle = 1;
    SetYGrid(Grid.yWeight, Grid.yColor, Grid.yPattern);
    if (position != -1)
        return 0;
    Slot* slot = SlotOf(subwin);
    if (!slot || slot->charts.size() >= kSlotListCapacity)
        return -1;
    TVQChartData record{};
    record.ChartNo = Graph.subwins[subwin].charts.count - 1;
    std::snprintf(record.ChartName, sizeof record.ChartName, "Volume");
    record.ChartType = kIndVolume;
    // Volume is drawn straight from the bars and owns no work array. The negative number also
    // makes ChangeIndicator pass over this record.
    record.ArrayNum = -1;
    record.Color1 = up;
    record.Color2 = down;
    record.Color3 = third;
    record.Weight = 1;
    slot->charts.push_back(record);
    TIndicatorSpec spec;
    spec.id = kIndVolume;
    spec.color = third;
    AddCaption(subwin, spec, 100, record.ChartNo);
    return 0;
}

// Removes one chart together with its work array, captions and record. The sub-window index is not
// checked here, so callers must pass a valid one; a position without a record changes nothing.
void TNewVQChartGraph::RemoveChartAt(int32_t subwin, int32_t position)
{
    Slot& slot = slots_[subwinSlots_[subwin]];
    auto found = std::find_if(slot.charts.begin(), slot.charts.end(),
                              [&](const TVQChartData& r) { return r.ChartNo == position; });
    if (found == slot.charts.end())
        return;
    // The array number is read while `found` is still valid, as the erase below ends the
    // iterator's use.
    ReturnWorkArray(found->ArrayNum);
    std::erase_if(slot.texts, [&](const TVQChartIndText& t) { return t.ChartNo == position; });
    fmGraphChartRemove(&Graph, subwin, position);
    slot.charts.erase(found);
    // The remembered signal chart follows the same shift as the records: forgotten if it was the
    // one removed, one lower if it stood behind it. With charts 0 to 4, removing 2 turns 3 and 4
    // into 2 and 3.
    if (subwin == 0 && TradeSignalChart >= position)
        TradeSignalChart = TradeSignalChart == position ? -1 : TradeSignalChart - 1;
    // Keys stay equal to the library positions after every removal.
    for (TVQChartData& r : slot.charts)
        if (r.ChartNo > position)
            --r.ChartNo;
    for (TVQChartIndText& t : slot.texts)
        if (t.ChartNo > position)
            --t.ChartNo;
    for (size_t i = 0; i < slot.texts.size(); ++i)
        slot.texts[i].TextNo = static_cast<int32_t>(i);
}

// subwinSlots_ maps a sub-window's index to its slot. Erasing the entry moves later sub-windows
// down by one while their slots stay where they are, so their records need no change. The slot
// number is read first because the mapping is gone afterwards, and the emptied slot goes back for
// reuse.
void TNewVQChartGraph::RemoveSubwinAt(int32_t subwin)
{
    const int32_t slot = subwinSlots_[subwin];
    for (const TVQChartData& r : slots_[slot].charts)
        ReturnWorkArray(r.ArrayNum);
    slots_[slot] = Slot{};
    fmGraphSubwinRemove(&Graph, subwin);
    subwinSlots_.erase(subwinSlots_.begin() + subwin);
    freeSlots_.push_back(slot);
}

// Removes every chart of the same kind in the sub-window, not just the one named. The three MACD
// lines therefore go together, and so do all the simple averages over the price. The price chart
// itself is refused.
int TNewVQChartGraph::RemoveIndicator(int32_t subwin, int32_t position)
{
    if ((subwin == 0 && position == 0) || subwin < 0 || subwin >= static_cast<int32_t>(subwinSlots_.size()))
        return -1;
    Slot& slot = slots_[subwinSlots_[subwin]];
    auto found = std::find_if(slot.charts.begin(), slot.charts.end(),
                              [&](const TVQChartData& r) { return r.ChartNo == position; });
    if (found == slot.charts.end())
        return -1;
    // The kind is copied because the removals below invalidate `found`. Running backwards keeps
    // the remaining indexes valid while records are erased.
    const int32_t kind = found->ChartType;
    for (int32_t i = static_cast<int32_t>(slot.charts.size()) - 1; i >= 0; --i)
        if (slot.charts[i].ChartType == kind && !(subwin == 0 && slot.charts[i].ChartNo == 0))
            RemoveChartAt(subwin, slot.charts[i].ChartNo);
    if (Graph.subwins[subwin].charts.count == 0)
        RemoveSubwinAt(subwin);
    return 1;
}

int TNewVQChartGraph::ClearIndicators()
{
    if (!Graph.subwins)
        return 0;
    // Sub-windows go from the last, so no index shifts before it is used. The first one stays with
    // its price chart at position 0, which the loop below leaves out.
    while (Graph.subwinCount > 1)
        RemoveSubwinAt(Graph.subwinCount - 1);
    if (!subwinSlots_.empty())
        for (int32_t p = Graph.subwins[0].charts.count - 1; p >= 1; --p)
            RemoveChartAt(0, p);
    TradeSignalChart = -1;
    return 1;
}

// Gives an existing line new parameters and looks. Its kind and line number stay those of the
// record; the ones in `spec` are used only for the period check or not at all. Charts without a
// work array, such as price and volume, are not matched and yield -1.
int TNewVQChartGraph::ChangeIndicator(int32_t subwin, int32_t position, const TIndicatorSpec& spec)
{
    if (subwin < 0 || subwin >= static_cast<int32_t>(subwinSlots_.size()))
        return -1;
    Slot& slot = slots_[subwinSlots_[subwin]];
    for (TVQChartData& r : slot.charts) {
        if (r.ChartNo != position || r.ArrayNum < 0)
            continue;
        if (spec.period1 <= 0 && !spec.TakesNoPeriod())
            return -1;
        r.ChartPeriod = r.ChartPeriod1 = spec.period1;
        r.ChartPeriod2 = spec.period2;
        r.ChartPeriod3 = spec.period3;
        r.ChartValue1 = spec.value1;
        r.ChartValue2 = spec.value2;
        r.Color1 = r.Color2 = r.Color3 = spec.color;
        r.Weight = spec.width;
        r.Pattern = spec.pattern;
        for (TVQChartIndText& t : slot.texts)
            if (t.ChartNo == position) {
                // The caption is built from the updated record rather than from `spec`, so that it
                // names the line really shown.
                TIndicatorSpec caption = SpecOf(r);
                std::snprintf(t.Caption, sizeof t.Caption, "%s", CaptionOf(caption).c_str());
                t.Color = spec.color;
            }
        // Passing false sets the library charts again, which is how the new colours and width
        // reach them. All other indicators are recomputed as well.
        UpdateIndicatorCharts(false);
        return 0;
    }
    return -1;
}

int TNewVQChartGraph::ChangeVolumeChart(int32_t subwin, int32_t position, int32_t thirdColor)
{
    if (subwin < 0 || subwin >= static_cast<int32_t>(subwinSlots_.size()) ||
        position >= Graph.subwins[subwin].charts.count)
        return -1;
    Slot& slot = slots_[subwinSlots_[subwin]];
    for (TVQChartData& r : slot.charts) {
        if (r.ChartNo != position || r.ChartType != kIndVolume)
            continue;
        r.Color3 = thirdColor;
        // With a candle mode set, the drawn chart keeps its colour, and only the record and the
        // caption take the new one.
        if (Graph.candleMode == -1)
            Graph.subwins[subwin].charts.items[position].color3 = thirdColor;
        for (TVQChartIndText& t : slot.texts)
            if (t.ChartNo == position)
                t.Color = thirdColor;
        return 0;
    }
    return -1;
}

// Recomputes the indicator lines from the current bars. With inPlace the work arrays are refilled
// and the library's charts are left as they are; without it each chart is also set again at its
// own position.
void TNewVQChartGraph::UpdateIndicatorCharts(bool inPlace)
{
    for (int32_t sub = 0; sub < static_cast<int32_t>(subwinSlots_.size()); ++sub) {
        for (const TVQChartData& r : slots_[subwinSlots_[sub]].charts) {
            // A plug-in's outputs change only when it runs again.
            if (r.ChartType == kIndUserDefined)
                continue;
            if (r.ChartType == kIndTradeSignal) {
                if (sub == 0 && !inPlace)
                    AddTradeChartByNo(r.ChartNo);
                continue;
            }
            if (r.ChartType == kIndVolume && !inPlace) {
                fmChart chart{};
                if (fmGraphGetChart(&Graph, &chart, sub, r.ChartNo) == 0)
                    fmGraphChartAdd(&Graph, sub, r.ChartNo, chart.scaleFlags, chart.autoMin, chart.autoMax, 0,
                                    0, 0, &Bars.volume, &Bars, fmStyleHistogram, chart.color1, chart.color2,
                                    chart.color3, 1, 0xFFFF, 0);
                continue;
            }
            // This skips the price chart, and the volume chart during an in-place update, as
            // neither has a work array.
            if (r.ArrayNum < 0 || r.ArrayNum >= kWorkArrayCount)
                continue;
            const TIndicatorSpec spec = SpecOf(r);
            fmArray& out = workArrays_[r.ArrayNum];
            // A failed calculation shows no message here and leaves the library's chart entry as
            // it was; the remaining charts are still updated.
            if (ComputeIndicator(spec, out) != 0)
                continue;
            if (inPlace)
                continue;
            fmChart chart{};
            if (fmGraphGetChart(&Graph, &chart, sub, r.ChartNo) != 0)
                continue;
            // Decided anew each time, so an average hidden for want of bars appears once there are
            // more bars than its period, and hides again if the list shrinks.
            const int32_t pattern = ShortOfPeriod(spec, Bars.size) ? qm::kPenNull : r.Pattern;
            // Scale, style and selection are read back from the chart being replaced, so the
            // user's state survives. Colours, width and pattern come from the record, which
            // ChangeIndicator may just have altered.
            fmGraphChartAdd(&Graph, sub, r.ChartNo, chart.scaleFlags, chart.autoMin, chart.autoMax,
                            chart.minValue, chart.maxValue, chart.scaleChart, &out,
                            &BarsShownWith(r.ChartType), chart.style, r.Color1, r.Color2, r.Color3, r.Weight,
                            chart.style == fmStyleHistogram ? 0 : pattern, chart.selected);
            fmGraphChartSetPrecision(&Graph, sub, r.ChartNo, Decimals + 1, 0);
        }
    }
    // Captions come last because they read their values from the arrays just recomputed.
    RefreshCaptions();
}
