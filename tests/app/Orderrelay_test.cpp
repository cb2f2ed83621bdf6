// The order relay from the program itself: the composition root installs
// every folder, DEMO1 logs in to the demo broker (quelmont-sim), Master API
// > Server Control starts the master, Client Control logs the program's own
// follower in to it after the user's Yes, and a filled order of DEMO1 reaches
// the follower as the master's trade.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "api/Relayterminal.h"
#include "api/ui/Relayclientctrl.h"
#include "api/ui/Relayserverctrl.h"
#include "base/registry/Regtestdir.h"
#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "session/Loginreply.h"
#include "session/Loginreq.h"
#include "shell/Mainloop.h"
#include "shell/ui/Desktop.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Sharedwindows.h"
#include "shell/ui/Windowfactory.h"
#include "tests/app/Programfixture.h"
#include "tests/support/Loopbackpeer.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Simprocess.h"
#include "tests/support/Testpki.h"

namespace {

// Fixture with a broker process of its own. SetUp starts quelmont-sim and learns its port, and
// LogIn, which the test calls itself, installs the program and brings DEMO1 to an accessed
// account. PollUntil drives the program in between, since nothing here runs Qt's own event loop.
class ProgramOrderRelay : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side out of each other's folder. Ids
        // are reused, so the next line clears what an earlier run may have left under the same
        // name.
        folder_ =
            std::filesystem::temp_directory_path() / ("qm-orderrelay-app-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        // Set before LogIn installs the program, so that paths taken from these two variables
        // point into the test's folder from the start.
        setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        // The certificate comes from pki_, whose CA file LogIn later gives the program. Both ends
        // must use the same pki_ for the TLS check to succeed.
        cert_ = pki_.IssueLoopbackServer();
        sim_ = std::make_unique<qm::testsupport::SimProcess>(
            QM_SIM_PROGRAM, std::vector<std::string>{"--data", QM_SIM_DEMO_DATA, "--cert", cert_.certFile,
                                                     "--key", cert_.keyFile, "--trade-port", "0"});
        const std::string line = sim_->ReadLine();
        ASSERT_EQ(std::sscanf(line.c_str(), "quelmont-sim listening trade=127.0.0.1:%u", &port_), 1) << line;
    }
    void TearDown() override
    {
        // The broker goes before the folder and before pki_, so it does not outlive the files it
        // was started with.
        sim_.reset();
        std::filesystem::remove_all(folder_);
    }

    // Waits for done while doing the program's work by hand: each round runs the optional extra
    // step, the two main loop polls and then the pending Qt events. A wait that skipped one of
    // these could stall, because requests, replies and widget updates advance only here.
    static bool PollUntil(const std::function<bool()>& done, const std::function<void()>& more = {})
    {
        return qm::testsupport::PollUntil(
            done,
            [&more] {
                // The default is an empty std::function, and calling that would throw
                // std::bad_function_call.
                if (more)
                    more();
                MainLoopPoll();
                MainLoopReqPoll();
                QCoreApplication::processEvents();
            },
            60);
    }

