// Users logging in one after the other in one run of the program: each
// login shows what the same user's login shows in a program just started,
// whatever the users before it had or did (their rights, their menus, the
// chart catalogue, their notices), and a login to a restarted broker shows
// the day that broker held before.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Folders.h"
#include "base/registry/Regtestdir.h"
#include "base/seam/Installation.h"
#include "charts/Newvqchart.h"
#include "charts/ui/Chartcategorypanel.h"
#include "charts/ui/Chartframe.h"
#include "charts/ui/Chartwindows.h"
#include "core/Brokerlist.h"
#include "core/Commonio.h"
#include "core/Kvtsslsock.h"
#include "core/Options.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Replymsg.h"
#include "links/Tccdata.h"
#include "platform/gui/Form.h"
#include "platform/gui/Registry.h"
#include "session/Cloudstate.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Sessionreset.h"
#include "shell/Mainloop.h"
#include "shell/ui/Autoforms.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Popupmsg.h"
#include "shell/ui/Windowfactory.h"
#include "tests/app/Programfixture.h"
#include "tests/integration/Simbroker.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Simprocess.h"
#include "tests/support/Testpki.h"

namespace {

constexpr int kReloginWaitSeconds = 60;

struct ReloginUser {
    const char* id;
    const char* password;
    bool opensAccount; // the broker opens an account at the login
};

const ReloginUser kReloginSingle1{"SINGLE1", "single1", true};
const ReloginUser kReloginDealer1{"DEALER1", "dealer1", false};
const ReloginUser kReloginDemo1{"DEMO1", "demo1", true};
const ReloginUser kReloginAe1{"AE1", "ae1", false};

// What a logged-in user sees of the program: the main menu's entries that
// show (with whether they can be chosen), the account the windows show and
// the catalogue groups of a new chart window 3's category panel.
struct ProgramView {
    std::vector<std::string> menu;
    std::string account;
    std::vector<std::string> chartGroups;
    bool operator==(const ProgramView&) const = default;
};

void ListShownMenu(const QList<QAction*>& actions, const std::string& path, std::vector<std::string>& out)
{
    for (QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const std::string entry = path + "/" + action->text().toStdString();
        out.push_back(entry + (action->isEnabled() ? "" : " (disabled)"));
        if (QMenu* menu = action->menu())
            ListShownMenu(menu->actions(), entry, out);
    }
}

std::ostream& operator<<(std::ostream& out, const ProgramView& view)
{
    out << "account " << view.account << "; chart groups";
    for (const std::string& group : view.chartGroups)
        out << " [" << group << "]";
    out << "; menu";
    for (const std::string& entry : view.menu)
        out << " [" << entry << "]";
    return out;
}

// The program with its main loop and the demo broker (trade server and web
// services, the web service as the login profile's cloud link), started
// anew by Start as a user starts the program, and nobody logged in.
class ReloginProgram : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        cert_ = pki_.IssueLoopbackServer();
        SetBrokerCaFile(pki_.CaFile().c_str());
        commands_ = settings_.Path() + "/sim-commands.txt";
        ASSERT_NO_FATAL_FAILURE(StartBroker());
        InstallProgramOnce();
        programArea_ = qm::gui::MdiArea();
        area_.resize(1200, 800);
        area_.show();
        qm::gui::SetMdiArea(&area_);
        // One data folder for every start: the caches stay, as on a user's computer.
        SetDataFolder(settings_.Path());
        Start();
    }
    void TearDown() override
    {
        Stop();
        qm::gui::SetMdiArea(programArea_);
        SetBrokerCaFile("");
        CloudState = cloudBefore_;
        DownloadStamps = stampsBefore_;
        BrokerListNeeded = brokerListNeededBefore_;
    }

    // The program as it starts: its state, its hooks and its main loop new,
    // the cloud probes due after the first login, as reading the machine's
    // settings at start makes them.
    void Start()
    {
        qm::testing::ResetSession();
        qm::testing::ResetCloudState();
        LoginStatusSink = &dialog_;
        installed_ = std::make_unique<qm::Installation>();
        InstallFolders(*installed_);
        MainLoopInit();
        CloudState.cloudLinks[0] = cloudLink_;
        CloudState.probeRerun = true;
    }
    void Stop()
    {
        for (int i = qm::gui::MdiChildCount() - 1; i >= 0; --i)
            qm::gui::MdiChildAt(i)->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClosePopupMsg();
        MainLoopFree();
        installed_.reset();
        LoginStatusSink = nullptr;
        qm::testing::ResetSession();
    }

    // The broker started with the demo's data and an empty command file, its
    // trade server's address and its web service's link noted.
    void StartBroker()
    {
        std::ofstream(commands_).flush();
        sim_ = std::make_unique<qm::testsupport::SimProcess>(
            QM_SIM_PROGRAM,
            std::vector<std::string>{"--data", QM_SIM_DEMO_DATA, "--cert", cert_.certFile, "--key",
                                     cert_.keyFile, "--trade-port", "0", "--web-port", "0", "--price-rate",
                                     "0", "--commands", commands_});
        unsigned port = 0;
        const std::string line = sim_->ReadLine();
        ASSERT_EQ(std::sscanf(line.c_str(), "quelmont-sim listening trade=127.0.0.1:%u", &port), 1) << line;
        host_ = "127.0.0.1:" + std::to_string(port);
        const size_t web = line.find(" web=");
        ASSERT_NE(web, std::string::npos) << line;
        cloudLink_ = "https://" + line.substr(web + 5, line.find(' ', web + 5) - web - 5);
    }
    // The broker stopped and started again, as an operator restarts it.
    void RestartBroker()
    {
        sim_.reset();
        ASSERT_NO_FATAL_FAILURE(StartBroker());
        CloudState.cloudLinks[0] = cloudLink_;
    }

    // The login dialog's Login press for `user`, then the main loop until the
    // user (and the account the broker opens) is logged in.
    void LogIn(const ReloginUser& user)
    {
        if (LoginMainHooks.resetSessionData)
            LoginMainHooks.resetSessionData();
        char password[32];
        std::snprintf(password, sizeof password, "%s", user.password);
        SetLoginHosts(host_.c_str(), "", "", user.id, password, false, false, "", -1, false);
        LoginRequest = kLoginRequestPending;
        ASSERT_TRUE(Poll([&user] {
            return UserLoginStatus == UserStatus::LoggedIn &&
                   (!user.opensAccount || AccLoginStatus == AccStatus::Accessed);
        })) << user.id
            << " logs in";
    }
    // The profiles and the catalogue follow the login.
    void LogInWithCatalogue(const ReloginUser& user)
    {
        ASSERT_NO_FATAL_FAILURE(LogIn(user));
        ASSERT_TRUE(Poll([] { return CataGroupDataList && CataGroupDataList->Count() > 0; }))
            << user.id << "'s chart catalogue";
    }
    // File > Logout, then the main loop until the broker has answered.
    void LogOut()
    {
        frmMain->MenuItem("mnuLogout")->trigger();
        ASSERT_TRUE(Poll([] {
            return UserLoginStatus == UserStatus::LoggedOut || UserLoginStatus == UserStatus::Idle;
        })) << "the logout";
    }

    // A line for the sim's command file (sim/Simcommand.h).
    void SimCommand(const std::string& line) const
    {
        std::ofstream file(commands_, std::ios::app);
        file << line << '\n';
    }
    static bool PopupShows(const char* text)
    {
        return frmPopupMsg && frmPopupMsg->isVisible() &&
               frmPopupMsg->lblText->text() == QString::fromUtf8(text);
    }

    static ProgramView View()
    {
        ProgramView view;
        ListShownMenu(frmMain->MainMenu1->actions(), "", view.menu);
        view.account.assign(ClientAcc.AccNo, strnlen(ClientAcc.AccNo, sizeof ClientAcc.AccNo));
        TChartFrame* frame = ChartFrameOf(qm::wm::OpenWindow("TfrmNewVQChart3"));
        if (frame && frame->CategoryShown()) {
            const QComboBox* groups = frame->Category()->GroupBox();
            for (int i = 0; i < groups->count(); ++i)
                view.chartGroups.push_back(groups->itemText(i).toStdString());
        }
        if (frame)
            frame->Window().Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return view;
    }

    static bool Poll(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done,
            [] {
                MainLoopPoll();
                MainLoopReqPoll();
                QCoreApplication::processEvents();
            },
            kReloginWaitSeconds);
    }

    const TCloudState cloudBefore_ = CloudState;
    const TDownloadStamps stampsBefore_ = DownloadStamps;
    const int32_t brokerListNeededBefore_ = BrokerListNeeded;
    qm::testing::TempSettingsDir settings_;
    qm::testsupport::TestPki pki_;
    qm::testsupport::TestCert cert_;
    std::unique_ptr<qm::testsupport::SimProcess> sim_;
    std::unique_ptr<qm::Installation> installed_;
    std::string commands_;
    std::string host_;
    std::string cloudLink_;
    qm::testsupport::QuietLoginDialog dialog_;
    QMdiArea area_;
    QMdiArea* programArea_ = nullptr;
};

