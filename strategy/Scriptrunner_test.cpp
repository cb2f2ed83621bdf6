/*
 * Runs real script sources through the runner with a recording window, a chart made of two flags
 * and a clock that moves only when a test moves it. PollFor plays the window's poll, and the
 * script function Note collects what ran, so a test compares notes_ for the order of runs and the
 * view's lines for what the user reads. The expected times in the log lines follow from the polls
 * made before them. Strategy tests also need the shared strategy and order lists, which the
 * fixture sets up and frees.
 */
#include "strategy/Scriptrunner.h"

#include "base/registry/Regtestdir.h"
#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Tcctestkit.h"
#include "strategy/Scriptapi.h"
#include "strategy/Scriptercommonddata.h"
#include "strategy/Strategychart.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int64_t kMonday0930 = 1767576600; // 2026/01/05 09:30:00 in Hong Kong

// The window as the runner sees it: the editor's text, the list's lines
// (first line first), the caret, the message boxes and the buttons' state.
struct RecordingScriptView : TScriptRunnerView {
    std::string source;
    std::vector<std::string> lines;
    std::vector<std::string> messages;
    int caretRow = 0, caretCol = 0;
    bool editable = true;

    std::string SourceText() override { return source; }
    void ClearLog() override { lines.clear(); }
    void InsertLogLine(const std::string& line) override { lines.insert(lines.begin(), line); }
    void ShowErrorPlace(int row, int col) override { caretRow = row, caretCol = col; }
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        messages.push_back(caption + ": " + text);
    }
    void UpdateButtons(bool running) override { editable = !running; }
};

// A chart with only its ticker and bar flags.
struct FlagChart final : TStrategyChart {
    // A test raises a flag and the runner lowers it, so a flag still up shows that no run took it.
    bool ticker = false, bar = false;
    int32_t BarCount() const override { return 0; }
    std::span<const double> Bars(TBarField) const override { return {}; }
    int32_t SubWindowCount() const override { return 0; }
    bool ShowsIndicator(int32_t, TChartIndicator) const override { return false; }
    std::span<const double> IndicatorLine(int32_t, TChartIndicator, TChartLine, int32_t) const override
    {
        return {};
    }
    std::span<double> BacktestSeries(TBacktestSeries) override { return {}; }
    bool UdfInUse(int32_t) const override { return false; }
    std::span<double> UdfLine(int32_t) override { return {}; }
    bool NewTicker() const override { return ticker; }
    bool NewBar() const override { return bar; }
    void ClearNewTicker() override { ticker = false; }
    void ClearNewBar() override { bar = false; }
    void Repaint() override {}
    bool RunUdf(int32_t) override { return true; }
    void AddUdfChart(int32_t) override {}
};

struct ChartLink final : TScriptWindowLink {
    // Null until a test sets it, which stands for a strategy without a chart.
    FlagChart* chart = nullptr;
    TStrategyChart* FindStrategyChart(int32_t) override { return chart; }
};

