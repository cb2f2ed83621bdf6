/*
 * Turns a chart's interval, names and bars into the text the windows show: the title, and the
 * header and rows of the RECORD grid. The functions keep no state, so the same arguments give the
 * same text while the language stays the same. The interval in seconds steers nearly all of it,
 * choosing the title's form and the grid's columns. The grid's header and cells ask the same
 * layout test, which keeps their columns in step.
 */
#include "charts/Chartwindowrules.h"

#include "core/Langtext.h"
#include "core/Textids.h"
#include "ta/Fmdate.h"

#include <cstdio>

int32_t PeriodNumber(int32_t interval)
{
    if (interval <= 0)
        return 0;
    // The division drops a remainder: 59 stays 59, 60 gives 1 and 90 also gives 1.
    return interval < 60 ? interval : interval / 60;
}

namespace {

// The text is cut at 511 characters. The arguments go straight to a C format, so each must have
// the type its conversion expects: a `const char*` for `%s`, never a `std::string`, and an `int`
// for a star width.
std::string TitleText(const char* format, auto... args)
{
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

} // namespace

std::string ChartTitle(const TChartTitleParts& p)
{
    const int width = p.nameWidth;
    const char* code = p.code.c_str();
    const char* name = p.name.c_str();
    std::string title;
    // The order of the branches decides: tick and daily come before time-sharing, so their titles
    // ignore that flag. Interval 0 matches no branch and leaves the period part empty.
    if (p.interval == 1) {
        title = TitleText("<%.50s-%.50s %.50s>", GetLangText(txt::TickerChart), code, name);
    } else if (p.interval == 86400) {
        title = TitleText("<%.50s-%.50s %.*s>", GetLangText(txt::DailyChart), code, width, name);
    } else if (p.interval != 0 && p.timeSharing) {
        title = TitleText("<%.50s-%.50s %.*s>", GetLangText(txt::TimeSharing), code, width, name);
    } else if (p.interval != 0) {
        title = TitleText("<%d %.50s-%.50s %.*s>", PeriodNumber(p.interval),
                          GetLangText(p.interval >= 60 ? txt::MinChart : txt::SecChart), code, width, name);
        // Only this branch adds the number, so tick, daily and time-sharing titles go without it
        // even when it is asked for.
        if (p.showUniqueNo)
            title += TitleText(" -(%d)", p.uniqueCode);
    }
    return title + (p.locked ? " * " : " - ") + TitleText("VQ%.50s", GetLangText(txt::ChartAnalysis));
}

std::string FreshChartCaption()
{
    return TitleText("VQ %.50s-<%d %.50s>", GetLangText(txt::ChartAnalysis), PeriodNumber(60),
                     GetLangText(txt::MinChart));
}

TRecordGridPlan PlanRecordGrid(int32_t barCount)
{
    if (barCount <= 0)
        return {};
    // The header takes one row, so 1999 bars fill exactly 2000 rows. With 2000 bars the plan
    // starts at bar 1499 and shows 1499 to 1999, in 502 rows.
    if (barCount < kRecordRowLimit)
        return {.rows = barCount + 1, .firstBar = 0, .bars = barCount};
    return {.rows = kRecordShownBars + 1, .firstBar = barCount - kRecordShownBars, .bars = kRecordShownBars};
}

int32_t RecordRowsToTrim(int32_t rows)
{
    // A grid of 2000 rows drops to 500, and the live row then makes it 501.
    return rows >= kRecordRowLimit ? kRecordTrim : 0;
}

bool IsTickLayout(int32_t interval)
{
    return interval == 0 || interval == 1;
}

std::vector<std::string> RecordHeader(int32_t interval)
{
    if (IsTickLayout(interval))
        return {GetLangText(txt::ChartSettingPrice), GetLangText(txt::ChartVolume),
                GetLangText(txt::ChartTime)};
    // The order must match that of RecordCells, which fills the same columns.
    return {GetLangText(txt::ChartOpen),  GetLangText(txt::ChartHigh),   GetLangText(txt::ChartLow),
            GetLangText(txt::ChartClose), GetLangText(txt::ChartVolume), GetLangText(txt::ChartTime)};
}

std::vector<std::string> RecordCells(const fmBars& bars, int32_t bar, int32_t interval, int32_t decimals)
{
    // A bar outside the series gives an empty row instead of reading past the arrays.
    if (bar < 0 || bar >= bars.size)
        return {};
    const auto price = [decimals](double value) { return TitleText("%.*f", decimals, value); };
    char time[64] = {};
    // The interval also shapes the time: 10:00:30 reads 10:00:00 on a one-minute chart and keeps
    // its seconds on a tick chart.
    fmFormatDateInterval(bars.date.data[bar], "yyyy/mm/dd/hh:mm:ss", time, interval);
    const std::string volume = TitleText("%.*f", 0, bars.volume.data[bar]);
    if (IsTickLayout(interval))
        return {price(bars.close.data[bar]), volume, time};
    return {price(bars.open.data[bar]),
            price(bars.high.data[bar]),
            price(bars.low.data[bar]),
            price(bars.close.data[bar]),
            volume,
            time};
}
