/*
 * Holds a chart indicator's settings as a grid of text cells and writes them back to the chart's
 * graph. A static table describes each indicator's columns, default rows and fallback values.
 * Opening the grid first builds the columns from that table, then fills the rows either with
 * defaults for a new indicator or from the lines in the selected subwindow. Cells are addressed by
 * column kind, and access to a column the indicator lacks does nothing, so the fill code can treat
 * the indicators alike. Applying parses the cells again and adds lines or changes those whose
 * chart numbers are kept in the hidden column.
 */
#include "charts/Chartsettinggrid.h"

#include "charts/Newvqchart.h"
#include "core/Langtext.h"
#include "core/Textids.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

using Col = TSettingColumn;

// Paired by index with kMaPeriods: AddDefaultRows counts the periods and reads the colour at the
// same index, so the two lists need equal lengths. The BIAS lists follow the same rule.
constexpr int32_t kMaColors[] = {0x000080, 0xBA55D3, 0x008080, 0x800080, 0x808000};
constexpr int32_t kMaPeriods[] = {5, 10, 15, 30, 60};
constexpr int32_t kBiasColors[] = {0x00B2EE, 0xEEB422, 0xFF83FA};
constexpr int32_t kBiasPeriods[] = {6, 12, 24};
// Caps both PositionItems and DefaultPosition, which keeps the default position a valid index into
// the item list.
constexpr int32_t kPositionSubwins = 4;

// One default row: name, period (0 none) and colour.
struct DefaultRow {
    const char* name;
    int32_t period;
    int32_t color;
};

// Everything the grid knows of one indicator. The moving averages' rows
// are numbered ("SMA1" ..) and take their defaults from `applyColors` and
// `applyPeriods`, as an empty cell of any indicator's row does (the last
// entry for rows beyond them).
struct Indicator {
    int32_t id;
    TextId caption;
    // Also makes Apply read period1 from each row's own cell.
    bool period; // the parameter column
    // Paired by index with extraDefaults, so both need the same length.
    std::vector<Col> extras;
    std::vector<DefaultRow> rows;
    std::vector<std::string> extraDefaults; // row 0's extra cells
    // Must not be empty: Apply clamps the row to size() - 1, which would wrap around for an empty
    // list.
    std::vector<int32_t> applyColors;
    // Holds a single 0 where there is no parameter column, since it is then not read.
    std::vector<int32_t> applyPeriods;
    // Changing applies every row; otherwise only row 0's line.
    bool changeEveryRow;
};

// Indicators() copies these lists on its first call, so that call has to come after this file's
// static initialisation.
const std::vector<int32_t> kMaColorList(std::begin(kMaColors), std::end(kMaColors));
const std::vector<int32_t> kMaPeriodList(std::begin(kMaPeriods), std::end(kMaPeriods));

