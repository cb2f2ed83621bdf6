/*
 * Turns the list of indicator kinds kept per sub-window into calculated arrays, graph charts and
 * legend items, and keeps the three in step when something is rebuilt or removed. A build goes
 * from a settings row through BuildIndicator, which checks for legend room, fills the shared price
 * scratch array, calculates into fixed output slots and then numbers the new charts for the
 * legend. Mode 1 adds charts and legends; other modes only recalculate, so a mode 1 build has to
 * come first. User-defined lines are attached to sub-window 0 behind the listed kinds. Legends
 * refer to charts by index, so removals must renumber them.
 */
#include "charts/Classicindicators.h"

#include "charts/Classictexts.h"
#include "charts/Fmfunctions.h"
#include "charts/Newvqchartgraph.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"

#include <algorithm>
#include <cstdio>

namespace {

// Lies outside the output indexes, which start at 0, so it has to be tested before a source is
// used as an index.
constexpr int32_t kVolumeSource = -1;
// Limits the lines and the shapes separately, for each sub-window.
constexpr int kCopiedDrawingsMax = 50;

// One legend item of a kind: its text, which chart it names counted back
// from the sub-window's chart count after the build (1 the last), its
// colour and the output array (or the volume series) it reads.
struct LegendSpec {
    std::string text;
    // The chart index is the count minus this number: with 6 charts after the build, 3, 2 and 1
    // name the charts 3, 4 and 5.
    int32_t fromEnd;
    int32_t color;
    int32_t source;
};

// A format may use fewer than three numbers; printf ignores the arguments left over. Text longer
// than the buffer is cut.
std::string PrintedLegend(const char* format, int32_t a, int32_t b = 0, int32_t c = 0)
{
    char text[96];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// A period of 0 switches a line off, so only the other periods get a chart.
int32_t MovingAverageLines(const TMovingAverageSet& ma)
{
    return static_cast<int32_t>(
        std::count_if(std::begin(ma.period), std::end(ma.period), [](int32_t p) { return p != 0; }));
}

// The order of the items is the order in the legend and may differ from the order of the charts,
// which fromEnd gives. CaptureLegendValues finds an item again by its text, so the text must carry
// the same parameters in both calls.
std::vector<LegendSpec> KindLegends(int32_t kind, const TIndicatorParams& p)
{
    switch (kind) {
    case kKindSma:
    case kKindWma:
    case kKindEma: {
        static const char* const names[] = {"SMA(%d)", "WMA(%d)", "EMA(%d)"};
        const TMovingAverageSet& ma = p.ma[kind - 1];
        std::vector<LegendSpec> specs;
        // Counts down so that the first active line lies furthest from the end: periods 5, 0, 20
        // give SMA(5) the number 2 and output 0, and SMA(20) the number 1 and output 2.
        int32_t left = MovingAverageLines(ma);
        for (int32_t j = 0; j < 5; ++j)
            if (ma.period[j] != 0)
                specs.push_back(
                    {PrintedLegend(names[kind - 1], ma.period[j]), left--, ma.color[j], 5 * (kind - 1) + j});
        return specs;
    }
    case kKindVolume:
        return {{"Volume", 1, p.volumecolor, kVolumeSource}};
    case kKindRsi:
        return {{PrintedLegend("RSI(%d)", p.rsi.period), 1, p.rsi.color, 15}};
    case kKindDmi:
        return {{PrintedLegend("ADX(%d)", p.dmiperiod[1]), 1, p.dmicolor[2], 18},
                {"DI+", 3, p.dmicolor[0], 16},
                {"DI-", 2, p.dmicolor[1], 17}};
    case kKindBollinger:
        return {{"BOL(" + std::to_string(p.bollingerperiod) + "," +
                     FormatTrimmedReal(static_cast<double>(p.bollingerdevi), 3) + ")(h)",
                 3, p.bollingercolor[0], 19},
                {"BOL(m)", 2, p.bollingercolor[1], 20},
                {"BOL(l)", 1, p.bollingercolor[2], 21}};
    case kKindObv:
        return {{"OBV", 1, p.obvcolor, 22}};
    case kKindMacd:
        return {{PrintedLegend("DEA(%d,%d,%d)", p.macdperiod[0], p.macdperiod[1], p.macdperiod[2]), 1,
                 p.macdcolor[1], 24},
                {"MACD", 2, p.macdcolor[0], 23},
                {"DIF", 3, p.macdcolor[2], 25}};
    case kKindKdj:
        return {{PrintedLegend("KDJ(%d,%d,%d) K", p.kdjperiod[0], p.kdjperiod[1], p.kdjperiod[2]), 3,
                 p.kdjcolor[0], 26},
                {"D", 2, p.kdjcolor[1], 27},
                {"J", 1, p.kdjcolor[2], 28}};
    case kKindProc:
        return {{PrintedLegend("Price ROC(%d)", p.proc.period), 1, p.proc.color, 29}};
    case kKindRange:
        return {{PrintedLegend("Range Indicator(%d,%d)", p.riperiod[0], p.riperiod[1]), 1, p.ricolor, 30}};
    case kKindCci:
        return {{PrintedLegend("CCI(%d)", p.cci.period), 1, p.cci.color, 31}};
    case kKindWilliamsR:
        return {{PrintedLegend("Williams R(%d)", p.williamr.period), 1, p.williamr.color, 32}};
    case kKindDpo:
        return {{PrintedLegend("DPO(%d)", p.dpo.period), 1, p.dpo.color, 33}};
    case kKindDx:
        return {{PrintedLegend("DX(%d)", p.dx.period), 1, p.dx.color, 34}};
    case kKindSar:
        // The kind fills outputs 35 and 36, but only 35 has a legend item.
        return {
            {"SAR(" + FormatTrimmedReal(p.sarperiod[0], 4) + "," + FormatTrimmedReal(p.sarperiod[1], 3) + ")",
             1, p.sarcolor[0], 35}};
    default:
        return {};
    }
}

// The output arrays of a kind.
std::vector<int32_t> KindArrays(int32_t kind)
{
    // Indexed by the kind itself, hence the empty entry 0. Volume is empty too, since it shows the
    // bars' own series. With 18 entries the highest kind can be 17; a new kind needs an entry here
    // as well as a case in KindLegends and ComputeKind.
    static const std::vector<int32_t> table[] = {
        {},
        {0, 1, 2, 3, 4},
        {5, 6, 7, 8, 9},
        {10, 11, 12, 13, 14},
        {},
        {15},
        {16, 17, 18},
        {19, 20, 21},
        {22},
        {23, 24, 25},
        {26, 27, 28},
        {29},
        {30},
        {31},
        {32},
        {33},
        {34},
        {35, 36},
    };
    return kind >= 1 && kind <= kClassicKinds ? table[kind] : std::vector<int32_t>{};
}

// A sub-window that does not exist yet counts as empty, so loops running down from the last chart
// do nothing there. The index must not be negative.
int32_t SubwinChartCount(const TClassicChartData& data, int32_t subwin)
{
    return subwin < data.graph.subwinCount ? data.graph.subwins[subwin].charts.count : 0;
}

// Kinds that read `in` need data.scratch filled with their price series beforehand, which
// BuildIndicator does for the kinds PriceItemSlot knows. The output indexes must agree with
// KindArrays and with the sources in KindLegends.
void ComputeKind(TClassicChartData& data, int32_t kind, int32_t s, int32_t add)
{
    fmGraph* g = &data.graph;
    const fmBars* bars = &data.bars;
    const TIndicatorParams& p = data.settings.ind[s];
    fmArray* out = data.outputs[s];
    const fmArray* in = &data.scratch;
    switch (kind) {
    case kKindSma:
    case kKindWma:
    case kKindEma: {
        const TMovingAverageSet& ma = p.ma[kind - 1];
        for (int32_t j = 0; j < 5; ++j) {
            // KindLegends skips the same periods; if the two differed, legend items would point at
            // the wrong charts.
            if (ma.period[j] == 0)
                continue;
            CalcMovingAverage(g, in, &out[5 * (kind - 1) + j], ma.period[j], s, -1, ma.color[j], ma.color[j],
                              ma.lineweight[j], ma.linetype[j], kind, add);
        }
        return;
    }
    case kKindVolume:
        // The chart shows the bars' volume itself, so there is nothing to calculate when no chart
        // is added.
        if (add == 1)
            AddVolumeChart(g, &bars->volume, s, -1, p.volumecolor);
        return;
    case kKindRsi:
        CalcRSI(g, in, &out[15], p.rsi.period, s, -1, p.rsi.color, p.rsi.lineweight, p.rsi.linetype, add);
        return;
    case kKindDmi:
        CalcDMI(g, bars, &out[16], &out[17], &out[18], p.dmiperiod[1], p.dmiperiod[0], s, -1, p.dmicolor,
                p.dmilineweight, p.dmilinetype, add);
        return;
    case kKindBollinger:
        CalcBollinger(g, bars, &out[19], &out[20], &out[21], p.bollingerperiod, p.bollingerdevi, s, -1,
                      p.bollingercolor, p.bollingerlineweight, p.bollingerlinetype, add);
        return;
    case kKindObv:
        CalcOBV(g, bars, &out[22], s, -1, p.obvcolor, p.obvlineweight, p.obvlinetype, add);
        return;
    case kKindMacd:
        CalcMACD(g, in, &out[23], &out[24], &out[25], p.macdperiod, s, -1, p.macdcolor, p.macdlineweight,
                 p.macdlinetype, add);
        return;
    case kKindKdj:
        CalcKDJ(g, bars, &out[26], &out[27], &out[28], p.kdjperiod, s, -1, p.kdjcolor, p.kdjlineweight,
                p.kdjlinetype, add);
        return;
    case kKindProc:
        CalcPriceROC(g, in, &out[29], p.proc.period, s, -1, p.proc.color, p.proc.lineweight, p.proc.linetype,
                     add);
        return;
    case kKindRange:
        CalcRangeIndicator(g, bars, &out[30], p.riperiod, s, -1, p.ricolor, p.rilineweight, p.rilinetype,
                           add);
        return;
    case kKindCci:
        CalcCCI(g, bars, &out[31], p.cci.period, s, -1, p.cci.color, p.cci.lineweight, p.cci.linetype, add);
        return;
    case kKindWilliamsR:
        CalcWilliamsR(g, bars, &out[32], p.williamr.period, s, -1, p.williamr.color, p.williamr.lineweight,
                      p.williamr.linetype, add);
        return;
    case kKindDpo:
        CalcDPO(g, in, &out[33], p.dpo.period, s, -1, p.dpo.color, p.dpo.lineweight, p.dpo.linetype, add);
        return;
    case kKindDx:
        CalcDX(g, bars, &out[34], p.dx.period, s, -1, p.dx.color, p.dx.lineweight, p.dx.linetype, add);
        return;
    case kKindSar:
        CalcSAR(g, bars, &out[35], &out[36], p.sarperiod, s, -1, p.sarcolor, p.sarlineweight, p.sarlinetype,
                add);
        return;
    default:
        return;
    }
}

// Closes the gaps and fills the tail with zeros, because readers of a row stop at the first zero:
// without 6, the row 5, 6, 7, 6, 0 becomes 5, 7, 0, 0, 0.
void EraseKindEverywhere(int32_t (&row)[kClassicChartSlots], int32_t kind)
{
    int32_t* end = std::remove(std::begin(row), std::end(row), kind);
    std::fill(end, std::end(row), 0);
}

void ClearSelections(TClassicChartData& data)
{
    for (int32_t s = 0; s < data.graph.subwinCount; ++s) {
        fmSubwin& sub = data.graph.subwins[s];
        for (int32_t i = 0; i < sub.charts.count; ++i)
            sub.charts.items[i].selected = 0;
        for (int32_t i = 0; i < sub.lines.count; ++i)
            sub.lines.items[i].selected = 0;
        for (int32_t i = 0; i < sub.shapes.count; ++i)
            sub.shapes.items[i].selected = 0;
    }
}

// Used both for slots in a settings row and for chart indexes. The first two of sub-window 0 are
// thereby left out of building and removing indicators.
int32_t FirstIndicatorSlot(int32_t subwin)
{
    return subwin == 0 ? 2 : 0;
}

// Builds the list of one sub-window, each run of one kind once; kinds
// refused for want of legend room leave the list.
void BuildList(TClassicChartData& data, int32_t s, int32_t mode, bool onlyVolume)
{
    int32_t(&row)[kClassicChartSlots] = data.settings.chartnum[s];
    std::vector<int32_t> refused;
    // No kind is 0, since the loop ends there, so the first slot is not mistaken for a repeat.
    int32_t last = 0;
    for (int32_t i = FirstIndicatorSlot(s); i < kClassicChartSlots && row[i] != 0; ++i) {
        const int32_t kind = row[i];
        // The slots 1, 1, 1, 5 build kind 1 once and then kind 5. Only neighbours are compared: a
        // kind that returns after another one is built again.
        if (kind == last)
            continue;
        last = kind;
        if (onlyVolume && kind != kKindVolume)
            continue;
        if (!BuildIndicator(data, kind, s, mode))
            refused.push_back(kind);
    }
    // Erasing waits until the loop is over, since it shifts the very slots the loop is walking
    // through.
    for (int32_t kind : refused)
        EraseKindEverywhere(row, kind);
}

void RemoveChartsFrom(TClassicChartData& data, int32_t s)
{
    // Runs from the last chart down, so a removal does not shift the charts still to be visited.
    for (int32_t c = SubwinChartCount(data, s) - 1; c >= FirstIndicatorSlot(s); --c)
        RemoveGraphChart(&data.graph, s, c);
}

void AddNeededSubwins(TClassicChartData& data)
{
    // Finds the highest row in use and adds every sub-window up to it, also those with an empty
    // row between, because a row and its sub-window share one index. If only row 3 is filled, 1, 2
    // and 3 are added. Sub-window 0 is not created here.
    for (int32_t i = kClassicSubwins - 1; i >= 1; --i) {
        if (data.settings.chartnum[i][0] == 0)
            continue;
        for (int32_t s = 1; s <= i; ++s)
            if (s >= data.graph.subwinCount)
                AddGraphSubwin(&data.graph, s);
        break;
    }
    ApplyWinHeights(data);
}

// One colour per user-defined line (blue, fuchsia, olive, teal, maroon), so
// that lines shown together are told apart.
constexpr int32_t kUdfLineColors[kClassicUdfLines] = {0xFF0000, 0xFF00FF, 0x008080, 0x808000, 0x000080};

bool AttachUdfLine(TClassicChartData& data, int32_t slot)
{
    // The room is checked before the chart is added, so that no chart is left without a legend
    // item.
    if (data.legends[0].size() >= static_cast<size_t>(kClassicLegendMax)) {
        QueuePopupMsg(GetLangText(txt::IndicatorNoRoom), GetLangText(txt::ChartErrorTitle));
        return false;
    }
    const TClassicUdfLine& line = data.udfLines[slot];
    if (!AddUserLineChart(&data.graph, 0, &line.values, kUdfLineColors[slot]))
        return false;
    // The chart just added is the last one, hence count - 1. AddLegendItem marks the item as
    // belonging to no user line, so the slot is entered afterwards; the room check above makes
    // sure back() is this item.
    AddLegendItem(data, kUdfLineColors[slot], line.name, SubwinChartCount(data, 0) - 1, 0);
    data.legends[0].back().udfSlot = slot;
    return true;
}

} // namespace

// The kinds with a slot are those ComputeKind calculates from one chosen price series; for the
// rest, -1 means they read the bars directly. The slot is an index into priceitemindex.
int32_t PriceItemSlot(int32_t kind)
{
    switch (kind) {
    case kKindSma:
        return 0;
    case kKindWma:
        return 1;
    case kKindEma:
        return 2;
    case kKindRsi:
        return 3;
    case kKindMacd:
        return 4;
    case kKindProc:
        return 6;
    case kKindDpo:
        return 7;
    default:
        return -1;
    }
}

TClassicChartData::TClassicChartData()
{
    SetChartDefaults(settings, false);
    // The first line of sub-window 0 is the ticker line, which has its own tag.
    lineTags[0][0] = -1;
}

TClassicChartData::~TClassicChartData()
{
    // The graph goes first, as its charts hold copies of the records of arrays freed below.
    fmGraphFree(&graph);
    fmFreeBars(&bars);
    for (auto& sub : outputs)
        for (fmArray& array : sub)
            fmFreeArray(&array);
    fmFreeArray(&scratch);
    fmFreeArray(&tradeMarks);
    for (TClassicUdfLine& line : udfLines)
        fmFreeArray(&line.values);
}

// False means only that the legend had no room, and BuildList then erases the kind from its row.
// The steps depend on each other: room and arrays first, then the price series, the calculation,
// and last the legend, which needs the final number of charts.
bool BuildIndicator(TClassicChartData& data, int32_t kind, int32_t s, int32_t mode)
{
    // True, because an unknown kind was not refused; false would make BuildList erase it.
    if (kind < 1 || kind > kClassicKinds || s < 0 || s >= kClassicSubwins)
        return true;
    const std::vector<LegendSpec> specs = KindLegends(kind, data.settings.ind[s]);
    if (mode == 1) {
        // A kind gets all its items or none: with two places left, one that needs three is refused
        // before anything is added.
        if (data.legends[s].size() + specs.size() > static_cast<size_t>(kClassicLegendMax)) {
            QueuePopupMsg(GetLangText(txt::IndicatorNoRoom), GetLangText(txt::ChartErrorTitle));
            return false;
        }
        // Allocated for the bars' capacity, not their present number. Other modes write into these
        // arrays without allocating them.
        for (int32_t a : KindArrays(kind))
            fmReAllocArray(&data.outputs[s][a], data.bars.max);
    }
    if (const int32_t slot = PriceItemSlot(kind); slot >= 0) {
        // One scratch array serves all kinds, so it is refilled right before each calculation that
        // reads it.
        fmReAllocArray(&data.scratch, data.bars.size);
        CopyBarsField(data.settings.ind[s].priceitemindex[slot], &data.scratch, &data.bars);
    }
    ComputeKind(data, kind, s, mode);
    if (mode == 1) {
        // Must be counted after ComputeKind, since fromEnd counts back from the charts it has just
        // added.
        const int32_t n = SubwinChartCount(data, s);
        for (const LegendSpec& spec : specs)
            AddLegendItem(data, spec.color, spec.text, n - spec.fromEnd, s);
    }
    return true;
}

// With mode 1 charts and legends are made anew, otherwise the arrays are recalculated under the
// charts already there. Drawings are copied and put back only with mode 1 and keepDrawings, and
// only below sub-window 0.
void RebuildIndicators(TClassicChartData& data, int32_t mode, bool keepDrawings)
{
    if (mode == 1) {
        // Has to come before the build: old items would take up room and make BuildIndicator
        // refuse kinds.
        ClearLegends(data);
        ClearSelections(data);
    }
    for (int32_t s = 0; s < data.graph.subwinCount && s < kClassicSubwins; ++s) {
        std::vector<fmLine> lines;
        std::vector<fmShape> shapes;
        // After a failed read the copies are incomplete, so the drawings still in the graph are
        // neither cleared nor replaced.
        bool copied = true;
        const bool keep = mode == 1 && s > 0 && keepDrawings;
        // The copies are taken before the charts go, because removing charts may take drawings
        // along.
        if (keep) {
            const fmSubwin& sub = data.graph.subwins[s];
            for (int32_t i = 0; i < sub.lines.count && i < kCopiedDrawingsMax; ++i) {
                fmLine line{};
                if (fmGraphSubwinGetLine(&sub, &line, i) != fmOK) {
                    copied = false;
                    break;
                }
                lines.push_back(line);
            }
            for (int32_t i = 0; i < sub.shapes.count && i < kCopiedDrawingsMax; ++i) {
                fmShape shape{};
                if (fmGraphSubwinGetShape(&sub, &shape, i) != fmOK) {
                    copied = false;
                    break;
                }
                shapes.push_back(shape);
            }
        }
        if (mode == 1)
            RemoveChartsFrom(data, s);
        BuildList(data, s, mode, false);
        if (!keep || !copied)
            continue;
        // What the chart removal left is taken away too, so that every copy
        // returns at its own index.
        while (data.graph.subwins[s].lines.count > 0 && fmGraphLineRemove(&data.graph, s, 0) == fmOK) {
        }
        // Index 0 is removed again and again as the rest moves up; a failed removal ends the loop,
        // which would otherwise not finish.
        while (data.graph.subwins[s].shapes.count > 0 && fmGraphShapeRemove(&data.graph, s, 0) == fmOK) {
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            const fmLine& l = lines[i];
            // The tag tables go by index, so each line must return to its old place. After a
            // failure the following ones could no longer do so, and the loop stops.
            if (fmGraphLineAdd(&data.graph, s, static_cast<int32_t>(i), l.chart, l.value, l.color, l.width,
                               l.penStyle, l.selected, l.showValue) != fmOK)
                break;
        }
        for (size_t i = 0; i < shapes.size(); ++i) {
            const fmShape& sh = shapes[i];
            if (fmGraphShapeAdd(&data.graph, s, static_cast<int32_t>(i), sh.chart, sh.kind, sh.x1, sh.y1,
                                sh.x2, sh.y2, sh.color, sh.width, sh.penStyle, sh.selected, sh.extra1,
                                sh.extra2) != fmOK)
                break;
        }
    }
    // The removal above took the user lines' charts and their legend items as well. They come back
    // last, behind the listed kinds.
    if (mode == 1)
        AttachUdfLines(data);
}

// Clears nothing beforehand, so it expects empty legends and no indicator charts yet;
// RebuildIndicators is for later calls.
void BuildIndicatorsFirstTime(TClassicChartData& data)
{
    AddNeededSubwins(data);
    for (int32_t s = 0; s < kClassicSubwins && s < data.graph.subwinCount; ++s)
        BuildList(data, s, 1, false);
    AttachUdfLines(data);
}

void BuildVolumeFirstTime(TClassicChartData& data)
{
    // Sub-windows are added for all rows in use, also those without volume, which stay empty for
    // now.
    AddNeededSubwins(data);
    for (int32_t s = 0; s < kClassicSubwins && s < data.graph.subwinCount; ++s)
        BuildList(data, s, 1, true);
}

// The other kinds keep their place in the rows, and user lines keep their `shown` mark although
// their charts are removed, so a later RebuildIndicators with mode 1 brings them back.
void RebuildVolumeOnly(TClassicChartData& data)
{
    ClearLegends(data);
    ClearSelections(data);
    for (int32_t s = 0; s < kClassicSubwins && s < data.graph.subwinCount; ++s) {
        RemoveChartsFrom(data, s);
        BuildList(data, s, 1, true);
    }
}

// The first call for a slot adds chart and legend item, later ones refresh both in place. The
// values themselves are not touched here. False means an unknown slot or that the chart could not
// be attached.
bool ShowUdfLine(TClassicChartData& data, int32_t slot, const std::string& name)
{
    if (slot < 0 || slot >= kClassicUdfLines)
        return false;
    TClassicUdfLine& line = data.udfLines[slot];
    line.name = name;
    // Kept between 0 and the array's capacity: 500 bars with room for 300 values give 300.
    line.values.size = std::min(std::max(0, data.bars.size), line.values.max);
    line.values.firstValid = 0;
    if (!line.shown) {
        line.shown = true;
        // Without a sub-window the line only stays marked as shown, and AttachUdfLines adds its
        // chart later.
        if (data.graph.subwinCount < 1 || AttachUdfLine(data, slot))
            return true;
        line.shown = false;
        return false;
    }
    // The graph's chart holds a copy of the array record: it takes the new
    // number of values and the name.
    for (TLegendItem& item : data.legends[0]) {
        if (item.udfSlot != slot)
            continue;
        item.text = name;
        if (item.chart >= 0 && item.chart < SubwinChartCount(data, 0))
            data.graph.subwins[0].charts.items[item.chart].series = line.values;
    }
    return true;
}

// Takes the charts and legend items away but leaves the lines marked as shown, so that
// AttachUdfLines can restore them.
void DetachUdfLines(TClassicChartData& data)
{
    for (int32_t c = SubwinChartCount(data, 0) - 1; c >= FirstIndicatorSlot(0); --c) {
        const auto& items = data.legends[0];
        const bool udf = std::any_of(items.begin(), items.end(), [c](const TLegendItem& item) {
            return item.chart == c && item.udfSlot >= 0;
        });
        if (!udf)
            continue;
        // RemoveIndicatorChart clears the mark of the line it removes, so all marks are saved
        // before the call and put back after it.
        bool shown[kClassicUdfLines];
        for (int32_t i = 0; i < kClassicUdfLines; ++i)
            shown[i] = data.udfLines[i].shown;
        RemoveIndicatorChart(data, 0, c);
        for (int32_t i = 0; i < kClassicUdfLines; ++i)
            data.udfLines[i].shown = shown[i];
    }
}

// Does not check whether a line already has a chart, so the old charts must be gone first or a
// line would appear twice. A line that cannot be attached loses its mark.
void AttachUdfLines(TClassicChartData& data)
{
    if (data.graph.subwinCount < 1)
        return;
    for (int32_t slot = 0; slot < kClassicUdfLines; ++slot)
        if (data.udfLines[slot].shown && !AttachUdfLine(data, slot))
            data.udfLines[slot].shown = false;
}

int32_t ApplyWinHeights(TClassicChartData& data)
{
    for (int32_t s = 0; s < data.graph.subwinCount && s < kClassicSubwins; ++s)
        data.graph.subwins[s].heightWeight = data.settings.WinHeight[s];
    return data.graph.subwinCount;
}

bool AddLegendItem(TClassicChartData& data, int32_t color, const std::string& text, int32_t chart,
                   int32_t subwin)
{
    if (subwin < 0 || subwin >= kClassicSubwins ||
        data.legends[subwin].size() >= static_cast<size_t>(kClassicLegendMax))
        return false;
    // The value 0 makes LegendCaption print the text alone until a bar's value is captured; -1
    // says the item belongs to no user line.
    data.legends[subwin].push_back({chart, color, text, 0, -1});
    return true;
}

void ClearSubwinLegends(TClassicChartData& data, int32_t subwin)
{
    if (subwin >= 0 && subwin < kClassicSubwins)
        data.legends[subwin].clear();
}

void ClearLegends(TClassicChartData& data)
{
    for (int32_t s = 0; s < kClassicSubwins; ++s)
        ClearSubwinLegends(data, s);
}

// Items are matched by text, not by chart number: "RSI(14)" matches the RSI entry and reads output
// 15 at `bar`. If the parameters change without a rebuild, the text matches nothing and the item
// keeps its old value.
void CaptureLegendValues(TClassicChartData& data, int32_t bar)
{
    if (bar < 0 || bar >= data.bars.size)
        return;
    for (int32_t s = 0; s < kClassicSubwins; ++s) {
        if (data.legends[s].empty())
            continue;
        std::vector<LegendSpec> all;
        for (int32_t kind = 1; kind <= kClassicKinds; ++kind) {
            std::vector<LegendSpec> specs = KindLegends(kind, data.settings.ind[s]);
            all.insert(all.end(), specs.begin(), specs.end());
        }
        // Every moving-average period names its line, also a switched-off one.
        for (int32_t kind = kKindSma; kind <= kKindEma; ++kind) {
            static const char* const names[] = {"SMA(%d)", "WMA(%d)", "EMA(%d)"};
            for (int32_t j = 0; j < 5; ++j)
                all.push_back({PrintedLegend(names[kind - 1], data.settings.ind[s].ma[kind - 1].period[j]), 0,
                               0, 5 * (kind - 1) + j});
        }
        for (TLegendItem& item : data.legends[s]) {
            if (item.udfSlot >= 0 && item.udfSlot < kClassicUdfLines) {
                const fmArray& values = data.udfLines[item.udfSlot].values;
                // `bar` was checked against the number of bars, but this array may have less room;
                // the item then keeps its old value.
                if (values.data && bar < values.max)
                    item.value = values.data[bar];
                continue;
            }
            for (const LegendSpec& spec : all) {
                if (spec.text != item.text)
                    continue;
                const fmArray& source =
                    spec.source == kVolumeSource ? data.bars.volume : data.outputs[s][spec.source];
                if (source.data && bar < source.max)
                    item.value = source.data[bar];
                break;
            }
        }
    }
}

// Looks only as far as the first zero, which ends the row; for that reason kind 0 is no valid
// question.
bool SubwinShowsKind(const TClassicChartData& data, int32_t subwin, int32_t kind)
{
    if (subwin < 0 || subwin >= kClassicSubwins || kind == 0)
        return false;
    const int32_t(&row)[kClassicChartSlots] = data.settings.chartnum[subwin];
    const int32_t* end = std::find(std::begin(row), std::end(row), 0);
    return std::find(std::begin(row), end, kind) != end;
}

const fmArray* IndicatorOutput(const TClassicChartData& data, int32_t subwin, int32_t kind, int32_t line,
                               int32_t period)
{
    if (!SubwinShowsKind(data, subwin, kind))
        return nullptr;
    if (kind == kKindVolume)
        return line == 0 ? &data.bars.volume : nullptr;
    const std::vector<int32_t> arrays = KindArrays(kind);
    if (kind >= kKindSma && kind <= kKindEma) {
        const TMovingAverageSet& ma = data.settings.ind[subwin].ma[kind - 1];
        const int32_t* found = std::find(std::begin(ma.period), std::end(ma.period), period);
        // Without the test on the period, a search for 0 would find a switched-off line.
        if (line != 0 || period <= 0 || found == std::end(ma.period))
            return nullptr;
        return &data.outputs[subwin][arrays[static_cast<size_t>(found - std::begin(ma.period))]];
    }
    if (line < 0 || static_cast<size_t>(line) >= arrays.size())
        return nullptr;
    return &data.outputs[subwin][arrays[static_cast<size_t>(line)]];
}

std::string LegendCaption(const TLegendItem& item, int32_t decInPrice)
{
    if (item.value == 0.0)
        return item.text + " ";
    char value[64];
    // Two decimals more than the price has: 1.5 with two price decimals is written as 1.5000.
    std::snprintf(value, sizeof value, "%.*f", decInPrice + 2, item.value);
    return item.text + " " + value;
}

int32_t LegendX(int32_t subwin, int32_t number)
{
    // Number 1 stands at 365 in sub-window 0 and at 5 in the others, where number 2 follows at
    // 133.
    return subwin == 0 ? 110 * number + 255 : 128 * number - 123;
}

// Takes the kind out of the row and moves the rest up; the price and the trade marks cannot be
// dropped.
void DropIndicatorKind(TClassicChartData& data, int32_t subwin, int32_t kind)
{
    if (kind == kKindPrice || kind == kKindTradeMarks || subwin < 0 || subwin >= kClassicSubwins)
        return;
    int32_t(&row)[kClassicChartSlots] = data.settings.chartnum[subwin];
    // Only as many slots as there are charts are looked at, so this must run before the charts are
    // removed.
    const int32_t n = std::min(SubwinChartCount(data, subwin), kClassicChartSlots);
    int32_t* end = std::remove(row, row + n, kind);
    std::fill(end, row + n, 0);
}

// Removes one chart with its legend item but leaves the settings row alone, which is
// DropIndicatorKind's task.
void RemoveIndicatorChart(TClassicChartData& data, int32_t subwin, int32_t index)
{
    if (subwin < 0 || subwin >= kClassicSubwins || index < 0 || index >= SubwinChartCount(data, subwin))
        return;
    std::vector<TLegendItem>& items = data.legends[subwin];
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (it->chart == index) {
            // Otherwise the next AttachUdfLines would bring the removed line back.
            if (it->udfSlot >= 0 && it->udfSlot < kClassicUdfLines)
                data.udfLines[it->udfSlot].shown = false;
            // base() of a reverse iterator points one element further on, so the next one's base
            // is the item found.
            items.erase(std::next(it).base());
            break;
        }
    }
    // The graph closes the gap: after chart 3 goes, items for charts 4 and 5 must name 3 and 4.
    for (TLegendItem& item : items)
        if (item.chart > index)
            --item.chart;
    RemoveGraphChart(&data.graph, subwin, index);
}

// `index` picks the kind to drop from the row, whereas the charts removed are those marked as
// selected. The caller must therefore have selected the charts of that same kind.
void RemoveSelectedIndicator(TClassicChartData& data, int32_t subwin, int32_t index)
{
    if (subwin < 0 || subwin >= kClassicSubwins || index < 0 || index >= kClassicChartSlots)
        return;
    DropIndicatorKind(data, subwin, data.settings.chartnum[subwin][index]);
    // Runs downwards because each removal renumbers the charts above it.
    for (int32_t c = SubwinChartCount(data, subwin) - 1; c >= FirstIndicatorSlot(subwin); --c)
        if (data.graph.subwins[subwin].charts.items[c].selected)
            RemoveIndicatorChart(data, subwin, c);
}
