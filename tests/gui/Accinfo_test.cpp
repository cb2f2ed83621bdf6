// The account windows against the loopback broker: a dealer picks among the
// accounts open to him in the Account Info window's account box and every
// tab follows the account accessed; a cash change and the account control go
// to the broker and come back; an account the margin server puts under call
// shows in the margin-call window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "accounts/Tradeblotter.h"
#include "accounts/ui/Accbox.h"
#include "accounts/ui/Accboxblotter.h"
#include "accounts/ui/Accboxpos.h"
#include "accounts/ui/Accctrlbox.h"
#include "accounts/ui/Cashiobox.h"
#include "accounts/ui/Combtradetbl.h"
#include "accounts/ui/Mgncallbox.h"
#include "accounts/ui/Tradelogtbl.h"
#include "base/registry/Reginifile.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Loopsteps.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "dealer/Accmgndata.h"
#include "dealer/Install.h"
#include "links/Ccyrate.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Mcclink.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetestkit.h"
#include "links/Replymsg.h"
#include "links/Tbclink.h"
#include "links/Tccdata.h"
#include "links/Tcclink.h"
#include "links/Tccservice.h"
#include "links/Updateacc.h"
#include "orders/Ordercells.h"
#include "orders/ui/Ordertbl.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Timer.h"
#include "platform/web/Webbrowser.h"
#include "services/Profile.h"
#include "services/Shareddlgs.h"
#include "services/Weblinks.h"
#include "services/Webopeners.h"
#include "session/Cloudstate.h"
#include "session/Loginkey.h"
#include "session/Loginreq.h"
#include "session/Multiswitch.h"
#include "session/Sessionreset.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Webinstall.h"
#include "shell/ui/Windowfactory.h"
#include "sim/Simblotter.h"
#include "sim/Simmargin.h"
#include "sim/Simserver.h"
#include "sim/Simservice.h"
#include "sim/Simwebpages.h"
#include "tests/gui/Simwebservice.h"
#include "tests/gui/Textfit.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Recordingio.h"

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
[user BLOTTER1]
password = blotter1
rights = 0x4, 0, 0, 0, 0, 0x200000
accounts = ACC1, ACC2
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
        asked.emplace_back(account, strnlen(account, 16));
        const int32_t result = link_.SendAccAccess(account, 0, mode);
        if (result == 0)
            AccLoginStatus = AccStatus::Requested;
        return result;
    }
    void ClearCurrentAccount() override { std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo); }
    std::vector<std::string> asked; // the accounts sent, in order

  private:
    TTccLink& link_;
};

// Admits the pages of a folder and keeps the addresses handed to the desktop's browser.
class LogoBrowser : public qm::web::TWebHost {
  public:
    explicit LogoBrowser(std::string folder) : folder_(std::move(folder)) {}
    qm::web::TNavPolicy Policy() override
    {
        qm::web::TNavPolicy policy;
        policy.reportFolder = folder_;
        return policy;
    }
    void OpenExternal(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;

  private:
    std::string folder_;
};

// The texts of the replies' pop-ups.
struct ReplyTexts : TReplyMsgHost {
    void QueueMessage(std::string_view text, std::string_view, int32_t, int32_t, int32_t) override
    {
        texts.emplace_back(text);
    }

    std::vector<std::string> texts;
};

// The blotter's rows reach the blotter tab of the test's window.
class BlotterTabHost final : public TTradeBlotterHost {
  public:
    explicit BlotterTabHost(TfrmAccBox*& window) : window_(window) {}
    void AnnounceRow(int32_t index, int) override { window_->BlotterTab().RecordChanged(index); }

  private:
    TfrmAccBox*& window_;
};

class AccountInfoWindow : public qm::testsupport::ProgramStateTest {
  protected:
    qm::SeamToken webPageToken_;
    qm::SeamToken webToken_;
    qm::SeamToken tradeBlotterToken_;
    qm::SeamToken sharedDialogsToken_;
    qm::SeamToken replyMsgToken_;
    qm::SeamToken commonioToken_;
    qm::Installation installed_;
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
        SetRight(Right::Administrator, true);

        commonioToken_ = qm::CommonioHost.Install(io_);
        replyMsgToken_ = ReplyMsgHost.Install(replies_);

        link_.AllowUnencryptedPassword(true); // plain loopback in this test only
        link_.SetPasswordReader([](char(&field)[16]) { std::memcpy(field, "dealer01", 8); });
        link_.Session().onAccAccessResult = [](const TAccAccessResult& access) {
            if (access.returnCode != 0) {
                AccLoginStatus = AccStatus::Error;
                return;
            }
            ASSERT_EQ(ClientAcc.CreateLists(access.balanceCount, access.positionCount, access.orderCount), 0);
            std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
            std::memcpy(ClientAcc.AccNo, access.account, strnlen(access.account, sizeof ClientAcc.AccNo));
            AccLoadFlags = {};
            AccLoginStatus = AccStatus::Accessed;
        };
        ASSERT_EQ(InitClientLogData(), 0);
        AttachClientLogData(link_.Data());
        SetOrderLink(&link_);
        TccLink = &link_;
        sharedDialogsToken_ = qm::wm::SharedDialogs.Install(host_);
        ASSERT_TRUE(LogIn());

        TfrmAccBox::Register();
        window_ = new TfrmAccBox;
        window_->Show();
        window_->AccountLoaded(true);
    }

    void TearDown() override
    {
        delete window_;
        window_ = nullptr;
        // The hosts, pane and links a test sets point into its body; a test
        // that stops at a failed assertion must not leave them to the next.
        webPageToken_.Release();
        webToken_.Release();
        ProfileLinks = {};
        if (margin_) {
            MccHooks() = {};
            qm::loop::testing::ClearLoopSteps();
            AccMgnFree();
            MccLink = nullptr;
            delete MgnCallWindow(0);
        }
        if (blotter_) {
            TbcHooks() = {};
            tradeBlotterToken_.Release();
            TradeBlotterFree();
        }
        sharedDialogsToken_.Release();
        TccLink = nullptr;
        SetOrderLink(nullptr);
        commonioToken_.Release();
        replyMsgToken_.Release();
        FreeMultiReq();
        FreeClientLogData();
        FreeUpdateAcc();
        FreeCcyRates();
        OrderListState = {};
        MultiClientAcc.Clear();
        FreePriceData();
        qm::testing::ResetSession();
    }