// Built once on the first call and not changed afterwards, so pointers into it from FindIndicator
// stay valid. The entries are positional and follow the field order of Indicator.
const std::vector<Indicator>& Indicators()
{
    // A default row and the fallback for an emptied cell are separate values and can differ: a new
    // kIndWilliamsR row starts with period 14, while an emptied period cell applies 12.
    static const std::vector<Indicator> table = {
        {kIndVolume,
         txt::ChartSettingVolume,
         false,
         {},
         {{"Volume", 0, 0xFF0000}},
         {},
         {0x800000},
         {0},
         true},
        {kIndSMA, txt::SimpleMa, true, {}, {}, {}, kMaColorList, kMaPeriodList, true},
        {kIndWMA, txt::WeightedMa, true, {}, {}, {}, kMaColorList, kMaPeriodList, true},
        {kIndEMA, txt::ExponentialMa, true, {}, {}, {}, kMaColorList, kMaPeriodList, true},
        {kIndRSI, txt::Rsi, true, {}, {{"RSI", 9, 0x008000}}, {}, {0x008000}, {9}, true},
        {kIndDMI,
         txt::Dmi,
         false,
         {Col::DXPeriod, Col::ADXPeriod},
         {{"ADX", 0, 0x008000}, {"+DI", 0, 0x000080}, {"-DI", 0, 0x800000}},
         {"14", "14"},
         kMaColorList,
         {0},
         true},
        {kIndBollinger,
         txt::BollingerBands,
         false,
         {Col::Devi, Col::Period},
         {{"High", 0, 0x008080}, {"Middle", 0, 0x008000}, {"Low", 0, 0x008080}},
         {"2", "20"},
         kMaColorList,
         {0},
         true},
        {kIndOBV, txt::Obv, false, {}, {{"OBV", 0, 0x808000}}, {}, {0x800000}, {0}, true},
        {kIndMACD,
         txt::Macd,
         false,
         {Col::Period, Col::Period1, Col::ExpMaPeriod1},
         {{"DIF", 0, 0x0080FF}, {"MACD", 0, 0x000080}, {"DEA", 0, 0x008000}},
         {"12", "26", "9"},
         kMaColorList,
         {0},
         true},
        {kIndKDJ,
         txt::Kdj,
         false,
         {Col::Term, Col::KSmooth, Col::DSmooth},
         {{"K", 0, 0x808000}, {"D ", 0, 0x000080}, {"J", 0, 0x008000}},
         {"5", "3", "3"},
         kMaColorList,
         {0},
         true},
        {kIndPROC, txt::PriceRoc, true, {}, {{"Proc", 14, 0x008000}}, {}, {0x800000}, {14}, false},
        {kIndRange,
         txt::RangeIndicator,
         false,
         {Col::StomPeriod, Col::Materm},
         {{"RI", 0, 0x008000}},
         {"10", "10"},
         {0x008000},
         {0},
         false},
        {kIndCCI, txt::CommodityChannelIndex, true, {}, {{"CCI", 14, 0x008000}}, {}, {0x800000}, {14}, false},
        {kIndWilliamsR,
         txt::WilliamsPercentR,
         true,
         {},
         {{"Williams %R", 14, 0x008000}},
         {},
         {0x008000},
         {12},
         false},
        {kIndDPO, txt::Dpo, true, {}, {{"DPO", 20, 0x008000}}, {}, {0x008000}, {20}, false},
        {kIndDX,
         txt::DirectionalMovementSystem,
         true,
         {},
         {{"DX", 14, 0x008000}},
         {},
         {0x008000},
         {12},
         false},
        {kIndSAR,
         txt::Sar,
         false,
         {Col::Step, Col::StepMax},
         {{"SAR", 0, 0x008000}},
         {"0.02", "0.2"},
         {0x008000},
         {0},
         false},
        {kIndVWAP, txt::Vwap, false, {}, {{"VWAP", 0, 0x0080FF}}, {}, {0x800000}, {0}, true},
        {kIndBIAS,
         txt::Bias,
         true,
         {},
         {},
         {},
         {std::begin(kBiasColors), std::end(kBiasColors)},
         {std::begin(kBiasPeriods), std::end(kBiasPeriods)},
         true},
    };
    return table;
}

// Returns null for an unknown id. BuildColumns and AddDefaultRows dereference the result unchecked
// and rely on Open having tested the id first.
const Indicator* FindIndicator(int32_t id)
{
    for (const Indicator& i : Indicators())
        if (i.id == id)
            return &i;
    return nullptr;
}

// The name the moving averages' rows are numbered after; null for others.
const char* NumberedName(int32_t id)
{
    switch (id) {
    case kIndSMA:
        return "SMA";
    case kIndWMA:
        return "WMA";
    case kIndEMA:
        return "EMA";
    case kIndBIAS:
        return "BIAS";
    default:
        return nullptr;
    }
}

// True for BIAS as well, because it has a numbered name, so Apply sets the price field for it too.
bool IsMovingAverage(int32_t id)
{
    return NumberedName(id) != nullptr;
}

