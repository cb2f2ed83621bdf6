/*
 * Builds the rows of a chart's indicator table and answers lookups on them. FillChartDdeTable
 * walks the numbered records, works out which line of its indicator each one is, and lets
 * ChartDdeValueRow find the caption from the settings and the value from the output series at the
 * last bar. SetRow turns that into text cells, which FindRow and GetRowText later read back by
 * number and by position. Row 0 is the header, so data rows start at kFixedRows.
 */
#include "charts/Chartddetbl.h"

#include "charts/Chartindicatorlist.h"
#include "charts/Classicindicators.h"
#include "charts/Classictexts.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Unused arguments are harmless: a format with one %d ignores b and c. Text beyond 63 characters
// is cut.
std::string DdeCaption(const char* format, int32_t a, int32_t b = 0, int32_t c = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// The form of line `line` (1..) of a three-line kind; the fourth form for
// any other line.
const char* LineForm(const char* const (&forms)[4], int32_t line)
{
    return forms[line >= 1 && line <= 3 ? line - 1 : 3];
}

// The period of the `line`-th moving average that is switched on; 0 when
// there is none.
int32_t MovingAveragePeriod(const TMovingAverageSet& ma, int32_t line)
{
    int32_t seen = 0;
    for (const int32_t period : ma.period)
        if (period != 0 && ++seen == line)
            return period;
    return 0;
}

// The caption comes from the settings alone, so a line without any output still gets one. An
// unlisted kind gives an empty caption.
std::string DdeLineCaption(const TIndicatorParams& p, int32_t kind, int32_t line)
{
    switch (kind) {
    case kKindSma:
        return DdeCaption("SMA(%d)", MovingAveragePeriod(p.ma[0], line));
    case kKindWma:
        return DdeCaption("WMA(%d)", MovingAveragePeriod(p.ma[1], line));
    case kKindEma:
        return DdeCaption("EMA(%d)", MovingAveragePeriod(p.ma[2], line));
    case kKindVolume:
        return "Volume";
    case kKindRsi:
        return DdeCaption("RSI(%d)", p.rsi.period);
    case kKindDmi: {
        static const char* const forms[4] = {"DMI-DI+(%d)", "DMI-DI_(%d)", "DMI-ADX(%d)", "DMI(%d)"};
        return DdeCaption(LineForm(forms, line), p.dmiperiod[0]);
    }
    case kKindBollinger: {
        static const char* const forms[4] = {"BOL(H %d)", "BOL(M %d)", "BOL(L %d)", "BOL(%d)"};
        return DdeCaption(LineForm(forms, line), p.bollingerperiod);
    }
    case kKindObv:
        return "OBV";
    case kKindMacd: {
        static const char* const forms[4] = {"MACD(%d,%d,%d)", "DEA(%d,%d,%d)", "DIF(%d,%d,%d)",
                                             "MACD(%d,%d,%d)"};
        return DdeCaption(LineForm(forms, line), p.macdperiod[0], p.macdperiod[1], p.macdperiod[2]);
    }
    case kKindKdj: {
        static const char* const forms[4] = {"KDJ-K(%d,%d,%d)", "KDJ-D(%d,%d,%d)", "KDJ-J(%d,%d,%d)",
                                             "KDJ(%d,%d,%d)"};
        DebugPrint("DDE Chart KDJ:%d", line);
        return DdeCaption(LineForm(forms, line), p.kdjperiod[0], p.kdjperiod[1], p.kdjperiod[2]);
    }
    case kKindProc:
        return DdeCaption("ROC(%d)", p.proc.period);
    case kKindRange:
        return DdeCaption("RI(%d,%d)", p.riperiod[0], p.riperiod[1]);
    case kKindCci:
        return DdeCaption("CCI(%d)", p.cci.period);
    case kKindWilliamsR:
        return DdeCaption("William R(%d)", p.williamr.period);
    case kKindDpo:
        return DdeCaption("DPO(%d)", p.dpo.period);
    case kKindDx:
        return DdeCaption("DX(%d)", p.dx.period);
    case kKindSar:
        // The two parameters are real numbers, so they are formatted with up to 4 decimals, and
        // each is held to 30 characters.
        return "SAR(" + FormatTrimmedReal(p.sarperiod[0], 4).substr(0, 30) + "," +
               FormatTrimmedReal(p.sarperiod[1], 4).substr(0, 30) + ")";
    default:
        return {};
    }
}

bool IsMovingAverage(int32_t kind)
{
    return kind == kKindSma || kind == kKindWma || kind == kKindEma;
}

} // namespace

TChartDdeTbl::TChartDdeTbl() : rows_(2) {}

void TChartDdeTbl::Changed() const
{
    // The callback is optional; a table without a grid simply has none set.
    if (onChanged)
        onChanged();
}

void TChartDdeTbl::SetCaptions()
{
    rows_[0] = TRow{GetLangText(txt::ChartDdeNo), GetLangText(txt::ChartDdeIndicator),
                    GetLangText(txt::ChartDdeWindow), GetLangText(txt::ChartDdeData)};
    Changed();
}

