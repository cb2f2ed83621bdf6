// The classic chart's request address and the reading of its answer.
#include "charts/Classicanswer.h"

#include "charts/Newvqchartgraph.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int64_t kAnswerTen = 1767232800; // 2026-01-01 10:00:00 in Hong Kong

// A body whose first field counts the whole body, `delta` off.
std::string CountedAnswer(const std::string& rest, int delta = 0)
{
    // The count includes its own digits, so it is found by repetition. For a rest of 8 characters
    // the first guess is 10, but "10:" makes 11 in all; "11:" also makes 11, and the loop ends.
    // `delta` changes only the number written.
    size_t total = rest.size() + 2;
    for (;;) {
        const std::string head = std::to_string(total) + ":";
        if (head.size() + rest.size() == total)
            return std::to_string(static_cast<int64_t>(total) + delta) + ":" + rest;
        total = head.size() + rest.size();
    }
}

std::string AnswerBarLine(int i)
{
    return std::to_string(100 + i) + ",102,99,101," + std::to_string(10 + i) + "," +
           std::to_string(kAnswerTen + 60 * i);
}

std::string AnswerLines(int count)
{
    std::string text;
    // The line break goes before each line but the first, so the text does not end with one.
    for (int i = 0; i < count; ++i)
        text += (i ? "\r\n" : "") + AnswerBarLine(i);
    return text;
}

// Gives each test bars allocated at full capacity and already holding two lines, with opens of 100
// and 101. A test can thus tell a refused answer, which leaves these, from one that was written.
class ClassicAnswer : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(fmAllocBars(&bars, kClassicBarCapacity), fmOK);
        // The bars of an earlier load, which a refused answer keeps.
        ASSERT_EQ(ReadClassicAnswer(CountedAnswer("0:2:1:" + AnswerLines(2)), 60, bars).result,
                  TClassicAnswer::Read);
    }
    void TearDown() override { fmFreeBars(&bars); }
    fmBars bars{};
};

TEST_F(ClassicAnswer, RefusedAnswersKeepTheLastBars)
{
    // Each body but the empty one departs from a good answer in one way. "0:2:1:" has only four
    // header fields once the count is put in front. The three-field line would be valid for ticks
    // and follows a good line, so it also shows that nothing is written early. The over-long line
    // begins with six good fields and an extra field is allowed, so only its length refuses it.
    const struct {
        const char* what;
        std::string body;
        int32_t period;
    } cases[] = {
        {"byte count one more", CountedAnswer("0:2:1:" + AnswerLines(1), +1), 60},
        {"byte count one less", CountedAnswer("0:2:1:" + AnswerLines(1), -1), 60},
        {"status -1", CountedAnswer("-1:2:1:" + AnswerLines(1)), 60},
        {"no first data line", CountedAnswer("0:2:1:"), 60},
        {"a three-field line in bar mode",
         CountedAnswer("0:2:1:" + AnswerBarLine(0) + "\r\n123.5,10,1767232800"), 60},
        {"a price that is no number", CountedAnswer("0:2:1:1o1,102,99,101,5,1767232800"), 60},
        {"an over-long line",
         CountedAnswer("0:2:1:" + AnswerBarLine(0) + "," + std::string(kClassicLineMax, '1')), 60},
        {"empty", "", 60},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadClassicAnswer(c.body, c.period, bars).result, TClassicAnswer::Rejected) << c.what;
        // Asserted rather than expected, because the next line reads the second bar.
        ASSERT_EQ(bars.size, 2) << c.what;
        EXPECT_EQ(bars.open.data[1], 101) << c.what;
    }
}

TEST_F(ClassicAnswer, BarLinesFillEveryField)
{
    // The first line has a seventh field, which is ignored, and a low of 0, which the second
    // line's 98 replaces as the minimum.
    const TClassicBarsRead read = ReadClassicAnswer(CountedAnswer("0:2:1:100,103,0,101,7,1767232800,1\n"
                                                                  "101,104,98,102,8,1767232860"),
                                                    60, bars);
    ASSERT_EQ(read.result, TClassicAnswer::Read);
    ASSERT_EQ(bars.size, 2);
    EXPECT_EQ(bars.high.data[0], 103);
    EXPECT_EQ(bars.volume.data[1], 8);
    EXPECT_EQ(bars.date.data[0], ChartTimeToDate(kAnswerTen));
    EXPECT_EQ(bars.date.data[1], ChartTimeToDate(kAnswerTen + 60));
    EXPECT_EQ(read.maxHigh, 104);
    EXPECT_EQ(read.minLow, 98) << "a low of 0 does not stay the minimum";
}

