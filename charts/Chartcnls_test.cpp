// The pattern search behind the chart's candlestick dialog: every listed
// pattern is found where the library's own sequences end in it, but never
// on the chart's last bar; failures reach the error box; the report's time
// text.
#include "charts/Chartcnls.h"

#include "core/Textids.h"
#include "ta/Fmdate.h"
#include "ta/testsupport/Fmtestdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using namespace qm::fmtest;
using Rows = std::vector<std::array<double, 4>>;

// The sequence that ends in each pattern, by library name.
std::map<std::string, Rows> MatchingSequences()
{
    std::map<std::string, Rows> sequences;
    // If the file cannot be opened the loop never runs and the map stays empty; the test then
    // stops at its first pattern instead of passing with nothing checked.
    std::ifstream in(TestDataPath("candles.txt"));
    std::string line;
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string pattern, kind;
        fields >> pattern >> kind;
        if (kind != "match")
            continue;
        // The rest of the line is read in groups of four numbers, one bar each. An incomplete last
        // group is dropped, and a second "match" line for the same pattern would add its bars to
        // the first.
        std::array<double, 4> row;
        while (fields >> row[0] >> row[1] >> row[2] >> row[3])
            sequences[pattern].push_back(row);
    }
    return sequences;
}

bool Contains(const std::vector<int32_t>& bars, int32_t bar)
{
    return std::find(bars.begin(), bars.end(), bar) != bars.end();
}

// Each pattern is searched twice with the same end bar: first as the chart's last bar, where it
// must not be reported, then with one more bar behind it, where it must. The first half alone
// would also pass for a search that finds nothing.
TEST(CandleSearch, EveryListedPatternIsFoundWhereItEndsButNeverOnTheLastBar)
{
    const std::map<std::string, Rows> sequences = MatchingSequences();
    for (int32_t item = 1; item <= kCnlsPatternCount; ++item) {
        const std::string name = CnlsPatternName(item);
        ASSERT_TRUE(sequences.count(name)) << name;
        Rows rows = sequences.at(name);
        // Taken before the extra bar is added, so it keeps pointing at the pattern. With three
        // rows it is 2: the first search covers bars 0 and 1, the second bars 0 to 2.
        const int32_t end = int32_t(rows.size()) - 1;
        {
            OwnedBars bars;
            FillBars(&bars, rows);
            // Only the end bar is asked for, because the sequence may hold the pattern at earlier
            // bars as well.
            EXPECT_FALSE(Contains(FindCandlePattern(bars, name), end)) << name << " on the last bar";
        }
        // A bar without a body after the pattern leaves every body's class
        // as it was (the average body counts bodies only).
        const double close = rows.back()[3];
        rows.push_back({close, close, close, close});
        OwnedBars bars;
        FillBars(&bars, rows);
        EXPECT_TRUE(Contains(FindCandlePattern(bars, name), end)) << name;
    }
}

TEST(CandleSearch, ListItemsAndTheirTexts)
{
    struct Case {
        int32_t item;
        const char* name;
        TextId textId = txt::NoText;
    };
    // Both ends of the list, the first index beyond each end and a negative one. Item 38 pins the
    // order inside the table, where a row put in or moved would shift the items after it.
    const Case cases[] = {
        {0, "", txt::None},
        {1, "fmAbandonedBabyBottom", txt::AbandonedBabyBottom},
        {38, "fmThreeGapsDown", txt::ThreeGapsDown},
        {42, "fmUpsideGap2Crows", txt::UpsideGap2Crows},
        {43, "", txt::None},
        {-1, "", txt::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CnlsPatternName(c.item), c.name) << c.item;
        EXPECT_EQ(CnlsPatternTextId(c.item), c.textId) << c.item;
    }
}

// The error handler is shared by the process. The one set here writes to shown_ through this, so
// TearDown must put the previous one back before the fixture goes away.
class CandleSearchErrors : public ::testing::Test {
  protected:
    void SetUp() override
    {
        previous_ = qm::SetTaErrorHandler([this](const char* text, const char*, int32_t) {
            shown_.push_back(text);
            return 1;
        });
    }
    void TearDown() override { qm::SetTaErrorHandler(previous_); }
    qm::TaErrorHandler previous_;
    std::vector<std::string> shown_;
};

TEST_F(CandleSearchErrors, AChartWithoutBarsOrAnUnknownNameReportsTheFailedRun)
{
    OwnedBars empty;
    // Allocated for 10 bars and then cut to 0, so the search gets a set-up record with no bars in
    // it.
    ASSERT_EQ(fmAllocBars(&empty, 10), 0);
    ASSERT_EQ(fmReSizeBars(&empty, 0), 0);
    EXPECT_TRUE(FindCandlePattern(empty, "fmHammer").empty());
    OwnedBars bars;
    FillBars(&bars, Rows(5, {10, 11, 9, 10.5}));
    EXPECT_TRUE(FindCandlePattern(bars, "fmNoSuchPattern").empty());
    // One message per search, each from the fill: building the candle record works even without
    // bars, and an unknown name is noticed only when the fill looks it up.
    ASSERT_EQ(shown_.size(), 2u);
    for (const std::string& text : shown_)
        EXPECT_NE(text.find("Error in fmCandleFill"), std::string::npos) << text;
}

TEST(CandleSearch, ReportTimesHaveNoLeadingZeros)
{
    EXPECT_EQ(CnlsBarTime(fmYMDtoDate(2024, 1, 5, 9, 30, 0)), "2024-1-5-9:30:0");
    EXPECT_EQ(CnlsBarTime(fmYMDtoDate(2024, 12, 31, 23, 59, 59)), "2024-12-31-23:59:59");
}

} // namespace
