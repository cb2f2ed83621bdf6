/*
 * Builds the web address that asks for a classic chart's data, masks it for logging, and reads the
 * text answer into the chart's bars. Reading goes in two passes: header and lines are first
 * checked and parsed into a separate list, and only then are the bars resized and filled. Lines
 * and fields are views into the received body, which must therefore outlive the reading. The
 * period picks the line format, and it must be the one the request was made with, as the answer is
 * not asked which kind it holds.
 */
#include "charts/Classicanswer.h"

#include "charts/Newvqchartgraph.h"
#include "charts/Textlines.h"
#include "session/Webquery.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// `%g` keeps six significant digits and drops trailing zeros, so 8.5 gives "8.5" and 2 gives "2".
std::string AddressNumber(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The text split at `separator`, a run of separators counting as one.
std::vector<std::string_view> SplitAnswerFields(std::string_view text, char separator)
{
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < text.size()) {
        // Separators make no empty fields: "a,,b" gives two fields, not three. A value left out
        // therefore moves the later ones forward and lowers the count the callers check.
        if (text[at] == separator) {
            ++at;
            continue;
        }
        size_t end = text.find(separator, at);
        if (end == std::string_view::npos)
            end = text.size();
        fields.push_back(text.substr(at, end - at));
        at = end;
    }
    return fields;
}

bool ParseAnswerInteger(std::string_view text, int64_t& value)
{
    // The number must fill the whole field: "7x", an empty field, a leading blank or a value too
    // large for the type all fail.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool ParseAnswerReal(std::string_view text, double& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

struct ParsedAnswerBar {
    double open, high, low, close, volume;
    int64_t time;
};

// The field count is tested first, so that no missing field is indexed. Fields beyond those needed
// are ignored. On failure `bar` may be partly filled, and the caller must drop it.
bool ParseDataLine(std::string_view line, bool ticks, ParsedAnswerBar& bar)
{
    const std::vector<std::string_view> fields = SplitAnswerFields(line, ',');
    int64_t volume = 0;
    if (ticks) {
        if (fields.size() < 3 || !ParseAnswerReal(fields[0], bar.open) ||
            !ParseAnswerInteger(fields[1], volume) || !ParseAnswerInteger(fields[2], bar.time))
            return false;
        // A trade has one price, so it becomes a bar whose four prices are equal.
        bar.high = bar.low = bar.close = bar.open;
    } else {
        if (fields.size() < 6 || !ParseAnswerReal(fields[0], bar.open) ||
            !ParseAnswerReal(fields[1], bar.high) || !ParseAnswerReal(fields[2], bar.low) ||
            !ParseAnswerReal(fields[3], bar.close) || !ParseAnswerInteger(fields[4], volume) ||
            !ParseAnswerInteger(fields[5], bar.time))
            return false;
    }
    // Volume is read as a whole number, so "10.5" refuses the line, and it is widened here because
    // the bars store doubles.
    bar.volume = static_cast<double>(volume);
    return true;
}

} // namespace

bool IsSecureChartLink(std::string_view link)
{
    return link.size() > 8 && link.substr(0, 8) == "https://";
}

std::string ClassicChartAddress(const TClassicQuery& q)
{
    std::string address = q.chartLink + "/pserver/chartdata_query.php?&action=vqchart";
    address += "&lang=" + std::to_string(q.language);
    address += "&ver=" + AddressNumber("%g", q.version);
    address += "&rel=" + AddressNumber("%g", q.release);
    address += "&time=" + std::to_string(q.time);
    address += "&key=" + UrlEncode(q.key);
    // The ID is cut to 16 characters before encoding; cutting afterwards could split a percent
    // sequence.
    address += "&user_id=" + UrlEncode(q.userId.substr(0, 16));
    address += "&system_id=" + UrlEncode(q.systemId);
    address += "&prod_code=" + UrlEncode(q.product);
    address += "&sso_token=" + UrlEncode(q.ssoToken);
    address += "&sso_time=" + std::to_string(q.ssoTime);
    if (q.period != 0)
        address += "&second=" + std::to_string(q.period);
    if (q.fromTime != 0)
        address += "&from_time=" + std::to_string(q.fromTime);
    if (q.toTime != 0)
        address += "&to_time=" + std::to_string(q.toTime);
    return address;
}

std::string MaskedChartAddress(std::string_view address)
{
    std::string masked(address);
    for (const char* name : {"&key=", "&sso_token=", "&hash="}) {
        const size_t at = masked.find(name);
        if (at == std::string::npos)
            continue;
        const size_t value = at + std::string_view(name).size();
        // An ampersand inside a value was encoded as %26, so the next plain one ends the value.
        // The last parameter has none and runs to the end of the address.
        size_t end = masked.find('&', value);
        if (end == std::string::npos)
            end = masked.size();
        masked.replace(value, end - value, "***");
    }
    return masked;
}

TClassicBarsRead ReadClassicAnswer(std::string_view body, int32_t period, fmBars& bars)
{
    // The result starts as Rejected, so each early return below reports a refusal with the bars
    // untouched.
    TClassicBarsRead read;
    std::vector<std::string_view> lines = SplitTextLines(body);
    if (lines.empty())
        return read;
    const std::vector<std::string_view> head = SplitAnswerFields(lines[0], ':');
    int64_t byteCount = 0;
    int64_t status = 0;
    // The count in the first field covers the whole body, its own digits included, so a shortened
    // answer is refused.
    if (head.size() < 5 || !ParseAnswerInteger(head[0], byteCount) ||
        byteCount != static_cast<int64_t>(body.size()) || !ParseAnswerInteger(head[1], status) || status < 0)
        return read;
    // The header's fifth field is the first data line. Putting it in place of the header makes
    // every entry of `lines` a data line.
    lines[0] = head[4];

    const auto n = static_cast<int32_t>(lines.size());
    // 14999 lines are all kept; 15000 lines start at 12000 and 15001 at 12001, so 3000 remain.
    const int32_t start = n < kClassicBarCapacity ? 0 : n - kClassicKeptLines;
    std::vector<ParsedAnswerBar> parsed(static_cast<size_t>(n - start));
    for (int32_t i = 0; i < n; ++i) {
        // The length limit applies to every line, but only the kept ones are parsed, so a
        // malformed number in a line that is cut away does not refuse the answer.
        if (lines[static_cast<size_t>(i)].size() >= kClassicLineMax)
            return read;
        if (i >= start && !ParseDataLine(lines[static_cast<size_t>(i)], period == 0,
                                         parsed[static_cast<size_t>(i - start)]))
            return read;
    }

    // The resize must come before the writes below, which index up to the new size.
    if (const int32_t status = fmReSizeBars(&bars, static_cast<int32_t>(parsed.size())); status != fmOK) {
        fmErrMessageBox(status, "Error in fmReSizeBars");
        read.result = TClassicAnswer::ResizeFailed;
        return read;
    }
    for (size_t k = 0; k < parsed.size(); ++k) {
        const ParsedAnswerBar& bar = parsed[k];
        bars.date.data[k] = ChartTimeToDate(static_cast<time_t>(bar.time));
        bars.open.data[k] = bar.open;
        bars.high.data[k] = bar.high;
        bars.low.data[k] = bar.low;
        bars.close.data[k] = bar.close;
        bars.volume.data[k] = bar.volume;
        if (bar.high > read.maxHigh)
            read.maxHigh = bar.high;
        if (bar.low < read.minLow || read.minLow == 0)
            read.minLow = bar.low;
    }
    read.result = TClassicAnswer::Read;
    return read;
}
