#include "charts/Dailybars.h"

#include "charts/Textlines.h"
#include "session/Webquery.h"
#include "ta/Fmaverage.h"
#include "ta/Fmbands.h"
#include "ta/Fmoscil.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr int32_t kDailyDaySeconds = 86400;

std::string_view TrimDailyField(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

template <typename T> bool ParseDailyNumber(std::string_view text, T& value)
{
    text = TrimDailyField(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::vector<std::string_view> SplitDailyFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t at = 0;
    for (;;) {
        const size_t comma = line.find(',', at);
        if (comma == std::string_view::npos) {
            fields.push_back(line.substr(at));
            return fields;
        }
        fields.push_back(line.substr(at, comma - at));
        at = comma + 1;
    }
}

// A bar line: false when it has fewer than six readable fields.
bool ReadDailyLine(std::string_view line, TDailyBarData& bar, bool& starts)
{
    const std::vector<std::string_view> fields = SplitDailyFields(line.substr(0, kDailyLineRead));
    int64_t time = 0;
    if (fields.size() < 6 || !ParseDailyNumber(fields[0], bar.open) ||
        !ParseDailyNumber(fields[1], bar.high) || !ParseDailyNumber(fields[2], bar.low) ||
        !ParseDailyNumber(fields[3], bar.close) || !ParseDailyNumber(fields[4], bar.volume) ||
        !ParseDailyNumber(fields[5], time) || time < 0 || time > std::numeric_limits<int32_t>::max())
        return false;
    bar.time = static_cast<int32_t>(time);
    bar.spare = 0;
    int64_t flag = 1;
    starts = fields.size() < 8 || !ParseDailyNumber(fields[7], flag) || flag != 0;
    return true;
}

bool LocalDailyTime(int32_t time, struct tm& out)
{
    const time_t t = time;
    return localtime_r(&t, &out) != nullptr;
}

// An fmArray over a vector's values, for the library's functions.
fmArray DailyArrayView(std::vector<double>& values)
{
    fmArray array{};
    array.data = values.data();
    array.size = static_cast<int32_t>(values.size());
    array.max = array.size;
    array.firstValid = 0;
    return array;
}

// Values before the output's first valid index carry no value.
void MarkDailyInvalid(std::vector<double>& values, const fmArray& array)
{
    const size_t first = std::min(values.size(), static_cast<size_t>(std::max(0, array.firstValid)));
    std::fill(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(first),
              std::numeric_limits<double>::quiet_NaN());
}

} // namespace

TDailyPeriod DailyPeriodParams(int32_t kind, bool fullHistory)
{
    static constexpr TDailyPeriod kPeriods[] = {
        {"Ticker Chart", 1, 1},      {"1 Minute Chart", 1, 2},  {"5 Minutes Chart", 5, 2},
        {"15 Minutes Chart", 15, 7}, {"Daily Chart", 1440, 30},
    };
    TDailyPeriod period =
        kind >= 0 && kind <= kDailyPeriodDay ? kPeriods[kind] : kPeriods[kDailyPeriodMinute];
    if (!fullHistory)
        period.historyDays = 1;
    return period;
}

std::string DailyChartAddress(const TDailyQuery& q)
{
    std::string address = q.chartLink +
                          "/pserver/ticker_query.php?prod_code=" + UrlEncode(q.product.substr(0, 16)) +
                          "&query=" + std::to_string(q.dataSet);
    address += q.webQuery;
    if (q.seconds != 0)
        address += "&second=" + std::to_string(q.seconds);
    if (q.fromTime != 0)
        address += "&from_time=" + std::to_string(q.fromTime);
    if (q.toTime != 0)
        address += "&to_time=" + std::to_string(q.toTime);
    if (q.priceMode != -1)
        address += "&prc_mode=" + std::to_string(q.priceMode);
    return address;
}

int32_t DailyFromTime(time_t today, int32_t historyDays)
{
    return static_cast<int32_t>(today + static_cast<time_t>(1 - historyDays) * kDailyDaySeconds);
}

std::vector<TDailyBarData> ReadDailyAnswer(std::string_view body)
{
    std::vector<TDailyBarData> bars;
    bool started = false;
    for (std::string_view line : SplitTextLines(body)) {
        TDailyBarData bar{};
        bool starts = false;
        if (!ReadDailyLine(line, bar, starts))
            break;
        started = started || starts;
        if (!started)
            continue;
        const bool known = std::any_of(bars.begin(), bars.end(),
                                       [&bar](const TDailyBarData& kept) { return kept.time == bar.time; });
        if (!known)
            bars.push_back(bar);
    }
    return bars;
}

int32_t DailyBarTime(int32_t tradeTime, int32_t minutesPerBar)
{
    const int32_t length = std::max(1, minutesPerBar) * 60;
    return tradeTime - tradeTime % length;
}

TDailyFold FoldDailyTrade(std::vector<TDailyBarData>& bars, int32_t tradeTime, double price, double quantity,
                          int32_t minutesPerBar, size_t& index)
{
    const int32_t time = DailyBarTime(tradeTime, minutesPerBar);
    // The newest bars are the likeliest to hold the trade.
    for (size_t i = bars.size(); i-- > 0;) {
        TDailyBarData& bar = bars[i];
        if (bar.time != time)
            continue;
        bar.high = std::max(bar.high, price);
        bar.low = std::min(bar.low, price);
        bar.close = price;
        bar.volume += quantity;
        index = i;
        return TDailyFold::Updated;
    }
    bars.push_back(TDailyBarData{price, price, price, price, quantity, time, 0});
    index = bars.size() - 1;
    return TDailyFold::Appended;
}

int32_t DailyFunctionPeriod(int32_t minutes, int32_t minutesPerBar)
{
    const int32_t length = std::max(1, minutesPerBar);
    return std::max(1, (minutes + length - 1) / length);
}

int32_t ComputeDailyFunctions(const std::vector<TDailyBarData>& bars, const TDailySettings& s,
                              int32_t minutesPerBar, TDailyFunctions& out)
{
    const size_t count = bars.size();
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (std::vector<double>* values :
         {&out.ma1, &out.ma2, &out.ma3, &out.bbUpper, &out.bbMiddle, &out.bbLower, &out.rsi, &out.macd,
          &out.macdSignal, &out.macdHistogram})
        values->assign(count, none);
    if (count < 2)
        return fmOK;
    std::vector<double> close(count), time(count);
    for (size_t i = 0; i < count; ++i) {
        close[i] = bars[i].close;
        time[i] = bars[i].time;
    }
    fmArray in = DailyArrayView(close);
    const int32_t n = static_cast<int32_t>(count);

    const auto average = [&](std::vector<double>& values, int32_t minutes) {
        const int32_t period = DailyFunctionPeriod(minutes, minutesPerBar);
        if (period > n)
            return fmOK;
        fmArray result = DailyArrayView(values);
        const int32_t status = fmSimpleMA(&in, &result, period, 0);
        MarkDailyInvalid(values, result);
        return status;
    };
    for (const auto& [values, minutes] : {std::pair{&out.ma1, s.Ma1Period}, std::pair{&out.ma2, s.Ma2Period},
                                          std::pair{&out.ma3, s.Ma3Period}}) {
        if (const int32_t status = average(*values, minutes); status != fmOK)
            return status;
    }

    // Bollinger bands of the closes: bars whose high, low and close are the close.
    const int32_t bbPeriod = DailyFunctionPeriod(s.BbPeriod, minutesPerBar);
    if (bbPeriod <= n) {
        fmBars closes{};
        closes.date = DailyArrayView(time);
        closes.open = closes.high = closes.low = closes.close = in;
        closes.size = closes.max = n;
        fmArray upper = DailyArrayView(out.bbUpper), middle = DailyArrayView(out.bbMiddle),
                lower = DailyArrayView(out.bbLower);
        const int32_t status = fmBollinger(&closes, &upper, &middle, &lower, s.BbDeviation, bbPeriod, 0);
        if (status != fmOK)
            return status;
        MarkDailyInvalid(out.bbUpper, upper);
        MarkDailyInvalid(out.bbMiddle, middle);
        MarkDailyInvalid(out.bbLower, lower);
    }

    const int32_t rsiPeriod = DailyFunctionPeriod(s.RsiPeriod, minutesPerBar);
    if (rsiPeriod < n) {
        fmArray rsi = DailyArrayView(out.rsi);
        const int32_t status = fmRSI(&in, &rsi, rsiPeriod, 0);
        if (status != fmOK)
            return status;
        MarkDailyInvalid(out.rsi, rsi);
    }

    const int32_t slow = DailyFunctionPeriod(s.MacdPeriod1, minutesPerBar);
    const int32_t fast = DailyFunctionPeriod(s.MacdPeriod2, minutesPerBar);
    const int32_t signal = DailyFunctionPeriod(s.MacdPeriod3, minutesPerBar);
    if (std::max(slow, fast) <= n) {
        fmArray macd = DailyArrayView(out.macd);
        int32_t status = fmPriceOscillator(&in, &macd, fast, slow, fmMaExponential, 0);
        if (status != fmOK)
            return status;
        MarkDailyInvalid(out.macd, macd);
        if (macd.firstValid < n) {
            fmArray line = DailyArrayView(out.macd);
            line.firstValid = macd.firstValid;
            fmArray signalLine = DailyArrayView(out.macdSignal);
            status = fmExpMA(&line, &signalLine, signal, macd.firstValid);
            if (status != fmOK)
                return status;
            MarkDailyInvalid(out.macdSignal, signalLine);
        }
        for (size_t i = 0; i < count; ++i)
            out.macdHistogram[i] = out.macd[i] - out.macdSignal[i];
    }
    return fmOK;
}

TDailyPanes LayoutDailyPanes(bool showTicker, bool showCandle, bool showRsi, bool showMacd, bool showVolume)
{
    const int32_t weights[] = {showTicker || showCandle ? 4 : 0, showRsi && showCandle ? 1 : 0,
                               showMacd && showCandle ? 1 : 0, showVolume ? 1 : 0};
    const int32_t total = weights[0] + weights[1] + weights[2] + weights[3];
    TDailyPanes panes;
    TDailyPane* order[] = {&panes.price, &panes.rsi, &panes.macd, &panes.volume};
    double at = 0;
    for (size_t i = 0; i < 4; ++i) {
        TDailyPane& pane = *order[i];
        pane.visible = weights[i] > 0;
        pane.start = at;
        if (pane.visible)
            at += weights[i] * 100.0 / total;
        pane.end = at;
    }
    return panes;
}

int32_t DailyTickerColour(int32_t tickerType, int32_t seriesColour)
{
    if (tickerType == 1)
        return seriesColour;
    if (tickerType == 5)
        return 255;
    if (tickerType == 7)
        return 8388736;
    if (tickerType == 20)
        return 8421376;
    if (tickerType >= 32 && tickerType <= 35)
        return 8421504;
    return 0;
}

std::string DailyDealSource(int32_t colour, int32_t seriesColour)
{
    if (colour == seriesColour)
        return "";
    switch (colour) {
    case 255:
        return "(INT)";
    case 8388736:
        return "(STDC)";
    case 8421376:
        return "(AUC)";
    case 8421504:
        return "(BB)";
    case 0:
        return "(Other Deal Source)";
    default:
        return "";
    }
}

std::string DailyCaption(const std::string& periodCaption, const std::string& product, bool locked,
                         int32_t dataSet, const std::string& volatilityText)
{
    std::string caption = periodCaption + " - " + product;
    if (locked)
        caption += " *";
    if (dataSet == kDailyVolatility)
        caption += volatilityText;
    return caption;
}

std::string DailyLastPriceLabel(double price, int32_t quantity)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g(%d)", price, quantity);
    return text;
}