    // DEMO1 logs in from the login dialog and its account opens.
    void LogIn()
    {
        // These answers hold only until LogIn returns; the test then installs its own set. Message
        // boxes get OK, the login box is filled in by code, and every other modal form is
        // cancelled.
        qm::gui::ScopedDialogAnswers answers({
            .messageBox = [](const qm::gui::MessageBoxRequest&) { return int(qm::gui::mrOk); },
            .modalForm =
                [this](qm::gui::Form& form) {
                    // className() returns a char pointer, so the std::string on the right is what
                    // makes this a comparison of text and not of addresses.
                    if (form.metaObject()->className() != std::string("TfrmLoginBox"))
                        return int(qm::gui::mrCancel);
                    const std::string host = "127.0.0.1:" + std::to_string(port_);
                    char password[16] = "demo1";
                    SetLoginHosts(host.c_str(), "", "", "DEMO1", password, false, false, "", -1, false);
                    // Only asks for the connection; the polling on the next line carries it out.
                    // That wait runs nested in the modal answer and passes no extra step, so
                    // CliLogin is not called again from inside the dialog.
                    LoginRequest = kLoginRequestConnect;
                    EXPECT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::LoggedIn; }));
                    return int(UserLoginStatus == UserStatus::LoggedIn ? qm::gui::mrOk : qm::gui::mrCancel);
                },
        });
        InstallProgramOnce();
        ASSERT_EQ(MainLoopInit(), 0);
        // Must come before the first poll that logs in, or the connection would be tried without
        // the test's CA.
        SetBrokerCaFile(pki_.CaFile().c_str());
        // CliLogin runs in each round, so the login moves on as the states change. The user login
        // alone is not enough: the wait ends when the account is accessed, which the order further
        // down needs.
        ASSERT_TRUE(PollUntil([] { return AccLoginStatus == AccStatus::Accessed; }, CliLogin));
    }

    std::filesystem::path folder_;
    qm::testsupport::TestPki pki_;
    qm::testsupport::TestCert cert_;
    std::unique_ptr<qm::testsupport::SimProcess> sim_;
    unsigned port_ = 0;
};

