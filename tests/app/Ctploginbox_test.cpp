// The futures login box as the program installs it, against the loopback
// futures front: Tools > CTP > CTP Login opens it on the broker directory,
// its checks come in order, a login runs through the statement's
// confirmation to the running session, and refusals, a silent or absent
// front, Cancel and the title-bar close end the session they started. The
// proxy and broker window edits the directory and the proxy, and a login
// goes through the SOCKS5 proxy saved there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/registry/Regtestdir.h"
#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "ctp/Ctpbridge.h"
#include "ctp/Ctpconfig.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctpsession.h"
#include "ctp/Ctpstore.h"
#include "ctp/ui/Ctploginbox.h"
#include "ctp/ui/Ctpmain.h"
#include "ctp/ui/Ctpproxy.h"
#include "ctp/ui/Ctpsettlement.h"
#include "links/Loginstate.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "services/Shareddlgs.h"
#include "session/Linkcheck.h"
#include "session/Pswcipher.h"
#include "session/Secretstore.h"
#include "shell/Datachg.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"
#include "sim/Simctpfront.h"
#include "sim/Simdata.h"
#include "tests/app/Programfixture.h"
#include "tests/support/Fakeproxy.h"
#include "tests/support/Pollwait.h"

namespace {

using qm::testsupport::PollUntil;

// Tells the bridge loader where the library lies. The fixture installs it as the CtpBridgeFolder
// host, so pressing Login loads the bridge from the folder set by QM_CTP_BRIDGE_FOLDER.
class LoginBoxBridgeFolder final : public TCtpBridgeFolderHost {
  public:
    std::string Folder() override { return QM_CTP_BRIDGE_FOLDER; }
};

// Drives the installed login box against an in-process front on a fake clock. The box, the session
// store and the configuration are shared by the whole process, so SetUp puts them in a known state
// and TearDown undoes what a test changed. A test puts answers_ in force with ScopedDialogAnswers,
// opens the box with OpenFromMenu() and then moves the session along with Poll() or PollFor().
class CtpLoginBoxTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        InstallProgramOnce();
        // The futures login box opens for a user logged in to the broker.
        UserLoginStatus = UserStatus::LoggedIn;
        data_ = CtpData();
        ASSERT_NE(data_, nullptr);
        // The lists outlive a test, so only the first test that finds them missing makes them.
        if (!data_->ListsMade) {
            ASSERT_EQ(CtpDataInit(), 0);
        }
        config_ = CtpConfig();
        // Both the configuration and the data folder point at the temporary directory, and the
        // values start empty, so no test reads settings that an earlier one saved.
        config_->Folder = dir_.Path();
        config_->Values = {};
        folderToken_ = CtpBridgeFolder.Install(folder_);
        dataFolder_ = GetDataFolder();
        SetDataFolder(dir_.Path());
        ASSERT_EQ(qm::sim::LoadSimData(QM_SIM_DEMO_DATA, demo_), "");
        front_ = std::make_unique<qm::sim::SimCtpFront>(demo_.ctp);
        ASSERT_EQ(front_->Start({}), "");
        // The ports are asked from the front, so the directory can only be written once Start has
        // succeeded, and it must be there before a test opens the box.
        WriteDirectory(front_->TradePort(), front_->MdPort());
        // Each message is recorded in boxes_ and answered Yes. This does nothing until a test body
        // installs answers_ through a ScopedDialogAnswers.
        answers_.messageBox = [this](const qm::gui::MessageBoxRequest& request) {
            boxes_.push_back(request.text.toStdString());
            return qm::gui::mrYes;
        };
    }
    // The order matters: the box closes first, then the session ends while the front it talks to
    // still exists, and only then is the front destroyed. A test that stopped early may leave box_
    // null, hence the checks.
    void TearDown() override
    {
        if (box_ && box_->Visible())
            box_->Close();
        // The one box keeps its Proxy choice for the next test.
        if (box_)
            box_->chkCtpProxy->setChecked(false);
        // This also runs after tests in which no login ever loaded the bridge.
        CtpShutdown();
        // The login's completion opened the account window.
        if (auto* account = qm::gui::FindMdiChild<TfrmCTPMain>())
            account->Close();
        // Windows deleted through deleteLater() stay alive until their event is delivered.
        // Delivering it here keeps the next test from finding a window of this one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        data_->UseProxy = false;
        front_.reset();
        SetDataFolder(dataFolder_);
        // The tests that register a store keep it as a local of their body, so it is already
        // destroyed here and the pointer must not stay registered.
        qm::SetPasswordSecretStore(nullptr);
        UserLoginStatus = UserStatus::Idle;
    }

    // The demo futures broker with one server group on the front's ports.
    void WriteDirectory(int tradePort, int mdPort)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and is complete when the box reads it. The text is plain ASCII, which has the
        // same bytes in GB2312. The defno value is the user id the box offers when this broker is
        // chosen.
        std::ofstream(dir_.Path() + "/" + kCtpBrokerFile, std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<root><Brokers defid=\"" << demo_.ctp.brokerId
            << "\" defsvr=\"\"><Broker id=\"" << demo_.ctp.brokerId
            << "\" name=\"Demo Futures\" defno=\"DEMOF1\" network=\"Demo\"><Servers><item><Name>Demo</Name>"
            << "<Trade><item>tcp://127.0.0.1:" << tradePort
            << "</item></Trade><Price><item>tcp://127.0.0.1:" << mdPort
            << "</item></Price></item></Servers></Broker></Brokers></root>";
    }
    // Reads in binary, so line ends come back as written. A file that does not exist gives an
    // empty string, which makes a search for expected text fail.
    std::string ReadFile(const char* name) const
    {
        std::ifstream in(dir_.Path() + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Tools > CTP > CTP Login.
    TfrmCtpLoginBox* OpenFromMenu()
    {
        QAction* item = frmMain->MenuItem("mnuCTPLogin");
        EXPECT_NE(item, nullptr);
        // Emits the signal each menu holding the item sends before it opens, so that whatever the
        // program updates at that moment has happened before the item's enabled state is checked.
        for (QObject* menu : item->associatedObjects())
            if (auto* shown = qobject_cast<QMenu*>(menu))
                emit shown->aboutToShow();
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        box_ = qm::wm::LatestWindow<TfrmCtpLoginBox>();
        return box_;
    }
    // The fake clock moves only here and where a test advances it, so the time a login has taken
    // is exactly what the test has added.
    void Poll()
    {
        clock_.AdvanceMilliseconds(50);
        PollDataChg();
    }
    // Returns false when the condition did not come true within PollUntil's limit, so callers must
    // check the result.
    bool PollFor(const std::function<bool()>& done)
    {
        return PollUntil(done, [this] { Poll(); });
    }
    int Logged(const std::string& kind) const
    {
        int count = 0;
        // Counts the lines that begin with the kind and a space. The space keeps a shorter name
        // from matching a longer one: "ReqSettlementInfo" does not count a
        // "ReqSettlementInfoConfirm" line.
        for (const std::string& line : front_->Requests())
            count += line.rfind(kind + " ", 0) == 0;
        return count;
    }
    // Looks the window up afresh on each call, so it gives null before the statement window opens
    // and again after it has gone; do not keep the pointer across polls.
    TfrmCtpSettlementInfo* Settlement() const { return qm::wm::LatestWindow<TfrmCtpSettlementInfo>(); }
    // Only presses the button and does not wait for the result, so a test can check the box's
    // state at once and then poll. OpenFromMenu() must have set box_.
    void Login(const char* password)
    {
        box_->txtUserId->setText("DEMOF1");
        box_->txtPassword->setText(password);
        box_->btnLogin->click();
    }

    // Members are destroyed in reverse order, so each one that refers to another is declared after
    // it: scopedClock_ after clock_, folderToken_ after folder_, front_ after demo_, and the
    // directory goes last.
    qm::testing::TempSettingsDir dir_;
    qm::FakeClock clock_;
    qm::ScopedClock scopedClock_{clock_};
    LoginBoxBridgeFolder folder_;
    qm::SeamToken folderToken_;
    std::string dataFolder_;
    qm::sim::SimData demo_;
    std::unique_ptr<qm::sim::SimCtpFront> front_;
    TCtpDataLink* data_ = nullptr;
    TCtpConfig* config_ = nullptr;
    TfrmCtpLoginBox* box_ = nullptr;
    std::vector<std::string> boxes_;
    qm::gui::DialogAnswers answers_;
};

TEST_F(CtpLoginBoxTest, ToolsCtpLoginLogsInThroughTheStatementToTheRunningSession)
{
    qm::gui::ScopedDialogAnswers scope(answers_);
    // With the statement unconfirmed, the front makes the login stop at the settlement window
    // instead of running straight through.
    front_->SetConfirmed(false);
    ASSERT_NE(OpenFromMenu(), nullptr);
    EXPECT_EQ(box_->cboHost->currentText(),
              "Demo Futures(" + QString::fromStdString(demo_.ctp.brokerId) + ")");
    EXPECT_EQ(box_->cboNetwork->currentText(), "Demo");
    // No user logged in before: the broker's last user comes with it.
    EXPECT_EQ(box_->txtUserId->text(), "");
    // Calls the change handler directly, as choosing the broker in the list would. The user id was
    // empty until now and is filled from the directory's defno.
    box_->cboHostChange();
    EXPECT_EQ(box_->txtUserId->text(), "DEMOF1");
    // No disclaimer in the program folder.
    EXPECT_EQ(box_->mmoDisclaimer->toPlainText(), QString::fromUtf8(GetLangText(txt::DisclaimerFileMissing)));

    Login("demof1");
    EXPECT_EQ(box_->StatusText(), QString::fromUtf8(GetLangText(txt::LoggingIn)));
    EXPECT_FALSE(box_->btnLogin->isEnabled());
    ASSERT_TRUE(PollFor([this] { return Settlement() != nullptr; })) << "state " << int(data_->SessionState);
    // The whole statement, its Chinese read from GB2312.
    ASSERT_TRUE(
        PollFor([this] { return Settlement()->mmoSettlementInfo->toPlainText().contains("IF2601"); }));
    // The window can be open before its text has arrived, so the copy is taken only after the wait
    // for the instrument's line.
    const QString statement = Settlement()->mmoSettlementInfo->toPlainText();
    EXPECT_TRUE(statement.startsWith(QString::fromUtf8("交易结算单 Settlement statement")))
        << statement.toStdString();
    EXPECT_TRUE(statement.contains("Balance b/f: 1000000.00"));
    EXPECT_EQ(box_->StatusText(), QString::fromUtf8(GetLangText(txt::LoadSettlementInfo)));

    Settlement()->btnSettlementInfoOk->click();
    // 17 is the state in which the box reports Completed(); the other tests wait for the same
    // value to know that the session runs.
    ASSERT_TRUE(PollFor([this] { return data_->SessionState == 17; }));
    EXPECT_TRUE(box_->Completed());
    EXPECT_FALSE(box_->Visible());
    EXPECT_EQ(Settlement(), nullptr);
    EXPECT_EQ(box_->StatusText(), QString::fromUtf8(GetLangText(txt::LoginOk)));
    // One request shows that OK sent the confirmation, and sent it once.
    EXPECT_EQ(Logged("ReqSettlementInfoConfirm"), 1);
    // The choices were saved.
    EXPECT_NE(ReadFile(kCtpSettingsFile).find("<LoginUserID>DEMOF1</LoginUserID>"), std::string::npos);
    EXPECT_NE(ReadFile(kCtpBrokerFile).find("defid=\"" + demo_.ctp.brokerId + "\""), std::string::npos);

    // A second login is refused while this session runs.
    frmMain->MenuItem("mnuCTPLogin")->trigger();
    // A count of one also proves that the whole first login raised no message box.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_.back(), GetLangText(txt::StillLoggedLogoutFirst));
    EXPECT_FALSE(box_->Visible());
}

TEST_F(CtpLoginBoxTest, ADesktopThatHeldTheBoxOpensItOnceForTheLoggedInUser)
{
    qm::gui::ScopedDialogAnswers scope(answers_);
    // Calling an empty hook would throw, so its presence is asserted first.
    ASSERT_TRUE(LinkCheckHooks.showCtpLoginBoxWhenDue) << "the login poll cannot open the box";
    // What restoring a desktop with the futures login box asks for.
    qm::wm::CtpLoginFromDesktop = true;
    // Called directly in place of the login poll. It opens the box and clears CtpLoginFromDesktop,
    // so the second call below finds no request and leaves the closed box hidden.
    LinkCheckHooks.showCtpLoginBoxWhenDue();
    box_ = qm::wm::LatestWindow<TfrmCtpLoginBox>();
    ASSERT_NE(box_, nullptr);
    EXPECT_TRUE(box_->Visible());
    EXPECT_FALSE(qm::wm::CtpLoginFromDesktop);

    box_->Close();
    LinkCheckHooks.showCtpLoginBoxWhenDue();
    EXPECT_FALSE(box_->Visible()) << "the request is answered once";
}

TEST_F(CtpLoginBoxTest, TheChecksComeInOrderAndTheFirstFailingOneIsShown)
{
    qm::gui::ScopedDialogAnswers scope(answers_);
    ASSERT_NE(OpenFromMenu(), nullptr);
    // Each row fills in what the row before it failed on, so exactly one further check is reached:
    // no user, then no password, then no proxy address, then no proxy port.
    const struct {
        const char* user;
        const char* password;
        bool proxy;
        const char* proxyIp;
        const char* proxyPort;
        TextId shown;
    } cases[] = {
        {"", "", false, "", "", txt::CtpInvalidUserId},
        {"DEMOF1", "", false, "", "", txt::CtpInvalidPassword},
        {"DEMOF1", "pw", true, "", "", txt::CtpInvalidProxyAddr},
        {"DEMOF1", "pw", true, "127.0.0.1", "", txt::CtpInvalidProxyPort},
    };
    for (const auto& c : cases) {
        boxes_.clear();
        // Starts from the opposite of the row's choice, so the later comparison can only pass if
        // the click really copied the check box into the session data.
        data_->UseProxy = !c.proxy;
        // The address and port are checked from the configuration, not from fields of the box, so
        // they are set there.
        config_->Values.ProxyIP = c.proxyIp;
        config_->Values.ProxyPort = c.proxyPort;
        box_->txtUserId->setText(c.user);
        box_->txtPassword->setText(c.password);
        box_->chkCtpProxy->setChecked(c.proxy);
        box_->btnLogin->click();
        ASSERT_EQ(boxes_.size(), 1u) << c.user << "/" << c.password;
        EXPECT_EQ(boxes_[0], GetLangText(c.shown));
        EXPECT_EQ(data_->UseProxy, c.proxy) << "the proxy choice is taken before the checks";
        // A failed check must stop the login before the bridge is loaded.
        EXPECT_FALSE(IsCtpBridgeLoaded());
    }
    // No broker, and a broker id the record cannot hold.
    box_->chkCtpProxy->setChecked(false);
    // The user and password left by the last row are filled in and the proxy is off, so the broker
    // is the only thing left to refuse. The empty item leaves the list without an entry; the other
    // carries an eleven-digit id in the brackets.
    for (const char* item : {"", "Long(12345678901)"}) {
        boxes_.clear();
        box_->cboHost->clear();
        if (*item)
            box_->cboHost->addItem(item);
        box_->btnLogin->click();
        ASSERT_EQ(boxes_.size(), 1u) << item;
        EXPECT_EQ(boxes_[0], GetLangText(txt::CtpInvalidServer));
    }
}

TEST_F(CtpLoginBoxTest, ARefusedLoginShowsTheFrontsErrorAndASecondLoginSendsOnlyTheLogin)
{
    qm::gui::ScopedDialogAnswers scope(answers_);
    ASSERT_NE(OpenFromMenu(), nullptr);
    Login("wrong");
    // The expected text is the program's own wording for error 48, pinned to the literal below so
    // that a changed table is noticed too.
    const QString refused = QString::fromUtf8(CtpErrorText(48));
    ASSERT_EQ(refused, "Invalid Investor or Password");
    ASSERT_TRUE(PollFor([this, &refused] { return box_->StatusText() == refused; }));
    EXPECT_TRUE(box_->btnLogin->isEnabled());
    // The state falls back to 0 while the connection count stays at one: a refusal ends the login
    // attempt but keeps the link to the front.
    EXPECT_EQ(data_->SessionState, 0);
    ASSERT_EQ(front_->TradeConnections(), 1);

    // The trader front is still connected: only the login goes again.
    front_->SetConfirmed(true);
    Login("demof1");
    ASSERT_TRUE(PollFor([this] { return data_->SessionState == 17; }));
    // Two login requests over one connection show that the second attempt did not connect again.
    // The empty boxes_ shows that the refusal appeared in the status text only.
    EXPECT_EQ(Logged("ReqUserLogin"), 2);
    EXPECT_EQ(front_->TradeConnections(), 1);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(CtpLoginBoxTest, ALoginWithoutAnAnswerTimesOutAfterTwentySeconds)
{
    qm::gui::ScopedDialogAnswers scope(answers_);
    const struct {
        const char* what;
        bool frontDown;
    } cases[] = {{"silent front", false}, {"front down", true}};
    for (const auto& c : cases) {
        boxes_.clear();
        // Both switches are set in each round, so the second case also takes back the silence of
        // the first.
        front_->SetSilent(!c.frontDown);
        front_->SetFrontDown(c.frontDown);
        ASSERT_NE(OpenFromMenu(), nullptr) << c.what;
        Login("demof1");
        ASSERT_TRUE(IsCtpBridgeLoaded()) << c.what;
        // Ten polls add 500 ms to the fake clock, and the steps below count on top of that.
        for (int i = 0; i < 10; ++i)
            Poll();
        // With the twenty-second limit the clock now stands at 500 + 19000 = 19500 ms after the
        // click, just short of it. The next 1000 ms bring it to 20500 ms, just past it. The
        // timer's handler is called by hand, so no real time has to pass.
        clock_.AdvanceMilliseconds(TfrmCtpLoginBox::kLoginTimeOutMs - 1000);
        box_->tmrCtpLoginTimeOutTimer();
        EXPECT_TRUE(boxes_.empty()) << c.what << ": not before the 20 s";
        clock_.AdvanceMilliseconds(1000);
        box_->tmrCtpLoginTimeOutTimer();
        ASSERT_EQ(boxes_.size(), 1u) << c.what;
        EXPECT_EQ(boxes_[0], GetLangText(txt::CtpLoginTimeOut));
        EXPECT_EQ(box_->StatusText(), QString::fromUtf8(GetLangText(txt::CtpLoginTimeOut)));
        EXPECT_FALSE(IsCtpBridgeLoaded()) << c.what;
        EXPECT_TRUE(box_->btnLogin->isEnabled());
        // The timer must be disarmed, or it could strike again in the next round, which uses the
        // box anew.
        EXPECT_FALSE(box_->TimeOutArmed());
        box_->Close();
    }
}

TEST_F(CtpLoginBoxTest, ARefusedStatementEndsTheSession)
{
    qm::gui::ScopedDialogAnswers scope(answers_);
    front_->SetConfirmed(false);
    ASSERT_NE(OpenFromMenu(), nullptr);
    Login("demof1");
    ASSERT_TRUE(PollFor([this] { return Settlement() != nullptr; }));
    Settlement()->btnSettlementInfoCancel->click();
    // The session is given further polls to end, as it need not be gone when the click returns.
    ASSERT_TRUE(PollFor([] { return !IsCtpBridgeLoaded(); }));
    EXPECT_EQ(box_->StatusText(), "Login Error:Please Re-login...");
    EXPECT_TRUE(box_->btnLogin->isEnabled());
    EXPECT_FALSE(box_->Completed());
    EXPECT_EQ(Logged("ReqSettlementInfoConfirm"), 0);
    // The front notices the closed connection only as polling goes on, hence a wait and not a
    // direct comparison.
    EXPECT_TRUE(PollFor([this] { return front_->TradeConnections() == 0; }));
}

TEST_F(CtpLoginBoxTest, CancelAndTheTitleBarCloseReleaseTheApis)
{
    qm::gui::ScopedDialogAnswers scope(answers_);
    // A front that never answers keeps the login pending, so both ways of closing meet a session
    // still under way.
    front_->SetSilent(true);
    for (bool cancel : {true, false}) {
        ASSERT_NE(OpenFromMenu(), nullptr);
        Login("demof1");
        // Waits until the front has seen the connection; otherwise the release would have nothing
        // to close and the check for zero would prove nothing.
        ASSERT_TRUE(PollFor([this] { return front_->TradeConnections() == 1; }));
        if (cancel) {
            box_->btnClose->click();
            EXPECT_EQ(box_->StatusText(), QString::fromUtf8(GetLangText(txt::CtpLoginCancelRelease)));
        } else {
            box_->Close();
        }
        EXPECT_FALSE(box_->Visible());
        EXPECT_FALSE(IsCtpBridgeLoaded()) << (cancel ? "Cancel" : "title bar");
        EXPECT_FALSE(box_->TimeOutArmed());
        // Besides checking the release, this brings the count back to zero, so the wait for one
        // connection in the second round sees a new one.
        EXPECT_TRUE(PollFor([this] { return front_->TradeConnections() == 0; }));
    }
}

TEST_F(CtpLoginBoxTest, TheProxyWindowEditsTheDirectoryAndSavesBothFiles)
{
    qm::SecretStore store;
    std::string error;
    ASSERT_TRUE(store.Open(dir_.Path() + "/secret.key", &error)) << error;
    // Saving the proxy password needs a store to seal it with, so one is registered before the
    // window is used. Its key file lies in the test's own directory.
    qm::SetPasswordSecretStore(&store);
    qm::gui::ScopedDialogAnswers scope(answers_);
    ASSERT_NE(OpenFromMenu(), nullptr);
    auto* proxy = qm::wm::OpenWindow<TfrmProxy>();
    ASSERT_NE(proxy, nullptr);
    // The window is opened directly and not through the box's btnSet, so the test keeps control
    // between clicks. Prepare() then fills it from the directory.
    proxy->Hide();
    proxy->Prepare();
    EXPECT_EQ(proxy->cboBrokers->count(), 1);
    EXPECT_EQ(proxy->lbBrokerSevGroup->count(), 1);
    // Cell takes the column first and the row second, and the addresses start at row 1. The trade
    // front is listed in row 1 and the price front in row 2, with the kind in column 0 and the
    // address in column 1.
    EXPECT_EQ(proxy->tblProxy->Cell(1, 1), QString("tcp://127.0.0.1:%1").arg(front_->TradePort()));
    EXPECT_EQ(proxy->tblProxy->Cell(0, 2), QString::fromUtf8(GetLangText(txt::CtpPriceFront)));

    // A broker, a group and an address.
    proxy->txtNumber->setText("7777");
    proxy->txtName->setText("Second");
    proxy->btnBrokerageAdd->click();
    EXPECT_EQ(proxy->cboBrokers->currentText(), "Second(7777)");
    EXPECT_EQ(proxy->lbBrokerSevGroup->count(), 0);
    // The new broker has no server group yet, so there is nothing to put an address in and the
    // message appears.
    proxy->btnAddressAdd->click();
    EXPECT_EQ(boxes_, (std::vector<std::string>{GetLangText(txt::CtpNoServer)}));
    proxy->btnAddGroup->click();
    EXPECT_EQ(proxy->pnlSvrEdit->maximumHeight(), TfrmProxy::kEditPanelHeight);
    proxy->txtSvrGroupName->setText("Night");
    proxy->btnAddSvrGroup->click();
    // The second click repeats the same name: it raises the message and adds nothing, so the list
    // still has one group afterwards.
    proxy->btnAddSvrGroup->click();
    EXPECT_EQ(boxes_.back(), GetLangText(txt::CtpGroupNameExists));
    proxy->btnSvrGrpCancel->click();
    EXPECT_EQ(proxy->pnlSvrEdit->maximumHeight(), TfrmProxy::kAddPanelHeight);
    ASSERT_EQ(proxy->lbBrokerSevGroup->count(), 1);
    proxy->rbTrade->setChecked(true);
    proxy->txtAddress->setText("tcp://10.0.0.1:41205");
    proxy->btnAddressAdd->click();
    EXPECT_EQ(proxy->tblProxy->Cell(0, 1), QString::fromUtf8(GetLangText(txt::CtpTradeFront)));
    EXPECT_EQ(proxy->tblProxy->Cell(1, 1), "tcp://10.0.0.1:41205");
    proxy->txtAddress->setText("tcp://10.0.0.1:41206");
    // Edit replaces the address in the selected row, so the row is chosen first.
    proxy->tblProxy->SetRow(1);
    proxy->btnAddressEdit->click();
    EXPECT_EQ(proxy->tblProxy->Cell(1, 1), "tcp://10.0.0.1:41206");
    proxy->txtNumber->setText("");
    proxy->btnBrokerageAdd->click();
    EXPECT_EQ(boxes_.back(), GetLangText(txt::CtpInvalidBrokerNumber));

    // The proxy, then Save: asked, both files written, the password sealed.
    proxy->cboProxyType->setCurrentIndex(1);
    proxy->txtProxyAddr->setText("127.0.0.1");
    proxy->txtProxyPort->setText("1080");
    proxy->txtProxyUser->setText("proxyuser");
    proxy->txtProxyPw->setText("proxypass");
    EXPECT_EQ(proxy->txtProxyPw->echoMode(), QLineEdit::Password);
    // Drops the messages of the steps above, so the comparison after Save sees only the question
    // Save asks.
    boxes_.clear();
    proxy->btnSave->click();
    EXPECT_EQ(boxes_, (std::vector<std::string>{GetLangText(txt::CtpSaveBrokerProxy)}));
    // The new broker is written with empty defno and network, which were never entered, and an
    // empty Price list, as only a trade address was added. The address is the edited one, ending
    // in 41206.
    const std::string brokers = ReadFile(kCtpBrokerFile);
    EXPECT_NE(
        brokers.find(
            "<Broker id=\"7777\" name=\"Second\" defno=\"\" network=\"\"><Servers><item><Name>Night</Name>"
            "<Trade><item>tcp://10.0.0.1:41206</item></Trade><Price></Price></item></Servers></Broker>"),
        std::string::npos)
        << brokers;
    const std::string settings = ReadFile(kCtpSettingsFile);
    EXPECT_NE(settings.find("<ProxyUseType>socks5</ProxyUseType>"), std::string::npos);
    EXPECT_NE(settings.find("<ProxyUseProxy>1</ProxyUseProxy>"), std::string::npos);
    // The password must not stand in the file as plain text.
    EXPECT_EQ(settings.find("proxypass"), std::string::npos);
    // The login box lists the new broker once it has a named group.
    EXPECT_EQ(box_->cboHost->count(), 2);

    // A type that is not a number reads as none.
    config_->Values.ProxyUseProxy = "socks";
    // Shows the stored value again. Index 1 was saved as "1", while a word such as "socks" leaves
    // nothing selected, which the combo box reports as -1.
    proxy->ShowProxySettings();
    EXPECT_EQ(proxy->cboProxyType->currentIndex(), -1);
}

TEST_F(CtpLoginBoxTest, ALoginGoesThroughTheSocks5ProxySavedInSettings)
{
    qm::SecretStore store;
    std::string error;
    ASSERT_TRUE(store.Open(dir_.Path() + "/secret.key", &error)) << error;
    qm::SetPasswordSecretStore(&store);
    qm::testsupport::FakeProxy socks("proxyuser", "proxypass");
    socks.SetMode(qm::testsupport::FakeProxy::Mode::Socks5);
    // A copy keeps the Yes answer for the question Save asks and adds the handling of the modal
    // window.
    qm::gui::DialogAnswers answers = answers_;
    // Runs in place of showing the modal window when btnSet is clicked. The cast relies on
    // TfrmProxy being the only form this test opens modally. The result returned is the one
    // btnSave set, as a user's click would.
    answers.modalForm = [&socks](qm::gui::Form& form) {
        auto& proxy = static_cast<TfrmProxy&>(form);
        proxy.cboProxyType->setCurrentIndex(1);
        proxy.txtProxyAddr->setText("127.0.0.1");
        proxy.txtProxyPort->setText(QString::number(socks.Port()));
        proxy.txtProxyUser->setText("proxyuser");
        proxy.txtProxyPw->setText("proxypass");
        proxy.btnSave->click();
        return proxy.ModalResult();
    };
    qm::gui::ScopedDialogAnswers scope(answers);
    front_->SetConfirmed(true);
    ASSERT_NE(OpenFromMenu(), nullptr);
    box_->btnSet->click();
    EXPECT_EQ(config_->Values.ProxyUseType, "socks5");

    // After a restart of the box the saved proxy is read back.
    config_->Values = {};
    box_->Close();
    ASSERT_NE(OpenFromMenu(), nullptr);
    EXPECT_EQ(config_->Values.ProxyPassword, "proxypass");
    box_->chkCtpProxy->setChecked(true);
    Login("demof1");
    // PollFor() is not enough here: the fake proxy has to be polled in the same loop, or the
    // traffic between the bridge and the front would stand still.
    ASSERT_TRUE(PollUntil([this] { return data_->SessionState == 17; },
                          [this, &socks] {
                              socks.Poll();
                              Poll();
                          }));
    ASSERT_FALSE(socks.Requests().empty());
    // The first request names the trade front's address and the proxy user, so the login asked the
    // proxy for the real front and signed on with the saved name.
    EXPECT_EQ(socks.Requests()[0], "socks5 127.0.0.1:" + std::to_string(front_->TradePort()) + " proxyuser");
}

} // namespace