// The account logged in, the strategy lists, a data folder for the log and
// a clock the test moves. "Note" records what the script says.
class ScriptRunnerTest : public qm::test::AccountTest {
  protected:
    void SetUp() override
    {
        // The base goes up first and down last, and TearDown undoes the steps in reverse order.
        AccountTest::SetUp();
        ASSERT_EQ(InitClientLogData(), 0);
        ASSERT_EQ(ScripterCommonDataInit(), 0);
        SetDataFolder(dir_.Path());
    }
    void TearDown() override
    {
        // Reset while dir_ still exists, because members are destroyed only after TearDown.
        SetDataFolder("");
        ScripterCommonDataFree();
        FreeClientLogData();
        AccountTest::TearDown();
    }
    TScriptRunner& Runner(int32_t strategyNo, std::string source)
    {
        view_.source = std::move(source);
        // This destroys the runner of an earlier call, so a reference kept from that call is no
        // longer valid.
        runner_ = std::make_unique<TScriptRunner>(view_, link_, strategyNo);
        runner_->Engine().DefineFunction(
            "Note", 1, qm::basic::ResultKind::None,
            [this](qm::basic::CallContext& c) { notes_.push_back(c.ArgText(0)); });
        return *runner_;
    }
    // Polls every 10 ms for the given time.
    void PollFor(int64_t ms)
    {
        // The clock moves before each Tick, so the last poll falls exactly on the end: 1000 ms
        // make 100 polls, at 10, 20 and so on up to 1000.
        for (int64_t t = 0; t < ms; t += 10) {
            clock_.AdvanceMilliseconds(10);
            runner_->Tick();
        }
    }
    std::vector<std::string> LogFile(int weekday) const
    {
        // The file name carries the weekday, 1 for the fixture's Monday.
        std::ifstream in(dir_.Path() + "/StrategyProgram_" + std::to_string(weekday) + ".log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    qm::testing::TempSettingsDir dir_;
    qm::FakeClock clock_{kMonday0930};
    qm::ScopedClock scoped_{clock_};
    RecordingScriptView view_;
    ChartLink link_;
    std::unique_ptr<TScriptRunner> runner_;
    std::vector<std::string> notes_;
};

// Each subroutine notes its own name, so notes_ gives the order of the calls.
constexpr const char* kStandAlone = "Sub Init\n  Note \"init\"\nEnd Sub\n"
                                    "Sub Main\n  Note \"main\"\nEnd Sub\n"
                                    "Sub Uninit\n  Note \"uninit\"\nEnd Sub\n";

TEST_F(ScriptRunnerTest, CompileErrorIsShownAtItsPlaceAndAFixedSourceIsDone)
{
    // The open bracket leaves the second line unfinished, so the error has to name row 2.
    TScriptRunner& runner = Runner(-1, "x = 1\ny = (2 +\n");
    EXPECT_FALSE(runner.Compile());
    ASSERT_EQ(view_.lines.size(), 1u);
    EXPECT_EQ(view_.lines[0].rfind("Compile Error: ", 0), 0u) << view_.lines[0];
    EXPECT_NE(view_.lines[0].find(" at row 2, column "), std::string::npos) << view_.lines[0];
    EXPECT_EQ(view_.caretRow, 2);
    view_.source = "x = 1\n";
    EXPECT_TRUE(runner.Compile());
    EXPECT_EQ(view_.lines, (std::vector<std::string>{"Done!"}));
    // Emptied so that a second real compile would show itself by a new "Done!".
    view_.lines.clear();
    EXPECT_TRUE(runner.Compile()); // unchanged: nothing compiled again
    EXPECT_TRUE(view_.lines.empty());
}

TEST_F(ScriptRunnerTest, StartWithoutAnAccountOnlyWarns)
{
    AccLoginStatus = AccStatus::Released;
    TScriptRunner& runner = Runner(-1, kStandAlone);
    // The login test returns before Compile, so the warning is the only trace and Init never runs.
    runner.StartScript("500");
    EXPECT_EQ(view_.messages, (std::vector<std::string>{"Warning: Please Log in the account!"}));
    EXPECT_FALSE(runner.Running());
    EXPECT_TRUE(notes_.empty());
}

TEST_F(ScriptRunnerTest, StandAloneRunsInitMainOnItsTimerAndUninit)
{
    struct Case {
        const char* timer;
        size_t mainsIn1s;
    };
    // A 500 ms timer fires at 500 and 1000, a 250 ms timer four times. "50" is below the minimum,
    // and "abc" and the empty text are no numbers, so these run at 100 ms, ten times.
    const Case cases[] = {{"500", 2}, {"250", 4}, {"50", 10}, {"abc", 10}, {"", 10}};
    for (const Case& c : cases) {
        notes_.clear();
        TScriptRunner& runner = Runner(-1, kStandAlone);
        runner.StartScript(c.timer);
        ASSERT_TRUE(runner.Running()) << c.timer;
        EXPECT_FALSE(view_.editable);
        PollFor(1000);
        runner.StopScript();
        EXPECT_TRUE(view_.editable);
        std::vector<std::string> expected{"init"};
        expected.insert(expected.end(), c.mainsIn1s, "main");
        expected.push_back("uninit");
        EXPECT_EQ(notes_, expected) << c.timer;
        // Polls go on after the stop to show that the timer alone starts nothing.
        PollFor(1000);
        EXPECT_EQ(notes_.size(), expected.size()) << "nothing after Stop";
    }
    // Each case takes two seconds and stops after its first, so the fifth one stops at 4 * 2 + 1 =
    // 9 seconds.
    EXPECT_EQ(view_.lines[0], "09:30:09: Strategy stops.");
    const std::vector<std::string> file = LogFile(1);
    // The file grows at its end, unlike the window's list, so its first line is the first start.
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file[0], "09:30:00: Strategy Starts!");
}

TEST_F(ScriptRunnerTest, FailuresStopWithTheirLogLine)
{
    struct Case {
        const char* name;
        const char* source;
        bool stopByUser;
        const char* firstLine;
    };
    // Init fails at once and Main at the first turn after 100 ms, both still within 09:30:00.
    // Uninit fails only when the user stops the script after a full second, hence 09:30:01.
    const Case cases[] = {
        {"Init", "Sub Init\n  x = 1 / 0\nEnd Sub\nSub Main\nEnd Sub\n", false,
         "09:30:00: Strategy Stops, Division by zero"},
        {"Main", "Sub Init\nEnd Sub\nSub Main\n  x = 1 / 0\nEnd Sub\n", false,
         "09:30:00: Strategy Stops, Division by zero"},
        {"missing Init", "Sub Main\nEnd Sub\n", false, "09:30:00: Strategy Stops, Unknown subroutine: Init"},
        {"Uninit", "Sub Init\nEnd Sub\nSub Main\nEnd Sub\nSub Uninit\n  x = 1 / 0\nEnd Sub\n", true,
         "09:30:01: Strategy Stops, Division by zero"},
    };
    for (const Case& c : cases) {
        // Set back for each case, so every expected time counts from 09:30:00.
        clock_.SetSeconds(kMonday0930);
        TScriptRunner& runner = Runner(-1, c.source);
        runner.StartScript("100");
        PollFor(1000);
        // The other cases have to stop by themselves.
        if (c.stopByUser)
            runner.StopScript();
        EXPECT_FALSE(runner.Running()) << c.name;
        EXPECT_TRUE(view_.editable) << c.name;
        ASSERT_FALSE(view_.lines.empty()) << c.name;
        // Only the beginning is compared, so the engine may add to its message.
        EXPECT_EQ(view_.lines[0].substr(0, std::string(c.firstLine).size()), c.firstLine) << c.name;
    }
}

TEST_F(ScriptRunnerTest, MissingOrPausedSubroutineIsLogged)
{
    TScriptRunner& runner = Runner(-1, kStandAlone);
    // The source compiles, so the logged failure comes from the lookup of the name and not from
    // the compiler.
    runner.RunSubroutine("Func3");
    ASSERT_FALSE(view_.lines.empty());
    EXPECT_EQ(view_.lines[0], "09:30:00: Subroutine (Func3) Error, Unknown subroutine: Func3");

    // A value button pressed while the script waits in the debugger.
    struct PressWhilePaused : qm::basic::DebugHook {
        TScriptRunner& runner;
        explicit PressWhilePaused(TScriptRunner& r) : runner(r) {}
        // Called while Init is under way. The text is unchanged, so Compile succeeds at once and
        // the refusal comes from the engine's ExecuteSub.
        void BeforeStatement(int, int, int) override { runner.RunSubroutine("Main"); }
    } hook{runner};
    runner.Engine().SetDebugHook(&hook);
    ASSERT_TRUE(runner.Engine().ExecuteSub("Init"));
    // The hook is local to the test while the runner belongs to the fixture, so it is taken off
    // before it goes away.
    runner.Engine().SetDebugHook(nullptr);
    EXPECT_EQ(view_.lines[0], "09:30:00: Subroutine (Main) Error, The script is paused in the debugger");
    EXPECT_EQ(notes_, (std::vector<std::string>{"init"}));
}

TEST_F(ScriptRunnerTest, StrategyRunsOnlyWhenItsConditionHolds)
{
    TStrategyNode node{};
    // Number 3 ties the node, which shows the Running mark, to the order record that
    // StrategyMayRun requires.
    node.StrategyNo = 3;
    ASSERT_EQ(StrategyList->AddRecord(node), 0);
    TScriptOrder record = MakeScriptOrder(3, "FUT1");
    ASSERT_EQ(ScriptOrderList->AddRecord(record), 0);
    // Off at first, so that only the run condition decides.
    WindowOptions.EnableCheckSync = false;
    FlagChart chart;

    TScriptRunner& runner = Runner(3, "Note \"run\"\n");
    runner.StartStrategy();
    ASSERT_TRUE(runner.Running());
    EXPECT_EQ(StrategyList->FindRecord(&node.StrategyNo)->Running, 1);

    runner.SetRunCondition(kRunPerTicker, 0);
    chart.ticker = true;
    PollFor(100);
    EXPECT_TRUE(notes_.empty()) << "no chart: never runs";
    link_.chart = &chart;
    // Ten polls give one run, because the first one uses up the ticker that was left standing
    // while there was no chart.
    PollFor(100);
    EXPECT_EQ(notes_.size(), 1u);
    EXPECT_FALSE(chart.ticker);

    runner.SetRunCondition(kRunPerBar, 0);
    chart.bar = true;
    PollFor(100);
    EXPECT_EQ(notes_.size(), 2u);

    runner.SetRunCondition(kRunTimer, 5); // half a second
    // Due at 500 and at 1000 ms, which adds two runs to the two before.
    PollFor(1000);
    EXPECT_EQ(notes_.size(), 4u);

    // A bought lot whose trade has not come in: out of sync. The
    // preference makes every strategy wait for its position's sync.
    TAccPos pos{};
    qm::CopyCode(pos.ProdCode, "FUT1");
    pos.DayLong = 1;
    pos.DayLongAmt = 21000;
    ASSERT_EQ(ClientAcc.AccPosList->AddRecord(pos), 0);
    runner.SetRunCondition(kRunEveryPoll, 0);
    WindowOptions.EnableCheckSync = true;
    PollFor(100);
    // Ten polls under kRunEveryPoll would have added ten runs, so the unchanged count is due to
    // the sync test.
    EXPECT_EQ(notes_.size(), 4u);
    WindowOptions.EnableCheckSync = false;
    // A single poll, hence exactly one more run.
    PollFor(10);
    EXPECT_EQ(notes_.size(), 5u);

    runner.StopStrategy();
    EXPECT_EQ(StrategyList->FindRecord(&node.StrategyNo)->Running, 0);
    // The polls above add up to 100 + 100 + 100 + 1000 + 100 + 10 = 1410 ms, which the log shows
    // as 09:30:01.
    EXPECT_EQ(view_.lines[0], "09:30:01: Strategy 3 stops");
    // The option is global and outlives this test, so it is switched on again.
    WindowOptions.EnableCheckSync = true;
}

} // namespace
