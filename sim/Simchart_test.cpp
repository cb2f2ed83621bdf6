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

} // namespace
