/*
 * Carries indicator and main chart settings to the values a properties page shows, and applies a
 * confirmed page to the chart. ReadIndicatorPage or ResetIndicatorDefaults fills a page, and
 * ApplyIndicatorOk parses it, stores it and adds the indicator. Reading and storing both go
 * through PeriodSettings, so a box stands for the same setting both ways. Line styles bypass the
 * page: IndicatorLineStyle hands out pointers straight into the settings. The main chart goes
 * through ReadMainChart, ShowMainChartStyle and ApplyMainChart, whose page entries and widths must
 * stay exact inverses of each other.
 */
#include "charts/Classicindpro.h"

#include "charts/Classicshapeedit.h"
#include "ta/Fmgraph.h"

#include <algorithm>
#include <cstdio>

namespace {

// Every line a kind keeps a style for, whether or not the line list names it.
constexpr int32_t kStyledLinesMax = 5;

// Six significant digits without trailing zeros: 2.0 becomes "2" and 0.02 stays "0.02".
std::string IndProReal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// For kinds with one line; another index gives a style of null pointers, which callers must test
// before writing.
TIndLineStyle SingleLine(TSingleLineSet& line, int32_t index)
{
    if (index != 0)
        return {};
    return {&line.color, &line.linetype, &line.lineweight};
}

TIndLineStyle OneOfThree(int32_t (&color)[3], int32_t (&type)[3], int32_t (&width)[3], int32_t index)
{
    if (index < 0 || index > 2)
        return {};
    return {&color[index], &type[index], &width[index]};
}

// The period settings behind a kind's boxes, in the boxes' order.
std::vector<int32_t*> PeriodSettings(TIndicatorParams& p, int32_t kind)
{
    // The pointers lead into `p` and are valid only as long as it is. The length of the list is
    // the kind's number of period boxes.
    switch (kind) {
    case kKindSma:
    case kKindWma:
    case kKindEma: {
        // Relies on SMA, WMA and EMA being kinds 1, 2 and 3, in the order of the `ma` sets.
        int32_t(&period)[5] = p.ma[kind - 1].period;
        return {&period[0], &period[1], &period[2], &period[3], &period[4]};
    }
    case kKindRsi:
        return {&p.rsi.period};
    case kKindDmi:
        return {&p.dmiperiod[0], &p.dmiperiod[1]};
    case kKindBollinger:
        return {&p.bollingerperiod};
    case kKindMacd:
        return {&p.macdperiod[0], &p.macdperiod[1], &p.macdperiod[2]};
    case kKindKdj:
        return {&p.kdjperiod[0], &p.kdjperiod[1], &p.kdjperiod[2]};
    case kKindProc:
        return {&p.proc.period};
    case kKindRange:
        return {&p.riperiod[0], &p.riperiod[1]};
    case kKindCci:
        return {&p.cci.period};
    case kKindWilliamsR:
        return {&p.williamr.period};
    case kKindDpo:
        return {&p.dpo.period};
    case kKindDx:
        return {&p.dx.period};
    default:
        // Kinds without a period, such as volume, OBV and SAR, have no boxes.
        return {};
    }
}

// The boxes a kind's page starts with.
TIndPageValues DefaultPage(int32_t kind)
{
    TIndPageValues v;
    const auto periods = [&v](std::initializer_list<int32_t> list) {
        // Only the first boxes are written; the rest keep the page's initial values. The longest
        // list, for the averages, has five.
        std::copy(list.begin(), list.end(), v.period);
    };
    switch (kind) {
    case kKindSma:
    case kKindWma:
    case kKindEma:
        periods({5, 10, 20, 30, 60});
        break;
    case kKindRsi:
        periods({9});
        break;
    case kKindDmi:
        periods({14, 14});
        break;
    case kKindBollinger:
        periods({20});
        // The real-number boxes hold text, which ApplyIndicatorOk parses when the page is
        // confirmed.
        v.text[0] = "2";
        break;
    case kKindMacd:
        periods({12, 26, 9});
        break;
    case kKindKdj:
        periods({5, 3, 3});
        break;
    case kKindProc:
        periods({12});
        break;
    case kKindRange:
        periods({10, 10});
        break;
    case kKindCci:
    case kKindWilliamsR:
    case kKindDx:
        periods({14});
        break;
    case kKindDpo:
        periods({20});
        break;
    case kKindSar:
        v.text[0] = "0.02";
        v.text[1] = "0.2";
        break;
    default:
        break;
    }
    return v;
}

// Kinds whose last chart takes the product's precision after a new add.
bool TakesPrecision(int32_t kind)
{
    return kind != kKindVolume && kind != kKindDx && kind != kKindSar;
}

// Turns a line width of 1 to 5 into a list entry of 0 to 4. Widths outside that range land on the
// nearest end: 0 gives entry 0, 8 gives entry 4.
int32_t WidthEntry(int32_t width)
{
    return std::clamp(width - 1, 0, 4);
}

} // namespace

