/*
 * Builds the chart queries and turns their text answers, or a list of ticks already in memory,
 * into the bars of a chart graph. The three readers share one course: when the input reaches the
 * graph's capacity they start at its last kChartKeepOnOverflow entries, store bars from index 0,
 * resize the graph to the number stored and then set its date range. Lines and fields are views
 * into the answer's body, so nothing is copied until a number is parsed, and the body must stay
 * alive during the call.
 */
#include "charts/Chartanswer.h"

#include "charts/Newvqchartgraph.h"
#include "session/Webquery.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <vector>

namespace {

// The lines of a body (LF or CR LF), each cut at kChartLineMax.
std::vector<std::string_view> SplitLines(std::string_view body)
{
    std::vector<std::string_view> lines;
    lines.reserve(static_cast<size_t>(std::count(body.begin(), body.end(), '\n')) + 1);
    size_t at = 0;
    // A body ending in LF adds no empty last line: "a\r\nb\n" gives "a" and "b". An empty line in
    // the middle is kept and later fails to parse.
    while (at < body.size()) {
        size_t end = body.find('\n', at);
        if (end == std::string_view::npos)
            end = body.size();
        std::string_view line = body.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > kChartLineMax)
            line = line.substr(0, kChartLineMax);
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// Up to `max` fields separated by `sep`; the count found.
size_t SplitFields(std::string_view line, char sep, std::string_view* fields, size_t max)
{
    if (line.empty())
        return 0;
    size_t count = 0;
    size_t at = 0;
    // Empty fields count, so "1,,2" has three. Text after the last wanted field is dropped:
    // "a:b:c" with max 2 gives "a" and "b".
    while (count < max) {
        const size_t end = line.find(sep, at);
        fields[count++] = line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    return count;
}

bool ReadInt(std::string_view text, int64_t& value)
{
    // The whole text has to be the number: "12a", " 12", "+12" and a value too large for 64 bits
    // are refused.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool ReadDouble(std::string_view text, double& value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

struct BarLine {
    double open = 0, high = 0, low = 0, close = 0, volume = 0;
    int64_t time = 0;
    int32_t flag = 0;
};

// Reads "price,volume,time" when priceOnly is set, otherwise "open,high,low,close,volume,time"
// with an optional flag. The volume must be a whole number. After false the bar may be partly
// filled and must not be used.
bool ParseBarLine(std::string_view line, bool priceOnly, BarLine& bar)
{
    std::string_view f[7];
    const size_t n = SplitFields(line, ',', f, 7);
    int64_t volume = 0;
    if (priceOnly) {
        if (n < 3 || !ReadDouble(f[0], bar.close) || !ReadInt(f[1], volume) || !ReadInt(f[2], bar.time))
            return false;
        bar.open = bar.high = bar.low = bar.close;
        bar.volume = static_cast<double>(volume);
        return true;
    }
    if (n < 6 || !ReadDouble(f[0], bar.open) || !ReadDouble(f[1], bar.high) || !ReadDouble(f[2], bar.low) ||
        !ReadDouble(f[3], bar.close) || !ReadInt(f[4], volume) || !ReadInt(f[5], bar.time))
        return false;
    bar.volume = static_cast<double>(volume);
    int64_t flag = 0;
    // A missing or unreadable flag does not reject the line; anything but 1 counts as 0.
    bar.flag = n >= 7 && ReadInt(f[6], flag) && flag == 1 ? 1 : 0;
    return true;
}

void StoreDateRange(TNewVQChartGraph& graph)
{
    // Has to run after ResizeBars, because the last bar is found through the count.
    const int32_t n = graph.BarCount();
    double first = 0, last = 0;
    graph.GetBarValue(0, &first, "DT");
    graph.GetBarValue(n > 0 ? n - 1 : 0, &last, "DT");
    graph.SetDateRange(first, last);
}

} // namespace

std::string ChartBarQueryBase(const std::string& base)
{
    return base.substr(0, 100) + "/pserver/chartdata_query.php?&action=vqchart";
}

std::string AppendBarQuery(std::string url, const std::string& code, int32_t second, int64_t fromTime,
                           int64_t toTime, int32_t priceMode)
{
    // Cut before encoding, so an escape such as %20 is not split. Values left at their default (0,
    // or -1 for the price mode) are not sent: code A with 60 seconds alone adds
    // "&prod_code=A&second=60".
    url += "&prod_code=" + UrlEncode(code.substr(0, 100));
    if (second != 0)
        url += "&second=" + std::to_string(second);
    if (fromTime != 0)
        url += "&from_time=" + std::to_string(fromTime);
    if (toTime != 0)
        url += "&to_time=" + std::to_string(toTime);
    if (priceMode != -1)
        url += "&prc_mode=" + std::to_string(priceMode);
    return url;
}

std::string ChartTickQuery(const std::string& base, const std::string& code, int32_t count)
{
    return base.substr(0, 100) + "/ticker/query/" + UrlEncode(code) + "/" + std::to_string(count);
}

std::string RedactChartUrl(std::string_view url)
{
    std::string out(url);
    for (const char* name : {"sso_token=", "key=", "hash="}) {
        size_t at = 0;
        while ((at = out.find(name, at)) != std::string::npos) {
            // Only a whole parameter name counts, so "?key=abc&second=60" becomes
            // "?key=***&second=60", while "monkey=1" stays.
            const bool whole = at == 0 || out[at - 1] == '&' || out[at - 1] == '?';
            at += std::string_view(name).size();
            if (!whole)
                continue;
            const size_t end = out.find('&', at);
            out.replace(at, (end == std::string::npos ? out.size() : end) - at, "***");
        }
    }
    return out;
}

TChartRead ReadBarAnswer(std::string_view body, bool oneDayCut, bool priceOnly, TNewVQChartGraph& graph,
                         TChartAnswer& answer)
{
    std::vector<std::string_view> lines = SplitLines(body);
    if (lines.empty())
        return TChartRead::Failed;
    std::string_view header[5];
    const size_t fields = SplitFields(lines[0], ':', header, 5);
    int64_t bytes = 0, status = 0;
    // The first field is the length of the whole body, itself included, so an answer cut short is
    // refused: "21:0:2:1:1,2,1,2,5,60" is 21 bytes long. Every Failed return comes before the
    // graph is changed, so the old bars stay.
    if (fields < 2 || !ReadInt(header[0], bytes) || bytes != static_cast<int64_t>(body.size()) ||
        !ReadInt(header[1], status))
        return TChartRead::Failed;
    answer.status = static_cast<int32_t>(status);
    // A negative status is a valid answer without bars: the graph is emptied, unlike after Failed.
    if (status < 0) {
        graph.ResizeBars(0);
        graph.SetDateRange(0, 0);
        answer.decimals = answer.priceStep = -1;
        return TChartRead::NoData;
    }
    int64_t decimals = 0, step = 0;
    if (fields < 5 || !ReadInt(header[2], decimals) || !ReadInt(header[3], step) || header[4].empty())
        return TChartRead::Failed;
    answer.decimals = static_cast<int32_t>(decimals);
    answer.priceStep = step == 0 ? 1 : static_cast<int32_t>(step);
    // The first bar shares the header's line, so it takes that line's place and the loops below
    // can treat all lines alike.
    lines[0] = header[4];

    const int32_t capacity = graph.BarCapacity();
    const int32_t n = static_cast<int32_t>(lines.size());
    const int32_t first = n >= capacity ? n - kChartKeepOnOverflow : 0;

    int64_t sessionStart = 0;
    bool haveSessionStart = false;
    if (oneDayCut) {
        // Searches from the newest line back for the last bar flagged 1, the start of the latest
        // session. The cheap test for ",1" at the end avoids parsing every line.
        for (int32_t i = n - 1; i >= first; --i) {
            BarLine bar;
            if (lines[i].size() >= 2 && lines[i].substr(lines[i].size() - 2) == ",1" &&
                ParseBarLine(lines[i], false, bar)) {
                sessionStart = bar.time;
                haveSessionStart = bar.flag != 0;
                break;
            }
        }
    }
    int32_t k = 0;
    bool storing = !oneDayCut;
    for (int32_t i = first; i < n && k < capacity - 1; ++i) {
        BarLine bar;
        if (!ParseBarLine(lines[i], priceOnly, bar))
            break;
        // With flags 1, 0, 1, 0 at times 100, 160, 200, 260 the session starts at 200, so only the
        // last two bars are stored. If no start was found, the first flagged bar opens the
        // storing.
        if (!storing && bar.flag != 0 && (!haveSessionStart || bar.time == sessionStart))
            storing = true;
        if (!storing)
            continue;
        graph.SetBar(k++, bar.open, bar.high, bar.low, bar.close, bar.volume,
                     ChartTimeToDate(static_cast<time_t>(bar.time)), bar.flag);
    }
    // The count is the bars actually read: a malformed line leaves no empty
    // bars behind it.
    graph.ResizeBars(k);
    StoreDateRange(graph);
    // Can be 0 although Bars is returned, when the first line does not parse or no session start
    // is met.
    answer.bars = k;
    return TChartRead::Bars;
}

int32_t ReadTickerList(const std::vector<TChartTick>& ticks, TNewVQChartGraph& graph)
{
    const auto n = static_cast<int32_t>(ticks.size());
    const int32_t first = n >= graph.BarCapacity() ? n - kChartKeepOnOverflow : 0;
    int32_t k = 0;
    for (int32_t i = first; i < n; ++i) {
        const TChartTick& tick = ticks[size_t(i)];
        // A tick has one price, which fills open, high, low and close alike.
        graph.SetBar(k++, tick.price, tick.price, tick.price, tick.price, tick.quantity,
                     ChartTimeToDate(tick.time), 0);
    }
    graph.ResizeBars(k);
    StoreDateRange(graph);
    return k;
}

int32_t ReadTickAnswer(std::string_view body, TNewVQChartGraph& graph)
{
    const std::vector<std::string_view> lines = SplitLines(body);
    const int32_t n = static_cast<int32_t>(lines.size());
    const int32_t first = n >= graph.BarCapacity() ? n - kChartKeepOnOverflow : 0;
    int32_t k = 0;
    for (int32_t i = first; i < n; ++i) {
        BarLine bar;
        if (!ParseBarLine(lines[i], true, bar))
            break;
        graph.SetBar(k++, bar.open, bar.high, bar.low, bar.close, bar.volume,
                     ChartTimeToDate(static_cast<time_t>(bar.time)), 0);
    }
    graph.ResizeBars(k);
    StoreDateRange(graph);
    return k;
}
