// The Trade Blotter window against the loopback broker: a dealer's window
// fills from the blotter server's packed load, grows as orders come in (its
// status bar counting them), shows a part fill's quantities, and a click on a
// Status cell filters on that status.
#include <QLabel>

#include <regex>
#include <string>

#include "accounts/Tradeblotter.h"
#include "accounts/ui/Tradeblotterbox.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "shell/ui/Windowfactory.h"
#include "tests/gui/Dealersim.h"

namespace {

constexpr int kDayOrders = 120;

constexpr const char* kTradeblotterSimData = R"(
[server]
system_id = SYSBLOT
[user DEALER1]
password = dealer01
rights = 0x4, 0, 0, 0, 0, 0x200000
accounts = ACC1, ACC2
[account ACC1]
name = Blotter Account One
cash = 100000
[account ACC2]
name = Blotter Account Two
)";

class TradeBlotterWindow : public qm::test::DealerSimTest {
  protected:
    void SetUp() override
    {
        StartDealerSim(kTradeblotterSimData, [this] {
            for (int i = 0; i < kDayOrders; ++i)
                SeedOrder(i % 2 ? "ACC1" : "ACC2", i % 3 ? 2 : 9);
        });
        afterPoll_ = [this] {
            if (window_)
                window_->PollDataChg();
        };
    }
    void TearDown() override
    {
        delete window_;
        DealerSimTest::TearDown();
    }
    void SeedOrder(const char* account, uint8_t status)
    {
        qm::sim::SimOrder order;
        order.product = "HSIZ6";
        order.side = 'B';
        order.qty = 2;
        order.price = 20000;
        order.initiator = "DEALER1";
        order.status = status;
        trade_->Logic().Accounts().SeedOrder(account, order);
    }
    void Login() { DealerSimTest::Login("DEALER1", "dealer01"); }
    int DataRows() const { return window_->Tbl->RowCount() - 1; }
    std::string Cell(int32_t column, int row) const
    {
        return window_->Tbl->Cell(window_->Table().PosOfColumn(column), row).toStdString();
    }
    // Whether the status bar reads "Record <a chosen row or 0>/<count>".
    bool StatusCounts(int count) const
    {
        const std::string status = window_->stbStatus->text().toStdString();
        return std::regex_match(status, std::regex("Record [0-9]+/" + std::to_string(count)));
    }

    TfrmAllTradeBlotter* window_ = nullptr;
};

} // namespace

TEST_F(TradeBlotterWindow, FillsFromThePackedLoadAndGrowsAsOrdersComeIn)
{
    EXPECT_EQ(qm::wm::OpenWindow<TfrmAllTradeBlotter>(), nullptr) << "refused before the login";
    Login();
    window_ = qm::wm::OpenWindow<TfrmAllTradeBlotter>();
    ASSERT_NE(window_, nullptr) << "the dealer holds the blotter right";
    EXPECT_EQ(window_->Caption().toStdString(), "Trade Blotter");
    ASSERT_TRUE(PollUntil([this] { return DataRows() == kDayOrders && !window_->Busy(); }))
        << DataRows() << " rows, store " << TradeBlotterCount();
    ASSERT_TRUE(PollUntil([] { return LinkLoginStatus[kLinkTradeBlotter] == LinkStatus::LoggedIn; }));
    EXPECT_EQ(Cell(bcId, 1), "HSIZ6");
    EXPECT_EQ(Cell(bcInitiator, 1), "DEALER1");
    EXPECT_TRUE(StatusCounts(kDayOrders)) << window_->stbStatus->text().toStdString();

    SeedOrder("ACC1", 1);
    ASSERT_TRUE(PollUntil([this] { return DataRows() == kDayOrders + 1; }));
    EXPECT_EQ(Cell(bcStatus, kDayOrders + 1), "Work");
    EXPECT_EQ(Cell(bcAcc, kDayOrders + 1), "ACC1");
    EXPECT_TRUE(StatusCounts(kDayOrders + 1)) << "the new row counts";

    // A click on a Status cell filters on that status (the auto filter).
    WindowOptions.ClickMethod = 1;
    window_->Table().CellAction(kDayOrders + 1, window_->Table().PosOfColumn(bcStatus));
    EXPECT_EQ(window_->Caption().toStdString(), "Trade Blotter (Status   =Work)");
    EXPECT_EQ(DataRows(), 1);
    SeedOrder("ACC2", 1);
    ASSERT_TRUE(PollUntil([this] { return DataRows() == 2; })) << "a new working order joins the filter";
    SeedOrder("ACC2", 9);
    ASSERT_TRUE(PollUntil([] { return TradeBlotterCount() == kDayOrders + 3; }));
    Poll();
    EXPECT_EQ(DataRows(), 2) << "a traded order stays out";

    window_->Reset();
    EXPECT_EQ(window_->Caption().toStdString(), "Trade Blotter");
    EXPECT_EQ(DataRows(), kDayOrders + 3);

    // A part fill: the broker sends what is still open, the blotter adds the
    // traded quantity back for the original one.
    const int32_t orderNo = std::stoi(Cell(bcOrderNo, kDayOrders + 1));
    ASSERT_TRUE(trade_->FillPart("ACC1", orderNo, 1));
    ASSERT_TRUE(PollUntil([this] { return Cell(bcTradedQty, kDayOrders + 1) == "1"; }));
    EXPECT_EQ(Cell(bcRemainQty, kDayOrders + 1), "1");
    EXPECT_EQ(Cell(bcOriginalQty, kDayOrders + 1), "2");

    SetLanguage(LANG_TRADITIONAL);
    window_->UpdateLanguage();
    EXPECT_EQ(window_->Caption().toStdString(), "交易記錄");
    SetLanguage(LANG_SIMPLIFIED);
    window_->UpdateLanguage();
    EXPECT_EQ(window_->Caption().toStdString(), "交易记录");
}