// The position of a name is the `line` that IndicatorLineStyle takes, so both must keep the same
// order.
std::vector<std::string> IndicatorLineNames(int32_t kind)
{
    switch (kind) {
    case kKindSma:
        return {"SMA1", "SMA2", "SMA3", "SMA4", "SMA5"};
    case kKindWma:
        return {"WMA1", "WMA2", "WMA3", "WMA4", "WMA5"};
    case kKindEma:
        return {"EMA1", "EMA2", "EMA3", "EMA4", "EMA5"};
    case kKindVolume:
        return {"Volume"};
    case kKindRsi:
        return {"Rsi"};
    case kKindDmi:
        return {"+DI", "-DI", "ADX"};
    case kKindBollinger:
        return {"Bollinger(High)", "Bollinger(Middle)", "Bollinger(Low)"};
    case kKindObv:
        return {"Obv"};
    case kKindMacd:
        return {"macd", "DEA", "DIF"};
    case kKindKdj:
        return {"%K", "%D", "J"};
    case kKindProc:
        return {"Price ROC"};
    case kKindRange:
        return {"Range Indicator"};
    case kKindCci:
        return {"CCI"};
    case kKindWilliamsR:
        return {"Williams %R"};
    case kKindDpo:
        return {"DPO"};
    case kKindDx:
        return {"Directional Movement Index"};
    case kKindSar:
        return {"SAR"};
    default:
        return {};
    }
}

// The pointers lead into `settings`, so writing through them changes the stored style at once. A
// null pointer means the line keeps no such attribute, and all three are null for a sub-window,
// kind or line that does not exist.
TIndLineStyle IndicatorLineStyle(TClassicSettings& settings, int32_t kind, int32_t subwin, int32_t line)
{
    if (subwin < 0 || subwin >= kClassicSubwins || line < 0)
        return {};
    TIndicatorParams& p = settings.ind[subwin];
    switch (kind) {
    case kKindSma:
    case kKindWma:
    case kKindEma: {
        TMovingAverageSet& ma = p.ma[kind - 1];
        // Negative lines were refused above, so only the upper end is left to check.
        if (line > 4)
            return {};
        return {&ma.color[line], &ma.linetype[line], &ma.lineweight[line]};
    }
    case kKindVolume:
        return line == 0 ? TIndLineStyle{&p.volumecolor, nullptr, nullptr} : TIndLineStyle{};
    case kKindRsi:
        return SingleLine(p.rsi, line);
    case kKindDmi:
        return OneOfThree(p.dmicolor, p.dmilinetype, p.dmilineweight, line);
    case kKindBollinger:
        return OneOfThree(p.bollingercolor, p.bollingerlinetype, p.bollingerlineweight, line);
    case kKindObv:
        return line == 0 ? TIndLineStyle{&p.obvcolor, &p.obvlinetype, &p.obvlineweight} : TIndLineStyle{};
    case kKindMacd:
        if (line > 2)
            return {};
        // The difference bars keep a colour only.
        if (line == 2)
            return {&p.macdcolor[2], nullptr, nullptr};
        return {&p.macdcolor[line], &p.macdlinetype[line], &p.macdlineweight[line]};
    case kKindKdj:
        return OneOfThree(p.kdjcolor, p.kdjlinetype, p.kdjlineweight, line);
    case kKindProc:
        return SingleLine(p.proc, line);
    case kKindRange:
        return line == 0 ? TIndLineStyle{&p.ricolor, &p.rilinetype, &p.rilineweight} : TIndLineStyle{};
    case kKindCci:
        return SingleLine(p.cci, line);
    case kKindWilliamsR:
        return SingleLine(p.williamr, line);
    case kKindDpo:
        return SingleLine(p.dpo, line);
    case kKindDx:
        return SingleLine(p.dx, line);
    case kKindSar:
        // SAR keeps two styles though only one line is named. ResetIndicatorDefaults reaches the
        // second one too.
        if (line > 1)
            return {};
        return {&p.sarcolor[line], &p.sarlinetype[line], &p.sarlineweight[line]};
    default:
        return {};
    }
}

