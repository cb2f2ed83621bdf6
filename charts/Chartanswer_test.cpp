// Chart data answers read into the model's bars, and the query addresses.
#include "charts/Chartanswer.h"
#include "charts/Newvqchartgraph.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A body whose first field is its own byte count.
std::string Counted(const std::string& rest)
{
    // The count includes its own digits and the colon, so the total depends on how many digits it
    // has. The first guess assumes one digit, and the loop repeats until the total agrees with
    // itself. With a rest of 98 characters the guess is 100, but three digits, a colon and 98 make
    // 102, which then holds.
    size_t total = rest.size() + 2;
    while (std::to_string(total).size() + 1 + rest.size() != total)
        total = std::to_string(total).size() + 1 + rest.size();
    return std::to_string(total) + ":" + rest;
}

// 2025-12-14 10:00:00 in Hong Kong (the tests run with TZ=Asia/Hong_Kong).
constexpr int64_t kTen = 1765677600;

// The open equals the close, the high and low lie 1 above and below it, and the volume is 100. A
// flag of 1 marks the first bar of a session.
std::string Line(int64_t time, double close, int flag = 0)
{
    return std::to_string(close) + "," + std::to_string(close + 1) + "," + std::to_string(close - 1) + "," +
           std::to_string(close) + ",100," + std::to_string(time) + "," + std::to_string(flag);
}

class ChartAnswerTest : public ::testing::Test {
  protected:
    TNewVQChartGraph graph{20000};
    TChartAnswer answer;
};

// The header fields after the count are status 0, two decimals and step 5. The first bar shares
// their line, and its flag must arrive in the extra column.
TEST_F(ChartAnswerTest, ABarAnswerBecomesTheBarsWithTheHeadersPrecision)
{
    const std::string body =
        Counted("0:2:5:" + Line(kTen, 10.5, 1) + "\r\n" + Line(kTen + 60, 10.75) + "\r\n");
    ASSERT_EQ(ReadBarAnswer(body, false, false, graph, answer), TChartRead::Bars);
    EXPECT_EQ(answer.decimals, 2);
    EXPECT_EQ(answer.priceStep, 5);
    ASSERT_EQ(graph.BarCount(), 2);
    double close = 0;
    graph.GetBarValue(1, &close, "cl");
    EXPECT_DOUBLE_EQ(close, 10.75);
    EXPECT_EQ(graph.Bars.extra.data[0], 1.0);
    EXPECT_EQ(ChartDateToTime(graph.Bars.date.data[1]), kTen + 60);
}

