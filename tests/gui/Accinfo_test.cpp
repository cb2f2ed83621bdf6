// The Account Info window against the loopback broker: a dealer picks among
// the accounts open to him in the window's account box and every tab follows
// the account accessed.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "accounts/ui/Accbox.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "links/Ccyrate.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetestkit.h"
#include "links/Tccdata.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "orders/ui/Ordertbl.h"
#include "platform/gui/Grid.h"
#include "session/Loginkey.h"
#include "shell/Shareddlgs.h"
#include "shell/ui/Windowfactory.h"
#include "sim/Simserver.h"
#include "tests/support/Pollwait.h"

namespace {

constexpr int kWaitSeconds = 30;

constexpr const char* kSimData = R"(
[server]
system_id = SYSACC
[user DEALER1]
password = dealer01
rights = 0x4
accounts = ACC1, ACC2
open_account = ACC1
[account ACC1]
name = Dealer Own
ae = AE01
cash = 1000000
[account ACC2]
name = Client Two
ae = AE02
cash = 250000
[product HSIF6]
name = Index Future
instrument = HSI
decimals = 0
last_price = 20150
)";

// The dealer's account switches go out on the test's trade link.
class AccessHost : public qm::wm::TSharedDialogHost {
  public:
    explicit AccessHost(TTccLink& link) : link_(link) {}
    int32_t SendAccAccessReq(char* account, int32_t mode) override
    {
        const int32_t result = link_.SendAccAccess(account, 0, mode);
        if (result == 0)
            AccLoginStatus = kAccRequested;
        return result;
    }
    void ClearCurrentAccount() override { std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo); }

  private:
    TTccLink& link_;
};

class AccountInfoWindow : public ::testing::Test {
  protected:
    void SetUp() override
    {
        qm::sim::SimData data;
        ASSERT_EQ(qm::sim::ParseSimData(kSimData, data), "");
        server_ = std::make_unique<qm::sim::SimTradeServer>(data);
        qm::sim::SimServerOptions options;
        options.tls = false;
        ASSERT_EQ(server_->Start(options), "");

        qm::testing::ResetOptions();
        WindowOptions.OrderConfirm = false;
        ASSERT_EQ(InitPriceData(), 0);
        TProduct future{};
        qm::CopyCode(future.ProductCode, "HSIF6");
        std::memcpy(future.Currency, "HKD", 3);
        future.LotSize = 1;
        future.TickSize = 1;
        future.ProductType = 1;
        future.ContractSize = 50;
        future.BidPrice[0] = 20140;
        future.AskPrice[0] = 20150;
        ASSERT_EQ(PriceList->AddRecord(future), 0);
        ASSERT_EQ(InitCcyRates(), 0);
        ASSERT_EQ(InitUpdateAcc(), 0);
        ASSERT_EQ(InitMultiReq(), 0);
        UserRights.Clear();
        UserRights.Set(2, true);

        qm::CommonioHooks hooks;
        hooks.messageBox = [this](const std::string& text, const std::string&, int) {
            messages_.push_back(text);
            return kIdYes;
        };
        hooks.queuePopup = [this](const std::string& text, const std::string&) { messages_.push_back(text); };
        qm::SetCommonioHooks(hooks);

        link_.AllowUnencryptedPassword(true); // plain loopback in this test only
        link_.SetPasswordReader([](char(&field)[16]) { std::memcpy(field, "dealer01", 8); });
        link_.Session().onAccAccessResult = [](const TAccAccessResult& access) {
            if (access.returnCode != 0)
                return;
            ASSERT_EQ(ClientAcc.CreateLists(access.balanceCount, access.positionCount, access.orderCount), 0);
            std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
            std::memcpy(ClientAcc.AccNo, access.account, strnlen(access.account, sizeof ClientAcc.AccNo));
            AccLoadFlags = {};
            AccLoginStatus = kAccAccessed;
        };
        SetOrderLink(&link_);
        TccLink = &link_;
        qm::wm::SetSharedDialogHost(&host_);
        ASSERT_TRUE(LogIn());

        TfrmAccBox::Register();
        window_ = new TfrmAccBox;
        window_->Show();
        window_->AccountLoaded(true);
    }

    void TearDown() override
    {
        delete window_;
        qm::wm::SetSharedDialogHost(nullptr);
        TccLink = nullptr;
        SetOrderLink(nullptr);
        qm::SetCommonioHooks({});
        FreeMultiReq();
        FreeUpdateAcc();
        FreeCcyRates();
        ClientAcc.FreeLists();
        std::memset(ClientAcc.AccNo, 0, sizeof(ClientAcc.AccNo));
        AccLoginStatus = 0;
        UserRights.Clear();
        FreePriceData();
        qm::testing::ResetOptions();
    }