// The chart catalogue goes with the logout; the next user's login brings it
// back, from the cache the first one left.
TEST_F(ReloginProgram, TheNextUsersLoginListsTheChartCatalogueAgain)
{
    ASSERT_NO_FATAL_FAILURE(LogInWithCatalogue(kReloginSingle1));
    ASSERT_EQ(CataGroupDataList->Count(), 2);
    ASSERT_NO_FATAL_FAILURE(LogOut());
    EXPECT_EQ(CataGroupDataList->Count(), 0);
    ASSERT_NO_FATAL_FAILURE(LogInWithCatalogue(kReloginDemo1));
    EXPECT_EQ(View().chartGroups,
              (std::vector<std::string>{"Index Futures & Options", "Hong Kong Securities"}));
}

// File > Login while logged in says so; the logout takes that notice away,
// on show or waiting, and leaves the broker's message to be read.
TEST_F(ReloginProgram, TheLogoutClosesTheStillLoggedInNoticeButNotTheBrokersMessage)
{
    constexpr const char* kStillLoggedIn = "Still logged in, please logout first!";
    constexpr const char* kBrokers = "Trading halts at 12:00";
    ASSERT_NO_FATAL_FAILURE(LogIn(kReloginAe1));
    // What the login put on show is not this test's.
    ClosePopupMsg();
    frmMain->MenuItem("mnuLogin")->trigger();
    ASSERT_TRUE(Poll([&] { return PopupShows(kStillLoggedIn); }));
    SimCommand(std::string("message 7 1 ") + kBrokers);
    ASSERT_TRUE(Poll([] { return frmPopupMsg->QueueCount() == 1; })) << "the broker's message waits";
    frmMain->MenuItem("mnuLogin")->trigger();
    ASSERT_EQ(frmPopupMsg->QueueCount(), 2);
    ASSERT_NO_FATAL_FAILURE(LogOut());
    EXPECT_TRUE(Poll([&] { return PopupShows(kBrokers); }));
    EXPECT_EQ(frmPopupMsg->AckNumber(), 7);
    EXPECT_EQ(frmPopupMsg->QueueCount(), 0);
}

