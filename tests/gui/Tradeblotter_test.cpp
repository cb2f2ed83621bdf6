// The Trade Blotter window against the loopback broker: a dealer's window
// fills from the blotter server's packed load, grows as orders come in, and
// a click on a Status cell filters on that status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "accounts/Tradeblotter.h"
#include "accounts/ui/Install.h"
#include "accounts/ui/Tradeblotterbox.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Tbclink.h"
#include "session/Certcheck.h"
#include "session/Dealerlogin.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Pricelogin.h"
#include "session/Sessionreset.h"
#include "shell/ui/Windowfactory.h"
#include "sim/Simblotter.h"
#include "sim/Simserver.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Testpki.h"

namespace {

constexpr int kWaitSeconds = 30;
constexpr int kDayOrders = 120;

constexpr const char* kSimData = R"(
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

class Dialog : public TLoginStatusSink {
  public:
    void SetStatus(const char*, int32_t) override {}
    void SetProgress(TLoginStep) override {}
    void CloseLoggedIn() override {}
    bool ShowLogin(const char*, bool, bool) override { return false; }
    void OnLoginRequest() override {}
    bool IsDemoLogin() const override { return false; }
};

class TradeBlotterWindow : public ::testing::Test {
  protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() / ("qm-blotterwin-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        SetRegRoot("quelmont");
        cert_ = pki_.IssueLoopbackServer();
        SetBrokerCaFile(pki_.CaFile().c_str());
        qm::testing::ResetSession();
        qm::testing::ResetOptions();
        SetLanguage(LANG_ENGLISH);
        ASSERT_EQ(qm::sim::ParseSimData(kSimData, data_), "");
        trade_ = std::make_unique<qm::sim::SimTradeServer>(data_);
        qm::sim::SimServerOptions options;
        options.certFile = cert_.certFile;
        options.keyFile = cert_.keyFile;
        ASSERT_EQ(trade_->Start(options), "");
        for (int i = 0; i < kDayOrders; ++i)
            SeedOrder(i % 2 ? "ACC1" : "ACC2", i % 3 ? 2 : 9);
        blotter_ = std::make_unique<qm::sim::SimBlotterServer>(trade_->Logic());
        ASSERT_EQ(blotter_->Start(options), "");
        trade_->Logic().SetAddresses(kLinkCodeTradeBlotter, {{"127.0.0.1", blotter_->Port()}});

        InstallAccountsUi();
        TbcHooks().addOrUpdate = [](const TBlotterRecord& r, bool notify) {
            TradeBlotterAddOrUpdate(r.blotterId, r.version, r.updateTime, r.accNo, r.aeNo, r.order, notify);
        };
        TbcHooks().resetStore = TradeBlotterReset;
        LoginStatusSink = &dialog_;
        InstallLoginReq();
        InstallPriceLogin();
        InstallDealerLogin();
        ASSERT_EQ(TradeBlotterCreate(), 0);
        CliCallInit();
    }
    void TearDown() override
    {
        delete window_;
        CliCallFree();
        TradeBlotterFree();
        TbcHooks() = {};
        SetTradeBlotterHooks({});
        DealerLoginHooks = {};
        LoginLinkHooks = {};
        LoginStatusSink = nullptr;
        qm::testing::ResetSession();
        qm::testing::ResetOptions();
        SetBrokerCaFile("");
        SetLanguage(LANG_ENGLISH);
        std::filesystem::remove_all(folder_);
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
    // One turn of the main loop: the links, the broker, the blotter's poll
    // (which announces new rows), then the window's data-change poll.
    void Poll()
    {
        CliPoll();
        TradeBlotterPoll();
        trade_->Poll();
        blotter_->Poll();
        if (window_)
            window_->PollDataChg();
        TradeBlotterClearChanges();
    }
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done, [this] { Poll(); }, kWaitSeconds);
    }
    void Login()
    {
        char typed[32];
        std::snprintf(typed, sizeof typed, "dealer01");
        const std::string host = "127.0.0.1:" + std::to_string(trade_->Port());
        SetLoginHosts(host.c_str(), "", "", "DEALER1", typed, false, false, "", -1, false);
        LoginRequest = kLoginRequestPending;
        ASSERT_TRUE(PollUntil([] { return UserLoginStatus == kUserLoggedIn; }));
    }
    int DataRows() const { return window_->Tbl->RowCount() - 1; }
    std::string Cell(int32_t column, int row) const
    {
        return window_->Tbl->Cell(window_->Table().PosOfColumn(column), row).toStdString();
    }

    std::filesystem::path folder_;
    qm::testsupport::TestPki pki_;
    qm::testsupport::TestCert cert_;
    qm::sim::SimData data_;
    std::unique_ptr<qm::sim::SimTradeServer> trade_;
    std::unique_ptr<qm::sim::SimBlotterServer> blotter_;
    Dialog dialog_;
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
    ASSERT_TRUE(PollUntil([] { return LinkLoginStatus[kLinkTradeBlotter] == kLinkLoggedIn; }));
    EXPECT_EQ(Cell(bcId, 1), "HSIZ6");
    EXPECT_EQ(Cell(bcInitiator, 1), "DEALER1");

    SeedOrder("ACC1", 1);
    ASSERT_TRUE(PollUntil([this] { return DataRows() == kDayOrders + 1; }));
    EXPECT_EQ(Cell(bcStatus, kDayOrders + 1), "Work");
    EXPECT_EQ(Cell(bcAcc, kDayOrders + 1), "ACC1");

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

    SetLanguage(LANG_TRADITIONAL);
    window_->UpdateLanguage();
    EXPECT_EQ(window_->Caption().toStdString(), "交易記錄");
    SetLanguage(LANG_SIMPLIFIED);
    window_->UpdateLanguage();
    EXPECT_EQ(window_->Caption().toStdString(), "交易记录");
}