TEST_F(ProgramOrderRelay, TheMasterAuthorizesAFollowerAndRelaysAFilledOrder)
{
    LogIn();
    // A failed ASSERT inside LogIn leaves only LogIn. Without this check the test would go on with
    // no session.
    if (HasFatalFailure())
        return;
    auto* server = qm::wm::OpenWindow<TfrmReqApiSvrCtrl>();
    ASSERT_NE(server, nullptr) << "Master API > Server Control opens no window";
    std::vector<std::string> boxes;
    std::vector<std::string> questions;
    // Held by reference in the answers below, so each later assignment changes how the next
    // chooser is answered. It is empty until the first one, and the instrument chooser must not
    // open before then.
    std::function<int(TfrmMstApiInst&)> chooser;
    qm::gui::ScopedDialogAnswers answers({
        .messageBox =
            [&](const qm::gui::MessageBoxRequest& r) {
                boxes.push_back(r.text.toStdString());
                return int(qm::gui::mrOk);
            },
        .modalForm =
            [&](qm::gui::Form& form) {
                // The instrument chooser is told apart first and answered by the current chooser
                // function. Any other form gets Yes, which is also the user's consent to the
                // follower's login; only the captions of TfrmPopupMsg are recorded.
                if (auto* list = qobject_cast<TfrmMstApiInst*>(&form))
                    return chooser(*list);
                if (form.metaObject()->className() == std::string("TfrmPopupMsg"))
                    questions.push_back(form.Caption().toStdString());
                return int(qm::gui::mrYes);
            },
    });
    // One past the range is enough to be refused, and 70000 lies above 65535, the highest TCP
    // port. The master must stay stopped after the box.
    server->txtPort->setText("70000");
    server->btnStart->click();
    ASSERT_EQ(boxes, std::vector<std::string>{"Invalid Port!"});
    EXPECT_FALSE(RelayMaster()->Started());
    // Picked at run time, so the test does not depend on a fixed port being free. The follower's
    // host below uses the same number.
    const uint16_t port = qm::testsupport::UnusedLoopbackPort();
    server->txtPort->setText(QString::number(port));
    server->btnStart->click();
    ASSERT_TRUE(RelayMaster()->Started());
    EXPECT_FALSE(server->btnStart->isEnabled());
    EXPECT_TRUE(frmMain->Caption().contains("[Master Started]")) << frmMain->Caption().toStdString();

    auto* client = qm::wm::OpenWindow<TfrmReqApiCliCtrl>();
    ASSERT_NE(client, nullptr) << "Master API > Client Control opens no window";
    // The field check stops at the first field that fails, and nothing starts.
    const struct {
        const char* host;
        const char* account;
        const char* ratio;
        const char* tolerance;
        const char* box;
    } checks[] = {{"", "DEMO1", "1", "0", "Invalid Host!"},
                  {"h", "", "1", "0", "Invalid Account!"},
                  {"h", "DEMO1", "1.5", "0", "Invalid Ratio!"},
                  {"h", "DEMO1", "0", "0", "Invalid Ratio!"},
                  {"h", "DEMO1", "1", "-1", "Invalid Tolerance!"}};
    // Each row spoils one field and keeps those before it valid, so the box shows which check
    // stopped the login. With {"h", "", "1", "0"} the host passes and the account is refused; the
    // ratio rows show that neither 1.5 nor 0 is taken.
    for (const auto& c : checks) {
        boxes.clear();
        client->txtHost->setText(c.host);
        client->txtAccNo->setText(c.account);
        client->txtRatio->setText(c.ratio);
        client->txtMktTol->setText(c.tolerance);
        client->btnLogin->click();
        EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.ratio << " " << c.tolerance;
        EXPECT_FALSE(RelayFollower()->Started());
    }
    // Drops the last row's box, so that the logout check near the end sees its own box alone.
    boxes.clear();

    // The chooser moves a trade class over; "All" empties the list again.
    chooser = [](TfrmMstApiInst& list) {
        // An empty instrument list stands for all of them, so the chooser opens with "All" ticked
        // and the move button off. Unticking comes first, as the button works only then.
        EXPECT_TRUE(list.chkSelectAll->isChecked());
        EXPECT_FALSE(list.btnSelect->isEnabled());
        list.chkSelectAll->setChecked(false);
        EXPECT_TRUE(list.btnSelect->isEnabled());
        list.lbUnselected->setCurrentRow(0);
        list.btnSelectClick();
        return int(qm::gui::mrOk);
    };
    // Called directly in place of a mouse event. The chooser is answered within the call, so the
    // settings can be checked right after it.
    client->lbInstMouseUp();
    ASSERT_EQ(RelayFollower()->Settings().instruments.size(), 1u) << "no trade class to choose";
    EXPECT_EQ(client->lbInst->count(), 1);
    EXPECT_NE(client->lbInst->item(0)->text(), "<All>");
    // The second opening must show the one class chosen before, which proves that the chooser
    // reads the stored settings.
    chooser = [](TfrmMstApiInst& list) {
        EXPECT_EQ(list.lbSelected->count(), 1);
        list.chkSelectAll->setChecked(true);
        return int(qm::gui::mrOk);
    };
    client->lbInstMouseUp();
    EXPECT_TRUE(RelayFollower()->Settings().instruments.empty());
    // The list box has one row in both cases: the chosen class before, the "<All>" placeholder
    // now. The count alone would not tell them apart, hence the check of the text.
    ASSERT_EQ(client->lbInst->count(), 1);
    EXPECT_EQ(client->lbInst->item(0)->text(), "<All>");

    client->txtHost->setText("127.0.0.1:" + QString::number(port));
    client->txtAccNo->setText("DEMO1");
    client->txtRatio->setText("1");
    client->txtMktTol->setText("0");
    client->btnLogin->click();
    // Master and follower live in the same process, so the same polling serves both ends of the
    // connection, including the question that the answers above say Yes to.
    ASSERT_TRUE(PollUntil([] { return RelayFollower()->LoggedIn(); }))
        << client->Memo1->toPlainText().toStdString();
    EXPECT_EQ(questions, std::vector<std::string>{"Client Login"});
    EXPECT_TRUE(frmMain->Caption().contains("[Client Connected]"));
    EXPECT_EQ(server->tblUser->Cell(1, 1).toStdString(), "Authorized");
    EXPECT_TRUE(client->Memo1->toPlainText().contains("[Client] Login OK!"));
    EXPECT_FALSE(client->txtHost->isEnabled()) << "the master's address stays while connected";
    // Login and sending are separate steps: a follower that has logged in stays paused until
    // btnAuto is clicked, and the colour shows which state it is in.
    EXPECT_EQ(client->Color(), kRelayOffColour) << "logged in, sending nothing";
    EXPECT_TRUE(client->txtRatio->isEnabled()) << "tunable while paused";
    client->btnAuto->click();
    EXPECT_EQ(client->Color(), kRelayAutoColour);
    EXPECT_TRUE(client->Memo1->toPlainText().contains("[Client] Auto"));
    EXPECT_FALSE(client->txtRatio->isEnabled()) << "fixed while sending";
    // A logout with a ratio the check refuses leaves the follower logged in.
    client->txtRatio->setText("x");
    // The ratio field is disabled while sending, but setText works on a disabled field, so the
    // logout finds "x" and refuses.
    client->btnLogout->click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Invalid Ratio!"});
    EXPECT_TRUE(RelayFollower()->LoggedIn());
    client->txtRatio->setText("1");

    // A filled order of DEMO1 comes back as the master's trade; on the same
    // account and server the follower places nothing.
    TAccOrder order{};
    // Copies the five characters without a terminator; the zeroed struct supplies it.
    std::memcpy(order.ProdCode, "HSIZ6", 5);
    order.BuySell = 'B';
    order.Price = 20050;
    order.Qty = 1;
    // A return of 0 means the request was taken, not that the order was filled. The polling below
    // sends it and brings back the trade.
    ASSERT_EQ(AddReq(1, "DEMO1", order, 0, 0, "", 0), 0);
    EXPECT_TRUE(PollUntil([&] { return client->Memo1->toPlainText().contains("[Master] Trade #"); }))
        << client->Memo1->toPlainText().toStdString();
    EXPECT_FALSE(client->Memo1->toPlainText().contains("[Client] Add"));

    EXPECT_TRUE(client->Close());
    EXPECT_FALSE(RelayFollower()->Started());
    EXPECT_TRUE(server->Close());
    EXPECT_FALSE(RelayMaster()->Started());
    EXPECT_FALSE(frmMain->Caption().contains("[Master Started]"));
}

