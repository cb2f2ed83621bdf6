// What the program's installation connects for the folders without windows
// of their own in the program yet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "accounts/ui/Install.h"
#include "accounts/ui/Mgncallbox.h"
#include "app/Folders.h"
#include "base/seam/Installation.h"
#include "charts/Chartport.h"
#include "core/Commondata.h"
#include "core/Datachgsteps.h"
#include "core/Install.h"
#include "core/Loopsteps.h"
#include "core/Options.h"
#include "ctp/Install.h"
#include "ctp/ui/Ctpmultimsg.h"
#include "ctp/ui/Install.h"
#include "dealer/Install.h"
#include "dealer/ui/Install.h"
#include "links/Clicall.h"
#include "links/Install.h"
#include "links/Mcclink.h"
#include "links/Tcclink.h"
#include "options/ui/Install.h"
#include "orders/Install.h"
#include "orders/ui/Install.h"
#include "orders/ui/Oddlottradebox.h"
#include "orders/ui/Orderchange3.h"
#include "platform/gui/Form.h"
#include "prices/ui/Install.h"
#include "session/Install.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/ui/Install.h"
#include "shell/Install.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Install.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Prefer.h"
#include "shell/ui/Sharedwindows.h"
#include "strategy/Install.h"
#include "strategy/ui/Install.h"
#include "tests/app/Programfixture.h"

namespace {

// The chart engine asks the login for the chart data service: nothing until
// the trade server gave the chart link, then that address and the user.
TEST(FolderInstalls, TheChartsAskTheLoginForTheChartLinkAndTheUser)
{
    InstallProgramOnce();
    const TLoginSession saved = LoginSession;
    LoginSession = {};
    std::snprintf(LoginSession.userId, sizeof LoginSession.userId, "DEMO1");
    std::snprintf(LoginSession.chartHost, sizeof LoginSession.chartHost, "https://chart.example");
    EXPECT_EQ(ChartLinkHost->ChartDataUrl(), "");
    LoginSession.chartLinkReceived = true;
    EXPECT_EQ(ChartLinkHost->ChartDataUrl(), "https://chart.example");
    EXPECT_EQ(ChartLinkHost->UserId(), "DEMO1");
    LoginSession = saved;
}

// Key and mouse input in any window, not only in the windows that note it
// themselves, counts as the user's action for the idle limit.
TEST(FolderInstalls, InputInAnyWindowKeepsTheUserActive)
{
    InstallProgramOnce();
    qm::gui::Form window({.style = qm::gui::FormStyle::TopLevel});
    window.Show();
    struct Case {
        const char* what;
        void (*input)(QWindow*);
    } const cases[] = {
        {"a key", [](QWindow* window) { QTest::keyClick(window, Qt::Key_A); }},
        {"a click", [](QWindow* window) { QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, 5)); }},
    };
    for (const Case& c : cases) {
        // An action just reported: the next one waits for the report timer.
        IdleTime.Init();
        IdleTime.NoteAction();
        ASSERT_FALSE(IdleTime.IsActionPending());
        c.input(window.windowHandle());
        EXPECT_TRUE(IdleTime.IsActionPending()) << c.what;
    }
    IdleTime.Init();
}

// A failed chart load is told once however many windows fail at it, and
// again once a chart asks for the product anew.
TEST(FolderInstalls, AChartsFailedLoadIsToldOnceUntilTheProductIsAskedForAgain)
{
    InstallProgramOnce();
    ChartFailureNotices->Asked("NOSUCH1");
    ChartFailureNotices->Asked("NOSUCH2");
    EXPECT_TRUE(ChartFailureNotices->Tell("NOSUCH1"));
    EXPECT_FALSE(ChartFailureNotices->Tell("NOSUCH1"));
    EXPECT_TRUE(ChartFailureNotices->Tell("NOSUCH2")) << "another product is other news";
    ChartFailureNotices->Asked("NOSUCH1");
    EXPECT_TRUE(ChartFailureNotices->Tell("NOSUCH1"));
    ChartFailureNotices->Asked("NOSUCH1");
    ChartFailureNotices->Asked("NOSUCH2");
}