std::string DailyDateLabel(int32_t barTime, bool dailyKind)
{
    struct tm local {};
    if (!LocalDailyTime(barTime, local))
        return "";
    char text[48];
    if (dailyKind && local.tm_mday != 1)
        std::snprintf(text, sizeof text, "%02d", local.tm_mday);
    else
        std::snprintf(text, sizeof text, "%02d/%02d", local.tm_mon + 1, local.tm_mday);
    return text;
}

std::string DailyTimeText(int32_t time, time_t today)
{
    struct tm local {};
    if (!LocalDailyTime(time, local))
        return "";
    char text[96];
    if (time >= today && time < today + kDailyDaySeconds)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    else
        std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string DailySaveProposal(const std::string& periodCaption, const std::string& product, time_t today)
{
    struct tm local {};
    char date[48] = {};
    if (localtime_r(&today, &local) != nullptr)
        std::snprintf(date, sizeof date, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday);
    return periodCaption.substr(0, 100) + "_" + product.substr(0, 50) + "_" + date;
}

std::string DailySaveName(const std::string& chosen)
{
    // Only the file's own name is cut: a folder may have a dot in its name.
    const size_t slash = chosen.rfind('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    return chosen.substr(0, chosen.find('.', nameAt)) + ".txt";
}

std::string DailyBarRecordLine(const TDailyBarData& bar)
{
    struct tm local {};
    char time[48] = {};
    if (LocalDailyTime(bar.time, local))
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    char line[1600];
    std::snprintf(line, sizeof line, "%s; %f; %f; %f; %f; %.0f", time, bar.open, bar.high, bar.low, bar.close,
                  bar.volume);
    return line;
}
