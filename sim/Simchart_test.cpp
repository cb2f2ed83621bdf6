// The sim's chart data answers: their byte counts, the prices they meet and
// the products they do not know.
#include "sim/Simchart.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace qm::sim;

constexpr time_t kNow = 1765677600 + 95; // 10:01:35 in Hong Kong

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
    EXPECT_EQ(WithByteCount(std::string(96, 'x')), "99:" + std::string(96, 'x'));
    EXPECT_EQ(WithByteCount(std::string(97, 'x')), "101:" + std::string(97, 'x'));
}

TEST(SimChartTest, MinuteBarsEndAtTheLastPriceInTheCurrentMinute)
{
    const std::string body =
        SimChartBarAnswer(Products(), "action=vqchart&prod_code=HSI%20Z5&second=60", kNow);
    EXPECT_EQ(std::stoul(body), body.size());
    EXPECT_EQ(body.substr(body.find(':') + 1, 6), "0:2:5:");
    const std::string lastLine = body.substr(body.rfind('\n') + 1);
    EXPECT_EQ(lastLine.substr(lastLine.find(',', lastLine.find(',', lastLine.find(',') + 1) + 1) + 1, 8),
              "23456.78");
    EXPECT_NE(lastLine.find(",1765677660,"), std::string::npos) << lastLine;
    EXPECT_EQ(static_cast<int>(std::count(body.begin(), body.end(), '\n')), kSimChartBars - 1);
}

TEST(SimChartTest, UnknownProductsAnswerNoDataAndTicksEndAtTheLastPrice)
{
    EXPECT_EQ(SimChartBarAnswer(Products(), "prod_code=NONE&second=60", kNow), "9:-1:0:0:");
    const std::string ticks = SimChartTickAnswer(Products(), "/chart/ticker/query/HSI%20Z5/3", kNow);
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), '\n'), 3);
    EXPECT_EQ(ticks.substr(ticks.rfind("23456.78")), "23456.78," + ticks.substr(ticks.rfind("23456.78") + 9));
    EXPECT_EQ(SimChartTickAnswer(Products(), "/chart/ticker/query/NONE/3", kNow), "");
}

TEST(SimChartTest, TheClassicChartGetsTicksOrBarsAndItsFaults)
{
    const std::string query = "&action=vqchart&lang=0&key=K&prod_code=HSI%20Z5&sso_token=T&sso_time=1";
    EXPECT_TRUE(IsClassicChartQuery(query));
    EXPECT_FALSE(IsClassicChartQuery("action=vqchart&prod_code=HSI%20Z5&lang=0"));
    const std::string ticks = SimClassicChartAnswer(Products(), query, kNow, SimClassicFault::None);
    const std::string lastTick = ticks.substr(ticks.rfind('\n') + 1);
    EXPECT_EQ(std::count(lastTick.begin(), lastTick.end(), ','), 2) << lastTick;
    EXPECT_EQ(lastTick.substr(0, 9), "23456.78,");
    const std::string bars =
        SimClassicChartAnswer(Products(), query + "&second=300", kNow, SimClassicFault::None);
    const std::string lastBar = bars.substr(bars.rfind('\n') + 1);
    EXPECT_EQ(std::count(lastBar.begin(), lastBar.end(), ','), 5) << lastBar;
    EXPECT_EQ(std::stoul(bars), bars.size());

    const std::string barQuery = query + "&second=60";
    const std::string wrongCount =
        SimClassicChartAnswer(Products(), barQuery, kNow, SimClassicFault::ByteCount);
    EXPECT_EQ(std::stoul(wrongCount), wrongCount.size() + 1);
    EXPECT_EQ(SimClassicChartAnswer(Products(), barQuery, kNow, SimClassicFault::Status), "9:-1:0:0:");
    const std::string many = SimClassicChartAnswer(Products(), barQuery, kNow, SimClassicFault::ManyLines);
    EXPECT_EQ(std::count(many.begin(), many.end(), '\n'), 14999);
    const std::string missing =
        SimClassicChartAnswer(Products(), barQuery, kNow, SimClassicFault::MissingField);
    EXPECT_NE(missing.find("\n23"), std::string::npos);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), ','), 5 * (kSimChartBars - 1) + 1);
    SimClassicFault fault = SimClassicFault::None;
    EXPECT_TRUE(ParseClassicFault("short", fault));
    EXPECT_EQ(fault, SimClassicFault::MissingField);
    EXPECT_FALSE(ParseClassicFault("long", fault));
}

} // namespace