// Parameters shared by every line of an indicator, typed in the first row.
bool IsSharedParameter(Col column)
{
    // The Range and SAR parameters are not listed here; CanEdit accepts those in any row, though
    // Apply still reads them from row 0.
    switch (column) {
    case Col::DXPeriod:
    case Col::ADXPeriod:
    case Col::Devi:
    case Col::Period:
    case Col::Period1:
    case Col::ExpMaPeriod1:
    case Col::Term:
    case Col::KSmooth:
    case Col::DSmooth:
        return true;
    default:
        return false;
    }
}

// Strips spaces only, not tabs. The result points into the caller's text, which is why callers
// keep Cell's returned string in a named local while they parse.
std::string_view Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace

// Widths 1 to 5 become pictures 0 to 4, and anything outside is clamped: 0 gives picture 0 and 9
// gives picture 4.
int32_t WidthPicture(int32_t width)
{
    return std::clamp(width, 1, 5) - 1;
}

// Pen styles 1 to 4 become pictures 5 to 8, following the five width pictures. Any other style
// gives picture 0, which is also the picture of width 1.
int32_t PenStylePicture(int32_t penStyle)
{
    return penStyle >= 1 && penStyle <= 4 ? penStyle + 4 : 0;
}

// Reverses WidthPicture; a picture outside 0 to 4, such as a pen style's, reads as width 1.
int32_t WidthOfPicture(int32_t picture)
{
    return picture >= 0 && picture <= 4 ? picture + 1 : 1;
}

// Reverses PenStylePicture: picture 6 gives style 2, and a width picture gives style 0.
int32_t PenStyleOfPicture(int32_t picture)
{
    return picture >= 5 && picture <= 8 ? picture - 4 : 0;
}

// For an unknown id this returns false and leaves the grid with no columns or rows. The columns
// must be built before the rows, because each row is created with columns_.size() cells.
bool TChartSettingGrid::Open(const TNewVQChart& chart, int32_t id, bool isNew)
{
    id_ = id;
    isNew_ = isNew;
    columns_.clear();
    rows_.clear();
    if (!FindIndicator(id))
        return false;
    BuildColumns();
    if (isNew)
        AddDefaultRows();
    else
        FillRowsFromCharts(chart);
    return true;
}

void TChartSettingGrid::BuildColumns()
{
    const Indicator& ind = *FindIndicator(id_);
    columns_.push_back(Col::Name);
    if (ind.period)
        columns_.push_back(Col::Parameter);
    columns_.push_back(Col::Color);
    // Volume gets no width or pattern column, so RowWidth returns 1, RowPenStyle returns 0 and
    // CanPickWidth refuses.
    if (id_ != kIndVolume) {
        columns_.push_back(Col::LineWeight);
        columns_.push_back(Col::LinePattern);
    }
    columns_.insert(columns_.end(), ind.extras.begin(), ind.extras.end());
    // Holds the chart number of the line a row stands for, or -1 for a row that has no line yet.
    columns_.push_back(Col::Hidden);
}

void TChartSettingGrid::AddDefaultRows()
{
    const Indicator& ind = *FindIndicator(id_);
    const char* numbered = NumberedName(id_);
    // Numbered indicators get one row per default period: five for SMA, three for BIAS. The others
    // get their listed rows.
    const size_t count = numbered ? ind.applyPeriods.size() : ind.rows.size();
    for (size_t i = 0; i < count; ++i) {
        rows_.emplace_back(columns_.size());
        const int32_t row = static_cast<int32_t>(i);
        const int32_t color = numbered ? ind.applyColors[i] : ind.rows[i].color;
        const int32_t period = numbered ? ind.applyPeriods[i] : ind.rows[i].period;
        SetCell(row, Col::Name, numbered ? numbered + std::to_string(i + 1) : ind.rows[i].name);
        if (ind.period)
            SetCell(row, Col::Parameter, std::to_string(period));
        SetCell(row, Col::Color, std::to_string(color));
        // For volume this and the next call have no effect, since SetCell ignores columns the grid
        // lacks.
        SetCell(row, Col::LineWeight, "0");
        SetCell(row, Col::LinePattern, "0");
        SetCell(row, Col::Hidden, "-1");
    }
    // Shared parameters are stored in row 0 only. This needs at least one default row, which each
    // table entry with extras has.
    for (size_t e = 0; e < ind.extras.size(); ++e)
        SetCell(0, ind.extras[e], ind.extraDefaults[e]);
}

