// The sim's chart data answers: their byte counts, the prices they meet and
// the products they do not know.
#include "sim/Simchart.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace qm::sim;

// Lies 35 seconds into its minute, so a bar time that isn't rounded down would show.
constexpr time_t kNow = 1765677600 + 95; // 10:01:35 in Hong Kong

// The last price reads 23456.78 with two decimals. The code holds a space, so queries have to send
// it as %20 and the answers have to decode it.
std::map<std::string, SimProduct> Products()
{
    SimProduct p;
    p.code = "HSI Z5";
    p.decimals = 2;
    p.lastPrice = 2345678;
    p.tick = 5;
    return {{p.code, p}};
}

TEST(SimChartTest, TheByteCountCountsItsOwnDigits)
{
    // Hand-counted: 7 + 2, 96 + 3, and 97 bytes, which push the count past
    // two digits.
    EXPECT_EQ(WithByteCount("-1:0:0:"), "9:-1:0:0:");
    // The longest rest whose count still has two digits; one more byte needs three.
    EXPECT_EQ(WithByteCount(std::string(96, 'x')), "99:" + std::string(96, 'x'));
    EXPECT_EQ(WithByteCount(std::string(97, 'x')), "101:" + std::string(97, 'x'));
}

TEST(SimChartTest, MinuteBarsEndAtTheLastPriceInTheCurrentMinute)
{
    const std::string body =
        SimChartBarAnswer(Products(), "action=vqchart&prod_code=HSI%20Z5&second=60", kNow);
    // stoul stops at the colon and so reads just the count.
    EXPECT_EQ(std::stoul(body), body.size());
    // Status 0, two decimals and a tick of 5.
    EXPECT_EQ(body.substr(body.find(':') + 1, 6), "0:2:5:");
    const std::string lastLine = body.substr(body.rfind('\n') + 1);
    // Skips three commas to reach the fourth field, the close, which must be the product's last
    // price.
    EXPECT_EQ(lastLine.substr(lastLine.find(',', lastLine.find(',', lastLine.find(',') + 1) + 1) + 1, 8),
              "23456.78");
    // The start of the minute that holds kNow.
    EXPECT_NE(lastLine.find(",1765677660,"), std::string::npos) << lastLine;
    EXPECT_EQ(static_cast<int>(std::count(body.begin(), body.end(), '\n')), kSimChartBars - 1);
}

TEST(SimChartTest, UnknownProductsAnswerNoDataAndTicksEndAtTheLastPrice)
{
    EXPECT_EQ(SimChartBarAnswer(Products(), "prod_code=NONE&second=60", kNow), "9:-1:0:0:");
    const std::string ticks = SimChartTickAnswer(Products(), "/chart/ticker/query/HSI%20Z5/3", kNow);
    // Tick lines each end in a line break, so three ticks give three, unlike the bar answer with
    // its 299 for 300 bars.
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), '\n'), 3);
    EXPECT_EQ(ticks.substr(ticks.rfind("23456.78")), "23456.78," + ticks.substr(ticks.rfind("23456.78") + 9));
    EXPECT_EQ(SimChartTickAnswer(Products(), "/chart/ticker/query/NONE/3", kNow), "");
}

TEST(SimChartTest, TheClassicChartGetsTicksOrBarsAndItsFaults)
{
    // Has no "second", so it asks for ticks; the queries below append one to get bars.
    const std::string query = "&action=vqchart&lang=0&key=K&prod_code=HSI%20Z5&sso_token=T&sso_time=1";
    EXPECT_TRUE(IsClassicChartQuery(query));
    EXPECT_FALSE(IsClassicChartQuery("action=vqchart&prod_code=HSI%20Z5&lang=0"));
    const std::string ticks = SimClassicChartAnswer(Products(), query, kNow, SimClassicFault::None);
    const std::string lastTick = ticks.substr(ticks.rfind('\n') + 1);
    // Two commas for price, volume and time.
    EXPECT_EQ(std::count(lastTick.begin(), lastTick.end(), ','), 2) << lastTick;
    EXPECT_EQ(lastTick.substr(0, 9), "23456.78,");
    const std::string bars =
        SimClassicChartAnswer(Products(), query + "&second=300", kNow, SimClassicFault::None);
    const std::string lastBar = bars.substr(bars.rfind('\n') + 1);
    // Five commas, as the classic bar line has no start flag after the time.
    EXPECT_EQ(std::count(lastBar.begin(), lastBar.end(), ','), 5) << lastBar;
    EXPECT_EQ(std::stoul(bars), bars.size());

    const std::string barQuery = query + "&second=60";
    const std::string wrongCount =
        SimClassicChartAnswer(Products(), barQuery, kNow, SimClassicFault::ByteCount);
    EXPECT_EQ(std::stoul(wrongCount), wrongCount.size() + 1);
    EXPECT_EQ(SimClassicChartAnswer(Products(), barQuery, kNow, SimClassicFault::Status), "9:-1:0:0:");
    const std::string many = SimClassicChartAnswer(Products(), barQuery, kNow, SimClassicFault::ManyLines);
    // 15000 lines have 14999 breaks between them.
    EXPECT_EQ(std::count(many.begin(), many.end(), '\n'), 14999);
    const std::string missing =
        SimClassicChartAnswer(Products(), barQuery, kNow, SimClassicFault::MissingField);
    EXPECT_NE(missing.find("\n23"), std::string::npos);
    // 299 full lines with five commas and the short one with a single comma make 1496. The header
    // is split by colons and adds none.
    EXPECT_EQ(std::count(missing.begin(), missing.end(), ','), 5 * (kSimChartBars - 1) + 1);
    SimClassicFault fault = SimClassicFault::None;
    EXPECT_TRUE(ParseClassicFault("short", fault));
    EXPECT_EQ(fault, SimClassicFault::MissingField);
    EXPECT_FALSE(ParseClassicFault("long", fault));
}

} // namespace

