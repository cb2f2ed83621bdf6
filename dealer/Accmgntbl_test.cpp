/*
 * Exercises the account and AE margin grid models against the global margin lists, with a
 * recording link in place of the server connection. The fixture makes the lists, marks them
 * complete and logs the margin link in. Tests then either hand one record straight to the cell
 * functions, or add records to a list and let Refresh or Rebuild turn them into rows. Change flags
 * stay set on the list until a test clears them, so a test that expects a single-row update must
 * call ClearFlags after the first build. The last tests check which requests go out when an AE is
 * loaded or reselected.
 */
#include "dealer/Accmgntbl.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/Commondata.h"
#include "core/Msgdata.h"
#include "core/Rights.h"
#include "core/Wiretags.h"
#include "dealer/Accmgndata.h"
#include "dealer/Aemgntbl.h"
#include "links/Accvalue.h"
#include "links/Clicall.h"
#include "links/Linktable.h"
#include "links/Loginstate.h"
#include "links/Mcclink.h"
#include "tests/support/Programstate.h"

namespace {

// "5007 AE1 1": the id, the account, AE or user and the flag of each request.
class MgnGridLink : public TMccLink {
  public:
    std::vector<std::string> sent;

  protected:
    int32_t Transmit(uint16_t id, uint8_t, const void* payload, int32_t length) override
    {
        const TMsgData body(payload, static_cast<uint32_t>(length));
        // One byte more than the 16 read, so a key that fills its field still ends in a zero when
        // it is joined to the text.
        char key[17] = {};
        // The start value shows up as "-1" in the expected text when the read finds no flag, as in
        // "5008 AE1 -1".
        int8_t flag = -1;
        // The key sits under a different field number in each request, so the message id picks the
        // field to read.
        body.GetBytes(id == kMsgMgnAEMargin ? 98 : (id == kMsgMgnUserQuery2 ? 30 : 3), key, 16);
        body.GetNthInt8(tag::Flag, 0, &flag);
        sent.push_back(std::to_string(id) + " " + key + " " + std::to_string(flag));
        return 0;
    }
};

TAccMgnData GridAccount(const char* account)
{
    // Zeroing the record matters twice: the copies below bring no terminator, and every figure not
    // set here must read as 0, for example MaxMargin, which then shows as "Unlimited".
    TAccMgnData r{};
    std::memcpy(r.AccNo, account, strnlen(account, 16));
    std::memcpy(r.BaseCcy, "HKD", 3);
    // Any time other than 0 counts as computed; with 0 the cells other than the account go blank.
    r.UpdateTime = 1767225600;
    // These three figures are the base of the expected values below: the level is 150000 / 100000
    // = 150.0% and the buying power 150000 - 100000 = 50,000.00. Changing one changes many tests.
    r.CurIM = 100000;
    r.CurMM = 80000;
    r.TotalEquity = 150000;
    return r;
}

TAEMgnData GridAE(const char* ae)
{
    TAEMgnData r{};
    std::memcpy(r.AENo, ae, strnlen(ae, 16));
    std::memcpy(r.Ccy, "HKD", 3);
    r.UpdateTime = 1767225600;
    return r;
}

TAccMgnRights AllMgnRights()
{
    // The two add-on rights are left out and so stay false, which keeps the option add-on out of
    // the levels and buying power of the tests that use this set.
    return {.margin = true, .pl = true, .loan = true, .projected = true};
}

class MarginGrids : public qm::testsupport::ProgramStateTest {
  protected:
    // AccMgnInit has to come before any use of the lists. Both lists are marked complete because
    // Refresh ignores a list that is still arriving, and the login status is saved since it is a
    // global that later tests share.
    void SetUp() override
    {
        UserRights.Clear();
        ASSERT_EQ(AccMgnInit(), 0);
        MccLink = &link_;
        savedStatus_ = LinkLoginStatus[kLinkMarginCheck];
        LinkLoginStatus[kLinkMarginCheck] = LinkStatus::LoggedIn;
        AccMgnListComplete = true;
        AEMgnListComplete = true;
        AEMgnSelection->savedAECode.clear();
    }
    // The link pointer is dropped here, while link_ still exists, so that the global never points
    // at a destroyed member.
    void TearDown() override
    {
        LinkLoginStatus[kLinkMarginCheck] = savedStatus_;
        MccLink = nullptr;
        AccMgnFree();
        AccMgnListComplete = false;
        AEMgnListComplete = false;
        AEMgnSelection->savedAECode.clear();
        UserRights.Clear();
    }
    // A failed assertion leaves only this helper, not the test that called it.
    static void AddAccount(const TAccMgnData& record) { ASSERT_EQ(AccMgnList->AddRecord(record), 0); }
    // The fan-out has read the flags.
    static void ClearFlags()
    {
        AccMgnList->ClearAllFlags();
        AEMgnList->ClearAllFlags();
    }
    // Takes the position among the shown columns, not the column id. Rows start at 1 because row 0
    // holds the captions; a table without rows yields one text, that of the blank row.
    static std::vector<std::string> Column(const TAccMgnTbl& table, int32_t col)
    {
        std::vector<std::string> texts;
        for (int32_t row = 1; row <= table.DataRowCount(); ++row)
            texts.push_back(table.Cell(col, row).text);
        return texts;
    }

