// The combined trade table on a grid: the header in the default column
// order, one row per company trade drawn from the live list, buy and sell
// rows in the Bid and Ask colours, the count on the status bar, new trades
// picked up by the half-second check and Ctrl+C copying the selected rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QStatusBar>
#include <QTest>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "accounts/ui/Combtradetbl.h"
#include "core/Clock.h"
#include "core/Desktopprop.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Pricetestkit.h"
#include "links/Tccdata.h"
#include "orders/Ordercells.h"
#include "platform/gui/Grid.h"
#include "services/Webopeners.h"

namespace {

class ComTradeGrid : public qm::test::PriceStoreTest {
  protected:
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        qm::SetClockSource(&clock_);
        ASSERT_EQ(InitClientLogData(), 0);
        Add(qm::test::MakeProduct("HSIF6", 0, 5, "Index Future"));
        AddTrade('B', 3, 20150);
        AddTrade('S', 1, 19980);
        table_ = std::make_unique<TComTradeTbl>(&grid_, &status_); // its timers on the test's clock
        table_->ApplyColors();
        table_->SetupGrid();
        table_->Refresh();
    }
    void TearDown() override
    {
        table_.reset();
        FreeClientLogData();
        qm::SetClockSource(nullptr);
        PriceStoreTest::TearDown();
    }
    static void AddTrade(char side, int32_t qty, int32_t price)
    {
        TCompanyTradeData trade{};
        qm::CopyCode(trade.Order.ProdCode, "HSIF6");
        trade.Order.BuySell = side;
        trade.Order.Qty = qty;
        trade.Order.Price = price;
        trade.Order.OrderNo = CompanyTradeList->Count() + 1;
        trade.Source = 'O';
        ASSERT_EQ(CompanyTradeList->AddRecord(trade), 0);
    }
    std::string Cell(int col, int row) { return grid_.Cell(col, row).toStdString(); }

    qm::FakeClock clock_{1767236400};
    qm::gui::Grid grid_;
    QStatusBar status_;
    std::unique_ptr<TComTradeTbl> table_;
};

TEST_F(ComTradeGrid, ShowsEveryTradeUnderTheHeaderWithItsSideColour)
{
    ASSERT_EQ(grid_.RowCount(), 3);
    ASSERT_EQ(grid_.ColCount(), 10);
    const std::vector<std::string> header = {"TRADES", "Name",   "BQty",   "SQty",       "Price",
                                             "Time",   "Order#", "Status", "Ext.Order#", "Source"};
    for (int col = 0; col < 10; ++col)
        EXPECT_EQ(Cell(col, 0), header[size_t(col)]);
    EXPECT_EQ(Cell(2, 1), "3");
    EXPECT_EQ(Cell(3, 2), "1");
    EXPECT_EQ(Cell(6, 2), "2");
    EXPECT_EQ(status_.currentMessage().toStdString(), "Trade : 2");
    TCellColors colours{};
    table_->CellStyle(0, 1, colours);
    EXPECT_EQ(colours.text, DesktopColors.bid);
    table_->CellStyle(0, 2, colours);
    EXPECT_EQ(colours.text, DesktopColors.ask);
}

TEST_F(ComTradeGrid, PicksUpNewTradesAndRebuildsAReloadedListFromZero)
{
    AddTrade('B', 7, 20160);
    table_->Poll();
    EXPECT_EQ(grid_.RowCount(), 3); // the check waits its half second
    clock_.AdvanceMilliseconds(600);
    table_->Poll();
    ASSERT_EQ(grid_.RowCount(), 4);
    EXPECT_EQ(Cell(2, 3), "7");
    EXPECT_EQ(grid_.Row(), 3); // the newest trade is current
    EXPECT_EQ(status_.currentMessage().toStdString(), "Trade : 3");
    TradeConfirmationFlag = true; // the server's confirmation notice
    table_->UpdateStatus();
    EXPECT_EQ(status_.currentMessage().toStdString(), "Trade(Last) : 3");
    TradeConfirmationFlag = false;

    CompanyTradeList->Clear();
    clock_.AdvanceMilliseconds(600);
    table_->Poll();
    EXPECT_EQ(table_->ShownCount(), 0);
    ASSERT_EQ(grid_.RowCount(), 2); // one empty row under the header
    EXPECT_EQ(Cell(0, 1), "");
    EXPECT_EQ(status_.currentMessage().toStdString(), "Trade : 0");
}

TEST_F(ComTradeGrid, CtrlCCopiesTheSelectedTrades)
{
    QApplication::clipboard()->clear();
    grid_.SelectRows(1, 2);
    qm::gui::KeyCode key{.code = 'C', .shift = qm::gui::ssCtrl};
    grid_.OnKeyDown(key);
    const QString text = QApplication::clipboard()->text();
    EXPECT_TRUE(text.startsWith("HSIF6\t\t3\t\t20150\t")) << text.toStdString();
    EXPECT_EQ(text.count("\r\n"), 2) << text.toStdString();
}

class RecordingWebHost : public TWebPageHost {
  public:
    void ShowHelpPage(const TWebHelpPage& page) override { captions.push_back(page.caption); }
    std::vector<std::string> captions;
};

// The order log of the current row's trade opens for an administrator and
// not while another user's account is looked at.
TEST_F(ComTradeGrid, OrderLogOpensForTheCurrentRowsOrder)
{
    RecordingWebHost host;
    qm::SeamToken webPageToken = WebPageHost.Install(host);
    qm::CopyCode(ClientAcc.AccNo, "ACC1");
    grid_.SetRow(2);

    UserRights.Clear();
    table_->ShowOrderLog();
    EXPECT_TRUE(host.captions.empty()) << "the order log is an administrator's page";

    SetRight(Right::Administrator, true);
    OrderListState.accountAccessFlag = 1;
    table_->ShowOrderLog();
    EXPECT_TRUE(host.captions.empty()) << "another user's account";

    OrderListState.accountAccessFlag = 0;
    table_->ShowOrderLog();
    ASSERT_EQ(host.captions.size(), 1u);
    EXPECT_NE(host.captions[0].find("ACC1"), std::string::npos) << host.captions[0];
    EXPECT_TRUE(host.captions[0].ends_with(":2")) << host.captions[0];

    webPageToken.Release();
    UserRights.Clear();
    std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
}

} // namespace