// A folder's installation installs its consumer on the seams that took the
// place of the setters below it, and takes it away again when it goes, each
// time it is made.
TEST(FolderInstalls, AFoldersSeamConsumersGoWithItsInstallation)
{
    InstallProgramOnce();
    struct Case {
        const char* seam;
        void (*install)(qm::Installation&);
    };
    const Case cases[] = {
        {"RegistryErrorSink", InstallCore},         {"BrokerListDecoder", InstallSession},
        {"OrdTradeLogSink", InstallAccountsUi},     {"OptionPayOutOpener", InstallOptionsUi},
        {"PriceRequestErrorSink", InstallCtpUi},    {"ClosePosLines", InstallOrdersUi},
        {"DataChgWindows", InstallShellUi},         {"BookDialogs", InstallAccountsUi},
        {"AccBoxLogoPane", InstallAccountsUi},      {"PreferPriceDeviationTable", InstallOrdersUi},
        {"PreferWebHelp", InstallShellUi},          {"PreferDisclaimer", InstallShellUi},
        {"TradeDialogs", InstallAccountsUi},        {"IdleHost", InstallShellUi},
        {"AccBoxTradeTab", InstallAccountsUi},      {"OrderQueueQuestions", InstallOrdersUi},
        {"OrderApprovalQuestion", InstallOrders},   {"AccountDialogs", InstallAccountsUi},
        {"LimitChangeDialog", InstallDealerUi},     {"MarginAlertLists", InstallDealerUi},
        {"MarginCallWindows", InstallAccountsUi},   {"CutMarginLog", InstallAccountsUi},
        {"SwitchProfileHosts", InstallSessionUi},   {"SwitchMenuRights", InstallShellUi},
        {"SessionEndGuard", InstallPricesUi},       {"OrderDialogs", InstallOrdersUi},
        {"TargetPosSender", InstallOrders},         {"OddLotSender", InstallOrders},
        {"SwitchSystemLogout", InstallSession},     {"ChallengeDialog", InstallSessionUi},
        {"ChallengeNote", InstallShellUi},          {"ServerNavRequests", InstallSession},
        {"ServerNavStatus", InstallShellUi},        {"ServerNavProfile", InstallSessionUi},
        {"AccountSessionLists", InstallAccountsUi}, {"MarginSessionLists", InstallDealer},
        {"StoredOrderSession", InstallStrategyUi},  {"SpreadPairSession", InstallCtp},
        {"QpcBroadcasts", InstallShellUi},          {"QpcFeedStores", InstallLinks},
        {"ProductQueryReplies", InstallPricesUi},   {"MarginCallListOpeners", InstallAccountsUi},
        {"LoginHandlersAttach", InstallSession},    {"TradeServicesAttach", InstallShell},
        {"StrategyEngineAttach", InstallStrategy},  {"OddLotWindowAttach", InstallOrdersUi},
        {"DesktopModes", InstallShellUi},
    };
    for (const Case& c : cases) {
        const qm::SeamBase* seam = qm::FindSeam(c.seam);
        ASSERT_NE(seam, nullptr) << c.seam;
        EXPECT_EQ(seam->ConsumerCount(), 1u) << c.seam << ": the program's";
        for (int round = 0; round < 2; ++round) {
            qm::Installation folder;
            c.install(folder);
            EXPECT_EQ(seam->ConsumerCount(), 2u) << c.seam;
        }
        EXPECT_EQ(seam->ConsumerCount(), 1u) << c.seam;
    }
}

// A hook as the test handles it, whatever its signature: what it holds is
// kept when the slot is made and put back by `restore`.
struct HookSlot {
    std::function<bool()> isSet;
    std::function<void()> clear;
    std::function<void()> restore;
};

template <class Hook> HookSlot SlotOf(Hook& hook)
{
    return {[&hook] { return bool(hook); }, [&hook] { hook = nullptr; },
            [&hook, held = hook] { hook = held; }};
}

