// The main window driving the main loop: start-up and shut-down order, the
// fatal path, the pop-up queue, the language switch, and links kept alive
// while a poll step waits in a modal box.
#include "shell/ui/Mainwin.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Kvtsockcli.h"
#include "core/Kvtsocksvr.h"
#include "core/Langtext.h"
#include "core/Loopwake.h"
#include "core/Modalcheck.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Registry.h"
#include "services/Businessdate.h"
#include "services/Weblinks.h"
#include "session/Cloudstate.h"
#include "session/Linkcheck.h"
#include "session/Loginhooks.h"
#include "session/Loginreply.h"
#include "session/Loginreq.h"
#include "session/Pswcipher.h"
#include "session/ui/Loginbox.h"
#include "shell/Mainloop.h"
#include "shell/ui/Autoforms.h"
#include "shell/ui/Clockwin.h"
#include "shell/ui/Desktop.h"
#include "shell/ui/Install.h"
#include "shell/ui/Popupmsg.h"
#include "shell/ui/Smalldlgs.h"
#include "shell/ui/Windowfactory.h"
#include "tests/support/Programstate.h"

namespace {

namespace fs = std::filesystem;
using namespace qm::gui;
using qm::loop::TLoopTable;
using qm::loop::testing::ReplaceLoopStep;

QString Lang(int32_t language, TextId id)
{
    return QString::fromUtf8(FindLangText(language, id));
}

// A main window on empty settings and data folders, with the dialogs
// answered by the test: message boxes are recorded, the exit question is
// answered by `exitAnswer`.
class MainWindowTest : public qm::testsupport::ProgramStateTest {
  protected:
    qm::SeamToken languageToken_;
    qm::SeamToken commonioToken_;
    void SetUp() override
    {
        char pattern[] = "/tmp/qm-mainwin-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        qm::testing::ResetCommonio();
        qm::testing::RestoreMainLoopSteps(installed_);
        MainFormClosing = 0;
        // The window classes as the shell registers them, whichever window
        // tests ran before: the clock alone (the shell's are registered once).
        qm::wm::testing::ClearWindowClasses();
        TfrmClock::Register();
        answers_ = std::make_unique<ScopedDialogAnswers>(TestAnswers());
    }
    void TearDown() override
    {
        if (CurrentLanguage() != LANG_ENGLISH)
            SetLanguage(LANG_ENGLISH);
        if (frmMain) {
            exitAnswer = mrYes;
            frmMain->Close();
        }
        DeleteLater();
        answers_.reset();
        commonioToken_.Release();
        languageToken_.Release();
        qm::testing::RestoreMainLoopSteps(installed_);
        qm::testing::ResetCommonio();
        SetDataFolder("");
        fs::remove_all(dir_);
    }

    // Message boxes are recorded, the exit question is answered by `exitAnswer`.
    DialogAnswers TestAnswers()
    {
        return DialogAnswers{
            .messageBox =
                [this](const MessageBoxRequest& request) {
                    boxes.push_back(request.caption + "|" + request.text);
                    return onMessageBox ? onMessageBox() : int(mrOk);
                },
            .modalForm =
                [this](Form&) {
                    ++exitQuestions;
                    if (onExitQuestion)
                        onExitQuestion();
                    return exitAnswer;
                },
        };
    }
    void Start()
    {
        auto* main = new TfrmMain;
        CreateAutoForms(main);
        InstallShellUi(installed_);
        main->Show();
    }
    static void DeleteLater() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    static bool Pump(const std::function<bool()>& done, int ms = 30000) { return QTest::qWaitFor(done, ms); }
    std::string LogText() const
    {
        std::string all;
        if (!fs::exists(dir_ / "data" / "Quelmont"))
            return all;
        for (const auto& entry : fs::directory_iterator(dir_ / "data" / "Quelmont")) {
            if (entry.path().extension() != ".log")
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            all += text.str();
        }
        return all;
    }