    // One turn of the main loop, with the window's data-change poll and the
    // flags cleared as the window manager does.
    void Poll()
    {
        PollMRList();
        link_.Poll();
        server_->Poll();
        if (margin_) {
            mcc_.Poll();
            margin_->Poll();
            qm::loop::Table(qm::loop::TLoopTable::Poll).Find("AccMgn")->run(); // the installed margin watch
        }
        if (blotter_) {
            tbc_.Poll();
            blotter_->Poll();
            TradeBlotterPoll();
        }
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
        return AccLoginStatus == AccStatus::Accessed && AccLoadFlags.info && AccLoadFlags.margin &&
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

    // Types the account into the account box and presses Enter (or leaves
    // the box), then waits until the broker's data for it has arrived and the
    // window was told. The keyboard's keys and focus changes go to the combo
    // box, which holds the focus for its line edit.
    bool ChooseAccount(const char* account, bool byLeaving = false)
    {
        window_->cboAccNo->setFocus();
        window_->cboAccNo->setEditText(account);
        if (byLeaving) {
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(window_->cboAccNo, &leave);
        } else {
            QTest::keyClick(window_->cboAccNo, Qt::Key_Return);
        }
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

    // The margin-check server and link, logged in as the dealer.
    bool StartMarginWatch()
    {
        qm::sim::SimServerOptions options;
        options.tls = false;
        margin_ = std::make_unique<qm::sim::SimMarginServer>(server_->Logic());
        if (margin_->Start(options) != "" || AccMgnInit() != 0)
            return false;
        InstallDealer(installed_);
        MccLink = &mcc_;
        mcc_.AllowUnencryptedSecrets(true);
        if (mcc_.ConnectIp(TextToIp("127.0.0.1"), margin_->Port(), 0) != 0 ||
            !PollUntil([this] { return mcc_.LinkEvent == kLinkEventConnected; }))
            return false;
        TMarginLoginRequest request{};
        request.userId = "DEALER1";
        request.serverText = "";
        request.systemId = "SYSACC";
        request.readLoginKey = [](char* key, int size) { std::snprintf(key, size, "KEY-DEALER1"); };
        if (mcc_.SendLogin(request) != 0 ||
            !PollUntil([this] { return mcc_.LinkEvent == kLinkEventLoginAccepted; }))
            return false;
        AccMgnQueryUser("DEALER1");
        return PollUntil([] { return AccMgnList->Count() == 2; });
    }

    // The blotter server and link, logged in; the store tells
    // the window of every entry it announces.
    bool StartBlotterFeed()
    {
        qm::sim::SimServerOptions options;
        options.tls = false;
        blotter_ = std::make_unique<qm::sim::SimBlotterServer>(server_->Logic());
        if (blotter_->Start(options) != "" || TradeBlotterCreate() != 0)
            return false;
        TbcHooks().addOrUpdate = [](const TBlotterRecord& r, bool notify) {
            TradeBlotterAddOrUpdate(r.blotterId, r.version, r.updateTime, r.accNo, r.aeNo, r.order, notify);
        };
        tradeBlotterToken_ = TradeBlotterHost.Install(blotterHost_);
        tbc_.AllowUnencryptedSecrets(true);
        if (tbc_.ConnectIp(TextToIp("127.0.0.1"), blotter_->Port(), 0) != 0 ||
            !PollUntil([this] { return tbc_.LinkEvent == kLinkEventConnected; }))
            return false;
        TBlotterLoginRequest request{};
        request.userId = "BLOTTER1"; // the blotter server's user: rights 2 and 181
        request.serverText = "";
        request.systemId = "SYSACC";
        request.readSsoToken = [](char* token, int size) {
            std::snprintf(token, size, "SSO-BLOTTER1-1");
            return true;
        };
        return tbc_.SendLogin(request) == 0 &&
               PollUntil([this] { return tbc_.LinkEvent == kLinkEventLoginAccepted; });
    }
    // A buy below the market, which stays working, shown in the order grid.
    bool PlaceWorkingBuy()
    {
        TAccOrder buy{};
        qm::CopyCode(buy.ProdCode, "HSIF6");
        buy.BuySell = 'B';
        buy.Price = 20100;
        buy.Qty = 3;
        return AddReq(1, ClientAcc.AccNo, buy, 0, 0, nullptr, 0) >= 0 && PollUntil([this] {
                   return window_->tblOrder->RowCount() == 2 && !window_->tblOrder->Cell(0, 1).isEmpty();
               });
    }
    // A buy of 2 that the broker fills at once, shown under the orders
    // with Show Position.
    bool BuyTwoFilled()
    {
        TAccOrder buy{};
        qm::CopyCode(buy.ProdCode, "HSIF6");
        buy.BuySell = 'B';
        buy.Price = 20200;
        buy.Qty = 2;
        const int col = window_->OrderTabPositions().PosOfColumn(poscol::pcId);
        return AddReq(1, ClientAcc.AccNo, buy, 0, 0, nullptr, 0) >= 0 && PollUntil([this, col] {
                   return NetQty() == 2 && window_->tblComPos->Cell(col, 1) == "HSIF6";
               });
    }
    static int64_t NetQty()
    {
        const auto* pos =
            ClientAcc.AccPosList
                ? static_cast<const TAccPos*>(ClientAcc.AccPosList->FindRecord(qm::test::Key("HSIF6")))
                : nullptr;
        int64_t qty = -1;
        char side = 0;
        if (pos != nullptr)
            GetNetPosition(*pos, &side, &qty, nullptr);
        return qty;
    }
    // The price of the account's only order once the broker numbered it; 0 before.
    static int32_t OrderPrice()
    {
        const TAccOrder* order = ClientAcc.AccOrderList && ClientAcc.AccOrderList->Count() == 1
                                     ? ClientAcc.AccOrderList->At(0)
                                     : nullptr;
        return order && order->OrderNo != 0 ? order->Price : 0;
    }
    void SeedOrder(const char* account, uint8_t status)
    {
        qm::sim::SimOrder order;
        order.product = "HSIF6";
        order.side = 'B';
        order.qty = 2;
        order.price = 20000;
        order.initiator = "DEALER1";
        order.status = status;
        server_->Logic().Accounts().SeedOrder(account, order);
    }
    std::vector<std::string> BlotterColumn(int32_t column)
    {
        TAccBoxBlotterTab& tab = window_->BlotterTab();
        std::vector<std::string> cells;
        for (int row = 1; row <= tab.Table().RowCount(); ++row)
            cells.push_back(tab.tblTradeBlotter->Cell(tab.Table().PosOfColumn(column), row).toStdString());
        return cells;
    }

    std::unique_ptr<qm::sim::SimTradeServer> server_;
    std::unique_ptr<qm::sim::SimMarginServer> margin_;
    std::unique_ptr<qm::sim::SimBlotterServer> blotter_;
    TMccLink mcc_;
    TTbcLink tbc_;
    TTccLink link_;
    AccessHost host_{link_};
    TfrmAccBox* window_ = nullptr;
    BlotterTabHost blotterHost_{window_};
    std::vector<std::string> messages_;
    ReplyTexts replies_;
    qm::test::RecordingIo io_{messages_, qm::test::RecordingIo::kPopups | qm::test::RecordingIo::kBoxes};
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
    ASSERT_TRUE(PlaceWorkingBuy());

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

// The order popup offers the selected order's web order log to an
// administrator with the order log right, and opens it for that order.
TEST_F(AccountInfoWindow, TheOrderPopupOpensTheSelectedOrdersLog)
{
    struct RecordingWebHost : TWebPageHost {
        void ShowHelpPage(const TWebHelpPage& page) override { captions.push_back(page.caption); }
        std::vector<std::string> captions;
    } host;
    qm::SeamToken webPageToken = WebPageHost.Install(host);
    ASSERT_TRUE(PlaceWorkingBuy());
    window_->tblOrder->SetRow(1);

    const bool administrator = HasRight(Right::Administrator);
    SetRight(Right::Administrator, true);
    SetRight(Right::OrderLog, false);
    window_->OpenOrderPopup();
    EXPECT_FALSE(window_->mnuOrderLog->isVisible()) << "without the order log right";
    EXPECT_TRUE(window_->mnuOrderReport->isVisible());

    SetRight(Right::OrderLog, true);
    window_->OpenOrderPopup();
    EXPECT_TRUE(window_->mnuOrderLog->isVisible());
    EXPECT_TRUE(window_->mnuOrderLog->text().startsWith(QStringLiteral("Order &Log #")))
        << window_->mnuOrderLog->text().toStdString();
    window_->mnuOrderLog->trigger();
    ASSERT_EQ(host.captions.size(), 1u);
    EXPECT_NE(host.captions[0].find("ACC1"), std::string::npos) << host.captions[0];

    SetRight(Right::OrderLog, false);
    SetRight(Right::Administrator, administrator);
}

// The CS button shows with the broker's portal link and opens the
// customer-service page of the account in the program's web window.
TEST_F(AccountInfoWindow, CustomerServiceOpensTheAccountsPage)
{
    struct RecordingWebHost : TWebPageHost {
        void OpenCustomerServicePage(const char* user, const char* account) override
        {
            pages.push_back(std::string(user) + " " + account);
        }
        void OpenOutsideBrowser(const std::string& address) override
        {
            pages.push_back("outside " + address);
        }
        std::vector<std::string> pages;
    } host;
    qm::SeamToken webPageToken = WebPageHost.Install(host);
    const std::string portal = CloudState.brokerPortalLink;
    CloudState.brokerPortalLink.clear();
    window_->UserLoggedIn();
    EXPECT_FALSE(window_->btnCS->isVisibleTo(window_));
    CloudState.brokerPortalLink = "https://portal.example/cs";
    window_->UserLoggedIn();
    ASSERT_TRUE(window_->btnCS->isVisibleTo(window_));
    window_->btnCS->click();
    ASSERT_EQ(host.pages.size(), 1u);
    EXPECT_EQ(host.pages[0].substr(host.pages[0].size() - 4), "ACC1");

    SetRight(Right::OutsideCustomerService, true); // the page opens in the desktop's browser
    window_->btnCS->click();
    ASSERT_EQ(host.pages.size(), 2u);
    EXPECT_TRUE(host.pages[1].starts_with("outside https://portal.example/cs?time=")) << host.pages[1];
    EXPECT_NE(host.pages[1].find("&acc_no=ACC1&langid="), std::string::npos) << host.pages[1];
    SetRight(Right::OutsideCustomerService, false);
    CloudState.brokerPortalLink = portal;
}

// The profile's logo page loads once into the pane above the summary, with
// the user's query; a later account does not load it again.
TEST_F(AccountInfoWindow, TheLogoPageLoadsOnceAndOnlyWhenTheProfileNamesOne)
{
    struct Pane final : TAccBoxLogoPane {
        QWidget* Create(QWidget* parent, TWebPaneEvents) override { return new QWidget(parent); }
        void Navigate(QWidget*, const std::string& address) override { loads.push_back(address); }
        std::vector<std::string> loads;
    } pane;
    qm::SeamToken paneToken = AccBoxLogoPane.Install(pane);
    std::vector<std::string>& loads = pane.loads;
    {
        TfrmAccBox without;
        without.Show();
        EXPECT_FALSE(without.pnlLogo->isVisibleTo(&without));
    }

    ProfileLinks.logoPage = "https://logo.example/l.php";
    TfrmAccBox box;
    box.Show();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_TRUE(loads[0].starts_with("https://logo.example/l.php?lang=")) << loads[0];
    EXPECT_TRUE(loads[0].ends_with("&app_theme=0")) << loads[0];
    EXPECT_TRUE(box.pnlLogo->isVisibleTo(&box));
    ASSERT_TRUE(ChooseAccount("ACC2")); // the fixture's window loads its own now
    loads.clear();
    box.AccountLoaded(true);
    box.LoadLogoPage();
    EXPECT_TRUE(loads.empty());
}

// The demo broker's logo page in the pane's own fixed height: the broker's
// name stands whole inside it, as far from its foot as from its top, in the
// window as it opens before an account is chosen (no figures widen the
// summary beside the tabs) and with the summary squeezed to its least.
TEST_F(AccountInfoWindow, TheDemoBrokersLogoNameStandsWholeInThePane)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qm-logoname-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "logo.html") << qm::sim::SimWebPage("/web/logo.php", "");
    LogoBrowser browser(folder.string());
    qm::SeamToken webToken = qm::web::WebHost.Install(browser);
    struct Pane final : TAccBoxLogoPane {
        QWidget* Create(QWidget* parent, TWebPaneEvents events) override
        {
            return NewWebPane(parent, std::move(events));
        }
        void Navigate(QWidget* pane, const std::string& address) override { NavigateWebPane(pane, address); }
    } pane;
    qm::SeamToken paneToken = AccBoxLogoPane.Install(pane);
    ProfileLinks.logoPage = "file://" + (folder / "logo.html").string();
    // Opened by the dealer before he chooses an account.
    ClientAcc.FreeLists();
    std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
    TfrmAccBox box;
    box.Show();
    auto* logo = qobject_cast<qm::web::TCppWebBrowser*>(box.webLogo);
    ASSERT_NE(logo, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return logo->DocumentTitle() == "Sim logo"; }, 30000));
    auto* sides = qobject_cast<QSplitter*>(box.pnlMkt->parentWidget());
    ASSERT_NE(sides, nullptr);
    const struct {
        const char* what;
        bool squeezed;
    } cases[] = {{"as the window opens", false}, {"the summary squeezed to its least", true}};
    for (const auto& c : cases) {
        if (c.squeezed) {
            const QList<int> widths = sides->sizes();
            const int least = box.pnlMkt->minimumSizeHint().width();
            sides->setSizes({least, widths.value(0) + widths.value(1) - least});
        }
        // Measured once the page has the pane's width.
        const auto measure = [&] {
            logo->RunScript("var box = document.getElementById('name').getBoundingClientRect();"
                            "document.title = 'name ' + window.innerWidth + ' ' + Math.round(box.top) + ' ' +"
                            " Math.round(window.innerHeight - box.bottom);");
        };
        int width = -1;
        int above = -1;
        int below = -1;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                measure();
                return std::sscanf(logo->DocumentTitle().c_str(), "name %d %d %d", &width, &above, &below) ==
                           3 &&
                       width == logo->width();
            },
            30000))
            << c.what << ": " << logo->DocumentTitle() << " in a pane " << logo->width() << " wide";
        EXPECT_GE(above, 0) << c.what << ": cut at the top, " << width << " wide";
        EXPECT_GE(below, 0) << c.what << ": cut at the foot, " << width << " wide";
        EXPECT_LE(std::abs(above - below), 1)
            << c.what << ": the name is not centred: " << above << " above, " << below << " below";
    }

    delete box.webLogo; // its page answers to this test
    box.webLogo = nullptr;
    std::filesystem::remove_all(folder);
}

