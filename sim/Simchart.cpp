/*
 * Makes up price history for the sim's products and writes it in several text formats. Each answer
 * reads its parameters, looks the product up and lets Walk generate bars backwards from the last
 * price, then formats them oldest first. The walk is seeded from the product code and the bar
 * length, so equal requests at the same time get equal answers and no state is kept. Answers with
 * a header get their byte count last, through WithByteCount, because it covers the whole body.
 */
#include "sim/Simchart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qm::sim {

namespace {

// Returns the value still percent-encoded; callers decode it afterwards, so an encoded '&' can't
// split a pair. A missing parameter and an empty one both give "".
std::string QueryParam(const std::string& query, const std::string& name)
{
    size_t at = 0;
    while (at <= query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(at, end - at);
        if (pair.compare(0, name.size() + 1, name + "=") == 0)
            return pair.substr(name.size() + 1);
        at = end + 1;
    }
    return "";
}

// Turns "HSI%20Z5" into "HSI Z5". An escape cut off at the end of the text is copied unchanged.
std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Mixes the code's bytes into a 32-bit value that wraps on overflow. The cast to uint8_t keeps
// bytes above 127 from being sign-extended.
uint32_t Seed(const std::string& code, int64_t salt)
{
    uint32_t h = 2166136261U ^ static_cast<uint32_t>(salt);
    for (char c : code)
        h = (h ^ static_cast<uint8_t>(c)) * 16777619U;
    return h;
}

struct WalkBar {
    // Prices are whole numbers scaled by the product's decimals: 2345678 with 2 decimals is
    // 23456.78. The time is the bar's start in seconds.
    int64_t open, high, low, close, volume, time;
    int flag;
};

// `count` bars of `interval` seconds ending with the bar that holds `now`,
// their last close the product's last price; a step is at most 3 ticks.
std::vector<WalkBar> Walk(const SimProduct& p, int32_t interval, time_t now, int32_t count)
{
    const int64_t tick = std::max<int32_t>(1, p.tick);
    // Without a last price the walk starts from 100 ticks, so it still has a positive price to end
    // at.
    const int64_t last = p.lastPrice > 0 ? p.lastPrice : 100 * tick;
    // The interval is the salt, so minute and daily bars of one product take different paths.
    uint32_t state = Seed(p.code, interval);
    auto next = [&state] {
        // Uses the upper 16 bits because the low bits of such a generator repeat after short
        // periods.
        state = state * 1664525U + 1013904223U;
        return static_cast<int64_t>(state >> 16);
    };
    std::vector<WalkBar> bars(static_cast<size_t>(count));
    int64_t close = last;
    // Rounds down to the bar's start: 1765677695 with 60-second bars gives 1765677660. The
    // interval must not be zero, which the callers see to.
    const int64_t lastStart = now - now % interval;
    for (int32_t i = count - 1; i >= 0; --i) {
        WalkBar& b = bars[static_cast<size_t>(i)];
        b.close = close;
        // The draw gives -3 to 3 ticks, and the price never falls below one tick.
        b.open = std::max(tick, close + (next() % 7 - 3) * tick);
        b.high = std::max(b.open, b.close) + (next() % 3) * tick;
        b.low = std::max<int64_t>(tick, std::min(b.open, b.close) - (next() % 3) * tick);
        // Now and then a hammer (a black body of one tick, no upper shadow and
        // a lower one of four), so that the candlestick searches find some.
        if (i % 41 == 17 && i != count - 1) {
            // Runs after the draws, so it doesn't shift the random sequence. It moves the open but
            // not the close, which the next newer bar already meets. With 300 bars it hits index
            // 17, 58 and so on up to 263, seven in all; the newest bar is left alone.
            b.open = b.close + tick;
            b.high = b.open;
            b.low = std::max<int64_t>(tick, b.close - 4 * tick);
        }
        b.volume = 100 + next() % 900;
        b.time = lastStart - static_cast<int64_t>(count - 1 - i) * interval;
        b.flag = 0;
        // The next older bar closes where this one opens. This has to follow the hammer, which may
        // have changed the open.
        close = b.open;
    }
    // Daily bars each start a session; minute bars start one each day.
    for (size_t i = 0; i < bars.size(); ++i)
        bars[i].flag =
            interval >= 86400 || i == 0 || bars[i].time / 86400 != bars[i - 1].time / 86400 ? 1 : 0;
    return bars;
}

std::string Price(int64_t value, int decimals)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value) / std::pow(10.0, decimals));
    return text;
}

} // namespace

