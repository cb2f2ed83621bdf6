/*
 * Drives the main loop's entry points against step tables of its own. The fixture empties the real
 * tables and fills them with steps that only append their name to `trace`, so a test calls one
 * loop function and compares the trace with the order it expects. A test that needs a failure, a
 * wake or a nested call swaps one step for its own by name. Failures are checked through the log
 * files in a temporary data folder and through the fatal flag. Time comes from a fake clock that
 * moves only when a test advances it, and the link tests use real sockets on the local host.
 */
#include "shell/Mainloop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Httport.h"
#include "core/Kvtsockcli.h"
#include "core/Kvtsocksvr.h"
#include "links/Clicall.h"
#include "tests/support/Programstate.h"

namespace {

namespace fs = std::filesystem;

using namespace qm::loop;

// Each table holds a few steps that record their names; a test makes one of
// them throw. The first poll step is the links' poll.
class MainLoopTest : public qm::testsupport::ProgramStateTest {
  protected:
    // The tables are emptied before the recorders go in; otherwise the program's real steps would
    // run beside them and every trace comparison would fail.
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's log
        // files, which LogText reads as a whole.
        dir_ = fs::temp_directory_path() / ("mainloop_test_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        SetDataFolder(dir_.string());
        qm::testing::ResetCommonio();
        qm::testing::ClearMainLoopSteps();
        // Takes the table's own add function as a parameter, so one helper serves all four tables.
        // The step keeps the bare `name` pointer, so a name must outlive the table entry; string
        // literals and constants do.
        auto add = [this](auto addStep, const char* name, qm::TStepPlace place) {
            addStep(installed_, name, std::move(place), [this, name] { trace.push_back(name); });
        };
        add(AddInitStep, "ReadSettings", {.first = true});
        // Every `follows` names the step just before it, so the tables have exactly one valid
        // order and the tests can compare whole traces.
        add(AddInitStep, "InitLinks", {.follows = {"ReadSettings"}});
        add(AddInitStep, "InitPrices", {.follows = {"InitLinks"}});
        add(AddPollStep, kCliPollStep, {.first = true});
        add(AddPollStep, "PriceData", {.follows = {kCliPollStep}});
        add(AddPollStep, "LogData", {.follows = {"PriceData"}});
        add(AddPollStep, "PollDataChg", {.follows = {"LogData"}});
        add(AddRequestPollStep, "PollMRList", {});
        add(AddRequestPollStep, "CheckServerTime", {.follows = {"PollMRList"}});
        add(AddFreeStep, "ClearStoredPassword", {.first = true});
        add(AddFreeStep, "FreePrices", {.follows = {"ClearStoredPassword"}});
        add(AddFreeStep, "CliCallFree", {.last = true});
    }
    // Runs while `installed_` is still alive, which RestoreMainLoopSteps needs as the owner of
    // what it installs. The data folder setting is cleared before the directory is deleted, so
    // that it does not go on naming a folder that is gone.
    void TearDown() override
    {
        qm::testing::RestoreMainLoopSteps(installed_);
        qm::testing::ResetCommonio();
        SetDataFolder("");
        fs::remove_all(dir_);
    }

    // Joins all files of the folder in whatever order the directory gives them. Search the result
    // for the text of one line; the order of lines from different files means nothing.
    std::string LogText() const
    {
        std::string all;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            all += text.str();
        }
        return all;
    }

    // Declared before `scopedClock`, which refers to it: members are destroyed in reverse order,
    // so the fake clock outlives its use as the program's clock.
    qm::FakeClock clock{1767225600};
    qm::ScopedClock scopedClock{clock};
    qm::Installation installed_;
    fs::path dir_;
    std::vector<std::string> trace;
};

TEST_F(MainLoopTest, StartUpListRunsInItsOrderAndNeverStops)
{
    // A replaced step keeps its place in the table: the trace below still shows InitLinks between
    // ReadSettings and InitPrices.
    qm::loop::testing::ReplaceLoopStep(TLoopTable::Init, "InitLinks", [this] {
        trace.push_back("InitLinks");
        return 7; // a step's result is not read
    });
    EXPECT_EQ(MainLoopInit(), 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"ReadSettings", "InitLinks", "InitPrices"}));
}