// A new window the logo page asks for opens in the desktop's browser: at
// the address its first script opens with "window.open ('", else at the
// address asked for; a file is never opened.
TEST_F(AccountInfoWindow, TheLogoPagesNewWindowsOpenInTheDesktopsBrowser)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qm-logo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto page = [&](const char* name, const std::string& firstScript, const std::string& asked) {
        std::ofstream(folder / name) << "<html><body><script>" << firstScript
                                     << "</script><script>window.open('" << asked
                                     << "');</script></body></html>";
        return "file://" + (folder / name).string();
    };
    const std::string first =
        page("logo.html", "function promo() { window.open ('https://promo.broker.test/offer'); }",
             "https://other.broker.test/asked");
    const std::string second = page("file.html", "function f() { window.open ('file:///etc/hostname'); }",
                                    "https://other.broker.test/b");
    const std::string third = page("plain.html", "var a = 1;", "https://other.broker.test/c");
    LogoBrowser browser(folder.string());
    qm::SeamToken webToken = qm::web::WebHost.Install(browser);
    // The web pane, counting the new windows its page asks for.
    struct CountingPane final : TAccBoxLogoPane {
        QWidget* Create(QWidget* parent, TWebPaneEvents events) override
        {
            events.newWindow = [this, inner = events.newWindow](const std::string& url,
                                                                const std::string& script) {
                ++requests;
                return inner(url, script);
            };
            return NewWebPane(parent, std::move(events));
        }
        void Navigate(QWidget* pane, const std::string& address) override { NavigateWebPane(pane, address); }
        int requests = 0;
    } pane;
    qm::SeamToken paneToken = AccBoxLogoPane.Install(pane);
    const int& requests = pane.requests;
    ProfileLinks.logoPage = first;
    window_->LoadLogoPage();
    ASSERT_NE(window_->webLogo, nullptr);
    const auto served = [&](int count) { return QTest::qWaitFor([&] { return requests == count; }, 30000); };
    ASSERT_TRUE(served(1));
    NavigateWebPane(window_->webLogo, second);
    ASSERT_TRUE(served(2));
    NavigateWebPane(window_->webLogo, third);
    ASSERT_TRUE(served(3));
    EXPECT_EQ(browser.opened,
              (std::vector<std::string>{"https://promo.broker.test/offer", "https://other.broker.test/c"}));

    delete window_->webLogo; // its page answers to this test
    window_->webLogo = nullptr;
    std::filesystem::remove_all(folder);
}