    qm::Installation installed_;
    fs::path dir_;
    std::unique_ptr<ScopedDialogAnswers> answers_;
    std::vector<QString> boxes;
    std::function<int()> onMessageBox;
    int exitQuestions = 0;
    int exitAnswer = mrNo;
    std::function<void()> onExitQuestion;
};

TEST_F(MainWindowTest, StartsThenPollsAndStopsOnlyAfterConfirmationThenFreesLast)
{
    std::vector<std::string> trace;
    ReplaceLoopStep(TLoopTable::Init, "InitGenMsg",
                    [&] { trace.push_back(frmMain->tmrPoll->Enabled() ? "init with timers" : "init"); });
    ReplaceLoopStep(TLoopTable::Poll, "PriceData", [&] {
        if (trace.empty() || trace.back() != "poll")
            trace.push_back("poll");
    });
    ReplaceLoopStep(TLoopTable::Free, "FreeGenMsg", [&] {
        trace.push_back(frmMain->tmrPoll->Enabled() || !MainFormClosing ? "free while running" : "free");
    });

    Start();
    ASSERT_TRUE(Pump([&] { return trace.size() >= 2; }));
    EXPECT_EQ(frmMain->Caption().toStdString(), "VQSystem R8.80.6 [NOT LOGGED IN]");
    EXPECT_FALSE(frmMain->mnuTools->menuAction()->isVisible()) << "nothing but File before login";
    EXPECT_TRUE(frmMain->mnuFile->menuAction()->isVisible());

    EXPECT_FALSE(frmMain->Close()) << "answered No";
    EXPECT_EQ(exitQuestions, 1);
    EXPECT_TRUE(frmMain);
    exitAnswer = mrYes;
    EXPECT_TRUE(frmMain->Close());
    DeleteLater();
    EXPECT_FALSE(frmMain);
    EXPECT_EQ(trace, (std::vector<std::string>{"init", "poll", "free"}));

    const std::string log = LogText();
    const size_t startup = log.find("Startup:[R8.80.6 ");
    const size_t ready = log.find("Ready to shut down!");
    const size_t shutdown = log.find("Shutdown!");
    EXPECT_NE(startup, std::string::npos);
    EXPECT_LT(startup, ready);
    EXPECT_LT(ready, shutdown);
}

// Between wakes the loop sleeps up to its timer check; a request queued
// outside a step (a timer's, a DDE program's order) wakes it, and the request
// step that follows the main step sends it in the next passes of the event
// loop.
TEST_F(MainWindowTest, ARequestQueuedOutsideAStepRunsAMainAndARequestStepAtOnce)
{
    std::vector<std::string> trace;
    ReplaceLoopStep(TLoopTable::Poll, "PollDataChg", [&] { trace.push_back("poll"); });
    ReplaceLoopStep(TLoopTable::RequestPoll, "PollMRList", [&] { trace.push_back("request"); });
    Start();
    ASSERT_TRUE(Pump([&] { return std::count(trace.begin(), trace.end(), "request") > 0; }));
    trace.clear();
    qm::WakeMainLoop();
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    // On a busy machine the loop's own request check (due 60 ms after the
    // last) may run first; the wake's main step and the request step right
    // after it must follow within these passes all the same.
    const auto poll = std::find(trace.begin(), trace.end(), "poll");
    ASSERT_NE(poll, trace.end()) << "the wake ran no main step";
    ASSERT_NE(std::next(poll), trace.end()) << "no request step followed the main step";
    EXPECT_EQ(*std::next(poll), "request");
}

TEST_F(MainWindowTest, AModuleThatThrowsInItsPollClosesTheProgramWithText87)
{
    int freed = 0;
    ReplaceLoopStep(TLoopTable::Poll, "PollDataChg", [] { throw std::runtime_error("grid model broke"); });
    ReplaceLoopStep(TLoopTable::Free, "CliCallFree", [&] {
        ++freed;
        CliCallFree();
    });
    Start();
    ASSERT_TRUE(Pump([] { return !frmMain; }));
    EXPECT_EQ(boxes, std::vector<QString>{"Exception|Exception occurred! Please Restart Quelmont!"});
    EXPECT_EQ(exitQuestions, 0) << "the fatal path never asks";
    EXPECT_EQ(freed, 1);
    EXPECT_NE(LogText().find("PollDataChg Exception: grid model broke"), std::string::npos);
}

TEST_F(MainWindowTest, QueuedPopupsShowOnePerPoll)
{
    int polls = 0;
    ReplaceLoopStep(TLoopTable::Poll, "PollDataChg", [&] { ++polls; });
    Start();
    QueuePopupMsg("first", "Server");
    QueuePopupMsg("second", "Server");
    ASSERT_TRUE(Pump([] { return frmPopupMsg->Visible(); }));
    EXPECT_EQ(frmPopupMsg->lblText->text(), QStringLiteral("first"));
    const int pollsAtShow = polls;
    ASSERT_TRUE(Pump([&] { return polls > pollsAtShow + 5; }));
    // Many polls later the first is still on show.
    EXPECT_EQ(frmPopupMsg->lblText->text(), QStringLiteral("first"));
    EXPECT_EQ(frmPopupMsg->QueueCount(), 1);

    frmPopupMsg->Close();
    ASSERT_TRUE(Pump([] { return frmPopupMsg->Visible(); }));
    EXPECT_EQ(frmPopupMsg->lblText->text(), QStringLiteral("second"));
    EXPECT_EQ(frmPopupMsg->QueueCount(), 0);
}

TEST_F(MainWindowTest, ALanguageSwitchRecaptionsTheMenusTheTitleAndOpenWindows)
{
    Start();
    frmMain->mnuClock->trigger();
    auto* clock = FindMdiChild<TfrmClock>();
    ASSERT_NE(clock, nullptr);

    frmMain->mnuTChinese->trigger();
    EXPECT_EQ(CurrentLanguage(), LANG_TRADITIONAL);
    EXPECT_EQ(frmMain->mnuFile->title(), Lang(LANG_TRADITIONAL, txt::FileMenu));
    EXPECT_EQ(frmMain->mnuExit->text(), Lang(LANG_TRADITIONAL, txt::ExitMenu));
    EXPECT_EQ(frmMain->mnuEnglish->text(), Lang(LANG_TRADITIONAL, txt::EnglishMenu));
    EXPECT_TRUE(frmMain->Caption().endsWith("[" + Lang(LANG_TRADITIONAL, txt::NotLoggedIn) + "]"));
    EXPECT_EQ(clock->Caption(), Lang(LANG_TRADITIONAL, txt::ComputerClockTitle));
    EXPECT_EQ(frmMain->mnuDebugBox->text(), QStringLiteral("Debug Box"))
        << "test items keep their form captions";

    frmMain->mnuEnglish->trigger();
    EXPECT_EQ(frmMain->mnuFile->title(), QStringLiteral("&File"));
    EXPECT_EQ(clock->Caption(), Lang(LANG_ENGLISH, txt::ComputerClockTitle));
}

TEST_F(MainWindowTest, ExitChosenWhileAPollStepWaitsInABoxClosesAfterTheStep)
{
    std::vector<std::string> trace;
    bool ask = true;
    ReplaceLoopStep(TLoopTable::Poll, "PollDataChg", [&] {
        if (!std::exchange(ask, false))
            return;
        // One of the places that must ask inside a poll step.
        qm::ModalInPollScope listed(qm::TModalInPoll::LoginPollException);
        MessageBox(QStringLiteral("Continue?"), QStringLiteral("Question"), MB_YESNO);
        trace.push_back("step resumed");
    });
    ReplaceLoopStep(TLoopTable::Free, "FreeGenMsg", [&] { trace.push_back("free"); });
    onMessageBox = [&] {
        exitAnswer = mrYes;
        frmMain->mnuExit->trigger();
        trace.push_back(MainFormClosing ? "closed under the step" : "close deferred");
        return int(mrYes);
    };
    Start();
    ASSERT_TRUE(Pump([] { return !frmMain; }));
    EXPECT_EQ(trace, (std::vector<std::string>{"close deferred", "step resumed", "free"}));
    EXPECT_EQ(exitQuestions, 1);
}

// Stay On Top changes the shown main window in place: a window it owns,
// opened before or after, stays transient for it and so above it.
TEST_F(MainWindowTest, StayOnTopKeepsTheMainWindowAndTheWindowsItOwns)
{
    Start();
    QWindow* const native = frmMain->windowHandle();
    ASSERT_NE(native, nullptr);
    Form before({.style = FormStyle::Dialog});
    before.Show();
    frmMain->mnuTopmost->trigger();
    EXPECT_TRUE(frmMain->IsTopmost());
    ASSERT_EQ(frmMain->windowHandle(), native) << "the main window was made anew";
    EXPECT_TRUE(native->flags() & Qt::WindowStaysOnTopHint);
    Form after({.style = FormStyle::Dialog});
    after.Show();
    for (const Form* owned : {&before, &after})
        EXPECT_EQ(owned->windowHandle()->transientParent(), native);
    frmMain->mnuTopmost->trigger();
    EXPECT_FALSE(frmMain->IsTopmost());
    EXPECT_FALSE(native->flags() & Qt::WindowStaysOnTopHint);
}

TEST_F(MainWindowTest, TheWindowMenuListsTheOpenWindows)
{
    Start();
    frmMain->mnuClock->trigger();
    frmMain->mnuClock->trigger();
    emit frmMain->mnuDesktop->aboutToShow();
    QStringList listed;
    for (QAction* item : frmMain->mnuDesktop->actions()) {
        if (item->text().contains(Lang(LANG_ENGLISH, txt::ComputerClockTitle)))
            listed << item->text();
    }
    EXPECT_EQ(listed.size(), 2);
    emit frmMain->mnuDesktop->aboutToShow(); // rebuilt, not appended
    int again = 0;
    for (QAction* item : frmMain->mnuDesktop->actions())
        again += item->text().contains(Lang(LANG_ENGLISH, txt::ComputerClockTitle)) ? 1 : 0;
    EXPECT_EQ(again, 2);
}

// A desktop saved under a bare name takes the extension that Load Desktop
// lists; a name with its own extension keeps it.
TEST_F(MainWindowTest, SaveDesktopUnderABareNameWritesADesktopFile)
{
    Start();
    struct Case {
        const char* typed;
        const char* written;
    };
    for (const Case c : {Case{"census1", "census1.sdt"}, Case{"census2.sdt", "census2.sdt"},
                         Case{"census3.txt", "census3.txt"}}) {
        SCOPED_TRACE(c.typed);
        DialogAnswers answers = TestAnswers();
        answers.file = [&](FileRequest& request) {
            EXPECT_TRUE(request.save);
            request.fileName = QString::fromStdString((dir_ / c.typed).string());
            return true;
        };
        ScopedDialogAnswers scope(answers);
        frmMain->MenuItem("mnuSaveDesktop")->trigger();
        EXPECT_TRUE(fs::exists(dir_ / c.written));
    }
    EXPECT_FALSE(fs::exists(dir_ / "census1"));
}

// The system ends the session while the login dialog waits for the user:
// the dialog is closed, the login step ends, and only then are the modules freed.
TEST_F(MainWindowTest, AStopRequestClosesTheWaitingLoginDialogThenTheProgram)
{
    std::vector<std::string> trace;
    LinkSetHooks.showLoginBox = [&] {
        ScopedDialogAnswers userAnswers(DialogAnswers{});
        Form login({.style = FormStyle::Dialog});
        QTimer::singleShot(20, [] { frmMain->CloseOnRequest(); });
        trace.push_back(login.ShowModal() == mrCancel ? "login cancelled" : "login answered");
    };
    ReplaceLoopStep(TLoopTable::Free, "FreeGenMsg", [&] { trace.push_back("free"); });
    Start();
    ASSERT_TRUE(Pump([] { return !frmMain; }));
    LinkSetHooks.showLoginBox = nullptr;
    EXPECT_EQ(trace, (std::vector<std::string>{"login cancelled", "free"}));
    EXPECT_EQ(exitQuestions, 0) << "a stop request does not ask";
}

// A server notice that ends the session while the login dialog is hidden
// asks for the dialog: the main window's next poll shows it, once.
TEST_F(MainWindowTest, ARequestForTheLoginDialogShowsItOnce)
{
    int shown = 0;
    int polls = 0;
    LinkSetHooks.showLoginBox = [&] { ++shown; };
    ReplaceLoopStep(TLoopTable::Poll, "PollDataChg", [&] { ++polls; });
    Start();
    ASSERT_TRUE(Pump([&] { return polls > 5; })) << "the start is over";
    const int before = shown;
    ASSERT_TRUE(LinkCheckHooks.requestShowLogin);
    LinkCheckHooks.requestShowLogin();
    EXPECT_TRUE(Pump([&] { return shown == before + 1; }));
    const int pollsAtShow = polls;
    ASSERT_TRUE(Pump([&] { return polls > pollsAtShow + 5; }));
    EXPECT_EQ(shown, before + 1) << "shown again by a later poll";
    LinkSetHooks.showLoginBox = nullptr;
}

// Cancel or Escape on the login dialog shown by the login step asks the exit
// question over the dialog, as the dialog opened from the menu does. Yes ends
// the dialog so that the step can end and the program closes after it; No
// keeps the dialog.
struct LoginExitCase {
    const char* name;
    bool escape;
    int answer;
    std::vector<std::string> trace;
    bool programCloses;
};

class LoginDialogExitTest : public MainWindowTest, public ::testing::WithParamInterface<LoginExitCase> {};

TEST_P(LoginDialogExitTest, AsksOverTheDialogAndEndsItOnlyOnYes)
{
    const LoginExitCase& c = GetParam();
    std::vector<std::string> trace;
    QPointer<TfrmLoginBox> login;
    bool shown = false;
    LinkSetHooks.showLoginBox = [&] {
        if (std::exchange(shown, true))
            return;
        ScopedDialogAnswers userAnswers(DialogAnswers{});
        QTimer::singleShot(20, login.data(), [&] {
            // The dialog itself is real; the question it leads to is answered by the test.
            ScopedDialogAnswers asked(TestAnswers());
            if (c.escape)
                QTest::keyClick(login->txtPassword, Qt::Key_Escape);
            else
                login->btnCancel->click();
        });
        // Ends a dialog still open after the answer, so that a failing run does not hang.
        QTimer::singleShot(200, login.data(), [&] {
            if (login->IsModal()) {
                trace.push_back("dialog kept");
                login->SetModalResult(mrAbort);
            }
        });
        trace.push_back(login->ShowLogin("", false, false) ? "logged in" : "login ended");
    };
    onExitQuestion = [&] {
        trace.push_back(login && login->isVisible() ? "asked over the dialog" : "asked alone");
    };
    ReplaceLoopStep(TLoopTable::Free, "FreeGenMsg", [&] { trace.push_back("free"); });
    exitAnswer = c.answer;
    Start();
    login = new TfrmLoginBox(frmMain);
    ASSERT_TRUE(Pump([&] { return !frmMain || trace.size() >= c.trace.size(); }));
    LinkSetHooks.showLoginBox = nullptr;
    onExitQuestion = nullptr;
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(exitQuestions, 1);
    EXPECT_EQ(frmMain == nullptr, c.programCloses);
    if (frmMain) { // while the free step can still write to this test's trace
        exitAnswer = mrYes;
        frmMain->Close();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LoginDialogExitTest,
    ::testing::Values(
        LoginExitCase{"CancelYes", false, mrYes, {"asked over the dialog", "login ended", "free"}, true},
        LoginExitCase{"EscapeYes", true, mrYes, {"asked over the dialog", "login ended", "free"}, true},
        LoginExitCase{
            "CancelNo", false, mrNo, {"asked over the dialog", "dialog kept", "login ended"}, false},
        LoginExitCase{
            "EscapeNo", true, mrNo, {"asked over the dialog", "dialog kept", "login ended"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The system ends the session while a box opened outside any main-loop step
// (the login dialog from the menu) waits for the user: the box ends and the
// program closes, rather than the box waiting on in a program already freed.
TEST_F(MainWindowTest, AStopRequestWhileABoxOutsideAStepWaitsEndsTheBoxAndTheProgram)
{
    Start();
    ScopedDialogAnswers userAnswers(DialogAnswers{});
    QPointer<Form> box = new Form({.style = FormStyle::Dialog});
    bool stayedOpen = false;
    QTimer::singleShot(20, [] { frmMain->CloseOnRequest(); });
    // Ends a box that stayed open, so that a failing run does not hang.
    QTimer::singleShot(2000, box.data(), [&] {
        if (box->IsModal()) {
            stayedOpen = true;
            box->SetModalResult(mrAbort);
        }
    });
    EXPECT_EQ(box->ShowModal(), mrCancel);
    EXPECT_FALSE(stayedOpen);
    ASSERT_TRUE(Pump([] { return !frmMain; }));
    EXPECT_FALSE(box);
    EXPECT_EQ(exitQuestions, 0);
}

// A login hook that throws after the poll step is shown like any handler's
// exception; the polls go on.
TEST_F(MainWindowTest, AHookThatThrowsAfterThePollStepDoesNotStopThePolls)
{
    int polls = 0;
    ReplaceLoopStep(TLoopTable::Poll, "PollDataChg", [&] { ++polls; });
    bool thrown = false;
    Start();
    MainWindowHooks().startMultiServerSwitch = [&]() -> bool {
        if (!std::exchange(thrown, true))
            throw std::runtime_error("switch state broken");
        return false;
    };
    ASSERT_TRUE(Pump([&] { return thrown; }));
    const int pollsAtThrow = polls;
    EXPECT_TRUE(Pump([&] { return polls > pollsAtThrow + 2; }));
    MainWindowHooks() = {};
}

struct TitleCase {
    const char* name;
    const char* userId;
    std::vector<Right> rights;
    time_t businessDate;
    bool relayMaster;
    bool relayClient;
    std::string title;
};

class MainTitleTest : public MainWindowTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(MainTitleTest, TitleShowsRoleConnectionDateAndRelay)
{
    const TitleCase& c = GetParam();
    Start();
    UserRights.Clear();
    for (Right right : c.rights)
        SetRight(right, true);
    LinkSetHooks.getConnectionText = [](char* text, int size) { snprintf(text, size, "Trade:127.0.0.1"); };
    MainWindowHooks() = {.userId = [&c] { return std::string(c.userId); },
                         .businessDate = [&c] { return c.businessDate; },
                         .relayMasterRunning = [&c] { return c.relayMaster; },
                         .relayClientConnected = [&c] { return c.relayClient; }};
    UserLoginStatus = UserStatus::LoggedIn;
    frmMain->UpdateTitle();
    EXPECT_EQ(frmMain->Caption().toStdString(), c.title);
    UserLoginStatus = UserStatus::Idle;
    MainWindowHooks() = {};
    LinkSetHooks.getConnectionText = nullptr;
    UserRights.Clear();
}

INSTANTIATE_TEST_SUITE_P(
    Titles, MainTitleTest,
    ::testing::Values(
        TitleCase{"Client", "C001", {}, 0, false, false, "VQSystem R8.80.6 - Client [Trade:127.0.0.1]"},
        TitleCase{"DemoAdministratorWinsOverMarketMaker",
                  "DEMO01",
                  {Right::Administrator, Right::MarketMaker},
                  0,
                  false,
                  false,
                  "VQSystem R8.80.6 - Demo/Administrator [Trade:127.0.0.1]"},
        TitleCase{"MarketMakerWithBusinessDate",
                  "MM01",
                  {Right::MarketMaker},
                  1706688000,
                  false,
                  false,
                  "VQSystem R8.80.6 - Market Maker [Trade:127.0.0.1] (Business Date:2024/01/31)"},
        TitleCase{"RelayBothWays",
                  "C001",
                  {},
                  0,
                  true,
                  true,
                  "VQSystem R8.80.6 - Client [Trade:127.0.0.1] [Master Started] [Client Connected]"}),
    [](const auto& info) { return info.param.name; });

// A price link to a local server that sends and expects heartbeats; the
// program clock is fake and moves 100 s while a question from inside a poll
// step waits for the user.
TEST_F(MainWindowTest, AModalBoxFromAPollKeepsTheLinksAlivePastTheSilenceLimit)
{
    qm::FakeClock clock;
    qm::ScopedClock scopedClock(clock);
    KvtSockSvr server(4);
    server.SetFramed(1);
    server.SetHeartbeat(true, 20);
    server.SetHeartbeatTimeout(true, 60);
    ASSERT_EQ(server.ListenOn("127.0.0.1", 0, 5, kAcceptNonBlocking), 0);
    QTimer serverPoll;
    QObject::connect(&serverPoll, &QTimer::timeout, [&] { server.Poll(); });
    serverPoll.start(2);

    KvtSockCli link;
    link.SetFramed(1);
    link.SetHeartbeat(true, 20);
    link.SetHeartbeatTimeout(true, 60);
    bool ask = false;
    ReplaceLoopStep(TLoopTable::Poll, "PollDataChg", [&] {
        if (std::exchange(ask, false)) {
            qm::ModalInPollScope listed(qm::TModalInPoll::CliPollException);
            MessageBox(QStringLiteral("Send the order?"), QStringLiteral("Confirm"), MB_YESNO);
        }
    });
    Start();
    LinkSlots[kLinkPrice] = &link;
    ASSERT_EQ(link.ConnectHost("127.0.0.1", server.ListenPort(), 0), 0);
    ASSERT_TRUE(Pump([&] { return link.IsConnected() && server.ClientCount() == 1; }));

    int64_t receivedDuringBox = 0;
    onMessageBox = [&] {
        const int64_t before = link.LastReceiveTime();
        for (int second = 0; second < 100; ++second) {
            clock.AdvanceSeconds(1);
            QTest::qWait(10);
        }
        receivedDuringBox = link.LastReceiveTime() - before;
        return int(mrYes);
    };
    ask = true;
    ASSERT_TRUE(Pump([&] { return boxes.size() == 1; }));
    QTest::qWait(20);
    EXPECT_TRUE(link.IsConnected());
    EXPECT_GT(receivedDuringBox, 60) << "the server's heartbeats were read while the box was open";
    ASSERT_EQ(server.ClientCount(), 1);
    EXPECT_TRUE(server.ClientAt(0)->IsConnected());

    LinkSlots[kLinkPrice] = nullptr;
    serverPoll.stop();
}

} // namespace

namespace {

// A window class that registers only after the menus were built.
class TfrmLateWindow : public Form {
    Q_OBJECT

  public:
    explicit TfrmLateWindow(QWidget* owner = nullptr) : Form({.style = FormStyle::MdiChild}, owner) {}
};

TEST_F(MainWindowTest, ItemsOfWindowsNotBuiltAreDisabledUntilTheirClassRegisters)
{
    Start();
    QAction* notBuilt = frmMain->MenuItem("mnuQuickOrderEntry");
    ASSERT_NE(notBuilt, nullptr);
    EXPECT_FALSE(notBuilt->isEnabled());
    EXPECT_EQ(notBuilt->toolTip(), Lang(LANG_ENGLISH, txt::AvailableVersion));
    EXPECT_TRUE(frmMain->MenuItem("mnuClock")->isEnabled());
    SetLanguage(LANG_SIMPLIFIED);
    EXPECT_EQ(notBuilt->toolTip(), Lang(LANG_SIMPLIFIED, txt::AvailableVersion));

    QAction later(QStringLiteral("later"));
    qm::wm::BindOpener(&later, TfrmLateWindow::staticMetaObject.className());
    EXPECT_FALSE(later.isEnabled());
    qm::wm::RegisterWindowClass<TfrmLateWindow>({.needsLogin = false});
    EXPECT_TRUE(later.isEnabled());
    EXPECT_NE(later.toolTip(), Lang(LANG_SIMPLIFIED, txt::AvailableVersion));
}

TEST_F(MainWindowTest, TheScreenLockRefusesAWrongPasswordAndOpensToTheLoginPassword)
{
    SetRegRoot("quelmont");
    SetRegUser("U1@lock.test");
    Start();
    char cipher[512];
    ASSERT_GT(EncryptPassword("Right#1", cipher, sizeof cipher), 0);
    LoginSession.password = cipher;
    frmMain->MenuItem("mnuClock")->trigger();
    frmMain->MenuItem("mnuClock")->trigger();
    ASSERT_EQ(MdiChildCount(), 2);

    std::vector<std::string> typed = {"wrong", "Right#1"};
    std::vector<QString> prompts;
    int openWhileLocked = -1;
    ScopedDialogAnswers lock(DialogAnswers{
        .messageBox =
            [this](const MessageBoxRequest& request) {
                boxes.push_back(request.text);
                return int(mrOk);
            },
        .modalForm =
            [&](Form& form) {
                auto* input = qobject_cast<TfrmInput*>(&form);
                if (!input || typed.empty())
                    return int(mrCancel);
                prompts.push_back(input->lblInput->text());
                openWhileLocked = 0;
                for (const auto& child : MdiChildren())
                    openWhileLocked += child && !child->Closing() && qobject_cast<TfrmClock*>(child.data());
                input->txtInput->setText(QString::fromStdString(typed.front()));
                typed.erase(typed.begin());
                return int(mrOk);
            },
    });
    frmMain->MenuItem("mnuL1D1")->trigger();
    EXPECT_EQ(openWhileLocked, 0) << "the windows close while the desktop is locked";
    EXPECT_EQ(prompts, (std::vector<QString>{QStringLiteral("Password"), QStringLiteral("Password (1/5)")}));
    EXPECT_EQ(boxes, (std::vector<QString>{QStringLiteral("Wrong Password!")}));
    EXPECT_TRUE(frmInput->txtInput->text().isEmpty()) << "no typed password stays in the dialog";
    DeleteLater();
    int clocks = 0;
    for (const auto& child : MdiChildren())
        clocks += child && !child->Closing() && qobject_cast<TfrmClock*>(child.data());
    EXPECT_EQ(clocks, 2) << "the saved windows come back after the unlock";
    SetRegUser("");
}

TEST_F(MainWindowTest, APresetDesktopLoadsAfterItsQuestionAndCancelKeepsTheWindows)
{
    SetRegRoot("quelmont");
    SetRegUser("U1@preset.test");
    const fs::path previous = fs::current_path();
    fs::current_path(dir_);
    Start();
    const auto openClocks = [] {
        int clocks = 0;
        for (const auto& child : MdiChildren())
            clocks += child && !child->Closing() && qobject_cast<TfrmClock*>(child.data());
        return clocks;
    };
    frmMain->MenuItem("mnuClock")->trigger();
    int answer = mrYes;
    onMessageBox = [&answer] { return answer; };
    frmMain->SavePresetDesktop(0);
    // The caption button shows once the preset file exists, for the right it needs.
    frmMain->ApplyUserRights();
    EXPECT_TRUE(frmMain->btnDesktopFuture->isHidden());
    SetRight(Right::Derivatives, true);
    frmMain->ApplyUserRights();
    EXPECT_FALSE(frmMain->btnDesktopFuture->isHidden());
    EXPECT_TRUE(frmMain->btnDesktopOption->isHidden());
    UserRights.Clear();
    frmMain->MenuItem("mnuClock")->trigger();
    ASSERT_EQ(openClocks(), 2);

    answer = mrCancel;
    frmMain->LoadPresetDesktop(0);
    EXPECT_EQ(openClocks(), 2);
    answer = mrNo; // load without saving the current desktop first
    frmMain->LoadPresetDesktop(0);
    DeleteLater();
    EXPECT_EQ(openClocks(), 1);
    fs::current_path(previous);
    SetRegUser("");
}

} // namespace

#include "Mainwin_test.moc"

namespace {

// The cloud client stamps its downloads with the business date and falls
// back on the trade server's web-API link: both reach it from the shell.
TEST_F(MainWindowTest, TheCloudClientReadsTheBusinessDateAndTheTradeServersWebApiLink)
{
    Start();
    const int32_t savedDate = BusinessDate;
    BusinessDate = 20261214;
    ASSERT_TRUE(CloudHooks.businessDate);
    EXPECT_EQ(CloudHooks.businessDate(), 1797177600) << "local midnight in Hong Kong";
    EXPECT_FALSE(qm::DownloadIsCurrent(1797177600 - 86400)) << "fetched the day before";
    EXPECT_TRUE(qm::DownloadIsCurrent(1797177600));
    OnWebCategory("https://webapi.example/", 4);
    ASSERT_TRUE(CloudHooks.tradeWebApiLink);
    EXPECT_EQ(CloudHooks.tradeWebApiLink(), "https://webapi.example/");
    BusinessDate = savedDate;
    WebCategoryLinks[4].clear();
    CloudHooks = {};
}

} // namespace

namespace {

// The login reads the user's options again, and with them the desktop
// colours every grid paints with: without them the grids paint black.
TEST_F(MainWindowTest, TheLoginReadsTheUserOptionsWithTheDesktopColours)
{
    Start();
    DesktopColors = {};
    ASSERT_TRUE(LoginMainHooks.setUserRegistryName && LoginMainHooks.readOrderOptions);
    LoginMainHooks.setUserRegistryName("USER01");
    LoginMainHooks.readOrderOptions();
    EXPECT_EQ(qm::gui::ToQColor(DesktopColors.background), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(qm::gui::ToQColor(DesktopColors.priceGrid.colors[4]), QColor(192, 192, 192)) << "header";
    EXPECT_EQ(qm::gui::ToQColor(DesktopColors.bid), QColor(0, 0, 255));
}

// The shell fills only its own option hooks: the price-deviation table the
// order windows hooked in before the shell still loads with the user's options.
TEST_F(MainWindowTest, TheShellKeepsTheOptionHooksOfFoldersInstalledBeforeIt)
{
    int prodDevLoads = 0;
    OptionHooks().prodDevLoad = [&prodDevLoads] { ++prodDevLoads; };
    Start();
    DesktopColors = {};
    LoginMainHooks.setUserRegistryName("USER01");
    LoginMainHooks.readOrderOptions();
    OptionHooks().prodDevLoad = nullptr;
    EXPECT_EQ(prodDevLoads, 1);
    EXPECT_EQ(qm::gui::ToQColor(DesktopColors.bid), QColor(0, 0, 255)) << "the shell's own hooks ran too";
}

// The trade login hands the user's rights to the menus: an item shows by its
// rule, not by how it started.
TEST_F(MainWindowTest, TheLoginAppliesTheUsersRightsToTheMenus)
{
    Start();
    ASSERT_TRUE(LoginMainHooks.broadcastUserLogin);
    const auto shown = [](const char* item) { return frmMain->MenuItem(item)->isVisible(); };
    UserRights.Clear();
    SetRight(Right::DdePrice, true); // DDE prices
    LoginMainHooks.broadcastUserLogin();
    EXPECT_TRUE(shown("mnuProgramTradeMenu"));
    EXPECT_TRUE(shown("mnuProgramPrice"));
    EXPECT_FALSE(shown("mnuProgramOrder"));
    EXPECT_FALSE(shown("mnuFinanInspector")) << "an administrator's item";
    UserRights.Clear();
    LoginMainHooks.broadcastUserLogin();
    EXPECT_FALSE(shown("mnuProgramTradeMenu"));
}

} // namespace

namespace {

// Leaving the program logs the user out, and that logout keeps the open
// windows as the desktop of the next run.
TEST_F(MainWindowTest, LeavingTheProgramKeepsTheOpenWindowsForTheNextRun)
{
    SetRegRoot("quelmont");
    SetRegUser("U1@exit.test");
    Start();
    frmMain->MenuItem("mnuClock")->trigger();
    LinkSetHooks.userLogout = UserLogout;
    UserLoginStatus = UserStatus::LoggedIn;
    exitAnswer = mrYes;
    EXPECT_TRUE(frmMain->Close());
    DeleteLater();
    {
        TRegIniPtr user = OpenUserIni();
        ASSERT_TRUE(user);
        EXPECT_EQ(user->ReadString(kDesktopSection, "Count", "<none>"), "1");
    }
    LinkSetHooks.userLogout = nullptr;
    UserLoginStatus = UserStatus::Idle;
    SetRegUser("");
}

} // namespace