// A hook a folder's installation sets, with that install function.
struct HookCase {
    const char* hook;
    HookSlot slot;
    void (*install)(qm::Installation&);
};

// Installs each case's folder beside the program's with the hook emptied:
// the installation sets it and empties it again when it goes; the hook then
// gets back what it held.
void ExpectEachHookGoesWithItsInstallation(std::initializer_list<HookCase> cases)
{
    for (const HookCase& c : cases) {
        c.slot.clear();
        {
            qm::Installation folder;
            c.install(folder);
            EXPECT_TRUE(c.slot.isSet()) << c.hook;
        }
        EXPECT_FALSE(c.slot.isSet()) << c.hook << " left behind";
        c.slot.restore();
    }
}

// A folder's installation sets the hooks it sets directly (the main window's
// questions) and gives them back what they held when it goes.
TEST(FolderInstalls, AFoldersHooksGoBackToWhatTheyHeldWithItsInstallation)
{
    InstallProgramOnce();
    const HookCase ctpSpread{"ctpSpreadOrdersWorking", SlotOf(MainWindowHooks().ctpSpreadOrdersWorking),
                             InstallCtpUi};
    ASSERT_TRUE(ctpSpread.slot.isSet()) << ctpSpread.hook << ": the program's";
    ExpectEachHookGoesWithItsInstallation({ctpSpread});
}

// A hook that calls into an object its installation keeps must not outlive
// it: left set, it would call an object already gone. (Other tests' session
// resets empty the login's hooks, so the program's may be unset here.)
TEST(FolderInstalls, AHookReachingAnInstallationsObjectGoesWithIt)
{
    InstallProgramOnce();
    ExpectEachHookGoesWithItsInstallation({
        {"setServerTimeOffset", SlotOf(LoginLinkHooks.setServerTimeOffset), InstallShellUi},
        {"mgnCallListLoad", SlotOf(MccHooks().mgnCallListLoad), InstallDealer},
        {"checkRelogin", SlotOf(LoginLinkHooks.checkRelogin), InstallSession},
        {"loginReqPoll", SlotOf(LinkSetHooks.loginReqPoll), InstallSession},
    });
}

template <class Event> size_t EntryPointCount(qm::wm::WindowClass windowClass)
{
    const auto* handlers = qm::wm::EntryPoints<Event>::Of(windowClass);
    return handlers ? handlers->size() : 0;
}

// The program's tables as a test can compare them: each step table's steps
// in their calling order, with how often each is registered; the trade
// link's routes; the option rows; the preference pages; the shared windows
// in their order, with how often each is added, and the names the
// broadcasts reach; the margin-call window's entry points; the futures
// message windows; the order dialogs and the shared order tickets.
struct ProgramTables {
    std::vector<std::vector<std::pair<std::string, size_t>>> steps;
    std::vector<std::pair<int, int>> tradeRoutes;
    std::vector<std::string> optionRows;
    std::vector<std::string> preferPages;
    std::vector<std::pair<std::string, size_t>> sharedWindows;
    std::vector<std::string> reachedSharedWindows;
    std::vector<size_t> marginCallAnswers;
    size_t futuresMessageWindows = 0;
    size_t orderDialogs = 0;
    std::vector<const qm::gui::Form*> sharedTickets;

    bool operator==(const ProgramTables&) const = default;