// The margin distribution button opens the broker's page of the account in
// a help window; the page reads the account from its scrambled parameter.
TEST_F(AccountInfoWindow, MarginDistributionOpensTheAccountsPageFromTheBroker)
{
    SimWebService web;
    ASSERT_EQ(web.Start(), "");
    InstallWebWindows(installed_);
    TfrmWebHelp::Register();
    qm::testing::ResetWebLinks();
    OnWebCategory((web.Base() + "/web/").c_str(), kWebReportBase);
    std::strcpy(LoginSession.userId, "DEALER1");

    window_->btnMarginDist->click();
    QPointer<TfrmWebHelp> page = qm::wm::LatestWindow<TfrmWebHelp>();
    ASSERT_TRUE(page);
    page->Timer1->SetEnabled(false); // the test's login is not the program's
    EXPECT_EQ(page->windowTitle().toStdString(), "Account Margin Distribution");
    EXPECT_TRUE(page->PageAddress().starts_with(web.Base() + "/web/acc_margin_dist.php?param="))
        << page->PageAddress();
    EXPECT_TRUE(web.ServeUntil(
        [&] { return page && page->CppWebBrowser1->DocumentTitle() == "Sim acc_margin_dist.php ACC1"; }));

    delete page.data();
    LoginSession.userId[0] = '\0';
    qm::testing::ResetWebLinks();
}

