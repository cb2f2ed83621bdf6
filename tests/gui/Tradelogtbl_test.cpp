// The trade log table on a grid, apart from the Account Info window: one row
// per done trade drawn from the live list, deleted trades left out while
// the filter is on, a header click sorting by number, new trades picked up
// by the half-second check, the report's table of the rows shown, and what a
// double click opens for each set of rights.
#include <gtest/gtest.h>

#include <QStatusBar>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "accounts/ui/Aetradeconf.h"
#include "accounts/ui/Tradelogtbl.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Pricetestkit.h"
#include "platform/gui/Grid.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"

namespace {

// The log starts with three trades: number 2 is deleted by its status 10, and the other two have
// status 9. The tests rely on this order, both for the rows and for the numbers derived from it.
class TradeLogGrid : public qm::test::PriceStoreTest {
  protected:
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        qm::SetClockSource(&clock_);
        ASSERT_EQ(InitClientLogData(), 0);
        Add(qm::test::MakeProduct("HSIF6", 0, 5, "Index Future"));
        AddTrade('B', 3, 20150, 9);
        AddTrade('S', 1, 9980, 10); // deleted
        AddTrade('B', 2, 10020, 9);
        table_ = std::make_unique<TTradeLogTbl>(&grid_, &status_); // its timers on the test's clock
        table_->ApplyColors();
        table_->SetupGrid();
        table_->Refresh();
    }
    void TearDown() override
    {
        // The table goes before the trade list it draws from and before the clock its timers use.
        // The language is put back as well, since one test switches it.
        table_.reset();
        FreeClientLogData();
        qm::SetClockSource(nullptr);
        SetLanguage(LANG_ENGLISH);
        PriceStoreTest::TearDown();
    }
    // Numbers follow from the list's length: the third trade gets sequence 3, trade number 5000003
    // and order number 3, which are the values the double-click test expects.
    static void AddTrade(char side, int32_t qty, int32_t price, uint8_t status)
    {
        TTradeLogData trade{};
        trade.Sequence = TradeLogList->Count() + 1;
        trade.TradeNo = 5000000 + trade.Sequence;
        trade.Order.OrderNo = trade.Sequence;
        qm::CopyCode(trade.Order.ProdCode, "HSIF6");
        trade.Order.BuySell = side;
        trade.Order.Qty = qty;
        trade.Order.Price = price;
        trade.Order.Status = status;
        ASSERT_EQ(TradeLogList->AddRecord(trade), 0);
    }
    // The cells of a column id, top down.
    std::vector<std::string> Column(int32_t id)
    {
        std::vector<std::string> cells;
        // Starts below the header, so index 0 of the result is the first trade shown.
        for (int row = 1; row < grid_.RowCount(); ++row)
            cells.push_back(grid_.Cell(table_->PosOfColumn(id), row).toStdString());
        return cells;
    }

    qm::FakeClock clock_{1767236400};
    qm::gui::Grid grid_;
    QStatusBar status_;
    // Holds pointers to grid_ and status_, so it is declared after them and would be destroyed
    // before them.
    std::unique_ptr<TTradeLogTbl> table_;
};