TEST_F(MainLoopTest, ShutDownListGoesOnPastAFailingStep)
{
    // The name is recorded before the throw, so the trace shows that the step was entered, and
    // CliCallFree after it shows that the list went on.
    qm::loop::testing::ReplaceLoopStep(TLoopTable::Free, "FreePrices", [this] {
        trace.push_back("FreePrices");
        throw std::runtime_error("free failed");
    });
    MainLoopFree();
    EXPECT_EQ(trace, (std::vector<std::string>{"ClearStoredPassword", "FreePrices", "CliCallFree"}));
    EXPECT_NE(LogText().find("FreePrices Exception: free failed"), std::string::npos);
}

TEST_F(MainLoopTest, OnePollStepCallsThePollsInOrder)
{
    MainLoopPoll();
    EXPECT_EQ(trace, (std::vector<std::string>{kCliPollStep, "PriceData", "LogData", "PollDataChg"}));
    EXPECT_FALSE(IsFatalErrorSet());
}

// What comes before a frame that takes a market-data stream, a few
// milliseconds after the last full step.
struct FrameCase {
    const char* name;
    // Compared with the 50 ms timer check: 16 leaves 34 ms to go, 50 makes the full step due.
    int msAfterFullStep;
    bool wakeBefore;      // a wake for other work before the frame
    bool wakeInLinkReads; // one while the frame reads the links
    bool full;            // the module polls after the windows run
};

class FramePollTest : public MainLoopTest, public ::testing::WithParamInterface<FrameCase> {};

// A frame reads the links and shows what came; the module polls after the
// windows wait for the full step unless its timer check is due or a wake
// asked for it.
TEST_P(FramePollTest, RunsTheModulePollsOnlyWhenAFullStepIsDue)
{
    const FrameCase& c = GetParam();
    // Placed after PollDataChg, the last step of a light frame, so its name in the trace tells a
    // full step from a light one.
    AddPollStep(installed_, "PriceAlert", {.follows = {"PollDataChg"}},
                [this] { trace.push_back("PriceAlert"); });
    qm::loop::testing::ReplaceLoopStep(TLoopTable::Poll, kCliPollStep, [this, c] {
        trace.push_back(kCliPollStep);
        if (c.wakeInLinkReads)
            MainLoopNoteWake();
    });
    // Starts the timer count. In the case with a wake during the link reads, this step raises that
    // wake too, and the next line still expects the full 50 ms: a full step uses up a wake that
    // comes while it reads the links.
    MainLoopPoll();
    EXPECT_EQ(MainLoopMsToFullStep(), qm::kLoopTimerCheckMs);
    trace.clear();
    clock.AdvanceMilliseconds(c.msAfterFullStep);
    if (c.wakeBefore)
        MainLoopNoteWake();
    MainLoopFramePoll();
    std::vector<std::string> expected = {kCliPollStep, "PriceData", "LogData", "PollDataChg"};
    if (c.full)
        expected.push_back("PriceAlert");
    EXPECT_EQ(trace, expected);
    // A light frame must not restart the count: 16 ms after the full step, 34 ms remain. A frame
    // that became a full step starts again at 50.
    EXPECT_EQ(MainLoopMsToFullStep(),
              c.full ? qm::kLoopTimerCheckMs : qm::kLoopTimerCheckMs - c.msAfterFullStep)
        << "the loop's timer brings the full step when no frame comes";
}