// A fill of the account's order joins the combined trades under the orders,
// counted on the second status bar; Show Position puts the positions there
// instead, and their count.
TEST_F(AccountInfoWindow, AFillShowsInTheCombinedTradesUnderTheOrders)
{
    ASSERT_TRUE(PlaceWorkingBuy());
    ASSERT_TRUE(window_->IsComTradeShown());
    EXPECT_TRUE(window_->tblComTrade->Cell(0, 1).isEmpty()) << "no trade yet";
    ASSERT_TRUE(PollUntil([] { return OrderPrice() != 0; }));
    ASSERT_TRUE(server_->FillPart("ACC1", ClientAcc.AccOrderList->At(0)->OrderNo, 2));

    // The half-second check lays out the new row; the broker asks the dealer
    // to confirm the new trade (3184), so the count reads the last trades.
    ASSERT_TRUE(PollUntil([this] { return window_->stbOrderBottom->currentMessage() == "Trade(Last) : 1"; }));
    EXPECT_EQ(window_->tblComTrade->RowCount(), 2);
    EXPECT_EQ(window_->tblComTrade->Cell(0, 1).toStdString(), "HSIF6");
    EXPECT_EQ(window_->tblComTrade->Cell(2, 1).toStdString(), "2") << "bought";

    window_->chkShowPos->setChecked(true);
    EXPECT_FALSE(window_->pnlComTrade->isVisible());
    EXPECT_TRUE(window_->pnlComPos->isVisible());
    EXPECT_FALSE(window_->IsComTradeShown());
    EXPECT_NE(window_->stbOrderBottom->currentMessage().toStdString(), "Trade(Last) : 1");
    window_->chkShowPos->setChecked(false);
    EXPECT_TRUE(window_->IsComTradeShown());
    EXPECT_EQ(window_->stbOrderBottom->currentMessage().toStdString(), "Trade(Last) : 1");
}

// The More buttons: only with the broker's done-trade page and the
// administrator right, "More..." in pink while a trade confirmation is due,
// and they open the account's done trades.
TEST_F(AccountInfoWindow, TheMoreButtonsOpenTheAccountsDoneTrades)
{
    struct RecordingWebHost : TWebPageHost {
        void ShowHelpPage(const TWebHelpPage& page) override { addresses.push_back(page.address); }
        std::vector<std::string> addresses;
    } host;
    qm::SeamToken webPageToken = WebPageHost.Install(host);
    const auto more = [this] { return window_->btnMoreTrade2; };
    window_->UpdateMoreButtons();
    EXPECT_FALSE(more()->isVisibleTo(window_)) << "no done-trade page";

    ProfileLinks.jumpBase = "https://jump.example/j.php";
    window_->UpdateMoreButtons();
    ASSERT_TRUE(more()->isVisibleTo(window_));
    EXPECT_EQ(more()->text().toStdString(), "Report");
    TradeConfirmationFlag = true;
    window_->UpdateMoreButtons();
    EXPECT_EQ(window_->btnMoreTrade->text().toStdString(), "More...");
    EXPECT_EQ(more()->palette().color(QPalette::Button), QColor(255, 152, 208));
    TradeConfirmationFlag = false;
    window_->UpdateMoreButtons();
    EXPECT_EQ(more()->text().toStdString(), "Report");
    EXPECT_NE(more()->palette().color(QPalette::Button), QColor(255, 152, 208));

    more()->click();
    ASSERT_EQ(host.addresses.size(), 1u);
    EXPECT_TRUE(host.addresses[0].starts_with("https://jump.example/j.php?acc_no=ACC1&time="))
        << host.addresses[0];

    SetRight(Right::Administrator, false);
    window_->UpdateMoreButtons();
    EXPECT_FALSE(more()->isVisibleTo(window_)) << "not for a client";
}

// The splitters' positions go with the desktop and come back with it.
TEST_F(AccountInfoWindow, ItsOrdersTakeMostOfTheOrderTabAtItsOpeningSize)
{
    auto* fresh = new TfrmAccBox;
    fresh->Show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_GT(fresh->tblOrder->height(), fresh->pnlOrderBottom->height());
    delete fresh;
}

// The window opens 900 by 420 on any screen, 1366 by 768 too (an MDI child
// takes no least size from its layout), with the program's trades tab, whose
// wide list asks the most of the splitter, and a font two points larger than
// the tests' (as a desktop's may be): its money figures ("11,000,000.00 HKD")
// show whole beside the Order tab, whose tool row goes on in a second row
// rather than cut its last control, in each language.
TEST_F(AccountInfoWindow, ItsMoneyFiguresAndTheOrderTabsControlsShowWholeAtItsOpeningSize)
{
    ASSERT_TRUE(PollUntil([this] { return AccountComplete(); }));
    const QFont before = QApplication::font();
    QFont larger = before;
    larger.setPointSizeF(before.pointSizeF() + 2);
    QApplication::setFont(larger);
    qm::Installation tradeTab;
    InstallTradeLogTab(tradeTab);
    const std::unique_ptr<TfrmAccBox> window(new TfrmAccBox);
    tradeTab.Clear();
    window->Show();
    window->AccountLoaded(true);
    const qm::gui::Grid* figures = window->tblMkt;
    for (const int32_t language : {LANG_ENGLISH, LANG_TRADITIONAL, LANG_SIMPLIFIED}) {
        SCOPED_TRACE(language);
        SetLanguage(language);
        window->UpdateLanguage();
        // A top-level window (here, not in the program) takes its layout's
        // least size on the way; the program's MDI frame keeps its size.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        window->resize(900, 420);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        ASSERT_EQ(window->size(), QSize(900, 420));
        EXPECT_GE(figures->viewport()->width(), figures->ColWidth(0) + figures->ColWidth(1))
            << "the figures' columns " << figures->ColWidth(0) << "+" << figures->ColWidth(1);
        EXPECT_EQ(qm::testing::CutTexts(window.get()), std::vector<std::string>{});
        EXPECT_GT(window->tblOrder->height(), 0);
    }
    SetLanguage(LANG_ENGLISH);
    QApplication::setFont(before);
}