void TChartSettingGrid::FillRowsFromCharts(const TNewVQChart& chart)
{
    const TNewVQChartGraph& graph = *chart.Graph;
    const int32_t subwin = graph.SelectedSubwin;
    // Copies of the records, so that sorting and cutting them leaves the graph's own data alone.
    std::vector<TVQChartData> lines;
    for (const TVQChartData& r : graph.ChartData(subwin))
        if (r.ChartType == id_)
            lines.push_back(r);
    std::sort(lines.begin(), lines.end(),
              [](const TVQChartData& a, const TVQChartData& b) { return a.ChartNo < b.ChartNo; });
    // Keeps the lines with the lowest chart numbers: three lines with a count of 2 leave the first
    // two. The max turns a negative count into 0 before the cast, where it would otherwise become
    // a huge size, and the min makes sure the list only shrinks.
    lines.resize(std::min(lines.size(), size_t(std::max(0, chart.CountSelectedIndicator()))));
    for (const TVQChartData& r : lines) {
        rows_.emplace_back(columns_.size());
        const int32_t row = RowCount() - 1;
        SetCell(row, Col::Name, r.ChartName);
        SetCell(row, Col::Parameter, std::to_string(r.ChartPeriod));
        // Volume's colour is shown from Color3, that of the other indicators from Color1.
        SetCell(row, Col::Color, std::to_string(id_ == kIndVolume ? r.Color3 : r.Color1));
        SetCell(row, Col::LineWeight, std::to_string(WidthPicture(r.Weight)));
        SetCell(row, Col::LinePattern, std::to_string(PenStylePicture(r.Pattern)));
        SetCell(row, Col::Hidden, std::to_string(r.ChartNo));
    }
    // With no matching line the grid still shows one blank row. Its empty hidden cell reads as -1
    // in Apply, so applying it changes no line.
    if (rows_.empty()) {
        rows_.emplace_back(columns_.size());
        return;
    }
    // The first line with a non-zero shared value supplies row 0's parameters. If none has one,
    // the cells stay blank and Apply falls back to its defaults.
    const auto params = std::find_if(lines.begin(), lines.end(), [](const TVQChartData& r) {
        return r.ChartPeriod1 != 0 || r.ChartPeriod2 != 0 || r.ChartPeriod3 != 0 || r.ChartValue1 != 0 ||
               r.ChartValue2 != 0;
    });
    if (params == lines.end())
        return;
    char value[32];
    // %g drops trailing zeros, so 2.0 shows as "2" and 0.02 as "0.02"; it keeps six significant
    // digits.
    const auto decimal = [&](double v) {
        std::snprintf(value, sizeof value, "%g", v);
        return std::string(value);
    };
    // Must assign the same period and value slots to the same columns as the switch in Apply, or
    // opening and applying would swap parameters.
    switch (id_) {
    case kIndDMI:
        SetCell(0, Col::DXPeriod, std::to_string(params->ChartPeriod1));
        SetCell(0, Col::ADXPeriod, std::to_string(params->ChartPeriod2));
        break;
    case kIndBollinger:
        SetCell(0, Col::Devi, decimal(params->ChartValue1));
        SetCell(0, Col::Period, std::to_string(params->ChartPeriod1));
        break;
    case kIndMACD:
        SetCell(0, Col::Period, std::to_string(params->ChartPeriod1));
        SetCell(0, Col::Period1, std::to_string(params->ChartPeriod2));
        SetCell(0, Col::ExpMaPeriod1, std::to_string(params->ChartPeriod3));
        break;
    case kIndKDJ:
        SetCell(0, Col::Term, std::to_string(params->ChartPeriod1));
        SetCell(0, Col::KSmooth, std::to_string(params->ChartPeriod2));
        SetCell(0, Col::DSmooth, std::to_string(params->ChartPeriod3));
        break;
    case kIndRange:
        SetCell(0, Col::StomPeriod, std::to_string(params->ChartPeriod1));
        SetCell(0, Col::Materm, std::to_string(params->ChartPeriod2));
        break;
    case kIndSAR:
        SetCell(0, Col::Step, decimal(params->ChartValue1));
        SetCell(0, Col::StepMax, decimal(params->ChartValue2));
        break;
    default:
        break;
    }
}