INSTANTIATE_TEST_SUITE_P(Frames, FramePollTest,
                         ::testing::Values(FrameCase{"SoonAfterAFullStep", 16, false, false, false},
                                           FrameCase{"WhenTheTimerCheckIsDue", qm::kLoopTimerCheckMs, false,
                                                     false, true},
                                           FrameCase{"AfterAWake", 16, true, false, true},
                                           FrameCase{"WithAWakeWhileItReadsTheLinks", 16, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Data of a link other than market data (an order's reply) that the frame's
// link reads took in has the module polls run in that frame.
TEST_F(MainLoopTest, AFrameWhoseLinkReadsTookInOtherDataRunsTheModulePollsToo)
{
    // Port 0 lets the system pick a free port, which ListenPort then reports, so the test does not
    // depend on a fixed port being unused.
    KvtSockSvr server(8);
    ASSERT_EQ(server.ListenOn("127.0.0.1", 0, 8, kAcceptNonBlocking), 0);
    int accepted = -1;
    server.Events().OnAccepted = [&](int, int sock) { accepted = sock; };
    KvtSockCli margin;
    ASSERT_EQ(margin.ConnectHost("127.0.0.1", server.ListenPort(), 0), 0);
    // Both ends live in this one thread and do not block, so each needs its turns for the
    // connection to come about. The bound on the rounds turns a connection that never comes into a
    // failed test instead of a hang.
    for (int round = 0; round < 100000 && !(margin.IsConnected() && accepted >= 0); ++round) {
        server.Poll();
        margin.Poll();
    }
    ASSERT_TRUE(margin.IsConnected());
    LinkSlots[kLinkMarginCheck] = &margin;
    // Serves as a scope guard: its deleter empties the slot on every way out, including the early
    // return of a failed ASSERT. It is declared after `margin` and so runs before `margin` is
    // destroyed, and the slot never points to a dead link.
    const std::unique_ptr<KvtSockCli*, void (*)(KvtSockCli**)> unslot(
        &LinkSlots[kLinkMarginCheck], [](KvtSockCli** slot) { *slot = nullptr; });
    AddPollStep(installed_, "AccMgn", {.follows = {"PollDataChg"}}, [this] { trace.push_back("AccMgn"); });
    // The fixture's own step only records its name; this one must really read the socket, or the
    // reply would never arrive within a frame.
    qm::loop::testing::ReplaceLoopStep(TLoopTable::Poll, kCliPollStep, [this, &margin] {
        trace.push_back(kCliPollStep);
        margin.Poll();
    });
    MainLoopPoll();
    const int32_t before = margin.BytesReceived();
    ASSERT_EQ(server.SendMsgTo(accepted, 1, 0, "reply", 5), 0);
    // The fake clock stands still: no frame is due for a full step by time.
    for (int round = 0; round < 100000 && margin.BytesReceived() == before; ++round) {
        server.Poll();
        // Cleared each round, so that the last entry speaks for this frame alone.
        trace.clear();
        const int32_t seen = margin.BytesReceived();
        MainLoopFramePoll();
        // The reply may need several rounds to arrive. Each frame before it must end at
        // PollDataChg; the frame in which the byte count rises ends the loop and is checked below.
        if (margin.BytesReceived() == seen) {
            ASSERT_EQ(trace.back(), "PollDataChg") << "a frame without other data";
        }
    }
    ASSERT_GT(margin.BytesReceived(), before);
    EXPECT_EQ(trace.back(), "AccMgn");
}

struct ThrowCase {
    const char* name;
    std::function<void()> raise;
    // The whole expected log text, from the step's name to the last character before the line
    // break.
    std::string logged;
};

class PollExceptionTest : public MainLoopTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(PollExceptionTest, AnyExceptionIsFatalAndEndsTheStep)
{
    qm::loop::testing::ReplaceLoopStep(TLoopTable::Poll, "LogData", [this] {
        trace.push_back("LogData");
        GetParam().raise();
    });
    MainLoopPoll();
    // PollDataChg is missing: the steps after the one that threw do not run.
    EXPECT_EQ(trace, (std::vector<std::string>{kCliPollStep, "PriceData", "LogData"}));
    EXPECT_TRUE(IsFatalErrorSet());
    const std::string log = LogText();
    const size_t at = log.find(GetParam().logged);
    ASSERT_NE(at, std::string::npos) << log;
    // A line break right behind the expected text proves that nothing follows it. For the long
    // message the prefix has 19 characters and 100 of the 150 x's remain, so the break must stand
    // at `at` + 119.
    EXPECT_EQ(log.find('\n', at), at + GetParam().logged.size()) << "the text is cut at 100 characters";

    trace.clear();
    MainLoopPoll();
    EXPECT_TRUE(trace.empty()) << "no poll runs once the fatal flag is up";
}

INSTANTIATE_TEST_SUITE_P(
    Exceptions, PollExceptionTest,
    ::testing::Values(ThrowCase{"StdException", [] { throw std::runtime_error("socket gone"); },
                                "LogData Exception: socket gone"},
                      ThrowCase{"NonStdException", [] { throw 42; }, "LogData Exception: "},
                      ThrowCase{"LongMessage", [] { throw std::runtime_error(std::string(150, 'x')); },
                                "LogData Exception: " + std::string(100, 'x')}),
    [](const auto& info) { return info.param.name; });

TEST_F(MainLoopTest, RequestStepSurvivesAnExceptionAndRunsAgain)
{
    bool fail = true;
    // Captures `fail` by reference, so the same installed step throws on the first call and
    // succeeds on the second, without being replaced in between.
    qm::loop::testing::ReplaceLoopStep(TLoopTable::RequestPoll, "PollMRList", [&] {
        trace.push_back("PollMRList");
        if (fail)
            throw std::runtime_error("queue broken");
    });
    MainLoopReqPoll();
    EXPECT_EQ(trace, std::vector<std::string>{"PollMRList"});
    EXPECT_NE(LogText().find("PollMRList Exception: queue broken"), std::string::npos);
    // Here lies the difference from a main poll step: the failure is logged, but the fatal flag
    // stays down and the next call runs the whole list.
    EXPECT_FALSE(IsFatalErrorSet());

    fail = false;
    trace.clear();
    MainLoopReqPoll();
    EXPECT_EQ(trace, (std::vector<std::string>{"PollMRList", "CheckServerTime"}));
}

TEST_F(MainLoopTest, KeepAliveRunsOnlyWhileAPollStepWaitsOutsideTheLinkPolls)
{
    // Without links there is nothing to poll; what matters is that the
    // keep-alive never runs the poll step's slots themselves.
    std::vector<bool> running;
    qm::loop::testing::ReplaceLoopStep(TLoopTable::Poll, "PollDataChg", [&] {
        // Recorded from inside the step, the one place where the flag can be seen raised; the
        // checks before and after the poll expect it down.
        running.push_back(IsMainLoopPollRunning());
        MainLoopKeepAlive();
    });
    EXPECT_FALSE(IsMainLoopPollRunning());
    MainLoopKeepAlive();
    MainLoopPoll();
    EXPECT_EQ(running, std::vector<bool>{true});
    // One entry, from MainLoopPoll itself: neither the keep-alive call outside a poll nor the one
    // nested in it ran the link poll step.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), kCliPollStep), 1);
    EXPECT_FALSE(IsMainLoopPollRunning());
}

TEST_F(MainLoopTest, KeepAliveRunsTheModulesKeepAliveStepsInTheirOrder)
{
    // Added before the step it follows, so the expected order can only come from `follows` and not
    // from the order of adding.
    AddKeepAliveStep(installed_, "FollowerLink", {.follows = {"MasterLink"}},
                     [this] { trace.push_back("FollowerLink"); });
    AddKeepAliveStep(installed_, "MasterLink", {}, [this] { trace.push_back("MasterLink"); });
    qm::loop::testing::ReplaceLoopStep(TLoopTable::Poll, "PollDataChg", [] { MainLoopKeepAlive(); });
    MainLoopPoll();
    // The replaced PollDataChg is the last poll step and records nothing itself, so everything
    // from MasterLink to the end of the trace came from the keep-alive.
    const auto at = std::find(trace.begin(), trace.end(), "MasterLink");
    ASSERT_NE(at, trace.end());
    EXPECT_EQ(std::vector<std::string>(at, trace.end()),
              (std::vector<std::string>{"MasterLink", "FollowerLink"}));
}

// A tunnel that fails while a box keeps the links alive ends the program as
// in the poll step: the failure neither escapes into the box's event loop nor
// leaves the keep-alive marked as running for good.
TEST_F(MainLoopTest, ATunnelFailingInTheKeepAliveIsFatalAsInThePollStep)
{
    // Static, because HttportProvide is given its address and the table must stay valid until the
    // nullptr call below takes it back.
    static THttportExports exports{};
    exports.H_Poll = [] { throw std::runtime_error("tunnel broken"); };
    HttportProvide(&exports);
    ASSERT_EQ(HttportLoad(), 0);
    qm::loop::testing::ReplaceLoopStep(TLoopTable::Poll, "PollDataChg",
                                       [] { EXPECT_NO_THROW(MainLoopKeepAlive()); });
    MainLoopPoll();
    HttportUnload();
    HttportProvide(nullptr);
    EXPECT_TRUE(IsFatalErrorSet());
    // The failure is logged under CliCall although the step that was running is PollDataChg.
    EXPECT_NE(LogText().find("CliCall Exception: tunnel broken"), std::string::npos);
}

// The loop sleeps on every open link, market data marked as a stream, and
// on the tunnel's own sockets as the tunnel names them.
TEST_F(MainLoopTest, TheLoopSleepsOnTheOpenLinksWithMarketDataAsStreamsAndOnTheTunnel)
{
    KvtSockSvr server(8);
    ASSERT_EQ(server.ListenOn("127.0.0.1", 0, 8, kAcceptNonBlocking), 0);
    std::vector<std::unique_ptr<KvtSockCli>> links;
    for (int kind = 0; kind < kLinkKindCount; ++kind) {
        links.push_back(std::make_unique<KvtSockCli>());
        ASSERT_EQ(links.back()->ConnectHost("127.0.0.1", server.ListenPort(), 0), 0);
        LinkSlots[kind] = links.back().get();
    }
    // Takes the place of a connected link in the price slot. Its absence from the expected list
    // shows that a filled slot alone is not enough; the link must be open.
    KvtSockCli closed;
    LinkSlots[kLinkPrice] = &closed; // never connected: nothing to wait on
    const auto allConnected = [&] {
        return std::all_of(links.begin(), links.end(), [](const auto& link) { return link->IsConnected(); });
    };
    for (int round = 0; round < 100000 && !allConnected(); ++round) {
        server.Poll();
        for (auto& link : links)
            link->Poll();
    }
    ASSERT_TRUE(allConnected());

    static THttportExports tunnel{};
    tunnel.H_Start = [] { return 0; };
    // Stands in for the tunnel's list of waits: it writes up to `max` entries of socket, read flag
    // and write flag, and returns how many it wrote. 41 waits for reading and 42 for writing, as
    // the last two expected entries repeat.
    tunnel.H_GetWaits = [](THttportWait* waits, int32_t max) {
        EXPECT_GE(max, 2);
        waits[0] = {41, 1, 0};
        waits[1] = {42, 0, 1};
        return 2;
    };
    HttportProvide(&tunnel);
    ASSERT_EQ(HttportLoad(), 0);
    const std::vector<TLoopSocket> sockets = MainLoopSockets();
    // The tunnel and the slots are put back before the result is compared; the links they point to
    // end with this test.
    HttportUnload();
    HttportProvide(nullptr);
    for (KvtSockCli*& slot : LinkSlots)
        slot = nullptr;

    const auto socketOf = [&](TLinkKind kind) { return links[size_t(kind)]->Socket(); };
    // The comparison is by position: the open links first, then the tunnel's sockets in the order
    // it gave them. Connected links with nothing queued wait for reading only.
    EXPECT_EQ(sockets, (std::vector<TLoopSocket>{
                           {socketOf(kLinkLongPrice), true, false, true},
                           {socketOf(kLinkInformation), true, false, true},
                           {socketOf(kLinkMarginCheck), true, false, false},
                           {socketOf(kLinkTradeBlotter), true, false, false},
                           {41, true, false, false},
                           {42, false, true, false},
                       }));
    EXPECT_FALSE(MainLoopHasBufferedInput());
}

} // namespace