namespace {

// Splits the daily chart's answer into lines of fields. It relies on each line ending in a
// newline, as SimTickerQueryAnswer writes them.
std::vector<std::vector<std::string>> TickerQueryLines(const std::string& body)
{
    std::vector<std::vector<std::string>> lines;
    size_t at = 0;
    while (at < body.size()) {
        const size_t end = body.find('\n', at);
        std::vector<std::string> fields;
        const std::string line = body.substr(at, end - at);
        // Running up to and including the size keeps an empty last field, so the check for eight
        // fields sees it.
        for (size_t f = 0; f <= line.size();) {
            const size_t comma = std::min(line.find(',', f), line.size());
            fields.push_back(line.substr(f, comma - f));
            f = comma + 1;
        }
        lines.push_back(fields);
        at = end + 1;
    }
    return lines;
}

TEST(SimChartTest, TheDailyChartGetsBarsFromTheAskedTimeLedByUnflaggedBars)
{
    struct Case {
        const char* name;
        int32_t second;
        time_t from;
        size_t bars; // from the asked time on
    };
    // Midnight UTC, 7295 seconds before kNow.
    const time_t dayStart = kNow - kNow % 86400;
    // The expected counts include the bar still running: 7295 / 60 + 1 = 122 minutes, 93695 / 300
    // + 1 = 313 five-minute bars over two days, and 7295 / 900 + 1 = 9 quarter hours.
    const Case cases[] = {
        {"minutes of today", 60, dayStart, static_cast<size_t>((kNow - dayStart) / 60 + 1)},
        {"five minutes of two days", 300, dayStart - 86400,
         static_cast<size_t>((kNow - dayStart + 86400) / 300 + 1)},
        {"fifteen minutes", 900, dayStart, static_cast<size_t>((kNow - dayStart) / 900 + 1)},
        {"days", 86400, dayStart - 29 * 86400, 30},
    };
    for (const Case& c : cases) {
        const std::string query =
            "prod_code=HSI%20Z5&query=0&lang=0&key=K&second=" + std::to_string(c.second) +
            "&from_time=" + std::to_string(c.from);
        const auto lines = TickerQueryLines(SimTickerQueryAnswer(Products(), query, kNow));
        // An ASSERT, because the checks after the loop read the last line.
        ASSERT_EQ(lines.size(), c.bars + kSimTickerQueryLead) << c.name;
        for (size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i].size(), 8u) << c.name << i;
            const int64_t time = std::stoll(lines[i][5]);
            EXPECT_EQ(time % c.second, 0) << c.name << i;
            const bool asked = i >= static_cast<size_t>(kSimTickerQueryLead);
            // Exactly the leading bars lie before the asked time, rounded down to its bar.
            EXPECT_EQ(time >= c.from - c.from % c.second, asked) << c.name << i;
            // Flags are checked on the leading bars and the first asked one; later flags depend on
            // where a day begins.
            if (!asked || i == static_cast<size_t>(kSimTickerQueryLead)) {
                EXPECT_EQ(lines[i][7], asked ? "1" : "0") << c.name << i;
            }
            // Field 2 is the low, field 1 the high and field 3 the close, which must lie between
            // them.
            EXPECT_LE(std::stod(lines[i][2]), std::stod(lines[i][3])) << c.name << i;
            EXPECT_GE(std::stod(lines[i][1]), std::stod(lines[i][3])) << c.name << i;
        }
        // The walk has to end at the product's last price whatever the bar length and count.
        EXPECT_EQ(lines.back()[3], "23456.78") << c.name;
    }
}

TEST(SimChartTest, TheDailyChartQueryOfAnUnknownProductOrLengthIsEmpty)
{
    EXPECT_EQ(SimTickerQueryAnswer(Products(), "prod_code=NONE&second=60&from_time=1", kNow), "");
    // 120 seconds is not among the four lengths served, so even a known product gets nothing.
    EXPECT_EQ(SimTickerQueryAnswer(Products(), "prod_code=HSI%20Z5&second=120&from_time=1", kNow), "");
}

} // namespace