// Starts from the shortest possible head, one digit and the colon. For 97 bytes it guesses 99,
// finds that "99:" makes 100, then that "100:" makes 101, and "101:" holds. The head never gets
// shorter as the total grows, so the loop ends.
std::string WithByteCount(const std::string& rest)
{
    // The count counts its own digits: grow the guess until it holds.
    size_t total = rest.size() + 2;
    for (;;) {
        const std::string head = std::to_string(total) + ":";
        if (head.size() + rest.size() == total)
            return head + rest;
        total = head.size() + rest.size();
    }
}

std::string SimChartBarAnswer(const std::map<std::string, SimProduct>& products, const std::string& query,
                              time_t now)
{
    const std::string code = PercentDecode(QueryParam(query, "prod_code"));
    const auto found = products.find(code);
    if (found == products.end())
        return WithByteCount("-1:0:0:");
    const SimProduct& p = found->second;
    // A missing or non-numeric value reads as 0 and becomes daily bars.
    int32_t interval = std::atoi(QueryParam(query, "second").c_str());
    if (interval <= 0)
        interval = 86400;
    std::string rest =
        "0:" + std::to_string(p.decimals) + ":" + std::to_string(std::max<int32_t>(1, p.tick)) + ":";
    const std::vector<WalkBar> bars = Walk(p, interval, now, kSimChartBars);
    for (size_t i = 0; i < bars.size(); ++i) {
        const WalkBar& b = bars[i];
        // The line break separates the bars, so the last one has none after it.
        if (i > 0)
            rest += "\r\n";
        rest += Price(b.open, p.decimals) + "," + Price(b.high, p.decimals) + "," + Price(b.low, p.decimals) +
                "," + Price(b.close, p.decimals) + "," + std::to_string(b.volume) + "," +
                std::to_string(b.time) + "," + std::to_string(b.flag);
    }
    return WithByteCount(rest);
}

std::string SimChartTickAnswer(const std::map<std::string, SimProduct>& products, const std::string& path,
                               time_t now)
{
    // Reads the path from its end: the last slash precedes the count, the one before it the code.
    const size_t countAt = path.rfind('/');
    const size_t codeAt = countAt == std::string::npos ? std::string::npos : path.rfind('/', countAt - 1);
    if (codeAt == std::string::npos)
        return "";
    const auto found = products.find(PercentDecode(path.substr(codeAt + 1, countAt - codeAt - 1)));
    if (found == products.end())
        return "";
    // A count that is missing or not a number reads as 0 and is raised to 1.
    const int32_t count = std::clamp(std::atoi(path.c_str() + countAt + 1), 1, 1000);
    std::string body;
    for (const WalkBar& b : Walk(found->second, 1, now, count))
        body += Price(b.close, found->second.decimals) + "," + std::to_string(b.volume % 10 + 1) + "," +
                std::to_string(b.time) + "\r\n";
    return body;
}

