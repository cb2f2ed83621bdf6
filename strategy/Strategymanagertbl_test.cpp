/*
 * Drives the grid model against the global strategy list, which the fixture sets up before each
 * test and frees afterwards. The tests read whole rows as text, take adds and renames through
 * their refusals, and follow the colour slots through add, remove and clear. Tables within one
 * test share the list, but each keeps its own slots.
 */
#include "strategy/Strategymanagertbl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class StrategyTblTest : public ::testing::Test {
  protected:
    // A failed ASSERT here is fatal, so the test body does not run without the shared data.
    void SetUp() override { ASSERT_EQ(ScripterCommonDataInit(), 0); }
    void TearDown() override { ScripterCommonDataFree(); }

    static std::vector<std::string> Row(const TStrategyTbl& tbl, int32_t row)
    {
        std::vector<std::string> cells;
        for (int32_t col = 0; col < tbl.ColumnCount(); ++col)
            cells.push_back(tbl.CellText(row, col));
        return cells;
    }
    int32_t Add(TStrategyTbl& tbl, const std::string& product, const std::string& name)
    {
        int32_t no = 0;
        // EXPECT, because the ASSERT macros need a function that returns void; after a refusal the
        // helper returns 0.
        EXPECT_EQ(tbl.AddStrategy(product, name, &no), "");
        return no;
    }
};

TEST_F(StrategyTblTest, ColumnsFollowTheBacktestingRight)
{
    TStrategyTbl full(true);
    TStrategyTbl plain(false);
    EXPECT_EQ(Row(full, 0),
              (std::vector<std::string>{"No.", "P.Code", "Sgy Name", "Setting", "Chart", "Strategy", "Run",
                                        "BackTesting", "Report", "Last Msg"}));
    EXPECT_EQ(Row(plain, 0), (std::vector<std::string>{"No.", "P.Code", "Sgy Name", "Setting", "Chart",
                                                       "Strategy", "Run", "Last Msg"}));
    // No strategy: one empty row.
    EXPECT_EQ(plain.RowCount(), 2);
    EXPECT_EQ(Row(plain, 1), std::vector<std::string>(8));

    // Added through `plain` but visible through `full` as well, since both read the same list.
    const int32_t no = Add(plain, "HSIZ6", "Breakout");
    TStrategyNode* node = plain.NodeOfRow(1);
    node->ChartExists = 1;
    node->Running = 1;
    std::snprintf(node->LastMsg, sizeof node->LastMsg, "Strategy Starts!");
    EXPECT_EQ(Row(plain, 1), (std::vector<std::string>{std::to_string(no), "HSIZ6", "Breakout", "Setting",
                                                       "On", "Off", "Running", "Strategy Starts!"}));
    EXPECT_EQ(Row(full, 1)[7], "Backtesting");
    EXPECT_EQ(Row(full, 1)[8], "Report");
    // The first strategy holds slot 0. The Setting cell in column 3 has no slot at all, which
    // callers must tell apart from slot 0.
    EXPECT_EQ(plain.CellColorSlot(1, 4), 0);
    EXPECT_EQ(plain.CellColorSlot(1, 5), 0);
    EXPECT_EQ(plain.CellColorSlot(1, 3), std::nullopt);
}

TEST_F(StrategyTblTest, AddsCheckInOrderUpToFiveStrategies)
{
    TStrategyTbl tbl(true);
    struct Case {
        const char* product;
        const char* name;
        const char* refusal;
    };
    // The cases build on each other: the five accepted adds, A, the 19-character name, C, D and E,
    // fill the table, so F meets the limit. The first case shows that the product is checked
    // before the name.
    const Case cases[] = {
        {"", "", kNoProduct},
        {"HSIZ6", "", kNoName},
        {"HSIZ6", "A", ""},
        {"MHIZ6", "A", kNameExists},
        {"MHIZ6", "A234567890123456789", ""},
        {"MHIZ6", "A2345678901234567", kNameExists}, // the same 16 characters
        {"HSIZ6", "C", ""},
        {"HSIZ6", "D", ""},
        {"HSIZ6", "E", ""},
        {"HSIZ6", "F", kLimitReached},
    };
    for (const Case& c : cases) {
        int32_t no = 0;
        EXPECT_EQ(tbl.AddStrategy(c.product, c.name, &no), c.refusal) << c.name;
    }
    EXPECT_EQ(StrategyList->Count(), 5);
    EXPECT_STREQ(tbl.NodeOfRow(2)->SgyName, "A234567890123456");
    EXPECT_TRUE(tbl.Full());
}

TEST_F(StrategyTblTest, RenameKeepsNamesUnique)
{
    TStrategyTbl tbl(true);
    Add(tbl, "HSIZ6", "One");
    Add(tbl, "HSIZ6", "Two");
    EXPECT_EQ(tbl.Rename(2, "One"), kNameExists);
    EXPECT_STREQ(tbl.NodeOfRow(2)->SgyName, "Two");
    // Its own name is no clash, as the strategy is left out of the comparison.
    EXPECT_EQ(tbl.Rename(2, "Two"), "");
    EXPECT_EQ(tbl.Rename(2, "Three"), "");
    EXPECT_STREQ(tbl.NodeOfRow(2)->SgyName, "Three");
}

// A new strategy takes the lowest free colour; a removed one frees its own.
TEST_F(StrategyTblTest, ColourSlotsAreTakenLowestFirstAndFreedOnRemoval)
{
    TStrategyTbl tbl(true);
    std::vector<int32_t> nos;
    for (const char* name : {"A", "B", "C"})
        nos.push_back(Add(tbl, "HSIZ6", name));
    // Slots 0, 1 and 2 are taken here; removing "B" frees 1, so "D" gets 1 and "E" the next free
    // one, 3.
    tbl.RemoveStrategy(nos[1]);
    EXPECT_EQ(StrategyList->Count(), 2);
    const int32_t d = Add(tbl, "HSIZ6", "D");
    EXPECT_EQ(StrategyList->FindRecord(&d)->ColorSlot, 1);
    const int32_t e = Add(tbl, "HSIZ6", "E");
    EXPECT_EQ(StrategyList->FindRecord(&e)->ColorSlot, 3);
    EXPECT_EQ(TStrategyTbl::SlotColor(4), 0x903000u);
    tbl.Clear();
    // Slots 0 to 3 were in use, so without the Clear this would give 4.
    EXPECT_EQ(tbl.TakeColorSlot(), 0);
}

} // namespace
