// The numbered indicator lines of a DDE-mode chart: the user's counter, the
// list's rules and its round trip through a desktop section.
#include "charts/Chartindicatorlist.h"

#include "base/registry/Reginifile.h"
#include "base/registry/Regtestdir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The manager is wired to the real counter, and its callbacks write to one vector. Unbound numbers
// are stored negated, so a single comparison checks both the kind of call and its order.
class ChartIndicatorList : public ::testing::Test {
  protected:
    ChartIndicatorList()
    {
        list.nextNumber = [this] { return NextIndicatorNo(&file); };
        list.bindIndicator = [this](int32_t n) { bound.push_back(n); };
        list.unbindIndicator = [this](int32_t n) { bound.push_back(-n); };
    }
    std::vector<int32_t> Numbers() const
    {
        std::vector<int32_t> numbers;
        for (const TChartDdeIndicatorNo& r : list.Records())
            numbers.push_back(r.IndicatorNo);
        return numbers;
    }

    // Members are constructed in this order and destroyed in reverse, so the temporary directory
    // outlives the settings file object.
    qm::testing::TempSettingsDir temp;
    TRegIniFile file{"Software\\quelmont\\User\\U1"};
    TChartIndicatorManager list;
    std::vector<int32_t> bound;
};

TEST_F(ChartIndicatorList, NumbersComeFromTheUsersCounter)
{
    EXPECT_EQ(NextIndicatorNo(&file), 1);
    EXPECT_EQ(NextIndicatorNo(&file), 2);
    EXPECT_EQ(file.ReadInteger("ChartProgram", "IndicatorNo", 0), 3);
    EXPECT_EQ(NextIndicatorNo(nullptr), 0);
}

// The two averages of the first sub-window take 1 and 2, and the one in the second takes 3. The
// trade marks in slot 1 get no number, which means their kind is not positive. The repeated call
// must add nothing.
TEST_F(ChartIndicatorList, RegisterNumbersNewChartsOnlyAndSkipsThePriceChart)
{
    int32_t chartnum[kClassicSubwins][kClassicChartSlots] = {};
    const int32_t row0[] = {kKindPrice, kKindTradeMarks, kKindSma, kKindSma};
    std::copy(std::begin(row0), std::end(row0), chartnum[0]);
    chartnum[1][0] = kKindSma; // chart 0 of a sub-window other than the first counts
    list.Register(chartnum, 0, 4, true);
    list.Register(chartnum, 1, 1, true);
    list.Register(chartnum, 0, 4, true);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(bound, (std::vector<int32_t>{1, 2, 3}));

    list.RemoveKind(0, kKindSma, true);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{3}));
    // The two averages leave from the back, so 2 is unbound before 1.
    EXPECT_EQ(bound, (std::vector<int32_t>{1, 2, 3, -2, -1}));
}

TEST_F(ChartIndicatorList, RefusesKindlessDuplicateAndOverfullRecords)
{
    EXPECT_FALSE(list.Add(5, 0, 1, 0, false));
    EXPECT_TRUE(list.Add(5, 0, 1, kKindRsi, false));
    // The number alone decides what is a duplicate; another sub-window does not help.
    EXPECT_FALSE(list.Add(5, 1, 1, kKindRsi, false));
    // One record is already listed, so the loop adds 99 more, numbered 6 to 104.
    for (int32_t n = 6; list.Count() < kChartDdeListMax; ++n)
        ASSERT_TRUE(list.Add(n, 0, 1, kKindRsi, false));
    EXPECT_FALSE(list.Add(1000, 0, 1, kKindRsi, false));
    EXPECT_TRUE(bound.empty());
}

TEST_F(ChartIndicatorList, SavesAndLoadsWithTheWindowsSection)
{
    ASSERT_TRUE(list.Add(12, 0, 2, kKindSma, false));
    ASSERT_TRUE(list.Add(8, 1, 0, kKindRsi, false));
    // "Desktop\" has 8 characters, so the cut at 1000 leaves 992 of the 1200 letters.
    const std::string section = "Desktop\\" + std::string(1200, 'W');
    list.Save(file, section);
    const std::string saved =
        std::string("Desktop\\") + std::string(992, 'W') + "\\ChartProgramIndicatorList";
    EXPECT_EQ(file.ReadInteger(saved, "IndicatorCount", 0), 2);
    // Number 12 was added first but is saved second, because the list is sorted.
    EXPECT_EQ(file.ReadInteger(saved + "\\IndicatorListNo1", "IndicatorNo", 0), 12);

    TChartIndicatorManager loaded;
    loaded.Load(file, section);
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.Records()[0].IndicatorNo, 8);
    EXPECT_EQ(loaded.Records()[0].IndicatorType, kKindRsi);
    EXPECT_EQ(loaded.Records()[1].ChartNo, 2);
    // A shorter list leaves no records of the longer one behind.
    loaded.Remove(8, false);
    loaded.Save(file, section);
    EXPECT_FALSE(file.SectionExists(saved + "\\IndicatorListNo1"));
}

} // namespace