TEST_F(TradeLogGrid, ShowsEveryTradeOrOnlyTheUndeletedOnesAndSortsPricesAsNumbers)
{
    EXPECT_EQ(grid_.ColCount(), kTradeLogColumnCount);
    EXPECT_EQ(grid_.Cell(0, 0).toStdString(), "Id");
    EXPECT_EQ(Column(tlTradePrice), (std::vector<std::string>{"20150", "9980", "10020"}));
    EXPECT_EQ(status_.currentMessage().toStdString(), "Trade : 3");

    table_->SetFilterDeleted(true);
    // Trade 2 is the deleted one, which leaves log numbers 1 and 3.
    EXPECT_EQ(Column(tlLogNo), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(status_.currentMessage().toStdString(), "Trade : 3") << "the count is of all trades";

    table_->SetFilterDeleted(false);
    // One click sorts upwards. As text the prices would come out as 10020, 20150, 9980; as numbers
    // 9980 comes first.
    table_->HeaderClick(table_->PosOfColumn(tlTradePrice));
    table_->Resort();
    EXPECT_EQ(Column(tlTradePrice), (std::vector<std::string>{"9980", "10020", "20150"}));
}

TEST_F(TradeLogGrid, PicksUpNewTradesAndWritesTheRowsShownToTheReport)
{
    AddTrade('S', 7, 20160, 9);
    table_->Poll();
    // Still the header and three trades, because the fake clock has not moved since the table was
    // set up. After 600 ms the half second is over and the next poll adds the fourth.
    EXPECT_EQ(grid_.RowCount(), 4); // the check waits its half second
    clock_.AdvanceMilliseconds(600);
    table_->Poll();
    ASSERT_EQ(grid_.RowCount(), 5);
    EXPECT_EQ(Column(tlSellQty)[3], "7");
    EXPECT_EQ(grid_.Row(), 4) << "the newest trade is current";

    // Of the four trades only number 2 is deleted, so the report has three trade lines and seven
    // lines in all.
    table_->SetFilterDeleted(true);
    std::vector<std::string> lines;
    table_->WriteHtml(lines);
    ASSERT_EQ(lines.size(), 1u + 1u + 3u + 2u) << "heading, header, three undeleted trades, end";
    EXPECT_NE(lines[1].find("Trade Prc"), std::string::npos) << lines[1];

    SetLanguage(LANG_TRADITIONAL);
    // The header cell is checked only after this call, which brings the new language into the
    // grid.
    table_->UpdateLanguage();
    EXPECT_EQ(grid_.Cell(0, 0).toStdString(), FindLangText(LANG_TRADITIONAL, txt::TradeLogId));
}

// Records what a double click opened.
class OpenedPages : public qm::wm::TSharedDialogHost, public TWebPageHost {
  public:
    bool HasOrderHistory() override { return true; }
    // Both kinds of opening, and the hook set in the test, write to the same list, so one
    // comparison also shows that nothing else was opened.
    void OrderHistoryShow(int32_t orderNumber, bool, int32_t) override
    {
        opened.push_back("history " + std::to_string(orderNumber));
    }
    void ShowHelpPage(const TWebHelpPage&) override { opened.push_back("report"); }
    std::vector<std::string> opened;
};

TEST_F(TradeLogGrid, ADoubleClickOpensWhatTheRightsAllow)
{
    struct Case {
        const char* name;
        std::vector<Right> rights;
        int32_t column;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {"AE, status cell: the trade is marked", {Right::AeTrade}, tlStatus, {"mark 5000003"}},
        {"AE, another cell: the trade's order", {Right::AeTrade}, tlTradePrice, {"history 3"}},
        {"report right: the broker's report page",
         {Right::TradeConfirmationReport, Right::Administrator},
         tlStatus,
         {"report"}},
        {"no right: nothing", {Right::Administrator}, tlTradePrice, {}},
    };
    OpenedPages pages;
    qm::SeamToken sharedDialogsToken = qm::wm::SharedDialogs.Install(pages);
    qm::SeamToken webPageToken = WebPageHost.Install(pages);
    AETradeConfHook() = [&pages](const TTradeLogData& trade, bool mark) {
        pages.opened.push_back((mark ? "mark " : "show ") + std::to_string(trade.TradeNo));
    };
    for (const Case& c : cases) {
        // Rights are global, so each case starts from none and keeps nothing of the case before.
        UserRights.Clear();
        for (Right right : c.rights)
            SetRight(right, true);
        pages.opened.clear();
        // Row 0 is the header, so row 3 is the third trade, with number 5000003 and order 3.
        grid_.OnDblClickCell(table_->PosOfColumn(c.column), 3); // the third trade
        EXPECT_EQ(pages.opened, c.opened) << c.name;
    }
    // The hook refers to the local pages object, so it must be cleared before that object goes out
    // of scope, as the two host tokens are released below.
    AETradeConfHook() = nullptr;
    webPageToken.Release();
    sharedDialogsToken.Release();
    UserRights.Clear();
}

} // namespace