// Returns -1 when the current indicator has no such column; Cell, SetCell and the row readers all
// depend on that.
int32_t TChartSettingGrid::ColumnOf(TSettingColumn column) const
{
    const auto found = std::find(columns_.begin(), columns_.end(), column);
    return found == columns_.end() ? -1 : static_cast<int32_t>(found - columns_.begin());
}

// Returns an empty string for an absent column or a row out of range, which the parsing methods
// then treat as a blank cell.
std::string TChartSettingGrid::Cell(int32_t row, TSettingColumn column) const
{
    const int32_t c = ColumnOf(column);
    if (c < 0 || row < 0 || row >= RowCount())
        return {};
    return rows_[size_t(row)][size_t(c)];
}

// Silently ignores an absent column or a row out of range.
void TChartSettingGrid::SetCell(int32_t row, TSettingColumn column, const std::string& text)
{
    const int32_t c = ColumnOf(column);
    if (c >= 0 && row >= 0 && row < RowCount())
        rows_[size_t(row)][size_t(c)] = text;
}

// Tells whether a cell takes typed text. Name, colour, width, pattern and the hidden number do
// not.
bool TChartSettingGrid::CanEdit(int32_t row, TSettingColumn column) const
{
    if (row < 0 || row >= RowCount() || ColumnOf(column) < 0)
        return false;
    switch (column) {
    case Col::Parameter:
    case Col::StomPeriod:
    case Col::Materm:
    case Col::Step:
    case Col::StepMax:
        return true;
    default:
        return IsSharedParameter(column) && row == 0;
    }
}

// A width can be picked only while the pen style is 0. Asking for the style before checking the
// row is harmless, as an invalid row reads as style 0.
bool TChartSettingGrid::CanPickWidth(int32_t row) const
{
    return ColumnOf(Col::LineWeight) >= 0 && RowPenStyle(row) == 0 && row >= 0 && row < RowCount();
}

// The round trip through the pen style normalises the picture: 6 stays 6, while a width picture
// such as 3 is stored as 0. Choosing a style other than 0 also resets the width to picture 0,
// width 1, matching the rule in CanPickWidth.
void TChartSettingGrid::SetPenStylePicture(int32_t row, int32_t picture)
{
    SetCell(row, Col::LinePattern, std::to_string(PenStylePicture(PenStyleOfPicture(picture))));
    if (PenStyleOfPicture(picture) != 0)
        SetCell(row, Col::LineWeight, "0");
}

TextId TChartSettingGrid::CaptionText() const
{
    const Indicator* ind = FindIndicator(id_);
    return ind ? ind->caption : txt::NoText;
}

TextId TChartSettingGrid::TitleText(TSettingColumn column) const
{
    switch (column) {
    case Col::Name:
        return txt::ChartSettingIndicator;
    case Col::Parameter:
        return txt::ChartSettingPeriod;
    case Col::Color:
        return txt::Color;
    case Col::LineWeight:
        return txt::LineWidth;
    case Col::LinePattern:
        return txt::LineType;
    case Col::DXPeriod:
        return txt::DxPeriod;
    case Col::ADXPeriod:
        return txt::AdxPeriod;
    case Col::Devi:
        return txt::Devi;
    case Col::Period:
        // Bollinger has a single period, whereas MACD uses this column for the first of two, hence
        // the different titles.
        return id_ == kIndBollinger ? txt::ChartSettingPeriod : txt::Period1;
    case Col::Period1:
        return txt::Period2;
    case Col::ExpMaPeriod1:
        return txt::ExpMAPeriod;
    case Col::Term:
        return txt::SlowSt;
    case Col::KSmooth:
        return txt::KSmoothing;
    case Col::DSmooth:
        return txt::DSmoothing;
    case Col::StomPeriod:
        return txt::StochasticPeriod;
    case Col::Materm:
        return txt::MovingAveragePeriod;
    case Col::Step:
        return txt::InitialStepValue;
    case Col::StepMax:
        return txt::MaxStepValue;
    case Col::Hidden:
        return txt::NoText;
    }
    return txt::NoText;
}