std::string SimTickerQueryAnswer(const std::map<std::string, SimProduct>& products, const std::string& query,
                                 time_t now)
{
    const auto found = products.find(PercentDecode(QueryParam(query, "prod_code")));
    if (found == products.end())
        return "";
    const SimProduct& p = found->second;
    const int32_t interval = std::atoi(QueryParam(query, "second").c_str());
    if (interval != 60 && interval != 300 && interval != 900 && interval != 86400)
        return "";
    // A missing from_time reads as 0, which asks for far more bars than the limit below lets
    // through.
    const int64_t from = std::atoll(QueryParam(query, "from_time").c_str());
    const int64_t lastStart = now - now % interval;
    // Rounds the asked time down to its bar; a time after the current bar falls back to that bar,
    // so at least one is asked for.
    const int64_t firstStart = std::min<int64_t>(lastStart, from - from % interval);
    // Both end bars count, hence the + 1: daily bars from 29 days back make 30. When the limit
    // applies, the oldest bars are dropped, since the walk always ends at now.
    const int64_t asked = std::min<int64_t>(kSimTickerQueryBars, (lastStart - firstStart) / interval + 1);
    const int32_t count = static_cast<int32_t>(asked) + kSimTickerQueryLead;
    const std::vector<WalkBar> bars = Walk(p, interval, now, count);
    std::string body;
    for (size_t i = 0; i < bars.size(); ++i) {
        const WalkBar& b = bars[i];
        const size_t lead = static_cast<size_t>(kSimTickerQueryLead);
        // Walk's own flag doesn't serve here, because it marks the first bar, which in this answer
        // is one of the leading ones.
        const bool starts =
            i == lead || (i > lead && (interval >= 86400 || b.time / 86400 != bars[i - 1].time / 86400));
        body += Price(b.open, p.decimals) + "," + Price(b.high, p.decimals) + "," + Price(b.low, p.decimals) +
                "," + Price(b.close, p.decimals) + "," + std::to_string(b.volume) + "," +
                std::to_string(b.time) + "," + std::to_string(b.volume / 10) + "," +
                (i >= lead && starts ? "1" : "0") + "\n";
    }
    return body;
}

bool IsClassicChartQuery(const std::string& query)
{
    // Looks for the two parameters side by side, so the same parameters in another order are not a
    // match.
    return query.find("action=vqchart&lang=") != std::string::npos;
}

bool ParseClassicFault(const std::string& text, SimClassicFault& fault)
{
    const std::map<std::string, SimClassicFault> names = {{"bytes", SimClassicFault::ByteCount},
                                                          {"status", SimClassicFault::Status},
                                                          {"lines", SimClassicFault::ManyLines},
                                                          {"short", SimClassicFault::MissingField}};
    const auto found = names.find(text);
    // For an unknown text the caller's fault keeps its value. None has no text of its own.
    if (found == names.end())
        return false;
    fault = found->second;
    return true;
}

std::string SimClassicChartAnswer(const std::map<std::string, SimProduct>& products, const std::string& query,
                                  time_t now, SimClassicFault fault)
{
    const std::string code = PercentDecode(QueryParam(query, "prod_code"));
    const auto found = products.find(code);
    if (found == products.end() || fault == SimClassicFault::Status)
        return WithByteCount("-1:0:0:");
    const SimProduct& p = found->second;
    // No "second" gives 0, which selects tick lines further down.
    const int32_t period = std::atoi(QueryParam(query, "second").c_str());
    const int32_t count = fault == SimClassicFault::ManyLines ? 15000 : kSimChartBars;
    // Ticks walk one second apart.
    const std::vector<WalkBar> bars = Walk(p, period > 0 ? period : 1, now, count);
    std::string rest =
        "0:" + std::to_string(p.decimals) + ":" + std::to_string(std::max<int32_t>(1, p.tick)) + ":";
    for (size_t i = 0; i < bars.size(); ++i) {
        const WalkBar& b = bars[i];
        if (i > 0)
            rest += "\r\n";
        // The line break is already written, so the short line still takes its place among the
        // others. With 300 bars it is index 150.
        if (fault == SimClassicFault::MissingField && i == bars.size() / 2) {
            rest += Price(b.close, p.decimals) + "," + std::to_string(b.volume);
            continue;
        }
        if (period > 0)
            rest += Price(b.open, p.decimals) + "," + Price(b.high, p.decimals) + "," +
                    Price(b.low, p.decimals) + "," + Price(b.close, p.decimals) + "," +
                    std::to_string(b.volume) + "," + std::to_string(b.time);
        else
            rest += Price(b.close, p.decimals) + "," + std::to_string(b.volume % 20 + 1) + "," +
                    std::to_string(b.time);
    }
    std::string body = WithByteCount(rest);
    if (fault == SimClassicFault::ByteCount) {
        const size_t colon = body.find(':');
        // Changes the finished count and leaves the rest of the body as it is.
        body = std::to_string(std::stoll(body.substr(0, colon)) + 1) + body.substr(colon);
    }
    return body;
}

} // namespace qm::sim