TEST_F(ClassicAnswer, TickLinesMakeOneBarPerTrade)
{
    // Period 0 selects the tick format; the same line is refused in bar mode.
    ASSERT_EQ(ReadClassicAnswer(CountedAnswer("0:2:1:123.5,10,1767232800"), 0, bars).result,
              TClassicAnswer::Read);
    ASSERT_EQ(bars.size, 1);
    for (const fmArray* price : {&bars.open, &bars.high, &bars.low, &bars.close})
        EXPECT_EQ(price->data[0], 123.5);
    EXPECT_EQ(bars.volume.data[0], 10);
}

TEST_F(ClassicAnswer, AFullAnswerKeepsItsLastLines)
{
    // The cases lie around the capacity of 15000. At 15000 lines the first kept one is 12000, so
    // the first open is 12100 and the last volume 15009.
    const struct {
        int lines;
        int bars;
        int firstLine;
    } cases[] = {{14999, 14999, 0}, {15000, 3000, 12000}, {15001, 3000, 12001}};
    for (const auto& c : cases) {
        ASSERT_EQ(ReadClassicAnswer(CountedAnswer("0:2:1:" + AnswerLines(c.lines)), 60, bars).result,
                  TClassicAnswer::Read);
        // The size must hold before the last bar is indexed with the expected count.
        ASSERT_EQ(bars.size, c.bars) << c.lines;
        EXPECT_EQ(bars.open.data[0], 100 + c.firstLine) << c.lines;
        EXPECT_EQ(bars.volume.data[c.bars - 1], 10 + c.lines - 1) << c.lines;
    }
}

TEST(ClassicChartAddress, CarriesTheQueryInOrderWithEveryValueEncoded)
{
    TClassicQuery q;
    q.chartLink = "https://charts.example/chart";
    q.language = 1;
    q.version = 8.5;
    q.release = 2;
    q.time = 1767232800;
    q.key = "k+y";
    q.userId = "DEMO1";
    q.systemId = "SYS";
    q.product = "A&B#C";
    q.ssoToken = "t/k";
    q.ssoTime = 77;
    q.period = 300;
    // The key, product and token each hold a character with a meaning in addresses. An unencoded
    // ampersand in "A&B#C" would start a new parameter, and the hash sign would end the query.
    EXPECT_EQ(ClassicChartAddress(q),
              "https://charts.example/chart/pserver/chartdata_query.php?&action=vqchart&lang=1&ver=8.5&rel=2"
              "&time=1767232800&key=k%2By&user_id=DEMO1&system_id=SYS&prod_code=A%26B%23C&sso_token=t%2Fk"
              "&sso_time=77&second=300");
    // A zero period drops its parameter, so the two times follow the sign-on time directly.
    q.period = 0;
    q.fromTime = 5;
    q.toTime = 6;
    EXPECT_TRUE(ClassicChartAddress(q).ends_with("&sso_time=77&from_time=5&to_time=6"));
    // The token is searched for in its encoded form, since that is how the address carries it.
    EXPECT_EQ(MaskedChartAddress(ClassicChartAddress(q)).find("t%2Fk"), std::string::npos);
    EXPECT_NE(MaskedChartAddress(ClassicChartAddress(q)).find("&key=***&user_id=DEMO1"), std::string::npos);
    EXPECT_NE(MaskedChartAddress(ClassicChartAddress(q)).find("&sso_token=***&sso_time=77"),
              std::string::npos);
}

TEST(ClassicChartAddress, OnlyAnHttpsLinkIsSecure)
{
    // A port and a path after the scheme are accepted; the same host with plain http is not.
    EXPECT_TRUE(IsSecureChartLink("https://127.0.0.1:8443/chart"));
    EXPECT_FALSE(IsSecureChartLink("http://127.0.0.1/chart"));
    EXPECT_FALSE(IsSecureChartLink("HTTPS:"));
    EXPECT_FALSE(IsSecureChartLink(""));
}

} // namespace