int32_t IndicatorPeriodBoxes(int32_t kind)
{
    // The pointers are only counted, so a temporary set of parameters is enough.
    TIndicatorParams scratch{};
    return static_cast<int32_t>(PeriodSettings(scratch, kind).size());
}

// Must match the text boxes ReadIndicatorPage fills, since ApplyIndicatorOk parses exactly this
// many.
int32_t IndicatorTextBoxes(int32_t kind)
{
    return kind == kKindBollinger ? 1 : kind == kKindSar ? 2 : 0;
}

int32_t NewIndicatorTarget(const TClassicChartData& data, int32_t kind)
{
    // Averages, Bollinger bands and SAR go over the prices in sub-window 0.
    if (kind == kKindSma || kind == kKindWma || kind == kKindEma || kind == kKindBollinger ||
        kind == kKindSar)
        return 0;
    const fmGraph& g = data.graph;
    // The count is also the index after the last sub-window, so the result may name one that does
    // not exist yet: with two sub-windows it is 2.
    if (g.subwinCount < kClassicSubwins)
        return g.subwinCount;
    // With all sub-windows in use, the first one without charts is taken, and sub-window 1 if none
    // is empty. Sub-window 0 is passed over because it holds the prices.
    for (int32_t s = 1; s < kClassicSubwins; ++s)
        if (g.subwins[s].charts.count == 0)
            return s;
    return 1;
}

int32_t TargetOfEntry(const TClassicChartData& data, int32_t entry)
{
    // The entry after the last sub-window is allowed while there is room for a new one. With two
    // sub-windows entry 4 becomes 2; with five it stays 4.
    return std::clamp(entry, 0, std::min(data.graph.subwinCount, kClassicSubwins - 1));
}

// The number beside the unit choice, to be read together with PeriodInMinutes: 45 stays 45, 300
// becomes 5, and anything above 3600 shows as 60. A remainder is dropped, so 90 shows as 1.
int32_t ShownPeriod(int32_t period)
{
    if (period <= 0)
        return 0;
    if (period < 60)
        return period;
    if (period <= 3600)
        return period / 60;
    return 60;
}

bool PeriodInMinutes(int32_t period)
{
    return period >= 60;
}

// Turns the page's number back into seconds, at most 60 of either unit: 5 minutes give 300, 90
// minutes give 3600. 60 seconds give 60, which the page then shows as 1 minute.
int32_t ChosenPeriod(int32_t number, bool minutes)
{
    if (number <= 0)
        return 0;
    return minutes ? std::min(number, 60) * 60 : std::min(number, 60);
}

TIndPageValues ReadIndicatorPage(const TClassicSettings& settings, int32_t kind, int32_t subwin)
{
    TIndPageValues v;
    if (subwin < 0 || subwin >= kClassicSubwins)
        return v;
    // A copy, because PeriodSettings hands out writable pointers and `settings` is const.
    TIndicatorParams p = settings.ind[subwin];
    const std::vector<int32_t*> periods = PeriodSettings(p, kind);
    for (size_t i = 0; i < periods.size(); ++i)
        v.period[i] = *periods[i];
    if (const int32_t slot = PriceItemSlot(kind); slot >= 0)
        v.price = p.priceitemindex[slot];
    // The deviation is a float, and the six digits of IndProReal hide its rounding: 2.1 would
    // otherwise show as 2.0999999.
    if (kind == kKindBollinger)
        v.text[0] = IndProReal(static_cast<double>(p.bollingerdevi));
    if (kind == kKindSar) {
        v.text[0] = IndProReal(p.sarperiod[0]);
        v.text[1] = IndProReal(p.sarperiod[1]);
    }
    return v;
}