    static ProgramTables Now()
    {
        ProgramTables tables;
        using qm::loop::TLoopTable;
        std::vector<const qm::TStepTable*> stepTables{&DataChgModuleSteps(), &DataChgSharedSteps()};
        for (TLoopTable table : {TLoopTable::Init, TLoopTable::Poll, TLoopTable::RequestPoll,
                                 TLoopTable::Free, TLoopTable::KeepAlive})
            stepTables.push_back(&qm::loop::Table(table));
        for (const qm::TStepTable* table : stepTables) {
            auto& steps = tables.steps.emplace_back();
            for (const std::string& name : table->Names())
                steps.emplace_back(name, table->Registrations(name));
        }
        for (const TTccLink::TRouteKey& route : TTccLink::Routes())
            tables.tradeRoutes.emplace_back(route.msgClass, route.id);
        ForEachOptionRow([&tables](const TOptionRow& row) {
            tables.optionRows.push_back(std::string(row.section) + '/' + row.name);
        });
        tables.preferPages = PreferPageNames();
        for (const qm::wm::TSharedWindowEntry& entry : qm::wm::SharedWindows())
            tables.sharedWindows.emplace_back(entry.name, entry.installations);
        tables.reachedSharedWindows = qm::wm::ReachedSharedWindows();
        const qm::wm::WindowClass marginCall = qm::wm::ClassOf<TfrmMgnCallAccBox>();
        tables.marginCallAnswers = {EntryPointCount<qm::wm::PollDataChgEvent>(marginCall),
                                    EntryPointCount<qm::wm::DisplaySettingsEvent>(marginCall),
                                    EntryPointCount<qm::wm::LanguageEvent>(marginCall),
                                    EntryPointCount<qm::wm::SaveDesktopEvent>(marginCall),
                                    EntryPointCount<qm::wm::LoadDesktopEvent>(marginCall)};
        tables.futuresMessageWindows = frmMain->findChildren<TfrmMultiMsg*>().size();
        for (QWidget* widget : QApplication::topLevelWidgets())
            tables.orderDialogs += qobject_cast<TfrmOrderChange3*>(widget) != nullptr ||
                                   qobject_cast<TfrmOddLotTrade*>(widget) != nullptr;
        for (const char* name : {"MarketOrderEntry", "TargetPositionEntry"})
            tables.sharedTickets.push_back(qm::wm::SharedWindow(name));
        return tables;
    }
};

void PrintTo(const ProgramTables& tables, std::ostream* out)
{
    for (const auto& steps : tables.steps) {
        *out << "\n  steps:";
        for (const auto& [step, registrations] : steps)
            *out << ' ' << step << 'x' << registrations;
    }
    *out << "\n  trade routes:";
    for (const auto& [msgClass, id] : tables.tradeRoutes)
        *out << ' ' << msgClass << '/' << id;
    *out << "\n  option rows:";
    for (const std::string& row : tables.optionRows)
        *out << ' ' << row;
    *out << "\n  preference pages:";
    for (const std::string& page : tables.preferPages)
        *out << ' ' << page;
    *out << "\n  shared windows:";
    for (const auto& [name, installations] : tables.sharedWindows)
        *out << ' ' << name << 'x' << installations;
    *out << "\n  reached shared windows:";
    for (const std::string& name : tables.reachedSharedWindows)
        *out << ' ' << name;
    *out << "\n  margin-call window's entry points:";
    for (size_t count : tables.marginCallAnswers)
        *out << ' ' << count;
    *out << "\n  futures message windows: " << tables.futuresMessageWindows;
    *out << "\n  order dialogs: " << tables.orderDialogs << "\n  shared tickets:";
    for (const qm::gui::Form* ticket : tables.sharedTickets)
        *out << ' ' << ticket;
}

// Every folder installed beside the program and taken away again, twice in
// one process, leaves the program's tables as they were.
TEST(FolderInstalls, EveryFolderInstalledAgainAndTakenAwayLeavesTheProgramsTables)
{
    InstallProgramOnce();
    const ProgramTables before = ProgramTables::Now();
    for (int round = 0; round < 2; ++round) {
        {
            qm::Installation again;
            InstallFolders(again);
            EXPECT_NE(ProgramTables::Now(), before) << "nothing installed again, round " << round;
        }
        EXPECT_EQ(ProgramTables::Now(), before) << "taken away, round " << round;
    }
}

} // namespace

// A call to exit() while the program stands (the web engine makes one when
// it cannot start its sandbox) ends the process without a crash: nothing the
// program installed is taken back from a table the exit already destroyed.
// The process that exits is a fresh run of this program, so that its tables
// are made after the program's installation, as in a run of its own.
TEST(FolderInstallsDeathTest, ExitWhileTheProgramStandsEndsTheProcessCleanly)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InstallProgramOnce();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}