TEST_F(AccountInfoWindow, TheDesktopKeepsTheSplittersPositions)
{
    window_->SetBounds(0, 0, 900, 600);
    QCoreApplication::processEvents();
    for (QSplitter* splitter : window_->findChildren<QSplitter*>())
        splitter->setSizes({150, 1000});
    QCoreApplication::processEvents();
    const int summary = window_->pnlMkt->width();
    const int bottom = window_->pnlOrderBottom->height();
    const int netPos = window_->tblNetPos->height();
    const int comTrade = window_->tblComTrade->height();
    TRegIniFile file("AccountInfoTest");
    window_->SaveDesktop(file, "ACCOUNT");

    // As a desktop restores it: opened, placed and given its values at once.
    auto* other = new TfrmAccBox;
    other->Show();
    other->SetBounds(0, 0, 900, 600);
    other->LoadDesktop(file, "ACCOUNT");
    QCoreApplication::processEvents();
    EXPECT_EQ(other->pnlMkt->width(), summary);
    EXPECT_EQ(other->pnlOrderBottom->height(), bottom);
    EXPECT_EQ(other->tblNetPos->height(), netPos);
    EXPECT_EQ(other->tblComTrade->height(), comTrade);
    delete other;

    // A desktop that keeps only the combined trades' height sizes the pane
    // under the orders by it.
    TRegIniFile older("AccountInfoTestOlder");
    older.WriteInteger("ACCOUNT", "ComTradeVSplitPos", comTrade - 60);
    auto* third = new TfrmAccBox;
    third->Show();
    third->SetBounds(0, 0, 900, 600);
    third->LoadDesktop(older, "ACCOUNT");
    QCoreApplication::processEvents();
    EXPECT_EQ(third->tblComTrade->height(), comTrade - 60);
    delete third;
}

// The Order tab's positions carry the Position tab's buttons, acting on the
// position chosen there: Quick Close (its price stepped by the hit ticks)
// and Close Position send the closing order.
TEST_F(AccountInfoWindow, TheOrderTabsPositionButtonsCloseThePositionChosenThere)
{
    SetRight(Right::ClientMarketOrder, true);
    SetRight(Right::QuickClose, true);
    OrderKeys.EnableClientMarketOrder = true;
    OrderKeys.EnableQuickClose = true;
    WindowOptions.NewOneKeyClose = true; // the Close button sends at once
    window_->UpdateLanguage();
    window_->chkShowPos->setChecked(true);
    TAccBoxPosPanel* panel = window_->pnlPos2;
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->btnClosePos->text().toStdString(), "OneKey CLS All");

    for (QPushButton* button : {panel->btnQuickClosePos, panel->btnClosePos}) {
        ASSERT_TRUE(BuyTwoFilled()) << testing::PrintToString(messages_);
        window_->tblComPos->OnClickCell(0, 1);
        EXPECT_EQ(panel->lblPosProdCode->text().trimmed().toStdString(), "HSIF6");
        ASSERT_TRUE(button->isEnabled());
        panel->txtHitTicks->setText("0");
        panel->udHitTicksUp->click();
        EXPECT_EQ(panel->txtHitTicks->text().toStdString(), "1");
        EXPECT_TRUE(panel->btnQuickClosePos->text().toStdString().ends_with(" 20139"))
            << panel->btnQuickClosePos->text().toStdString() << ": one tick past the bid";
        button->click();
        ASSERT_TRUE(PollUntil([] { return NetQty() == 0; })) << testing::PrintToString(messages_);
    }
    EXPECT_TRUE(messages_.empty()) << testing::PrintToString(messages_);
}

// Both position panels show the buttons the rights allow: Quick Close and
// its ticks with right 87 and market orders (right 44), REV with 21 and
// Target Qty with 210.
TEST_F(AccountInfoWindow, BothPositionPanelsShowOnlyTheButtonsTheirRightsAllow)
{
    OrderKeys.EnableClientMarketOrder = true;
    OrderKeys.EnableQuickClose = true;
    const struct {
        std::vector<Right> rights;
        bool quick, reverse, target;
    } cases[] = {
        {{}, false, false, false},
        {{Right::QuickClose}, false, false, false},
        {{Right::QuickClose, Right::ClientMarketOrder}, true, false, false},
        {{Right::Derivatives}, false, true, false},
        {{Right::TargetPosition}, false, false, true},
    };
    for (const auto& c : cases) {
        UserRights.Clear();
        SetRight(Right::Administrator, true);
        for (Right right : c.rights)
            SetRight(right, true);
        window_->UserLoggedIn();
        for (TAccBoxPosPanel* panel : {window_->pnlPos, window_->pnlPos2}) {
            const std::string which = std::to_string(&c - cases) + (panel == window_->pnlPos ? " tab" : " 2");
            EXPECT_EQ(panel->btnQuickClosePos->isVisibleTo(panel), c.quick) << which;
            EXPECT_EQ(panel->txtHitTicks->isVisibleTo(panel), c.quick) << which;
            EXPECT_EQ(panel->udHitTicksUp->isVisibleTo(panel), c.quick) << which;
            EXPECT_EQ(panel->btnReverse->isVisibleTo(panel), c.reverse) << which;
            EXPECT_EQ(panel->btnTargetPos->isVisibleTo(panel), c.target) << which;
            EXPECT_TRUE(panel->btnClosePos->isVisibleTo(panel)) << which;
        }
    }
}

TEST_F(AccountInfoWindow, LeavingTheAccountBoxSwitchesToTheTypedAccount)
{
    ASSERT_TRUE(ChooseAccount("ACC2", true)) << testing::PrintToString(messages_);
    EXPECT_EQ(window_->Caption().toStdString(), "Account Info - [ACC2<Client Two>] AE:AE02");
}

// A refused account is asked for once when the user leaves the box, leaves
// it again or picks the same account on the account information page;
// Enter asks again, as does leaving after the user typed.
TEST_F(AccountInfoWindow, ARefusedAccountIsNotAskedForAgainUntilTheUserAsks)
{
    auto leave = [this] {
        QFocusEvent event(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(window_->cboAccNo, &event);
    };
    host_.asked.clear();
    window_->cboAccNo->setEditText("NOSUCH");
    leave();
    ASSERT_EQ(host_.asked, std::vector<std::string>{"NOSUCH"});
    ASSERT_TRUE(PollUntil([] { return AccLoginStatus != AccStatus::Requested; }));
    leave();
    window_->AccInfoPagePicked("NOSUCH");
    EXPECT_EQ(host_.asked, std::vector<std::string>{"NOSUCH"});

    QTest::keyClick(window_->cboAccNo, Qt::Key_Return);
    EXPECT_EQ(host_.asked.size(), 2u) << "Enter asks again";
    ASSERT_TRUE(PollUntil([] { return AccLoginStatus != AccStatus::Requested; }));
    for (Qt::Key key : {Qt::Key_End, Qt::Key_H, Qt::Key_Backspace}) // Enter selected the text
        QTest::keyClick(window_->cboAccNo->lineEdit(), key);
    leave();
    EXPECT_EQ(host_.asked.size(), 3u) << "leaving after typing asks again";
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
        EXPECT_EQ(window_->pgcClientAcc->tabText(0).toStdString(), FindLangText(language, txt::Order));
        EXPECT_EQ(window_->Caption().toStdString().rfind(FindLangText(language, txt::AccountInfoTitle), 0),
                  0u);
    }
}