// Periods and texts are only returned for the page and wait for its confirmation. Line types,
// widths and the price field are written to the settings right away, and colours are left alone.
TIndPageValues ResetIndicatorDefaults(TClassicSettings& settings, int32_t kind, int32_t subwin)
{
    TIndPageValues v = DefaultPage(kind);
    if (subwin < 0 || subwin >= kClassicSubwins)
        return v;
    // Runs over every possible line; those the kind does not have give null pointers and are
    // passed over.
    for (int32_t line = 0; line < kStyledLinesMax; ++line) {
        const TIndLineStyle style = IndicatorLineStyle(settings, kind, subwin, line);
        if (style.type)
            *style.type = 0;
        if (style.width)
            *style.width = 1;
    }
    if (const int32_t slot = PriceItemSlot(kind); slot >= 0)
        settings.ind[subwin].priceitemindex[slot] = v.price;
    return v;
}

// Returns the error text of the first unreadable box. An empty string means the page was applied,
// or that kind or target was out of range and nothing was done.
std::string ApplyIndicatorOk(TClassicChart& chart, int32_t kind, int32_t target, const TIndPageValues& page,
                             bool editing, int32_t selSubwin, int32_t selIndex)
{
    if (kind < 1 || kind > kClassicKinds || target < 0 || target >= kClassicSubwins)
        return {};
    // All texts are parsed before the first setting is written, so a bad box leaves the settings
    // as they were.
    double texts[2] = {};
    for (int32_t i = 0; i < IndicatorTextBoxes(kind); ++i)
        if (std::string error = ReadRealField(page.text[i], texts[i]); !error.empty())
            return error;
    TClassicChartData& data = chart.Data();
    TIndicatorParams& p = data.settings.ind[target];
    // These pointers lead into the chart's own settings, so the assignments below store the page.
    const std::vector<int32_t*> periods = PeriodSettings(p, kind);
    for (size_t i = 0; i < periods.size(); ++i)
        *periods[i] = page.period[i];
    if (const int32_t slot = PriceItemSlot(kind); slot >= 0)
        p.priceitemindex[slot] = page.price;
    if (kind == kKindBollinger)
        p.bollingerdevi = static_cast<float>(texts[0]);
    if (kind == kKindSar) {
        p.sarperiod[0] = texts[0];
        p.sarperiod[1] = texts[1];
    }
    if (editing) {
        // The old charts go before the new ones are added. `selIndex` counts the charts as they
        // stand now, and removal drops every list entry of the kind, which would include new ones
        // in the same sub-window.
        RemoveSelectedIndicator(data, selSubwin, selIndex);
        if (chart.AddIndicator(kind, target) && kind == kKindDpo)
            chart.SetLastChartPrecision(target);
    } else if (SubwinShowsKind(data, target, kind)) {
        // A kind the target already shows is not added a second time.
        if (kind == kKindDpo)
            chart.SetLastChartPrecision(target);
    } else if (chart.AddIndicator(kind, target) && TakesPrecision(kind)) {
        // Only after a successful add is the last chart the new indicator's; after a refusal it
        // would belong to another one.
        chart.SetLastChartPrecision(target);
    }
    return {};
}

TMainChartValues ReadMainChart(const TClassicSettings& settings)
{
    TMainChartValues v;
    v.periodNumber = ShownPeriod(settings.charttime);
    v.minutes = PeriodInMinutes(settings.charttime);
    v.background = settings.backgroundcol;
    v.flat = settings.appearance == 0;
    v.xGrid = settings.xgridweight != 0;
    // Both grids share one width box. When both are shown, the y grid's width wins: weights 1 and
    // 3 give entry 2.
    if (v.xGrid)
        v.gridWidth = WidthEntry(settings.xgridweight);
    v.yGrid = settings.ygridweight != 0;
    if (v.yGrid)
        v.gridWidth = WidthEntry(settings.ygridweight);
    v.gridColor = settings.gridcolor;
    v.gridType = settings.gridtype;
    // A width counts only for line type 0, here and for the price line below.
    if (v.gridType != 0)
        v.gridWidth = 0;
    if (settings.charttime != 0) {
        // Chart styles 2 and 5 become page entries 1 and 2; every other style shows as entry 0.
        ShowMainChartStyle(settings, settings.chartstyle == 2 ? 1 : settings.chartstyle == 5 ? 2 : 0, v);
        return v;
    }
    // With a bar period of 0 the chart is fixed to the line style and uses entry 0 of the colours,
    // types and weights.
    v.style = 2;
    v.styleEnabled = false;
    v.up = settings.ChartCol[0][0];
    v.down = settings.ChartCol[0][1];
    v.outlineEnabled = false;
    v.lineType = settings.linetype[0];
    v.lineTypeEnabled = true;
    v.lineWidth = v.lineType == 0 ? WidthEntry(settings.lineweight[0]) : 0;
    return v;
}

