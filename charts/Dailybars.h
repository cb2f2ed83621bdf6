// The daily chart's data: the bar query to the chart web service
// ("ticker_query.php") and the reading of its answer, live trades folded
// into bars, the six indicator functions over the bars' closes, the pane
// layout and the texts the window shows and saves.
//
// The query carries the user's sign-on token and web key: it goes only to
// an https chart link (the HTTP client verifies the server), every value is
// percent-encoded, and the address reaches a log only masked (the classic
// chart's helpers).
#pragma once

#include "charts/Classicanswer.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// One bar of the chart, as the bar list keeps it.
struct TDailyBarData {
    double open;
    double high;
    double low;
    double close;
    double volume;
    int32_t time; // bar start, seconds since 1970 UTC
    int32_t spare;
};
static_assert(sizeof(TDailyBarData) == 48);

// Data sets, sent as the query's "query" value.
constexpr int32_t kDailyIntraday = 0;
constexpr int32_t kDailyVolatility = 1;
constexpr int32_t kDailyTicker = 2;

// Period kinds.
constexpr int32_t kDailyPeriodTicker = 0;
constexpr int32_t kDailyPeriodMinute = 1;
constexpr int32_t kDailyPeriodFiveMinutes = 2;
constexpr int32_t kDailyPeriodFifteenMinutes = 3;
constexpr int32_t kDailyPeriodDay = 4;

struct TDailyPeriod {
    const char* caption; // the English caption; the window takes its language's text
    int32_t minutesPerBar;
    int16_t historyDays;
};
// The period kind's bar length and history; a user without the full chart
// right gets one day in every kind. An unknown kind reads as one minute.
TDailyPeriod DailyPeriodParams(int32_t kind, bool fullHistory);

// The bars a live trade may join or open: the trade types a bar takes.
constexpr int32_t kDailyTradeNormal = 1;
constexpr int32_t kDailyTradeAuction = 20;
// Pending live trades beyond this many are cut to the last ones.
constexpr int32_t kDailyTickKeep = 1000;
// Points the ticker line holds at most.
constexpr int32_t kDailyTickerPoints = 501;
// Longest part of an answer line that is read.
constexpr size_t kDailyLineRead = 999;

struct TDailyQuery {
    std::string chartLink;
    std::string product;  // at most 16 characters are sent
    std::string webQuery; // the shared web query ("&lang=...&time=..&key=..&user_id=..")
    int32_t dataSet = 0;
    int32_t seconds = 0; // bar length; 0 omits it
    int32_t fromTime = 0;
    int32_t toTime = 0;
    int32_t priceMode = -1; // -1 omits it
};

// "<link>/pserver/ticker_query.php?prod_code=..&query=..", the web query,
// then "&second=", "&from_time=", "&to_time=" when not 0 and "&prc_mode="
// when known.
std::string DailyChartAddress(const TDailyQuery& query);
// Local midnight of the first day of `historyDays` ending today.
int32_t DailyFromTime(time_t today, int32_t historyDays);

// The answer's bars: lines "open,high,low,close,volume,time,x,start" are
// skipped until the first whose start flag is missing or not 0; a line of
// fewer than six fields ends the reading; a second bar of one time is
// dropped.
std::vector<TDailyBarData> ReadDailyAnswer(std::string_view body);

// The start of the bar of `minutesPerBar` that holds the trade time.
int32_t DailyBarTime(int32_t tradeTime, int32_t minutesPerBar);
enum class TDailyFold {
    Updated,  // the bar of that time took the trade
    Appended, // the trade opened a bar after the last
};
// Folds one trade into the bars: the bar of its time when the list holds
// one, else a new bar at the end.
TDailyFold FoldDailyTrade(std::vector<TDailyBarData>& bars, int32_t tradeTime, double price, double quantity,
                          int32_t minutesPerBar, size_t& index);