TEST_F(ChartAnswerTest, HeadersThatFailTheAnswer)
{
    const std::string good = "0:2:1:" + Line(kTen, 10);
    // Counted gives the second and third bodies a correct count, "2:" and "8:0:2:1:", so they fail
    // on what comes after it. A status of 0 therefore needs at least one bar.
    const struct {
        const char* fault;
        std::string body;
    } cases[] = {
        {"byte count one off", std::to_string(Counted(good).size() + 1) + good.substr(good.find(':'))},
        {"no status", Counted("")},
        {"no first data line", Counted("0:2:1:")},
        {"count not a number", "x:0:2:1:" + Line(kTen, 10)},
        {"empty body", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadBarAnswer(c.body, false, false, graph, answer), TChartRead::Failed) << c.fault;
}

// With a negative status the header may stand alone, unlike the "no first data line" case above.
// Its 0 decimals are not taken over, so the answer keeps -1.
TEST_F(ChartAnswerTest, NegativeStatusIsAnEmptyChartAndStepZeroReadsAsOne)
{
    ASSERT_EQ(ReadBarAnswer(Counted("-1:0:0:"), false, false, graph, answer), TChartRead::NoData);
    EXPECT_EQ(graph.BarCount(), 0);
    EXPECT_EQ(answer.decimals, -1);

    ASSERT_EQ(ReadBarAnswer(Counted("0:2:0:" + Line(kTen, 10)), false, false, graph, answer),
              TChartRead::Bars);
    EXPECT_EQ(answer.priceStep, 1);
}

// The middle line has five fields and no time. The line after it is well formed but must not be
// read, which leaves one bar.
TEST_F(ChartAnswerTest, AMalformedLineEndsTheReadingAndLeavesNoEmptyBars)
{
    const std::string body =
        Counted("0:2:1:" + Line(kTen, 10) + "\n1,2,3,4,5\n" + Line(kTen + 120, 12) + "\n");
    ASSERT_EQ(ReadBarAnswer(body, false, false, graph, answer), TChartRead::Bars);
    EXPECT_EQ(graph.BarCount(), 1);
}

TEST_F(ChartAnswerTest, AFullAnswerKeepsItsNewestThreeThousandLines)
{
    for (const int lines : {19999, 20000}) {
        std::string rest = "0:2:1:";
        for (int i = 0; i < lines; ++i)
            rest += Line(kTen + 60LL * i, 10 + i % 7) + "\n";
        ASSERT_EQ(ReadBarAnswer(Counted(rest), false, false, graph, answer), TChartRead::Bars);
        EXPECT_EQ(graph.BarCount(), lines == 20000 ? kChartKeepOnOverflow : lines) << lines;
        EXPECT_EQ(ChartDateToTime(graph.Bars.date.data[graph.BarCount() - 1]), kTen + 60LL * (lines - 1));
    }
}

// Two bars belong to the day before and three to the last session, whose flagged bar must come
// first. The last line has no line end and still counts.
TEST_F(ChartAnswerTest, TheOneDayCutKeepsTheBarsFromTheLastSessionStart)
{
    const std::string body =
        Counted("0:2:1:" + Line(kTen - 86400, 9, 1) + "\n" + Line(kTen - 86340, 9) + "\n" +
                Line(kTen, 10, 1) + "\n" + Line(kTen + 60, 11) + "\n" + Line(kTen + 120, 12));
    ASSERT_EQ(ReadBarAnswer(body, true, false, graph, answer), TChartRead::Bars);
    ASSERT_EQ(graph.BarCount(), 3);
    EXPECT_EQ(ChartDateToTime(graph.Bars.date.data[0]), kTen);
}

// Two trades in the same second stay two bars, and an empty body is simply no bars.
TEST_F(ChartAnswerTest, TicksBecomeOnePriceBars)
{
    EXPECT_EQ(ReadTickAnswer("10.5,3," + std::to_string(kTen) + "\r\n10.6,1," + std::to_string(kTen) + "\r\n",
                             graph),
              2);
    EXPECT_EQ(graph.Bars.high.data[1], 10.6);
    EXPECT_EQ(graph.Bars.low.data[1], 10.6);
    EXPECT_EQ(ReadTickAnswer("", graph), 0);
}

// Times of 0, a price mode of -1 and a second of 0 are left out of the address. In the tick path
// the slash becomes %2F, so "../x" remains a single path segment.
TEST(ChartQueryTest, ProductCodesCannotAddParametersOrChangeThePath)
{
    const std::string bar = AppendBarQuery(ChartBarQueryBase("https://h/c"), "A&to_time=1#x", 60, 0, 0, -1);
    EXPECT_EQ(
        bar,
        "https://h/c/pserver/chartdata_query.php?&action=vqchart&prod_code=A%26to_time%3D1%23x&second=60");
    EXPECT_EQ(AppendBarQuery("u", "HSIZ6", 0, 5, 0, 2), "u&prod_code=HSIZ6&from_time=5&prc_mode=2");
    EXPECT_EQ(ChartTickQuery("https://h/c", "../x", 100), "https://h/c/ticker/query/..%2Fx/100");
}

// Names must match whole: "monkey" ends in "key" but keeps its value.
TEST(ChartQueryTest, TheDebugLineHidesTheSessionSecrets)
{
    EXPECT_EQ(RedactChartUrl("https://h/q?&a=1&sso_token=T0K&time=5&key=K3Y&monkey=x&user_id=U"),
              "https://h/q?&a=1&sso_token=***&time=5&key=***&monkey=x&user_id=U");
}

} // namespace