void ShowMainChartStyle(const TClassicSettings& settings, int32_t style, TMainChartValues& values)
{
    // Page entries 0, 1 and 2 stand for chart styles 3, 2 and 5. The style number also indexes the
    // colours, line types and weights, so each style keeps its own look. ApplyMainChart holds the
    // same table.
    static constexpr int32_t kEntryOfStyle[] = {3, 2, 5};
    values.style = std::clamp(style, 0, 2);
    const int32_t entry = kEntryOfStyle[values.style];
    values.up = settings.ChartCol[entry][0];
    values.down = settings.ChartCol[entry][1];
    values.outline = settings.outlineCol;
    // Only style 3 has an outline and only style 5 a line type, so the other boxes are disabled.
    values.outlineEnabled = values.style == 0;
    values.lineTypeEnabled = values.style == 2;
    values.lineType = values.style == 2 ? settings.linetype[entry] : 0;
    values.lineWidth = values.lineType == 0 ? WidthEntry(settings.lineweight[entry]) : 0;
}

// Fills the page, which ApplyMainChart stores later, but resets the line weights in the settings
// at once. The style and the bar period are not touched.
void ResetMainChartDefaults(TClassicSettings& settings, TMainChartValues& values, int32_t windowColor,
                            int32_t greyTextColor)
{
    values.up = 255;
    values.down = 0xFF00;
    values.outline = 0;
    values.background = windowColor;
    values.gridColor = greyTextColor;
    values.xGrid = true;
    values.yGrid = false;
    values.gridType = 2;
    values.gridWidth = 0;
    std::fill(std::begin(settings.lineweight), std::end(settings.lineweight), 1);
}

void ApplyMainChart(TClassicChart& chart, const TMainChartValues& values)
{
    TClassicSettings& s = chart.Settings();
    s.backgroundcol = values.background;
    s.appearance = values.flat ? 0 : 1;
    // Adding 1 undoes WidthEntry, so 0 is free to mean that the grid is off.
    s.xgridweight = values.xGrid ? values.gridWidth + 1 : 0;
    s.ygridweight = values.yGrid ? values.gridWidth + 1 : 0;
    // With both grids off, the stored colour and type stay for the next time one is shown.
    if (s.xgridweight != 0 || s.ygridweight != 0) {
        s.gridcolor = values.gridColor;
        s.gridtype = values.gridType;
    }
    const int32_t width = values.lineWidth + 1;
    int32_t entry = 0;
    if (s.charttime != 0) {
        static constexpr int32_t kStyleOfEntry[] = {3, 2, 5};
        entry = kStyleOfEntry[std::clamp(values.style, 0, 2)];
        s.chartstyle = entry;
        // Outline and line type are stored only for the style that uses them, so a page with those
        // boxes disabled does not overwrite them.
        if (entry == 3)
            s.outlineCol = values.outline;
        if (entry == 5)
            s.linetype[entry] = values.lineType;
    } else {
        s.linetype[0] = values.lineType;
    }
    s.ChartCol[entry][0] = values.up;
    s.ChartCol[entry][1] = values.down;
    s.lineweight[entry] = width;
    chart.ApplyChartSettings();
    fmGraph& g = chart.Data().graph;
    // Without a price chart the settings are still stored; there is just nothing to restyle.
    if (g.subwinCount < 1 || g.subwins[0].charts.count < 1)
        return;
    // Fetched after ApplyChartSettings, so that the changes below land on the chart as that call
    // leaves it.
    fmChart& price = g.subwins[0].charts.items[0];
    // With a bar period of 0, `entry` is only an index and not a style, so the chart keeps the
    // style it has.
    if (s.charttime != 0)
        price.style = entry;
    price.color1 = values.up;
    price.color2 = values.down;
    if (entry == 3)
        price.color3 = values.outline;
    price.width = width;
    if (entry == 5 || s.charttime == 0)
        price.penStyle = values.lineType;
}
