/*
 * Checks the grid model through its public calls: records go straight into the global lists, a
 * table is bound to one of them, and its cell texts, bands, colours and sort order are read back.
 * SetList and Refresh copy the records into finished texts, so a record added or a right changed
 * later shows only after another Refresh or, for flagged records, UpdateChanged. The lists, the
 * user rights and MgnCallListKind are globals, so the fixture sets them before each test and
 * resets them after it.
 */
#include "accounts/Mgncalltbl.h"

#include "core/Commondata.h"
#include "core/Rights.h"
#include "dealer/Accmgndata.h"
#include "links/Accvalue.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Margin-call list 0 and loan-call list 2 with a few accounts.
class MgnCallTable : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, which uses the lists without checking them.
        ASSERT_EQ(AccMgnInit(), 0);
        UserRights.Clear();
        SetRight(Right::Derivatives, true); // derivatives
        SetRight(Right::Securities, true);  // securities
        MgnCallListKind = 1;
    }
    void TearDown() override
    {
        AccMgnFree();
        UserRights.Clear();
        MgnCallListKind = 0;
    }
    static TMgnCallAcc Account(const char* account, double figure, bool loaded = true)
    {
        TMgnCallAcc row{};
        // At most 16 bytes are copied, so an account may fill the field with no terminator;
        // shorter ones keep the zeros of the value-initialised record.
        std::memcpy(row.AccNo, account, strnlen(account, 16));
        row.Figure1 = figure;
        std::memcpy(row.Margin.AccNo, row.AccNo, 16);
        std::memcpy(row.Margin.AccName, "Name", 4);
        std::memcpy(row.Margin.BaseCcy, "HKD", 3);
        if (loaded) {
            row.Margin.UpdateTime = 1797211800;
            row.Margin.CurIM = 100000;
            row.Margin.CurMM = 80000;
            // With CurIM at 100,000 this equity gives the computed 50.0% level and the -50,000.00
            // buying power expected under kind 2.
            row.Margin.TotalEquity = 50000;
            row.Margin.CashBalance = 20000;
            row.Margin.CurrentCall = 50000;
        }
        return row;
    }
    static void Add(int list, const TMgnCallAcc& row) { ASSERT_EQ(MgnCallAccList[list]->AddRecord(row), 0); }
    // Goes through PosOfColumn because a column's position depends on the kind and on
    // ApplyColumns; row 1 is the first data row.
    static std::string Cell(const TMgnCallAccTbl& t, TMgnCallColumn id, int row = 1)
    {
        return t.Cell(t.PosOfColumn(id), row);
    }
};

TEST_F(MgnCallTable, AnEmptyListShowsOneEmptyRowWithoutColour)
{
    TMgnCallAccTbl table;
    table.SetList(1, false);
    table.SetLevelColours({1, 2, 3, 4, 5, 6}, {80, 50, 30, 20, 10, 5});
    EXPECT_EQ(table.DataRowCount(), 1);
    EXPECT_EQ(table.RecordCount(), 0);
    // The placeholder row is blank but counted by DataRowCount, so only RecordCount tells an empty
    // list from one record.
    EXPECT_EQ(Cell(table, mcAccount), "");
    EXPECT_EQ(table.RowBand(1), -1);
    EXPECT_EQ(Cell(table, mcLevel, 0), "Margin Level");
}

TEST_F(MgnCallTable, LevelTextsAndTheListFigureOfTheKind)
{
    struct Case {
        double figure;
        const char* text;
    } cases[] = {{0.0005, "0%"}, {0, "-"}, {1.234, "123.4%"}};
    for (const Case& c : cases) {
        // Each case starts from an empty list, so its record is the one in row 1.
        MgnCallAccList[0]->ClearList();
        Add(0, Account("A1", c.figure));
        TMgnCallAccTbl table;
        table.SetList(1, false);
        EXPECT_EQ(Cell(table, mcLevel), c.text) << c.figure;
        EXPECT_EQ(Cell(table, mcRawLevel), "-"); // no projected overnight margin
    }
    // The last case's record, figure 1.234, is still in the list. Kind 2 shows it in the raw level
    // column as 123.4%, and the margin level is then computed from the record instead.
    TMgnCallAccTbl byRaw;
    byRaw.SetList(2, false);
    EXPECT_EQ(byRaw.Columns()[3], mcRawLevel); // the kind's figure leads
    EXPECT_EQ(Cell(byRaw, mcRawLevel), "123.4%");
    EXPECT_EQ(Cell(byRaw, mcLevel), "50.0%"); // computed: 50,000 / 100,000
    EXPECT_EQ(Cell(byRaw, mcBuyingPower), "-50,000.00");
    EXPECT_EQ(Cell(byRaw, mcCall), "50,000.00");
}

