/*
 * Fixed inputs with hand-worked results pin down the daily chart's data functions: the query
 * address, the reading of the answer, live trades folded into bars, the indicator functions, the
 * pane layout and the texts. Where many inputs share one check, a local Case table holds them and
 * a loop compares each row, printing a name or key value so that a failing row can be told apart.
 * The tests share no state, but the last one switches the process's time zone and has to put it
 * back.
 */
#include "charts/Dailybars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Whole addresses are compared, so the order of the parameters is fixed too. The web query goes in
// as it stands, with its "&" and "=" intact, while the same characters in a product code become
// %26 and %3D.
TEST(DailyAddressTest, BuildsTheQueryWithEveryValueEncoded)
{
    struct Case {
        const char* name;
        TDailyQuery query;
        const char* address;
    };
    // The braces fill TDailyQuery in its declared order: after the three texts come data set,
    // seconds, from time, to time and price mode. In the first row 0, 60, 1000, 0, 2 therefore
    // leaves out only "&to_time=".
    const Case cases[] = {
        {"bars with a price mode",
         {"https://c", "HSIZ6", "&lang=0&time=7&key=K&user_id=ACC1", 0, 60, 1000, 0, 2},
         "https://c/pserver/ticker_query.php?prod_code=HSIZ6&query=0&lang=0&time=7&key=K&user_id=ACC1"
         "&second=60&from_time=1000&prc_mode=2"},
        {"zeros and no price mode are left out",
         {"https://c", "HSIZ6", "", 1, 0, 0, 0, -1},
         "https://c/pserver/ticker_query.php?prod_code=HSIZ6&query=1"},
        {"to time",
         {"https://c", "A", "", 2, 0, 0, 5, -1},
         "https://c/pserver/ticker_query.php?prod_code=A&query=2&to_time=5"},
        {"a code that would add parameters",
         {"https://c", "A&query=9#x", "", 0, 0, 0, 0, -1},
         "https://c/pserver/ticker_query.php?prod_code=A%26query%3D9%23x&query=0"},
        {"at most 16 characters of the code",
         {"https://c", "ABCDEFGHIJKLMNOPQR", "", 0, 0, 0, 0, -1},
         "https://c/pserver/ticker_query.php?prod_code=ABCDEFGHIJKLMNOP&query=0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DailyChartAddress(c.query), c.address) << c.name;
}

TEST(DailyAddressTest, HistoryStartsAtMidnightOfTheFirstDay)
{
    // 864000 is exactly ten days of 86400 seconds. Today counts as the first day of history, so n
    // days go back n - 1 midnights: 30 days give 29 * 86400.
    EXPECT_EQ(DailyFromTime(864000, 1), 864000);
    EXPECT_EQ(DailyFromTime(864000, 2), 864000 - 86400);
    EXPECT_EQ(DailyFromTime(864000, 30), 864000 - 29 * 86400);
}

TEST(DailyPeriodTest, KindsGiveBarLengthAndHistory)
{
    struct Case {
        int32_t kind;
        bool full;
        int32_t minutes;
        int16_t days;
    };
    // Without the full right only the history shrinks to one day; the bar length stays at 15 or
    // 1440 minutes. Kind 9 is unknown and gives the one-minute row, history included.
    const Case cases[] = {{0, true, 1, 1},     {1, true, 1, 2},   {2, true, 5, 2},     {3, true, 15, 7},
                          {4, true, 1440, 30}, {3, false, 15, 1}, {4, false, 1440, 1}, {9, true, 1, 2}};
    for (const Case& c : cases) {
        const TDailyPeriod period = DailyPeriodParams(c.kind, c.full);
        EXPECT_EQ(period.minutesPerBar, c.minutes) << c.kind;
        EXPECT_EQ(period.historyDays, c.days) << c.kind << c.full;
    }
}

TEST(DailyAnswerTest, ReadsFromTheStartFlagUntilAShortLine)
{
    struct Case {
        const char* name;
        const char* body;
        std::vector<int32_t> times;
    };
    // The start flag matters only until the first kept line: in the second row time 220 has flag 0
    // and is still read, because 160 has already started the bars. A line that ends the reading
    // also hides the good lines after it.
    const Case cases[] = {
        {"empty body", "", {}},
        {"leading lines without a start are skipped",
         "1,2,0.5,1.5,10,100,x,0\r\n1,2,0.5,1.5,10,160,x,1\r\n1,2,0.5,1.5,10,220,x,0\r\n",
         {160, 220}},
        {"six fields count as a start", "1,2,0.5,1.5,10,100,x,0\n1,2,0.5,1.5,10,160\n", {160}},
        {"no start at all stores nothing", "1,2,0.5,1.5,10,100,x,0\n1,2,0.5,1.5,10,160,x,0", {}},
        {"a short line ends the reading",
         "1,2,0.5,1.5,10,100,x,1\n1,2,0.5,1.5,10\n1,2,0.5,1.5,10,220,x,1\n",
         {100}},
        {"a blank line ends the reading", "1,2,0.5,1.5,10,100\n\n1,2,0.5,1.5,10,220\n", {100}},
        {"an unreadable number ends the reading", "1,2,0.5,1.5,10,100\n1,2,abc,1.5,10,220\n", {100}},
        {"a repeated time keeps the first",
         "1,2,0.5,1.5,10,100\n9,9,9,9,9,100\n1,2,0.5,1.5,10,160\n",
         {100, 160}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> times;
        for (const TDailyBarData& bar : ReadDailyAnswer(c.body))
            times.push_back(bar.time);
        EXPECT_EQ(times, c.times) << c.name;
    }
    // The second line repeats time 100 with nines in every other field, so the values below show
    // both the field order and that the repeat changed nothing in the first bar.
    const std::vector<TDailyBarData> bars = ReadDailyAnswer("1,2,0.5,1.5,10,100\n9,9,9,9,9,100\n");
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_DOUBLE_EQ(bars[0].open, 1);
    EXPECT_DOUBLE_EQ(bars[0].high, 2);
    EXPECT_DOUBLE_EQ(bars[0].low, 0.5);
    EXPECT_DOUBLE_EQ(bars[0].close, 1.5);
    EXPECT_DOUBLE_EQ(bars[0].volume, 10);
}

TEST(DailyAnswerTest, OnlyTheFirst999CharactersOfALineCount)
{
    // The time field's comma at character 996 is read, at character 1000 it is not.
    const std::string head = "1,2,0.5,1.5,10";
    // The spaces fill the line to 995 characters, so ",100" takes 996 to 999 and just fits. They
    // belong to the volume field and must not make it unreadable.
    EXPECT_EQ(ReadDailyAnswer(head + std::string(995 - head.size(), ' ') + ",100").size(), 1u);
    // Here the comma would be character 1000. The cut leaves five fields, which counts as a short
    // line and ends the reading with no bar.
    EXPECT_EQ(ReadDailyAnswer(head + std::string(999 - head.size(), ' ') + ",100").size(), 0u);
    EXPECT_EQ(ReadDailyAnswer(head + ",100," + std::string(2000, 'x')).size(), 1u);
}

TEST(DailyLiveTest, TradesJoinTheirBarAndOpenTheNextAcrossTheBoundary)
{
    std::vector<TDailyBarData> bars = {{10, 12, 9, 11, 5, 600, 0}};
    // Starts at a value no result here can have, so the check for 0 proves that the fold wrote the
    // index.
    size_t index = 9;
    // 5-minute bars: 600 .. 899 is one bar.
    EXPECT_EQ(FoldDailyTrade(bars, 899, 13, 2, 5, index), TDailyFold::Updated);
    EXPECT_EQ(index, 0u);
    EXPECT_DOUBLE_EQ(bars[0].high, 13);
    EXPECT_DOUBLE_EQ(bars[0].close, 13);
    EXPECT_DOUBLE_EQ(bars[0].volume, 7);
    // 900 is the first second of the next five-minute bar. The new bar opens at the trade's price
    // with the trade's quantity as its volume, and its open must stay 8 when the next trade moves
    // the low to 7.
    EXPECT_EQ(FoldDailyTrade(bars, 900, 8, 3, 5, index), TDailyFold::Appended);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(bars[1].time, 900);
    EXPECT_DOUBLE_EQ(bars[1].open, 8);
    EXPECT_DOUBLE_EQ(bars[1].low, 8);
    EXPECT_DOUBLE_EQ(bars[1].volume, 3);
    EXPECT_EQ(FoldDailyTrade(bars, 905, 7, 1, 5, index), TDailyFold::Updated);
    EXPECT_DOUBLE_EQ(bars[1].low, 7);
    EXPECT_DOUBLE_EQ(bars[1].open, 8);
    // A late trade of an earlier bar still reaches it.
    EXPECT_EQ(FoldDailyTrade(bars, 650, 6, 1, 5, index), TDailyFold::Updated);
    EXPECT_EQ(index, 0u);
    EXPECT_DOUBLE_EQ(bars[0].low, 6);
}

TEST(DailyFunctionsTest, LengthsInMinutesBecomeWholeBars)
{
    struct Case {
        int32_t minutes, perBar, bars;
    };
    // Lengths round up: 14 minutes need three five-minute bars, since two cover only 10. A length
    // of 0 is raised to one bar.
    const Case cases[] = {{15, 5, 3},      {5, 5, 1},       {14, 5, 3}, {1, 1440, 1},
                          {1440, 1440, 1}, {1441, 1440, 2}, {0, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(DailyFunctionPeriod(c.minutes, c.perBar), c.bars) << c.minutes << "/" << c.perBar;
}

// Builds flat bars one minute apart, the first at time 60, whose four prices all equal the given
// close and whose volume is 1.
std::vector<TDailyBarData> Closes(std::initializer_list<double> closes)
{
    std::vector<TDailyBarData> bars;
    int32_t t = 0;
    for (double c : closes)
        bars.push_back({c, c, c, c, 1, t += 60, 0});
    return bars;
}

TEST(DailyFunctionsTest, SixFunctionsOverTheCloses)
{
    // The first run uses one-minute bars, so each length below is also its number of bars.
    // MacdPeriod1 is the slow length and MacdPeriod2 the fast one.
    TDailySettings s;
    s.Ma1Period = 2;
    s.Ma2Period = 3;
    s.Ma3Period = 10; // longer than the bars: no values
    s.BbPeriod = 3;
    s.BbDeviation = 2;
    s.RsiPeriod = 2;
    s.MacdPeriod1 = 3;
    s.MacdPeriod2 = 2;
    s.MacdPeriod3 = 2;
    TDailyFunctions f;
    ASSERT_EQ(ComputeDailyFunctions(Closes({1, 2, 3, 4, 5, 4}), s, 1, f), fmOK);
    ASSERT_EQ(f.ma1.size(), 6u);
    EXPECT_TRUE(std::isnan(f.ma1[0]));
    // A mean of two closes first exists at the second bar: (1 + 2) / 2 = 1.5. At the last bar it
    // is (5 + 4) / 2 = 4.5.
    EXPECT_DOUBLE_EQ(f.ma1[1], 1.5);
    EXPECT_DOUBLE_EQ(f.ma1[5], 4.5);
    EXPECT_TRUE(std::isnan(f.ma2[1]));
    EXPECT_DOUBLE_EQ(f.ma2[2], 2);
    for (double v : f.ma3)
        EXPECT_TRUE(std::isnan(v));
    // Bands of 3 closes 1, 2, 3: mean 2, sample deviation 1.
    EXPECT_NEAR(f.bbMiddle[2], 2, 1e-9);
    EXPECT_NEAR(f.bbUpper[2], 4, 1e-9);
    EXPECT_NEAR(f.bbLower[2], 0, 1e-9);
    // Rising closes only: RSI 100; the last fall takes it below.
    EXPECT_NEAR(f.rsi[4], 100, 1e-9);
    EXPECT_LT(f.rsi[5], 100);
    // Rising closes: the fast average leads the slow one.
    EXPECT_GT(f.macd[4], 0);
    EXPECT_FALSE(std::isnan(f.macdSignal[5]));
    EXPECT_NEAR(f.macdHistogram[5], f.macd[5] - f.macdSignal[5], 1e-12);

    // With five-minute bars the same settings become one-bar lengths.
    ASSERT_EQ(ComputeDailyFunctions(Closes({1, 2, 3}), s, 5, f), fmOK);
    // Three minutes round up to one bar, so the average is the close itself and has a value from
    // the first bar on. The same result object is passed again, so the call has to replace the
    // earlier values.
    EXPECT_DOUBLE_EQ(f.ma2[0], 1);
    EXPECT_DOUBLE_EQ(f.ma3[2], 2.5) << "ten minutes are two bars";

    // Fewer bars than a function's length is no error: the call still returns fmOK and the value
    // is NaN.
    ASSERT_EQ(ComputeDailyFunctions(Closes({1}), s, 1, f), fmOK);
    EXPECT_TRUE(std::isnan(f.ma1[0]));
}

TEST(DailyLayoutTest, PanesStackByWeight)
{
    struct Case {
        const char* name;
        bool ticker, candle, rsi, macd, volume;
        double priceEnd, rsiEnd, macdEnd, volumeEnd;
    };
    // Price and volume weigh 4 + 1, so price ends at 4/5, or 80 percent; with all four panes the
    // sum is 7. A hidden pane has no height and ends where the one above it ends. RSI and MACD
    // need bars, so the ticker line hides them.
    const Case cases[] = {
        {"price and volume", false, true, false, false, true, 80, 80, 80, 100},
        {"everything", false, true, true, true, true, 400.0 / 7, 500.0 / 7, 600.0 / 7, 100},
        {"ticker hides rsi and macd", true, false, true, true, true, 80, 80, 80, 100},
        {"price alone", false, true, false, false, false, 100, 100, 100, 100},
    };
    for (const Case& c : cases) {
        const TDailyPanes p = LayoutDailyPanes(c.ticker, c.candle, c.rsi, c.macd, c.volume);
        EXPECT_NEAR(p.price.end, c.priceEnd, 1e-9) << c.name;
        EXPECT_NEAR(p.rsi.end, c.rsiEnd, 1e-9) << c.name;
        EXPECT_NEAR(p.macd.end, c.macdEnd, 1e-9) << c.name;
        EXPECT_NEAR(p.volume.end, c.volumeEnd, 1e-9) << c.name;
        EXPECT_EQ(p.rsi.visible, c.rsi && c.candle) << c.name;
        EXPECT_EQ(p.volume.visible, c.volume) << c.name;
    }
}

TEST(DailyTextsTest, CaptionsLabelsAndNames)
{
    EXPECT_EQ(DailyCaption("1 Minute Chart", "HSIZ6", false, 0, "(Volatility)"), "1 Minute Chart - HSIZ6");
    EXPECT_EQ(DailyCaption("1 Minute Chart", "HSIZ6", true, 1, "(Volatility)"),
              "1 Minute Chart - HSIZ6 *(Volatility)");
    EXPECT_EQ(DailyLastPriceLabel(25431.5, 3), "25431.5(3)");

    struct Source {
        int32_t type;
        const char* text;
    };
    // Each type goes to a colour and from there to the text, so the colour alone must carry the
    // deal source. Type 1 takes the series colour, here 99, and reads as no text.
    const Source sources[] = {{1, ""},       {5, "(INT)"}, {7, "(STDC)"},
                              {20, "(AUC)"}, {33, "(BB)"}, {2, "(Other Deal Source)"}};
    for (const Source& s : sources)
        EXPECT_EQ(DailyDealSource(DailyTickerColour(s.type, 99), 99), s.text) << s.type;

    // The name is cut at its first dot, so "a.b.csv" loses both endings, but a dot in a folder
    // name is kept.
    EXPECT_EQ(DailySaveName("/tmp/a.b.csv"), "/tmp/a.txt");
    EXPECT_EQ(DailySaveName("/tmp/plain"), "/tmp/plain.txt");
    EXPECT_EQ(DailySaveName("/home/my.dir/chart.csv"), "/home/my.dir/chart.txt");
}

TEST(DailyTextsTest, LocalDatesAndTimes)
{
    const char* zone = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = zone ? zone : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library read the changed TZ before the local-time conversions below.
    tzset();
    // 2026-12-01 00:00 and 2026-12-16 09:30:05 UTC.
    const int32_t first = 1796083200;
    const int32_t day16 = first + 15 * 86400;
    EXPECT_EQ(DailyDateLabel(first, true), "12/01");
    EXPECT_EQ(DailyDateLabel(day16, true), "16");
    EXPECT_EQ(DailyDateLabel(day16, false), "12/16");
    // 34205 seconds are 9 hours, 30 minutes and 5 seconds. The date appears only in the next
    // check, where today is a day later.
    EXPECT_EQ(DailyTimeText(day16 + 34205, day16), "09:30:05");
    EXPECT_EQ(DailyTimeText(day16 + 34205, day16 + 86400), "2026/12/16 09:30:05");
    EXPECT_EQ(DailyBarRecordLine({1, 2, 0.5, 1.5, 10, day16 + 34200, 0}),
              "09:30:00; 1.000000; 2.000000; 0.500000; 1.500000; 10");
    // An unset TZ differs from an empty one, so it is removed again instead of being set to "".
    // The checks above are EXPECT, which go on after a failure, so this restore is still reached.
    if (zone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