void TChartDdeTbl::SetRowCount(int32_t n)
{
    // Resizing keeps the text of the rows that remain, so a row shows its old cells until SetRow
    // writes it. The size is at least 2, even for n = 0.
    rows_.resize(static_cast<size_t>(kFixedRows + std::max(n, 1)));
    // The one data row kept for an empty table may hold an old line, so it is blanked and no
    // number can find it.
    if (n <= 0)
        rows_[kFixedRows] = TRow{};
    Changed();
}

void TChartDdeTbl::SetRow(int32_t row, const TIndicatorValueRow& values, int32_t indicatorNo,
                          int32_t decimals)
{
    // Row 0 is refused here too, so the header changes only through SetCaptions.
    if (row < kFixedRows || row >= RowCount())
        return;
    std::string value;
    if (values.hasValue) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, values.value);
        value = text;
    }
    rows_[static_cast<size_t>(row)] =
        TRow{std::to_string(indicatorNo), values.caption, std::to_string(values.subwin + 1), value};
    Changed();
}

int TChartDdeTbl::GetRowText(int32_t index, std::string& text) const
{
    const int32_t row = index + kFixedRows;
    // The text is left untouched on failure; the caller must not use it then.
    if (index < 0 || row >= RowCount())
        return -1;
    const TRow& cells = rows_[static_cast<size_t>(row)];
    text = cells[0];
    // An empty value still gets its tab, so the text has three separators as long as the cells
    // hold no tab of their own: 13, OBV, 3 and no value ends in a tab.
    for (int32_t c = 1; c < kCols; ++c)
        text += '\t' + cells[static_cast<size_t>(c)];
    return 0;
}

int32_t TChartDdeTbl::FindRow(int32_t indicatorNo) const
{
    for (int32_t row = kFixedRows; row < RowCount(); ++row) {
        const std::string& cell = rows_[static_cast<size_t>(row)][0];
        char* end = nullptr;
        const long number = std::strtol(cell.c_str(), &end, 10);
        // The whole cell must be a number, so 12x does not match 12. An empty cell would parse as
        // 0, and the test for it keeps a search for 0 from finding a blank row.
        if (!cell.empty() && end != nullptr && *end == '\0' && number == indicatorNo)
            return row;
    }
    // Row 0 is the header, so 0 is free to mean not found.
    return 0;
}

const std::string& TChartDdeTbl::Cell(int32_t col, int32_t row) const
{
    // Static, because a reference is returned and must stay valid after the call.
    static const std::string empty;
    if (col < 0 || col >= kCols || row < 0 || row >= RowCount())
        return empty;
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

TIndicatorValueRow ChartDdeValueRow(const TClassicChartData& data, int32_t kind, int32_t subwin, int32_t line)
{
    TIndicatorValueRow row;
    row.subwin = subwin;
    // Tested before the settings are indexed; such a row has neither caption nor value.
    if (subwin < 0 || subwin >= kClassicSubwins)
        return row;
    const TIndicatorParams& p = data.settings.ind[subwin];
    row.caption = DdeLineCaption(p, kind, line);
    // The index kind - 1 relies on the moving average kinds being numbered in the order of p.ma,
    // as DdeLineCaption reads them.
    const int32_t period = IsMovingAverage(kind) ? MovingAveragePeriod(p.ma[kind - 1], line) : 0;
    // A moving average is found by its period, any other kind by its line counted from 0. A period
    // of 0 means that the line does not exist.
    const fmArray* series = IsMovingAverage(kind)
                                ? (period != 0 ? IndicatorOutput(data, subwin, kind, 0, period) : nullptr)
                                : IndicatorOutput(data, subwin, kind, line - 1, 0);
    // With no bars this is -1, and the test below then leaves the row without a value. A series
    // shorter than the bars does the same.
    const int32_t last = data.bars.size - 1;
    if (series != nullptr && series->data != nullptr && last >= 0 && last < series->size) {
        row.value = series->data[last];
        row.hasValue = true;
    }
    return row;
}

void FillChartDdeTable(const TClassicChartData& data, const TChartIndicatorManager& list, TChartDdeTbl& table)
{
    table.SetRowCount(list.Count());
    int32_t line = 0;
    const TChartDdeIndicatorNo* before = nullptr;
    int32_t row = TChartDdeTbl::kFixedRows;
    for (const TChartDdeIndicatorNo& record : list.Records()) {
        // Lines are counted within a run of records with the same type and sub-window, so the
        // lines of one indicator must be adjacent in the list. DMI three times in sub-window 1 and
        // three times in sub-window 2 gives 1, 2, 3, 1, 2, 3.
        const bool sameRun = before != nullptr && before->IndicatorType == record.IndicatorType &&
                             before->SubwinNo == record.SubwinNo;
        line = sameRun ? line + 1 : 1;
        before = &record;
        // Two decimals more than the price has: a price with 2 gives values with 4.
        table.SetRow(row++, ChartDdeValueRow(data, record.IndicatorType, record.SubwinNo, line),
                     record.IndicatorNo, data.decInPrice + 2);
    }
}