// The settings the user changes and the desktop keeps.
struct TDailySettings {
    bool ShowLegend = true;
    bool ShowMa1 = false, ShowMa2 = false, ShowMa3 = false;
    bool ShowBb = false, ShowRsi = false, ShowMacd = false;
    bool ShowVolume = true;
    bool CandleStick = true; // candle-stick style, else candle bars
    // Colours as 0x00BBGGRR.
    int32_t CandleUpColor = 12648447, CandleDownColor = 255;
    int32_t Ma1Color = 4227327, Ma2Color = 32768, Ma3Color = 16711935;
    int32_t BbColor = 16711680, VolumeColor = 16711680, RsiColor = 32768;
    int32_t MacdColor = 16711935, MacdExpColor = 32768, MacdHistogramColor = 255;
    // Lengths in minutes.
    int32_t Ma1Period = 5, Ma2Period = 15, Ma3Period = 30;
    int32_t BbPeriod = 10, BbDeviation = 2;
    int32_t RsiPeriod = 14;
    int32_t MacdPeriod1 = 26, MacdPeriod2 = 12, MacdPeriod3 = 9;
};

// A length in minutes as whole bars, rounded up, at least one.
int32_t DailyFunctionPeriod(int32_t minutes, int32_t minutesPerBar);

// The six functions over the bars' closes, one value per bar, NaN where a
// function has no value yet. Simple moving averages (fmSimpleMA); Bollinger
// bands of the closes with sample deviation (fmBollinger on close-only
// bars); RSI (fmRSI); MACD as the fast minus the slow exponential average
// (fmPriceOscillator, exponential) with its exponential signal (fmExpMA)
// and their difference as the histogram.
struct TDailyFunctions {
    std::vector<double> ma1, ma2, ma3;
    std::vector<double> bbUpper, bbMiddle, bbLower;
    std::vector<double> rsi;
    std::vector<double> macd, macdSignal, macdHistogram;
};
// fmOK, or the library's error code.
int32_t ComputeDailyFunctions(const std::vector<TDailyBarData>& bars, const TDailySettings& settings,
                              int32_t minutesPerBar, TDailyFunctions& out);

// Where the panes stand, in percent of the chart's height from the top.
struct TDailyPane {
    bool visible = false;
    double start = 0;
    double end = 0;
};
struct TDailyPanes {
    TDailyPane price, rsi, macd, volume;
};
// Weights: price 4 (when a ticker or bars are shown), RSI and MACD 1 each
// (with bars), volume 1, stacked from the top in that order.
TDailyPanes LayoutDailyPanes(bool showTicker, bool showCandle, bool showRsi, bool showMacd, bool showVolume);

// The ticker line's point colour (0x00BBGGRR) by ticker type, and the
// readout's deal-source text of a colour.
int32_t DailyTickerColour(int32_t tickerType, int32_t seriesColour);
std::string DailyDealSource(int32_t colour, int32_t seriesColour);

// "%s - %s", " *" when locked, then "(Volatility)" for data set 1.
std::string DailyCaption(const std::string& periodCaption, const std::string& product, bool locked,
                         int32_t dataSet, const std::string& volatilityText);
// The last-price axis's label, "%g(%d)".
std::string DailyLastPriceLabel(double price, int32_t quantity);
// The bottom-axis date label of a bar that starts a new local date: "%02d"
// day in the daily kind ("%02d/%02d" on the 1st), else "%02d/%02d".
std::string DailyDateLabel(int32_t barTime, bool dailyKind);
// "%02d:%02d:%02d" today, else "%04d/%02d/%02d %02d:%02d:%02d" (local time).
std::string DailyTimeText(int32_t time, time_t today);
// The save dialog's proposed name and the name written: everything from the
// first "." dropped, ".txt" appended.
std::string DailySaveProposal(const std::string& periodCaption, const std::string& product, time_t today);
std::string DailySaveName(const std::string& chosen);
// One saved bar line: "hh:mm:ss; open; high; low; close; volume".
std::string DailyBarRecordLine(const TDailyBarData& bar);