    MgnGridLink link_;
    LinkStatus savedStatus_{};
};

// --- Account cells -------------------------------------------------------------------

struct AccCellCase {
    const char* name;
    std::function<void(TAccMgnData&)> change;
    int32_t id;
    const char* text;
    TMgnFont font;
};

TEST_F(MarginGrids, AccountCellsShowTheFiguresByTheirRules)
{
    // Each change is made to a fresh GridAccount. With equity 50 the level is 50 / 100000 = 0.05%,
    // shown as "0%", while a margin of 0.004 is too small to divide by and gives "-". A trading
    // limit of 50000 is taken off the equity first: (150000 - 50000) / 100000 = 100.0%.
    const AccCellCase cases[] = {
        {"level", [](TAccMgnData&) {}, 3, "150.0%", TMgnFont::Navy},
        {"level of a tiny margin", [](TAccMgnData& r) { r.CurIM = 0.004; }, 3, "-", TMgnFont::Navy},
        {"small level", [](TAccMgnData& r) { r.TotalEquity = 50; }, 3, "0%", TMgnFont::Navy},
        {"level less the trading limit", [](TAccMgnData& r) { r.TradingLimit = 50000; }, 3, "100.0%",
         TMgnFont::Navy},
        {"no level of an invalid record", [](TAccMgnData& r) { r.CurMM = -1; }, 3, "", TMgnFont::Default},
        {"unlimited margin", [](TAccMgnData&) {}, 20, "Unlimited", TMgnFont::Navy},
        {"max margin", [](TAccMgnData& r) { r.MaxMargin = 2500000; }, 20, "2,500,000.00", TMgnFont::Navy},
        {"buying power", [](TAccMgnData&) {}, 6, "50,000.00", TMgnFont::Default},
        {"small call", [](TAccMgnData& r) { r.CurrentCall = 0.0005; }, 5, "", TMgnFont::Default},
        {"no call of an invalid record",
         [](TAccMgnData& r) {
             // A call of 5 would be large enough to show, so the blank text can only come from the
             // negative margin that makes the record invalid.
             r.CurIM = -1;
             r.CurrentCall = 5;
         },
         5, "", TMgnFont::Default},
        {"no value", [](TAccMgnData& r) { r.TotalCash = kNoValue; }, 10, "???", TMgnFont::Default},
        {"net equity", [](TAccMgnData& r) { r.NetEquity = -12.5; }, 15, "-12.50", TMgnFont::Green},
        {"not computed yet", [](TAccMgnData& r) { r.UpdateTime = 0; }, 16, "", TMgnFont::Default},
        {"account while not computed", [](TAccMgnData& r) { r.UpdateTime = 0; }, 0, "A1", TMgnFont::Default},
        {"currency while not computed", [](TAccMgnData& r) { r.UpdateTime = 0; }, 4, "", TMgnFont::Default},
        {"period", [](TAccMgnData& r) { r.TradingPeriod = 1; }, 9, "Ovn", TMgnFont::Default},
        {"mixed period", [](TAccMgnData& r) { r.TradingPeriod = -1; }, 9, "Mix", TMgnFont::Default},
        {"unknown period", [](TAccMgnData& r) { r.TradingPeriod = 9; }, 9, "", TMgnFont::Default},
        {"frozen", [](TAccMgnData& r) { r.ControlLevel = 3; }, 22, "Acc Frozen", TMgnFont::Default},
        {"no loan",
         [](TAccMgnData& r) {
             // Positive cash means that nothing is borrowed, and the ratio is then blank, not
             // "0.0%".
             r.CashBalance = 200000;
             r.MarketValue = 100000;
         },
         24, "", TMgnFont::Default},
        {"loan to market",
         [](TAccMgnData& r) {
             // Negative cash is the loan: 50000 / 200000 = 25.0%.
             r.CurIM = 0;
             r.CashBalance = -50000;
             r.MarketValue = 200000;
         },
         24, "25.0%", TMgnFont::Default},
        {"loan of an unknown cash balance", [](TAccMgnData& r) { r.CashBalance = kNoValue; }, 28, "???",
         TMgnFont::Default},
        {"projected margin below zero", [](TAccMgnData& r) { r.ProjOvnMargin = -1; }, 30, "",
         TMgnFont::Default},
        {"system", [](TAccMgnData& r) { std::memcpy(r.SystemId, "SYS1", 4); }, 32, "SYS1", TMgnFont::Default},
    };
    const TAccMgnTbl table(AllMgnRights());
    for (const AccCellCase& c : cases) {
        // Made anew for each case, so that one case's change can't leak into the next.
        TAccMgnData record = GridAccount("A1");
        c.change(record);
        const TMgnCell cell = table.CellOf(c.id, record);
        EXPECT_EQ(cell.text, c.text) << c.name;
        EXPECT_EQ(cell.font, c.font) << c.name;
    }
}

TEST_F(MarginGrids, RightsDecideTheCaptionsTheMarginCellsAndTheDefaultColumns)
{
    const TAccMgnTbl plain(TAccMgnRights{});
    const TAccMgnTbl full(AllMgnRights());
    EXPECT_EQ(plain.Caption(5), "Call");
    EXPECT_EQ(full.Caption(5), "Current Call");
    EXPECT_EQ(plain.Caption(21), "Raw Mgn Level");
    EXPECT_EQ(full.Caption(21), "Prj Ovn.Mgn Level");
    const TAccMgnData record = GridAccount("A1");
    // The same record gives "150.0%" in column 3 and "Unlimited" in column 20 when the rights are
    // there, so the blanks come from the rights and not from the data.
    for (int32_t id : {3, 7, 8, 18, 20, 13, 24})
        EXPECT_EQ(plain.CellOf(id, record).text, "") << "column " << id;
    // The order counts as well as the ids. The full set below keeps these 15 in the same order and
    // puts 13 more between them.
    EXPECT_EQ(plain.DefaultColumns(),
              (std::vector<int32_t>{0, 1, 4, 25, 5, 6, 10, 11, 12, 15, 19, 16, 17, 22, 23}));
    EXPECT_EQ(full.DefaultColumns(),
              (std::vector<int32_t>{0, 1,  4,  24, 28, 25, 3,  21, 5,  31, 6,  7,  8,  30,
                                    9, 10, 11, 12, 13, 15, 18, 19, 16, 17, 14, 20, 22, 23}));
}

TEST_F(MarginGrids, OptionAddOnCountsInTheLevelAndBuyingPowerOnlyWithItsRights)
{
    TAccMgnData record = GridAccount("A1");
    // The add-on is added to the equity: (150000 + 50000) / 100000 = 2.0 for the level and 200000
    // - 100000 = 100000 for the buying power. The figures are computed even without the margin
    // right; it is the cells that hide them.
    record.Fig642 = 50000;
    const TAccMgnFigures without = ComputeAccMgn(record, TAccMgnRights{});
    EXPECT_DOUBLE_EQ(without.mLevel, 1.5);
    EXPECT_DOUBLE_EQ(without.buyingPower, 50000);
    const TAccMgnFigures with = ComputeAccMgn(record, {.addOnBuying = true, .addOnLevel = true});
    EXPECT_DOUBLE_EQ(with.mLevel, 2.0);
    EXPECT_DOUBLE_EQ(with.buyingPower, 100000);
}

TEST_F(MarginGrids, SavedColumnsDropUnknownIdsAndAnEmptySetIsTheDefault)
{
    TAccMgnTbl table(TAccMgnRights{});
    // 99 and -1 lie outside 0 to 32 and the second 16 is a repeat; the three ids left keep the
    // order in which they were given.
    table.SetColumns({0, 99, 16, -1, 16, 4}, 2);
    EXPECT_EQ(table.Columns(), (std::vector<int32_t>{0, 16, 4}));
    EXPECT_EQ(table.FixedColumns(), 0) << "no rows";
    AddAccount(GridAccount("A1"));
    table.Rebuild();
    EXPECT_EQ(table.FixedColumns(), 2);
    // One column can't be locked at all, since at least one must stay free to scroll: the lock
    // count of 5 is cut to 1 - 1 = 0.
    table.SetColumns({0}, 5);
    EXPECT_EQ(table.FixedColumns(), 0) << "at most all columns but one";
    // Nothing known is left of this set, so it counts as empty and the default set takes its
    // place.
    table.SetColumns({99}, 1);
    EXPECT_EQ(table.Columns(), table.DefaultColumns());
}

// --- Account rows ----------------------------------------------------------------------

TEST_F(MarginGrids, RowsFollowTheListOnceTheServerSentItWhole)
{
    TAccMgnTbl table(AllMgnRights());
    table.Rebuild();
    EXPECT_FALSE(table.HasRows());
    EXPECT_EQ(table.DataRowCount(), 1) << "one blank row";
    // Both records carry their flags during this phase, yet Refresh must leave the rows alone
    // until the list is marked complete.
    AccMgnListComplete = false;
    AddAccount(GridAccount("A1"));
    AddAccount(GridAccount("A2"));
    EXPECT_EQ(table.Refresh(), TRowsChange::None) << "the list is still coming";
    AccMgnListComplete = true;
    EXPECT_EQ(table.Refresh(), TRowsChange::Rebuilt);
    EXPECT_EQ(Column(table, 0), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(table.Cell(0, 0).text, "Account");
    // Without this the flags of the two added records would still be set and the next Refresh
    // would have something to report.
    ClearFlags();
    EXPECT_EQ(table.Refresh(), TRowsChange::None);

    TAccMgnData a2 = GridAccount("A2");
    a2.TotalEquity = 1234567.5;
    // Replacing an existing record changes no row's place, so Refresh answers Rows and not
    // Rebuilt.
    ASSERT_EQ(AccMgnList->ReplaceByKey(a2.AccNo, a2), 0);
    EXPECT_EQ(table.Refresh(), TRowsChange::Rows);
    // Grid row numbers, counted from 1 below the captions: A2 is the second record.
    EXPECT_EQ(table.TakeChangedRows(), (std::vector<int32_t>{2}));
    const auto& columns = table.Columns();
    // Cell wants the shown position, so column id 16 has to be looked up in the current column
    // order.
    const auto totEq = std::find(columns.begin(), columns.end(), 16) - columns.begin();
    EXPECT_EQ(table.Cell(static_cast<int32_t>(totEq), 2).text, "1,234,567.50");
}

TEST_F(MarginGrids, TheLevelColumnSortsByPercentWithEmptyFirstAndDashesLast)
{
    TAccMgnTbl table(AllMgnRights());
    table.SetColumns({0, 3}, 1);
    const auto add = [](const char* account, double equity, double im) {
        TAccMgnData r = GridAccount(account);
        r.TotalEquity = equity;
        r.CurIM = im;
        AddAccount(r);
    };
    // A margin of 0 allows no division, so the level is "-". The record itself is still valid,
    // unlike EMPTY below, whose negative margin gives a blank text.
    add("DASH", 100, 0);         // "-"
    add("HIGH", 250000, 100000); // 250.0%
    TAccMgnData empty = GridAccount("EMPTY");
    empty.CurMM = -1; // no level at all
    AddAccount(empty);
    add("LOW", 80000, 100000);  // 80.0%
    add("MID", 120000, 100000); // 120.0%
    table.Rebuild();
    // Sorted by value, since as plain text "120.0%" would come before "80.0%". The result is the
    // new row of MID, by which a window can keep its selection.
    EXPECT_EQ(table.Sort(1, true, "MID"), 3);
    EXPECT_EQ(Column(table, 0), (std::vector<std::string>{"EMPTY", "LOW", "MID", "HIGH", "DASH"}));
    // Descending is the full reverse, dashes and blanks included, so MID in the middle of five
    // stays in row 3.
    EXPECT_EQ(table.Sort(1, false, "MID"), 3);
    EXPECT_EQ(Column(table, 0), (std::vector<std::string>{"DASH", "HIGH", "MID", "LOW", "EMPTY"}));

    // An update after the sort reaches its account's row, wherever it is now.
    ClearFlags();
    // The flags had to be cleared before this change, or those of the added records would lead to
    // a rebuild, which puts the rows back in list order.
    TAccMgnData low = GridAccount("LOW");
    low.TotalEquity = 50000;
    ASSERT_EQ(AccMgnList->ReplaceByKey(low.AccNo, low), 0);
    EXPECT_EQ(table.Refresh(), TRowsChange::Rows);
    // LOW is the fourth record in the list and also stands in row 4 of the descending order; its
    // new level is 50000 / 100000 = 50.0%.
    EXPECT_EQ(table.TakeChangedRows(), (std::vector<int32_t>{4}));
    EXPECT_EQ(table.Cell(1, 4).text, "50.0%");
}

TEST_F(MarginGrids, TheGridTurnsRedWhileTheMarginLinkIsDown)
{
    TAccMgnTbl accounts(AllMgnRights());
    TAEMgnTbl aes(true);
    EXPECT_FALSE(accounts.ShowsRed());
    accounts.SetLinkState(false);
    aes.SetLinkState(false);
    EXPECT_TRUE(accounts.ShowsRed());
    EXPECT_TRUE(aes.ShowsRed());
    // With the link up again, the login status alone must turn the grid red.
    accounts.SetLinkState(true);
    LinkLoginStatus[kLinkMarginCheck] = LinkStatus::Connecting;
    EXPECT_TRUE(accounts.ShowsRed()) << "up but not logged in";
}

// --- Export -------------------------------------------------------------------------------

TEST_F(MarginGrids, ExportWritesCaptionsAndOneLinePerAccountWithPlainMoney)
{
    // The rows are never rebuilt after the records are added, so the export must read the list
    // itself and not the grid rows.
    TAccMgnTbl table(AllMgnRights());
    table.SetColumns({0, 4, 16}, 1);
    TAccMgnData a1 = GridAccount("A1");
    a1.TotalEquity = 1234567.5;
    AddAccount(a1);
    TAccMgnData a2 = GridAccount("A2");
    a2.TotalEquity = kNoValue;
    AddAccount(a2);
    TAccMgnData a3 = GridAccount("A3");
    // A record not computed yet still gets its line, with the account and then empty fields:
    // "A3,,".
    a3.UpdateTime = 0;
    AddAccount(a3);
    // Money has no thousands separators here, as "1,234,567.50" would fall apart into three CSV
    // fields.
    EXPECT_EQ(table.ExportBytes(2), "Account,Ccy,Tot Eq.\nA1,HKD,1234567.50\nA2,HKD,???\nA3,,\n");
    EXPECT_EQ(table.ExportBytes(1), "Account;Ccy;Tot Eq.\nA1;HKD;1234567.50\nA2;HKD;???\nA3;;\n");

    // The process id keeps test runs that go on at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qm_mgnexport_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "Margin Check__20260101.csv").string();
    ASSERT_TRUE(table.SaveToFile(path, 2));
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    EXPECT_EQ(bytes.str(), table.ExportBytes(2));
    // The folder "missing" was not created, so the file can't be written and the save must report
    // false.
    EXPECT_FALSE(table.SaveToFile((folder / "missing" / "x.txt").string(), 1));
    std::filesystem::remove_all(folder);
}

// --- AE grid ------------------------------------------------------------------------------

TEST_F(MarginGrids, AECellsAndTheDefaultSetWithoutTheProjectedColumns)
{
    const TAEMgnTbl table(false);
    TAEMgnData ae = GridAE("AE1");
    // An AE without a call shows "0.00", where the account grid leaves a small call blank.
    EXPECT_EQ(table.CellOf(4, ae).text, "0.00") << "no call";
    EXPECT_EQ(table.CellOf(4, ae).font, TMgnFont::Navy);
    EXPECT_EQ(table.CellOf(15, ae).text, "Unlimited");
    EXPECT_EQ(table.CellOf(1, ae).text, "HKD");
    // Not computed yet, the AE grid shows "-" for the currency, unlike the blank of the account
    // grid; the AE code stays.
    ae.UpdateTime = 0;
    EXPECT_EQ(table.CellOf(1, ae).text, "-");
    EXPECT_EQ(table.CellOf(4, ae).text, "");
    EXPECT_EQ(table.CellOf(0, ae).text, "AE1");
    EXPECT_EQ(table.Caption(17), "") << "without the projected margins right";
    EXPECT_EQ(TAEMgnTbl(true).Caption(17), "Prj Ovn.Margin");
    // The default set belongs to the class and not to one table, so it can't depend on the right
    // given to the constructor.
    EXPECT_EQ(TAEMgnTbl::DefaultColumns().size(), 17u);
    EXPECT_EQ(TAEMgnTbl::DefaultColumns().back(), 16);
}

TEST_F(MarginGrids, AnEmptyAEListShowsOneBlankRowWithoutFixedColumns)
{
    TAEMgnTbl table(true);
    table.Rebuild();
    EXPECT_EQ(table.Refresh(), TRowsChange::None);
    EXPECT_EQ(table.DataRowCount(), 1);
    EXPECT_EQ(table.FixedColumns(), 0);
    // The first record replaces the blank row, so this is a rebuild, and the one locked column
    // comes into force.
    ASSERT_EQ(AEMgnList->AddRecord(GridAE("AE1")), 0);
    EXPECT_EQ(table.Refresh(), TRowsChange::Rebuilt);
    EXPECT_EQ(table.FixedColumns(), 1);
    EXPECT_EQ(table.AECodeOfRow(1), "AE1");
}

TEST_F(MarginGrids, LoadingAnAEAsksForItsMarginAndAccountsAndEmptiesTheAccountList)
{
    AddAccount(GridAccount("A1"));
    LoadAE("AE1");
    // The AE's own margin is asked for first, then its accounts. The old accounts go at once, so
    // that the grid doesn't show them under the new AE.
    EXPECT_EQ(link_.sent, (std::vector<std::string>{"5007 AE1 1", "5008 AE1 -1"}));
    EXPECT_EQ(AccMgnList->Count(), 0);
    EXPECT_EQ(AEMgnSelection->savedAECode, "AE1");
    // Without a link LoadAE must return before it touches the saved code, which therefore stays
    // "AE1".
    MccLink = nullptr;
    LoadAE("AE2");
    EXPECT_EQ(AEMgnSelection->savedAECode, "AE1") << "nothing without the link";
}

TEST_F(MarginGrids, ASavedAEIsSelectedOnceItComesAndNeverWhenItDoesNot)
{
    TAEMgnTbl table(true);
    AEMgnSelection->savedAECode = "AE2";
    table.reselectSaved = true;
    ASSERT_EQ(AEMgnList->AddRecord(GridAE("AE1")), 0);
    table.Refresh();
    // A poll that finds no row for the saved code changes nothing: the wish stays set and no
    // request goes out.
    for (int poll = 0; poll < 3; ++poll)
        EXPECT_EQ(table.ReselectSavedAE(), -1);
    EXPECT_TRUE(table.reselectSaved) << "looked for at every poll";
    EXPECT_TRUE(link_.sent.empty());

    ASSERT_EQ(AEMgnList->AddRecord(GridAE("AE2")), 0);
    table.Refresh();
    // The row is found now, so the same two requests as in LoadAE go out and the wish is dropped,
    // which keeps later polls from loading the AE again.
    EXPECT_EQ(table.ReselectSavedAE(), 2);
    EXPECT_FALSE(table.reselectSaved);
    EXPECT_EQ(link_.sent, (std::vector<std::string>{"5007 AE2 1", "5008 AE2 -1"}));
}

} // namespace