// The AccInfo Button Text sizes (S, M, L) reach the order and position
// buttons and the tabs as the display settings go out.
TEST_F(AccountInfoWindow, TheButtonsTakeTheAccountButtonFontSize)
{
    const TDesktopFont before = DesktopFonts.accButton;
    for (int32_t size : {12, 10, 8}) {
        SCOPED_TRACE(size);
        DesktopFonts.accButton.size = size;
        BroadcastDisplaySettings();
        for (const QWidget* button : std::initializer_list<const QWidget*>{
                 window_->btnDeleteOrder, window_->btnAcDeleteAll, window_->pnlPos->btnClosePos,
                 window_->pnlPos2->btnReverse, window_->pgcClientAcc->tabBar()})
            EXPECT_EQ(button->font().pointSize(), size) << button->objectName().toStdString();
    }
    DesktopFonts.accButton = before;
}

TEST_F(AccountInfoWindow, ACashChangeGoesToTheBrokerAndItsReplyAndBalanceComeBack)
{
    TfrmCashBox box;
    box.Show();
    box.Prepare(cmCash, "");
    EXPECT_EQ(box.txtAccNo->text().toStdString(), "ACC1");
    EXPECT_EQ(box.cboCcy->currentText().toStdString(), "HKD");
    EXPECT_EQ(box.txtExisting->text().toStdString(), "1,000,000");
    QTest::keyClicks(box.txtCashIn, "2500.5");
    EXPECT_EQ(box.txtCashIn->text().toStdString(), "2,500.5");
    EXPECT_FALSE(box.txtCashOut->isEnabled());
    box.txtDesc->setText("Deposit");
    ASSERT_TRUE(box.Change());
    ASSERT_TRUE(PollUntil([this] { return CashCell() == "1,002,500.50"; })) << CashCell();
    // The reply of the cash change is shown to the dealer.
    ASSERT_TRUE(PollUntil([this] { return !replies_.texts.empty(); }));
    EXPECT_NE(replies_.texts.back().find("ACC1"), std::string::npos) << replies_.texts.back();
    EXPECT_NE(replies_.texts.back().find("2500.50"), std::string::npos) << replies_.texts.back();

    // A currency the rate list does not hold is refused before anything goes out.
    std::vector<std::string> boxes;
    qm::gui::DialogAnswers answers;
    answers.messageBox = [&boxes](const qm::gui::MessageBoxRequest& r) {
        boxes.push_back(r.text.toStdString());
        return qm::gui::mrOk;
    };
    qm::gui::ScopedDialogAnswers scoped(answers);
    box.Prepare(cmCash, "EUR");
    EXPECT_EQ(box.txtExisting->text().toStdString(), "");
    QTest::keyClicks(box.txtCashIn, "10");
    EXPECT_FALSE(box.Change());
    EXPECT_EQ(boxes, std::vector<std::string>{"Invalid currency!"});
}

TEST_F(AccountInfoWindow, AccountControlShowsTheStatusAndSetsTheLevel)
{
    TfrmAccCtrl box;
    link_.Data().accControlChanged = [&box](const char*) { box.UpdateStatus(); };
    box.Prepare();
    EXPECT_EQ(box.rgpCtrlLevel->findChildren<QRadioButton*>().size(), 4); // no level 4 without its right
    ASSERT_TRUE(PollUntil([&box] { return !box.txtLogin->text().isEmpty(); }));
    EXPECT_EQ(box.txtLogin->text().toStdString(), "Logged Out");
    EXPECT_EQ(box.SelectedLevel(), 0);

    box.findChildren<QRadioButton*>()[2]->setChecked(true);
    box.ChangeLevel();
    ASSERT_TRUE(PollUntil([this] { return server_->Logic().Accounts().ControlLevel("ACC1") == 2; }));
    box.Prepare();
    ASSERT_TRUE(PollUntil([&box] { return box.SelectedLevel() == 2; }));
    link_.Data().accControlChanged = nullptr;
}

TEST_F(AccountInfoWindow, AnAccountPutUnderCallShowsInTheMarginCallWindow)
{
    SetRight(Right::MarginCallList, true); // the margin-call list
    InstallMgnCallWindows(installed_);
    InstallMgnCallListWindows(installed_);
    ASSERT_TRUE(StartMarginWatch());
    EXPECT_EQ(MgnCallWindow(0), nullptr);
    margin_->GetLogic().PutUnderCall("ACC2", 0.3);
    ASSERT_TRUE(PollUntil([] { return MgnCallWindow(0) != nullptr; }));
    TfrmMgnCallAccBox& window = *MgnCallWindow(0);
    EXPECT_EQ(window.Caption().toStdString(), "Margin Call List (by Margin Level)");
    const int accountCol = window.Table().PosOfColumn(mcAccount);
    ASSERT_TRUE(PollUntil([&] { return window.tblMgnCallAcc->Cell(accountCol, 1).toStdString() == "ACC2"; }));
    EXPECT_EQ(window.tblMgnCallAcc->Cell(window.Table().PosOfColumn(mcNo), 1).toStdString(), "1");
    EXPECT_EQ(window.Table().RecordCount(), 1);

    // A double-click makes the listed account the current one.
    window.tblMgnCallAcc->OnDblClickCell(accountCol, 1);
    ASSERT_TRUE(
        PollUntil([this] { return AccountComplete() && std::strncmp(ClientAcc.AccNo, "ACC2", 16) == 0; }));

    margin_->GetLogic().LiftCall("ACC2");
    ASSERT_TRUE(PollUntil([&] { return window.Table().RecordCount() == 0; }));
}