TEST_F(MgnCallTable, ARecordNeverLoadedShowsOnlyItsNamesAndLevels)
{
    // The level still shows because it comes from Figure1 of the list record, not from the margin
    // figures: 0.5 gives 50.0%.
    Add(0, Account("A1", 0.5, false));
    TMgnCallAccTbl table;
    table.SetList(1, false);
    for (int32_t col = 0; col < static_cast<int32_t>(table.Columns().size()); ++col) {
        const int32_t id = table.Columns()[col];
        const bool shown =
            id == mcNo || id == mcAccount || id == mcName || id == mcAE || id == mcLevel || id == mcRawLevel;
        if (!shown) {
            EXPECT_EQ(table.Cell(col, 1), "") << id;
        }
    }
    EXPECT_EQ(Cell(table, mcNo), "1");
    EXPECT_EQ(Cell(table, mcLevel), "50.0%");
}

TEST_F(MgnCallTable, LoanRatiosAndLimits)
{
    TMgnCallAcc zero = Account("L1", 0);
    zero.Margin.MaxLoanLimit = 0;
    Add(2, zero);
    TMgnCallAcc missing = Account("L2", 1.5);
    missing.Margin.CashBalance = kNoValue;
    Add(2, missing);
    TMgnCallAccTbl table;
    table.SetList(3, false);
    EXPECT_EQ(Cell(table, mcLevel, 0), "Loan/Market%");
    EXPECT_EQ(Cell(table, mcLevel, 1), "");       // a ratio of 0
    EXPECT_EQ(Cell(table, mcRawLevel, 2), "???"); // the loan has no value
    EXPECT_EQ(Cell(table, mcLevel, 2), "150.0%"); // the list figure of the kind
    EXPECT_EQ(Cell(table, mcMMargin, 1), "Unlimited");

    SetRight(Right::Securities, false);
    table.Refresh();
    EXPECT_EQ(Cell(table, mcLevel, 1), "-");
    EXPECT_EQ(Cell(table, mcRawLevel, 1), "-");
}

TEST_F(MgnCallTable, RowsTakeTheBandOfTheirListFigure)
{
    // A figure is compared as a percentage and takes the lowest level it does not exceed: 0.5 is
    // 50, within 80 and 50 but above 30, so band 1. Above 80 there is no band, and anything at or
    // below 5, negatives included, is band 5.
    struct Case {
        const char* account;
        double figure;
        int32_t band;
    } cases[] = {{"B1", 0.5, 1},  {"B2", 0.05, 5},  {"B3", 0.8, 0}, {"B4", 0.81, -1},
                 {"B5", -0.3, 5}, {"B6", 1e300, -1}}; // a figure beyond any integer is above every level
    for (const Case& c : cases)
        Add(0, Account(c.account, c.figure));
    TMgnCallAccTbl table;
    table.SetList(1, false);
    table.SetLevelColours({10, 11, 12, 13, 14, 15}, {80, 50, 30, 20, 10, 5});
    for (const Case& c : cases) {
        const int32_t row = table.FindRowOfAccount(c.account);
        ASSERT_GE(row, 1) << c.account;
        EXPECT_EQ(table.RowBand(row), c.band) << c.figure;
        EXPECT_EQ(table.RowColour(row), c.band < 0 ? -1 : 10 + c.band);
    }
    EXPECT_EQ(TMgnCallAccTbl::BandFontColour(0xFFFFFF), 0);
    EXPECT_EQ(table.FigureFontColour(table.PosOfColumn(mcLevel), 1), -1);
    // TColor keeps blue in the high byte, so 0xFF0000 is blue. The title row keeps it while level
    // colours are set; data rows get it back once they are cleared.
    EXPECT_EQ(table.FigureFontColour(table.PosOfColumn(mcLevel), 0), 0xFF0000);

    table.ClearLevelColours();
    EXPECT_EQ(table.RowBand(1), -1);
    EXPECT_EQ(table.FigureFontColour(table.PosOfColumn(mcLevel), 1), 0xFF0000);

    // Without the Account column nothing is coloured and no row is found.
    table.SetLevelColours({10, 11, 12, 13, 14, 15}, {80, 50, 30, 20, 10, 5});
    table.ApplyColumns({mcNo, mcLevel});
    EXPECT_EQ(table.RowBand(1), -1);
    EXPECT_EQ(table.FindRowOfAccount("B1"), -1);
}