// Client Control open when the desktop is saved comes back with it where it
// stood; closed, it stays closed.
TEST(ClientControlDesktop, ComesBackWithTheDesktopThatSavedItOpen)
{
    // No broker takes part: the login state and the right are set by hand and put back at the end,
    // as they are globals shared with the other tests in the process.
    InstallProgramOnce();
    qm::testing::TempSettingsDir settings;
    const UserStatus loginStatus = UserLoginStatus;
    UserLoginStatus = UserStatus::LoggedIn;
    const TUserRights rights = UserRights;
    SetRight(Right::MasterApiClient, true);
    // The desktop is kept in the logged-in user's settings, which a login
    // names; no test before this one need have logged in.
    const std::string regRoot = GetRegRoot();
    const std::string regUser = GetRegUser();
    SetRegRoot("quelmont");
    SetRegUser("CLIENTCTL1");
    // The desktop saves nothing without a child window.
    qm::gui::Form* clock = qm::wm::OpenWindow("TfrmClock");
    ASSERT_NE(clock, nullptr);
    auto* client = qm::wm::OpenWindow<TfrmReqApiCliCtrl>();
    ASSERT_NE(client, nullptr);
    ASSERT_EQ(qm::wm::SharedWindow(TfrmReqApiCliCtrl::kSharedName), client);
    ASSERT_TRUE(client->Visible());
    // Moves the window off the place it opened at. Otherwise a window merely reopened at its
    // default position would pass as restored.
    client->SetLeft(client->Left() + 37);
    client->SetTop(client->Top() + 23);
    const QPoint placed(client->Left(), client->Top());

    // The order matters: the first round ends with the window open again, and the second closes it
    // before saving, so the second save must replace the first.
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "saved open" : "saved closed");
        if (!open) {
            (void)qm::wm::OpenWindow("TfrmClock");
            // Closed before the save, so that the saved desktop does not contain it. The clock is
            // opened again just above, so there is still a child window to save.
            client->Close();
        }
        SaveAllDesktop(false, false);
        // Closing hides this shared window without destroying it, which is why the same pointer
        // can be asked for its visibility here and after the load.
        client->Close();
        ASSERT_FALSE(client->Visible());
        LoadAllDesktop(false);
        QCoreApplication::processEvents();
        EXPECT_EQ(client->Visible(), open);
        if (open) {
            EXPECT_EQ(QPoint(client->Left(), client->Top()), placed);
        }
    }

    // Runs from the last child down, because a closed window may leave the list and shift those
    // after it.
    for (int i = qm::gui::MdiChildCount() - 1; i >= 0; --i)
        qm::gui::MdiChildAt(i)->Close();
    // Made before any login, the window is not one a later test's login may
    // reach: the next opening makes it anew.
    client->deleteLater();
    // deleteLater only posts the deletion, and processEvents does not carry it out here. Sending
    // the DeferredDelete events destroys the window before the next test can find it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UserRights = rights;
    UserLoginStatus = loginStatus;
    SetRegUser(regUser);
    SetRegRoot(regRoot);
}