// An item's index is the position it stands for: 0 is the main window and i is subwindow i, up to
// four.
std::vector<std::string> TChartSettingGrid::PositionItems(int32_t subwinCount) const
{
    std::vector<std::string> items{GetLangText(txt::AddIndicatorMainWindow)};
    const int32_t n = std::clamp(subwinCount, 0, kPositionSubwins);
    for (int32_t i = 1; i <= n; ++i) {
        char text[96];
        // Limiting the translated text to 50 bytes leaves room in the buffer for the space, the
        // number and the terminator.
        std::snprintf(text, sizeof text, "%.50s %d", GetLangText(txt::AddIndicatorSubWindow), i);
        items.emplace_back(text);
    }
    return items;
}

// SMA and Bollinger default to the main window, the others to the last subwindow listed: 2
// subwindows give 2, and 6 give 4.
int32_t TChartSettingGrid::DefaultPosition(int32_t subwinCount) const
{
    if (id_ == kIndSMA || id_ == kIndBollinger)
        return 0;
    return std::clamp(subwinCount, 0, kPositionSubwins);
}

// Only a blank cell yields the fallback. Other text is read as far as it is a number: "12x" gives
// 12, while "abc" or a number too large for int32_t gives 0.
int32_t TChartSettingGrid::IntCell(int32_t row, TSettingColumn column, int32_t fallback) const
{
    const std::string text = Cell(row, column);
    const std::string_view digits = Trimmed(text);
    if (digits.empty())
        return fallback;
    int32_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// Stricter than IntCell: the whole text must be a finite number, so "0.02x" and "inf" give NAN,
// which Apply turns into a refusal. A blank cell still yields the fallback.
double TChartSettingGrid::DecimalCell(int32_t row, TSettingColumn column, double fallback) const
{
    const std::string text = Cell(row, column);
    const std::string_view number = Trimmed(text);
    if (number.empty())
        return fallback;
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return NAN;
    return value;
}

int32_t TChartSettingGrid::ColorCell(int32_t row, int32_t fallback) const
{
    return IntCell(row, Col::Color, fallback);
}

int32_t TChartSettingGrid::RowWidth(int32_t row) const
{
    return ColumnOf(Col::LineWeight) < 0 ? 1 : WidthOfPicture(IntCell(row, Col::LineWeight, 0));
}

int32_t TChartSettingGrid::RowPenStyle(int32_t row) const
{
    return ColumnOf(Col::LinePattern) < 0 ? 0 : PenStyleOfPicture(IntCell(row, Col::LinePattern, 0));
}

// Writes the grid to the chart, adding lines at `position` for a new indicator or changing the
// existing ones in the selected subwindow, where `position` is not used. It returns false before
// touching the chart if the id is unknown or a SAR value is not a number.
bool TChartSettingGrid::Apply(TNewVQChart& chart, int32_t position, int32_t priceField) const
{
    const Indicator* ind = FindIndicator(id_);
    if (!ind)
        return false;
    TNewVQChartGraph& graph = *chart.Graph;
    // Shared parameters come from the first row, whatever row is applied.
    TIndicatorSpec shared{.id = id_};
    // The fallbacks repeat the table's extraDefaults, so clearing a cell gives the same value a
    // new grid starts with; change both together.
    switch (id_) {
    case kIndDMI:
        shared.period1 = IntCell(0, Col::DXPeriod, 14);
        shared.period2 = IntCell(0, Col::ADXPeriod, 14);
        break;
    case kIndBollinger: {
        // A width factor that is no number reads as far as it is one.
        const std::string text = Cell(0, Col::Devi);
        const std::string_view devi = Trimmed(text);
        // A blank cell means 2. Otherwise the value starts at 0 and stays there if nothing can be
        // parsed: "2.5x" gives 2.5 and "x" gives 0.
        shared.value1 = 2;
        if (!devi.empty()) {
            shared.value1 = 0;
            std::from_chars(devi.data(), devi.data() + devi.size(), shared.value1);
        }
        shared.period1 = IntCell(0, Col::Period, 20);
        break;
    }
    case kIndMACD:
        shared.period1 = IntCell(0, Col::Period, 12);
        shared.period2 = IntCell(0, Col::Period1, 26);
        shared.period3 = IntCell(0, Col::ExpMaPeriod1, 9);
        break;
    case kIndKDJ:
        shared.period1 = IntCell(0, Col::Term, 5);
        shared.period2 = IntCell(0, Col::KSmooth, 3);
        shared.period3 = IntCell(0, Col::DSmooth, 3);
        break;
    case kIndRange:
        shared.period1 = IntCell(0, Col::StomPeriod, 10);
        shared.period2 = IntCell(0, Col::Materm, 10);
        break;
    case kIndSAR:
        shared.value1 = DecimalCell(0, Col::Step, 0.02);
        shared.value2 = DecimalCell(0, Col::StepMax, 0.2);
        // Has to come before the first change to the chart, so that a refused input leaves it as
        // it was.
        if (std::isnan(shared.value1) || std::isnan(shared.value2))
            return false;
        break;
    default:
        break;
    }
    // The chart and its graph each hold the price type and are set together, before any line is
    // added or changed.
    if (IsMovingAverage(id_))
        graph.MAPriceType = chart.MAPriceType = priceField;

    // Changing a kIndCCI grid of three rows, for example, applies the first row only, while an SMA
    // grid applies them all.
    const int32_t rows = isNew_ || ind->changeEveryRow ? RowCount() : std::min(RowCount(), 1);
    const int32_t subwin = graph.SelectedSubwin;
    for (int32_t row = 0; row < rows; ++row) {
        // Rows past the end of the list reuse its last colour: row 6 of an SMA grid takes index 4.
        const size_t d = std::min(size_t(row), ind->applyColors.size() - 1);
        const int32_t color = ColorCell(row, ind->applyColors[d]);
        if (id_ == kIndVolume) {
            if (isNew_)
                graph.AddVolumeChart(position, -1, color);
            else if (IntCell(row, Col::Hidden, -1) >= 0)
                graph.ChangeVolumeChart(subwin, IntCell(row, Col::Hidden, -1), color);
            if (isNew_)
                break; // one volume line
            continue;
        }
        TIndicatorSpec spec = shared;
        spec.line = ind->rows.size() == 3 ? row + 1 : 1;
        spec.color = color;
        spec.width = RowWidth(row);
        spec.pattern = RowPenStyle(row);
        // Replaces the shared period1 without losing anything, because no indicator in the table
        // has both a parameter column and extra columns.
        if (ind->period)
            spec.period1 = IntCell(row, Col::Parameter,
                                   ind->applyPeriods[std::min(size_t(row), ind->applyPeriods.size() - 1)]);
        if (isNew_) {
            // A blank period does not skip the row, as it has already taken its default: the third
            // SMA row falls back to 15. Text that is no number reads as 0 and does skip it.
            if (ind->period && spec.period1 <= 0)
                continue; // a row set to 0 adds no line
            graph.AddIndicator(spec, position);
        } else {
            const int32_t chartNo = IntCell(row, Col::Hidden, -1);
            // Leaves out rows that stand for no existing line, such as the blank row of an empty
            // grid.
            if (chartNo >= 0)
                graph.ChangeIndicator(subwin, chartNo, spec);
        }
    }
    // Runs once, after the loop has added the new lines; changing existing lines does not call it.
    if (isNew_)
        graph.RememberSubwinHeights();
    return true;
}