TEST_F(AccountInfoWindow, TheBlotterTabShowsTheAccountsEntriesByStatus)
{
    SetRight(Right::TradeBlotter, true); // the Trade Blotter tab
    window_->UserLoggedIn();
    ASSERT_TRUE(
        window_->pgcClientAcc->isTabVisible(window_->pgcClientAcc->indexOf(window_->tabTradeBlotter)));
    ASSERT_TRUE(StartBlotterFeed());
    TAccBoxBlotterTab& tab = window_->BlotterTab();
    SeedOrder("ACC1", 1);
    SeedOrder("ACC2", 1);
    SeedOrder("ACC1", 9);
    ASSERT_TRUE(PollUntil([] { return TradeBlotterCount() == 3; }));
    ASSERT_TRUE(PollUntil([&tab] { return tab.Table().RowCount() == 2; })) << tab.Table().RowCount();
    EXPECT_EQ(BlotterColumn(bcAcc), (std::vector<std::string>{"ACC1", "ACC1"}));
    EXPECT_EQ(BlotterColumn(bcStatus), (std::vector<std::string>{"Work", "Traded"}));

    // The status box lists what the store holds; a chosen status narrows the rows.
    tab.FillStatusList(true);
    ASSERT_EQ(tab.cboStatus->count(), 3);
    EXPECT_EQ(tab.cboStatus->itemText(0).toStdString(), "ALL");
    tab.cboStatus->setCurrentIndex(tab.cboStatus->findText("Traded"));
    EXPECT_EQ(BlotterColumn(bcStatus), std::vector<std::string>{"Traded"});
    tab.tblTradeBlotter->SetRow(1);
    tab.tblTradeBlotter->OnClickCell(0, 1);
    EXPECT_EQ(tab.StatusBar2->currentMessage().toStdString(), "Record 1/1");
    tab.cboStatus->setCurrentIndex(0);
    EXPECT_EQ(tab.Table().RowCount(), 2);

    // Another account: its entries, the status box's text kept but not applied.
    tab.cboStatus->setCurrentIndex(tab.cboStatus->findText("Traded"));
    ASSERT_TRUE(ChooseAccount("ACC2"));
    EXPECT_EQ(tab.cboStatus->currentText().toStdString(), "Traded");
    EXPECT_EQ(BlotterColumn(bcAcc), std::vector<std::string>{"ACC2"});
    SeedOrder("ACC2", 9);
    ASSERT_TRUE(PollUntil([&tab] { return tab.Table().RowCount() == 2; }))
        << "a new entry of the account joins";
}

// The quick-change group shows with its right and acts only on an account
// opened as its own (not on the net basis of an AE access).
TEST_F(AccountInfoWindow, TheQuickChangeGroupNeedsItsRightAndAnOwnAccount)
{
    const struct {
        bool right;
        bool asAE;
        bool shown;
        bool enabled;
    } cases[] = {
        {false, false, false, false},
        {true, false, true, true},
        {true, true, true, false},
    };
    for (const auto& c : cases) {
        SetRight(Right::QuickPriceChange, c.right);
        AccessedAsAE = c.asAE;
        window_->AccountChanged();
        EXPECT_EQ(!window_->gbxQuickChangeOrder->isHidden(), c.shown) << c.right << c.asAE;
        EXPECT_EQ(window_->btnUpChange->isEnabled(), c.enabled) << c.right << c.asAE;
        EXPECT_EQ(window_->btnDownChange->isEnabled(), c.enabled) << c.right << c.asAE;
    }
}

// A click on "+" or "-" moves the selected working order's price by the
// edit's tick count at the broker; the buttons stay off until the order
// comes back changed.
TEST_F(AccountInfoWindow, TheQuickChangeButtonsMoveTheSelectedOrdersPriceByTicks)
{
    SetRight(Right::QuickPriceChange, true);
    window_->AccountChanged();
    ASSERT_TRUE(PlaceWorkingBuy());
    ASSERT_TRUE(PollUntil([] { return OrderPrice() == 20100; }));
    window_->tblOrder->SetRow(1);
    window_->tblOrder->OnClickCell(0, 1);
    ASSERT_TRUE(window_->btnUpChange->isEnabled());

    window_->udQuickChangeUp->click();
    window_->udQuickChangeUp->click();
    EXPECT_EQ(window_->txtQukChgTick->text().toStdString(), "3");
    window_->btnUpChange->click();
    EXPECT_FALSE(window_->btnUpChange->isEnabled());
    EXPECT_FALSE(window_->btnDownChange->isEnabled());
    ASSERT_TRUE(PollUntil([] { return OrderPrice() == 20103; })) << OrderPrice();
    ASSERT_TRUE(PollUntil([this] { return window_->btnDownChange->isEnabled(); }));

    // Two ticks down moves to the next multiple of the two-tick step below.
    window_->udQuickChangeDown->click();
    window_->btnDownChange->click();
    ASSERT_TRUE(PollUntil([] { return OrderPrice() == 20102; })) << OrderPrice();

    // No tick to move by: nothing is sent and nothing is said.
    window_->txtQukChgTick->setText("0");
    ASSERT_TRUE(PollUntil([this] { return window_->btnUpChange->isEnabled(); }));
    window_->btnUpChange->click();
    EXPECT_TRUE(window_->btnUpChange->isEnabled());
    EXPECT_TRUE(messages_.empty()) << testing::PrintToString(messages_);
}

// A client of several accounts (right bit 207) is sent their list by the
// broker; the account box of the open window offers it.
TEST_F(AccountInfoWindow, AClientsAccountBoxOffersTheAccountsTheBrokerLists)
{
    SetRight(Right::Administrator, false);
    SetRight(Right::AccountList, true);
    link_.Data().clientAccounts = SetClientAccountList;
    const qm::sim::SimFrame push = qm::sim::ClientAccListPush({"ACC1", "ACC2"});
    server_->SendToAll(push.id, push.msgClass, push.body);
    ASSERT_TRUE(PollUntil([this] { return window_->cboAccNo->count() == 2; }));
    EXPECT_EQ(window_->cboAccNo->itemText(0).toStdString(), "ACC1");
    EXPECT_EQ(window_->cboAccNo->itemText(1).toStdString(), "ACC2");
    EXPECT_EQ(window_->cboAccNo->currentText().toStdString(), "ACC1") << "the account shown stays";
}

} // namespace
