/*
 * Exercises the classification codes, the range scan and the whole pattern table. The pattern test
 * is driven by a data file of price rows, while the others use a few hand-made bars whose codes
 * can be worked out on paper. Each test builds bars first and the candle record after them,
 * because the codes describe the set as it was at construction.
 */
#include "ta/Fmcandle.h"

#include "ta/testsupport/Fmtestdata.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

using namespace qm::fmtest;

// Starts with every field zero, so fmCandleConstruct fills in the default factors unless a test
// sets one first. The destructor releases the codes even when an assertion leaves the test early.
struct OwnedCandle : fmCandle {
    OwnedCandle() : fmCandle{} {}
    ~OwnedCandle() { fmCandleFree(this); }
};

using Rows = std::vector<std::array<double, 4>>;

// Whether the pattern is found at the last bar of the rows.
int32_t FoundAtLastBar(const std::string& pattern, const Rows& rows)
{
    OwnedBars bars;
    FillBars(&bars, rows);
    OwnedCandle candle;
    EXPECT_EQ(fmCandleConstruct(&bars, &candle), 0);
    OwnedArray out;
    const int32_t last = int32_t(rows.size()) - 1;
    // The range is the last bar alone, so hits earlier in the sequence do not count.
    EXPECT_GE(fmCandleFill(&bars, &candle, &out, pattern.c_str(), last, last), 0);
    return int32_t(out.data[last]);
}

// testdata/candles.py found, for every pattern, a sequence ending in it and a
// near miss with one price moved.
TEST(FmCandlePatterns, EveryPatternMatchesItsSequenceAndMissesTheNearMiss)
{
    std::ifstream in(TestDataPath("candles.txt"));
    ASSERT_TRUE(in);
    std::set<std::string> seen;
    std::string line;
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string pattern, kind;
        fields >> pattern >> kind;
        Rows rows;
        std::array<double, 4> row;
        // Reads four prices at a time until the line runs out; an incomplete group at the end is
        // dropped.
        while (fields >> row[0] >> row[1] >> row[2] >> row[3])
            rows.push_back(row);
        EXPECT_EQ(FoundAtLastBar(pattern, rows), kind == "match" ? 1 : 0) << pattern << " " << kind;
        seen.insert(pattern);
    }
    // The count together with the loop over the names shows that the file covers exactly the
    // patterns in the table, with none missing and none extra.
    EXPECT_EQ(seen.size(), size_t(fmCandlePatternCount));
    for (const char* name : fmCandlePatternNames)
        EXPECT_TRUE(seen.count(name)) << name;
}

TEST(FmCandleCodes, BarsWithoutBodiesAreDojisAndNeverLong)
{
    OwnedBars bars;
    FillBars(&bars, Rows(5, {10, 10.2, 9.9, 10}));
    OwnedCandle candle;
    ASSERT_EQ(fmCandleConstruct(&bars, &candle), 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(fmCandleColor(&candle, i), fmCandleNoColour);
        EXPECT_EQ(fmCandleShape(&candle, i), fmCandleDoji);
    }
    // The reference of a bar without colour is 0.5% of its open: 0.05 here,
    // so 0.2 above is long (beyond 0.1) and 0.1 below is medium.
    EXPECT_EQ(fmCandleTopShadow(&candle, 0), fmShadowLong);
    EXPECT_EQ(fmCandleBotShadow(&candle, 0), fmShadowMedium);
}

TEST(FmCandleCodes, FactorsDefaultOnlyWhenZero)
{
    OwnedBars bars;
    FillBars(&bars, {{10, 10.1, 9.9, 10.04}});
    OwnedCandle candle;
    // A negative factor is not zero and must survive construction.
    candle.shortFactor = -1;
    ASSERT_EQ(fmCandleConstruct(&bars, &candle), 0);
    EXPECT_EQ(candle.longFactor, 2.0);
    EXPECT_EQ(candle.shortFactor, -1.0);
    EXPECT_EQ(candle.dojiFactor, 0.005);
}

TEST(FmCandleCodes, ShadowsAgainstTheBody)
{
    OwnedBars bars;
    // A white bar with body 0.04 above the average (the other bar has none).
    FillBars(&bars, {{10, 10.1, 9.9, 10.04}, {10, 10, 10, 10}});
    OwnedCandle candle;
    ASSERT_EQ(fmCandleConstruct(&bars, &candle), 0);
    EXPECT_EQ(fmCandleColor(&candle, 0), fmCandleWhite);
    EXPECT_EQ(fmCandleShape(&candle, 0), fmCandleDoji) << "0.04 is within 0.5% of 10";
    EXPECT_EQ(fmCandleTopShadow(&candle, 0), fmShadowMedium) << "0.06 between 0.03 and 0.08";
    EXPECT_EQ(fmCandleBotShadow(&candle, 0), fmShadowLong) << "0.10 beyond 0.08";
}

TEST(FmCandleFill, NamesRangesAndTheOutputOutsideTheRange)
{
    OwnedBars bars;
    FillBars(&bars, Rows(6, {10, 10.5, 9.5, 10}));
    OwnedCandle candle;
    ASSERT_EQ(fmCandleConstruct(&bars, &candle), 0);
    OwnedArray out({7, 7, 7, 7, 7, 7});
    // Shows that names ignore case and that an end of 99 is clipped to the last bar. These bars
    // have no colour, so none can be a hammer.
    EXPECT_EQ(fmCandleFill(&bars, &candle, &out, "FMHAMMER", 0, 99), 0);
    EXPECT_EQ(out.Values(), std::vector<double>(6, 0.0)) << "every element is cleared";
    EXPECT_EQ(fmCandleFill(&bars, &candle, &out, "Hammer", 0, 5), fmErrInvalidParm);
    EXPECT_EQ(fmCandleFill(&bars, &candle, &out, "fmThreeGapsUp", 4, 2), 0) << "start beyond the end";
    // An output that is also one of the input arrays is refused.
    EXPECT_EQ(fmCandleFill(&bars, &candle, &bars.close, "fmHammer", 0, 5), fmErrInvalidParm);
}

TEST(FmCandleFill, BarsAddedAfterTheCodesWereBuiltMatchNothing)
{
    OwnedBars bars;
    FillBars(&bars, {{10, 10.2, 9.8, 10}, {10, 10.2, 9.8, 10}});
    OwnedCandle candle;
    ASSERT_EQ(fmCandleConstruct(&bars, &candle), 0);
    // The set now has four bars but the record still covers two. The first two cannot match, as
    // their low of 9.8 is under the body at 10, so any hit would have to come from the added bars.
    ASSERT_EQ(fmReAllocBars(&bars, 4), 0);
    OwnedArray out;
    EXPECT_EQ(fmCandleFill(&bars, &candle, &out, "fmGravestoneDoji", 0, 3), 0);
    EXPECT_EQ(fmCandleColor(&candle, 3), 0);
}

} // namespace