// The chart of the program's mdi area that a window of `windowClass` holds; null without one.
TChartFrame* ReloginChartOf(const char* windowClass)
{
    for (int i = qm::gui::MdiChildCount() - 1; i >= 0; --i)
        if (qm::gui::Form* window = qm::gui::MdiChildAt(i);
            window && window->isVisible() && std::strcmp(window->metaObject()->className(), windowClass) == 0)
            return ChartFrameOf(window);
    return nullptr;
}

// In Simple Style the desktop of the single window is its own: the chart it
// opens at the next login shows the product it showed at the logout.
TEST_F(ReloginProgram, TheSimpleStylesChartKeepsItsProductThroughALogoutAndLogin)
{
    LoginSettings.singleMode = true;
    ASSERT_NO_FATAL_FAILURE(LogIn(kReloginDemo1));
    ASSERT_TRUE(Poll([] { return ReloginChartOf("TfrmNewVQChart3") != nullptr; }))
        << "the single window's chart";
    TChartFrame* frame = ReloginChartOf("TfrmNewVQChart3");
    frame->ProductBox()->setText(QStringLiteral("HSIZ6"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(frame->ProductBox(), &press);
    ASSERT_TRUE(Poll([frame] { return frame->Chart()->ProdCode == "HSIZ6"; })) << "the chart's product";
    ASSERT_NO_FATAL_FAILURE(LogOut());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(ReloginChartOf("TfrmNewVQChart3"), nullptr);
    ASSERT_NO_FATAL_FAILURE(LogIn(kReloginDemo1));
    EXPECT_TRUE(Poll([] {
        const TChartFrame* chart = ReloginChartOf("TfrmNewVQChart3");
        return chart && chart->Chart()->ProdCode == "HSIZ6";
    })) << "the product the chart showed at the logout";
}

// Three users in turn in one program each see what they see in a program
// just started.
TEST_F(ReloginProgram, EachUserInTurnSeesWhatAFreshProgramShowsThem)
{
    const ReloginUser* users[] = {&kReloginSingle1, &kReloginDealer1, &kReloginDemo1};
    std::vector<ProgramView> fresh;
    for (const ReloginUser* user : users) {
        Stop();
        Start();
        ASSERT_NO_FATAL_FAILURE(LogInWithCatalogue(*user));
        fresh.push_back(View());
        ASSERT_NO_FATAL_FAILURE(LogOut());
    }
    Stop();
    Start();
    for (size_t i = 0; i < std::size(users); ++i) {
        ASSERT_NO_FATAL_FAILURE(LogInWithCatalogue(*users[i]));
        EXPECT_EQ(View(), fresh[i]) << users[i]->id << " after " << (i == 0 ? "the start" : users[i - 1]->id);
        ASSERT_NO_FATAL_FAILURE(LogOut());
    }
}

// The pop-ups the broker's replies and trades would show.
class ReloginPopups : public TReplyMsgHost {
  public:
    void QueueMessage(std::string_view text, std::string_view, int32_t, int32_t, int32_t) override
    {
        texts.emplace_back(text);
    }
    bool Shown(const std::string& part) const
    {
        return std::any_of(texts.begin(), texts.end(),
                           [&part](const std::string& text) { return text.find(part) != std::string::npos; });
    }
    std::vector<std::string> texts;
};

// The AE's copy of the trade of `orderNo`; false while there is none.
bool FindAeTrade(int32_t orderNo, TTradeLogData& found)
{
    for (int32_t i = 0; AeTradeList && i < AeTradeList->Count(); ++i)
        if (const TTradeLogData* trade = AeTradeList->At(i); trade->Order.OrderNo == orderNo) {
            found = *trade;
            return true;
        }
    return false;
}

// A restarted broker holds the day it held: DEMO2's buy done earlier in the
// day comes back to its AE as the trade it was, not as a new "Done Trade",
// also once the market reaches that buy's price again.
TEST_F(ReloginProgram, ARestartedBrokersTradeOfTheDayIsNoNewTradeAtTheRelogin)
{
    constexpr int32_t kSeededBuy = 1005; // DEMO2's 0005.HK B 400 @ 62.500
    // The market comes to the buy's price, as the demo's price walk takes it.
    const std::string marketAtTheBuy = "last 0005.HK 62450";
    ReloginPopups popups;
    const qm::SeamToken popupsToken = ReplyMsgHost.Install(popups);
    ASSERT_NO_FATAL_FAILURE(LogIn(kReloginAe1));
    SimCommand(marketAtTheBuy);
    TTradeLogData before{};
    ASSERT_TRUE(Poll([&before] { return FindAeTrade(kSeededBuy, before); })) << "the AE's copy of the buy";
    ASSERT_NO_FATAL_FAILURE(LogOut());

    ASSERT_NO_FATAL_FAILURE(RestartBroker());
    popups.texts.clear();
    ASSERT_NO_FATAL_FAILURE(LogIn(kReloginAe1));
    SimCommand(marketAtTheBuy);
    TTradeLogData after{};
    ASSERT_TRUE(Poll([&after] { return FindAeTrade(kSeededBuy, after); }))
        << "the AE's copy after the restart";
    EXPECT_EQ(after.TradeNo, before.TradeNo);
    EXPECT_EQ(after.Time, before.Time);
    EXPECT_FALSE(popups.Shown("Done Trade"));
}

} // namespace