// Server Control and Client Control are the shared windows the language and
// login broadcasts address from their first opening on: their texts follow a
// language switch and their buttons the login state.
TEST(MasterApiWindows, FollowTheLanguageAndTheLoginFromTheirFirstOpening)
{
    InstallProgramOnce();
    qm::testing::TempSettingsDir settings;
    const UserStatus loginStatus = UserLoginStatus;
    const TUserRights rights = UserRights;
    const int32_t language = CurrentLanguage();
    UserLoginStatus = UserStatus::LoggedIn;
    SetRight(Right::MasterApiClient, true);
    // A known starting language, so the first switch below is a real change whatever language an
    // earlier test left.
    SetLanguage(LANG_ENGLISH);
    const struct {
        const char* shared;
        TextId caption;
        // Opening and button lookup are functions because each window has its own class, while the
        // loop below handles both through the common Form type.
        std::function<qm::gui::Form*()> open;
        // The button the login state enables.
        std::function<QPushButton*(qm::gui::Form&)> loginButton;
    } windows[] = {
        {TfrmReqApiSvrCtrl::kSharedName, txt::MasterApiServerControl,
         [] { return qm::wm::OpenWindow<TfrmReqApiSvrCtrl>(); },
         [](qm::gui::Form& w) { return static_cast<TfrmReqApiSvrCtrl&>(w).btnStart; }},
        {TfrmReqApiCliCtrl::kSharedName, txt::MasterApiClientControl,
         [] { return qm::wm::OpenWindow<TfrmReqApiCliCtrl>(); },
         [](qm::gui::Form& w) { return static_cast<TfrmReqApiCliCtrl&>(w).btnLogin; }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.shared);
        qm::gui::Form* window = w.open();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(qm::wm::SharedWindow(w.shared), window);
        // Switches there and back with the window open. A caption set only once, when the window
        // was made, would fail one of the two comparisons.
        SetLanguage(LANG_TRADITIONAL);
        EXPECT_EQ(window->Caption().toStdString(), FindLangText(LANG_TRADITIONAL, w.caption));
        SetLanguage(LANG_ENGLISH);
        EXPECT_EQ(window->Caption().toStdString(), FindLangText(LANG_ENGLISH, w.caption));
        QPushButton* button = w.loginButton(*window);
        // Must be enabled first, or the disabled state after the broadcast would prove nothing.
        ASSERT_TRUE(button->isEnabled());
        UserLoginStatus = UserStatus::Idle;
        // Changing the global does not reach the window by itself; the broadcast makes it look at
        // the login state again.
        BroadcastUserLogin();
        EXPECT_FALSE(button->isEnabled()) << "nobody logged in";
        UserLoginStatus = UserStatus::LoggedIn;
        BroadcastUserLogin();
        EXPECT_TRUE(button->isEnabled());
        // Made before any login, the window is not one a later test's login
        // may reach: the next opening makes it anew.
        window->Close();
        window->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Put back last, after both windows are gone, so that the tests that follow find the language,
    // rights and login state they had before.
    SetLanguage(language);
    UserRights = rights;
    UserLoginStatus = loginStatus;
}

} // namespace