TEST_F(MgnCallTable, UpdatesRewriteTheRowOfTheRecord)
{
    Add(0, Account("A1", 0.5));
    Add(0, Account("A2", 0.4));
    TMgnCallAccTbl table;
    table.SetList(1, false);
    // Adding the records left flags and changed rows behind; both are emptied so that only the
    // edit below is reported.
    MgnCallAccList[0]->ClearAllFlags();
    (void)table.TakeChangedRows();
    const char key[16] = "A2";
    TMgnCallAcc* second = MgnCallAccList[0]->FindRecord(key);
    ASSERT_NE(second, nullptr);
    // Writing through the pointer sets no flag, so MarkUpdatedByKey must follow or UpdateChanged
    // would do nothing.
    second->Margin.CurrentCall = 123;
    MgnCallAccList[0]->MarkUpdatedByKey(key);
    EXPECT_TRUE(table.UpdateChanged());
    const int32_t row = table.FindRowOfAccount("A2");
    EXPECT_EQ(table.TakeChangedRows(), std::vector<int32_t>{row});
    EXPECT_EQ(Cell(table, mcCall, row), "123.00");
}

TEST_F(MgnCallTable, TheKindFollowsTheLastListTypeWhenAsked)
{
    Add(0, Account("A1", 0.5));
    TMgnCallAccTbl table;
    MgnCallListKind = 0;
    // With following on, MgnCallListKind decides and not the kind passed; Refresh alone then picks
    // up the new type.
    table.SetList(0, true);
    EXPECT_EQ(table.Kind(), 0);
    EXPECT_EQ(table.RecordCount(), 0); // no list before a type arrived
    MgnCallListKind = 2;
    table.Refresh();
    EXPECT_EQ(table.Kind(), 2);
    EXPECT_EQ(Cell(table, mcRawLevel), "50.0%");
}

TEST_F(MgnCallTable, PercentagesSortBelowEmptyAboveOtherTexts)
{
    // As plain text "123.4%" would come before "50.0%"; the numbers decide here.
    EXPECT_EQ(MgnCallCompare("50.0%", "123.4%"), -1);
    EXPECT_EQ(MgnCallCompare("123.4%", "50.0%"), 1);
    EXPECT_EQ(MgnCallCompare("", "5%"), -1);
    EXPECT_EQ(MgnCallCompare("-", "5%"), 1);
    EXPECT_EQ(MgnCallCompare("5%", ""), 1);
    EXPECT_EQ(MgnCallCompare("5%", "???"), -1);
    EXPECT_EQ(MgnCallCompare("-", "???"), 0);

    Add(0, Account("A1", 0.5));
    Add(0, Account("A2", 0.3));
    Add(0, Account("A3", 0.9));
    Add(0, Account("A4", 0));      // "-"
    Add(0, Account("A5", 0.0005)); // "0%"
    TMgnCallAccTbl table;
    table.SetList(1, false);
    const int32_t selected = table.FindRowOfAccount("A1");
    const int32_t row = table.SortByColumn(table.PosOfColumn(mcLevel), true, selected);
    std::vector<std::string> order;
    for (int32_t r = 1; r <= table.DataRowCount(); ++r)
        order.push_back(Cell(table, mcAccount, r));
    // A4 has figure 0 but shows "-", which is no percentage and so ends up after 90.0%, while the
    // "0%" of A5 comes first.
    EXPECT_EQ(order, (std::vector<std::string>{"A5", "A2", "A1", "A3", "A4"}));
    EXPECT_EQ(row, 3); // A1 stays selected
}

} // namespace