    // One turn of the main loop, with the window's data-change poll and the
    // flags cleared as the window manager does.
    void Poll()
    {
        PollMRList();
        link_.Poll();
        server_->Poll();
        if (window_ == nullptr)
            return;
        window_->PollDataChg();
        for (TBaseUpdatedList* list : std::initializer_list<TBaseUpdatedList*>{
                 ClientAcc.AccPosList.get(), ClientAcc.AccOrderList.get(), ClientAcc.AccBalList.get(),
                 ClientAcc.AccInfoList.get()})
            if (list != nullptr) {
                list->ClearChanged();
                list->ClearStructureChanged();
                list->ClearUpdated();
            }
    }
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done, [this] { Poll(); }, kWaitSeconds);
    }
    bool AccountComplete() const
    {
        return AccLoginStatus == kAccAccessed && AccLoadFlags.info && AccLoadFlags.margin &&
               ClientAcc.AccBalList != nullptr;
    }

    bool LogIn()
    {
        link_.LinkEvent = kLinkEventNone;
        if (link_.ConnectIp(TextToIp("127.0.0.1"), server_->Port(), 0) != 0 ||
            !qm::testsupport::PollUntil([this] { return link_.LinkEvent == kLinkEventConnected; },
                                        [this] { Poll(); }, kWaitSeconds))
            return false;
        const int32_t now = static_cast<int32_t>(qm::NowSeconds());
        char key[101] = {};
        if (LoginKey("DEALER1", now, key, sizeof(key)) != 0)
            return false;
        TUserLoginRequest request{};
        std::snprintf(request.userId, sizeof(request.userId), "DEALER1");
        request.readPassword = [](char(&field)[16]) { std::memcpy(field, "dealer01", 8); };
        request.terminalInfo = "T";
        request.macAddress = "M";
        request.publicIp = "1.1.1.1";
        request.localIp = "1.1.1.1";
        request.time = now;
        request.loginKey = key;
        request.deviceId = "D";
        return link_.SendUserLogin(request) == 0 && PollUntil([this] { return AccountComplete(); });
    }

    // Types the account into the account box and presses Enter, then waits
    // until the broker's data for it has arrived and the window was told.
    bool ChooseAccount(const char* account)
    {
        window_->cboAccNo->setFocus();
        window_->cboAccNo->setEditText(account);
        QTest::keyClick(window_->cboAccNo->lineEdit(), Qt::Key_Return);
        if (!PollUntil([&] { return AccountComplete() && std::strncmp(ClientAcc.AccNo, account, 16) == 0; }))
            return false;
        window_->AccountChanged();
        window_->AccountLoaded(true);
        return true;
    }

    std::string CashCell()
    {
        const int col = window_->Balances().PosOfColumn(bcCash);
        return window_->tblBal->Cell(col, 1).toStdString();
    }
    std::string SummaryValue(TSummaryRow kind)
    {
        const int row = window_->Summary().RowOf(kind);
        return row < 0 ? "" : window_->tblMkt->Cell(1, row).toStdString();
    }

    std::unique_ptr<qm::sim::SimTradeServer> server_;
    TTccLink link_;
    AccessHost host_{link_};
    TfrmAccBox* window_ = nullptr;
    std::vector<std::string> messages_;
};

TEST_F(AccountInfoWindow, IsRegisteredAndNamesTheAccountItsNameAndAe)
{
    EXPECT_TRUE(qm::wm::IsWindowClassBuilt("TfrmAccBox"));
    EXPECT_EQ(window_->Caption().toStdString(), "Account Info - [ACC1<Dealer Own>] AE:AE01");
    EXPECT_TRUE(window_->cboAccNo->isEnabled());
    EXPECT_EQ(window_->cboAccNo->currentText().toStdString(), "ACC1");
    // Right bit 2 without 181: no Trade Blotter tab.
    EXPECT_FALSE(
        window_->pgcClientAcc->isTabVisible(window_->pgcClientAcc->indexOf(window_->tabTradeBlotter)));
    EXPECT_EQ(CashCell(), "1,000,000.00");
}

TEST_F(AccountInfoWindow, EveryTabFollowsTheAccountChosenInTheAccountBox)
{
    TAccOrder buy{};
    qm::CopyCode(buy.ProdCode, "HSIF6");
    buy.BuySell = 'B';
    buy.Price = 20100; // below the market: it stays working
    buy.Qty = 3;
    ASSERT_GE(AddReq(1, ClientAcc.AccNo, buy, 0, 0, nullptr, 0), 0);
    ASSERT_TRUE(PollUntil(
        [this] { return window_->Orders().RowOfOrder(1) >= 1 || ClientAcc.AccOrderList->Count() == 1; }));
    ASSERT_TRUE(PollUntil(
        [this] { return window_->tblOrder->RowCount() == 2 && !window_->tblOrder->Cell(0, 1).isEmpty(); }));

    ASSERT_TRUE(ChooseAccount("ACC2")) << testing::PrintToString(messages_);
    EXPECT_EQ(window_->Caption().toStdString(), "Account Info - [ACC2<Client Two>] AE:AE02");
    EXPECT_EQ(CashCell(), "250,000.00");
    EXPECT_EQ(ClientAcc.AccOrderList->Count(), 0);
    EXPECT_TRUE(window_->tblOrder->Cell(0, 1).isEmpty());

    ASSERT_TRUE(ChooseAccount("ACC1"));
    EXPECT_EQ(CashCell(), "1,000,000.00");
    ASSERT_TRUE(PollUntil([this] { return !window_->tblOrder->Cell(0, 1).isEmpty(); }));
    EXPECT_EQ(window_->cboAccNo->currentText().toStdString(), "ACC1");
}

TEST_F(AccountInfoWindow, TypingAloneDoesNotSwitch)
{
    window_->cboAccNo->setEditText("ACC2");
    for (int i = 0; i < 20; ++i)
        Poll();
    EXPECT_EQ(std::string(ClientAcc.AccNo, strnlen(ClientAcc.AccNo, 16)), "ACC1");
}

TEST_F(AccountInfoWindow, SpeaksThreeLanguages)
{
    for (int language : {1, 2, 0}) {
        SetLanguage(language);
        window_->UpdateLanguage();
        EXPECT_EQ(window_->pgcClientAcc->tabText(0).toStdString(), FindLangText(language, 891));
        EXPECT_EQ(window_->Caption().toStdString().rfind(FindLangText(language, 872), 0), 0u);
    }
}

} // namespace
