/*
 * Drives one script engine from a window's polls. Both start methods check the login, compile,
 * reset the globals and set running_; Tick then decides at each poll whether the engine runs, for
 * a stand-alone script by its timer, for a strategy by its run condition, its record and its
 * position's sync. The two modes share one timer, timerMs_ with dueMs_. After a failed run the
 * list is cleared before the reason is written, so the reason stays on top.
 */
#include "strategy/Scriptrunner.h"

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Options.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "strategy/Scriptapi.h"
#include "strategy/Scriptercommonddata.h"
#include "strategy/Strategychart.h"
#include "strategy/Strategypos.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

bool ScriptAccountLoggedIn()
{
    return AccLoginStatus == AccStatus::Accessed && ClientAcc.AccOrderList != nullptr;
}

// Text beyond 319 characters is cut. The arguments go straight to snprintf, so strings must come
// as c_str() and match the format.
template <class... Args> std::string RunnerText(const char* format, Args... args)
{
    char text[320];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

} // namespace

TScriptRunner::TScriptRunner(TScriptRunnerView& view, TScriptWindowLink& link, int32_t strategyNo)
    : view_(view), link_(link), strategyNo_(strategyNo)
{
    RegisterScriptApi(engine_, link, TScriptApiMode{.strategy = strategyNo >= 0, .strategyNo = strategyNo});
}

int32_t TScriptRunner::StandAloneIntervalMs(const std::string& text)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // "250" gives 250, while "50", "abc", "12x" and the empty text give 100. A number too large
    // for 32 bits also falls back to the minimum, not to the largest value.
    if (end == text.c_str() || *end != 0 || value < kMinStandAloneMs || value > INT32_MAX)
        return kMinStandAloneMs;
    return static_cast<int32_t>(value);
}

void TScriptRunner::WriteLog(const std::string& text)
{
    char now[kTimeTextSize];
    const std::string line = RunnerText("%.50s: %.100s", FormatTime(GetNow(), now, sizeof now), text.c_str());
    // The window gets the line first, so it is shown even when the log file cannot be written.
    view_.InsertLogLine(line);
    if (AppendWeeklyLogLine("StrategyProgram", line.c_str()) != 0)
        DebugPrint("The strategy log cannot be written: %s", line.c_str());
}

void TScriptRunner::ShowCompileError(const qm::basic::ScriptError& error)
{
    view_.ClearLog();
    view_.InsertLogLine(RunnerText("Compile Error: %.100s at row %d, column %d", error.message.c_str(),
                                   error.row, error.col));
    view_.ShowErrorPlace(error.row, error.col);
}

void TScriptRunner::ShowRuntimeError(const qm::basic::ScriptError& error)
{
    view_.ClearLog();
    view_.InsertLogLine(RunnerText("Runtime Error: %.100s at row %d, column %d", error.message.c_str(),
                                   error.row, error.col));
    view_.ShowErrorPlace(error.row, error.col);
}

bool TScriptRunner::Compile()
{
    const std::string source = view_.SourceText();
    // This test comes before the running test, so an unchanged text passes even while its script
    // runs or is paused, and its globals and the list stay as they are.
    if (engine_.IsCompiled() && engine_.CompiledSource() == source)
        return true;
    if (engine_.Running() || engine_.Paused()) {
        view_.ShowMessage("The script is running", "Error");
        return false;
    }
    engine_.SetSource(source);
    if (!engine_.Compile()) {
        ShowCompileError(engine_.LastError());
        return false;
    }
    view_.ClearLog();
    view_.InsertLogLine("Done!");
    return true;
}

bool TScriptRunner::ExecuteScript()
{
    if (engine_.ExecuteMain())
        return true;
    ShowRuntimeError(engine_.LastError());
    return false;
}

void TScriptRunner::RunSubroutine(const std::string& name)
{
    if (!Compile())
        return;
    if (!engine_.ExecuteSub(name))
        WriteLog(RunnerText("Subroutine (%.100s) Error, %.100s", name.c_str(),
                            engine_.LastError().message.c_str()));
}

void TScriptRunner::StopAfterError(const qm::basic::ScriptError& error)
{
    running_ = false;
    view_.UpdateButtons(false);
    // ShowRuntimeError clears the list, so the stop line has to be written after it. It then
    // stands above the error with its row and column.
    ShowRuntimeError(error);
    WriteLog(RunnerText("Strategy Stops, %.100s", error.message.c_str()));
}

void TScriptRunner::StartScript(const std::string& runTimerText)
{
    if (!ScriptAccountLoggedIn()) {
        view_.ShowMessage("Please Log in the account!", "Warning");
        return;
    }
    if (Compile()) {
        const int32_t interval = StandAloneIntervalMs(runTimerText);
        WriteLog("Strategy Starts!");
        // Each start begins from the script's first values.
        engine_.ResetGlobals();
        if (!engine_.ExecuteSub("Init")) {
            StopAfterError(engine_.LastError());
            return;
        }
        running_ = true;
        timerMs_ = interval;
        // Counted from the end of Init, so the first Main comes one full interval after Init has
        // returned.
        dueMs_ = qm::NowMilliseconds() + interval;
    }
    // After a failed compile running_ is unchanged, and the buttons follow it.
    view_.UpdateButtons(running_);
}

void TScriptRunner::StopScript()
{
    // Cleared before Uninit runs, so a poll that arrives meanwhile starts no Main.
    running_ = false;
    const bool ok = engine_.ExecuteSub("Uninit");
    view_.UpdateButtons(false);
    if (ok)
        WriteLog("Strategy stops.");
    else
        WriteLog(RunnerText("Strategy Stops, %.100s", engine_.LastError().message.c_str()));
}

void TScriptRunner::SetManagerRunning(bool running)
{
    if (!StrategyList || strategyNo_ < 0)
        return;
    // The node is changed in place, so the list has to be told by key that it was updated.
    if (TStrategyNode* node = StrategyList->FindRecord(&strategyNo_)) {
        node->Running = running ? 1 : 0;
        StrategyList->MarkUpdatedByKey(&strategyNo_);
    }
}

void TScriptRunner::StartStrategy()
{
    if (strategyNo_ < 0)
        return;
    if (!ScriptAccountLoggedIn()) {
        view_.ShowMessage("Please Log in the account!", "Warning");
        return;
    }
    if (Compile()) {
        engine_.ResetGlobals();
        // The record is armed before running_ lets the first poll through, as StrategyMayRun looks
        // up the strategy's record.
        ArmStrategyRecord(strategyNo_);
        running_ = true;
        SetManagerRunning(true);
        WriteLog("Strategy Starts!");
    }
    view_.UpdateButtons(running_);
}

void TScriptRunner::StopStrategy()
{
    running_ = false;
    SetManagerRunning(false);
    StopStrategyOrders(strategyNo_);
    view_.UpdateButtons(false);
    WriteLog(RunnerText("Strategy %d stops", strategyNo_));
}

void TScriptRunner::Stop()
{
    if (StandAlone())
        StopScript();
    else
        StopStrategy();
}

void TScriptRunner::StartRunTimer(int32_t tenths)
{
    // Tenths to milliseconds, 5 giving 500. The cast comes before the product so that a large
    // count cannot overflow 32 bits.
    timerMs_ = static_cast<int64_t>(tenths) * 100;
    dueMs_ = qm::NowMilliseconds() + timerMs_;
}

void TScriptRunner::SetRunCondition(int32_t type, int32_t tenths)
{
    runIntervalType_ = type;
    // The other conditions leave the timer and the stored interval as they were.
    if (type == kRunTimer) {
        runTimeInterval_ = tenths;
        StartRunTimer(tenths);
    }
}

void TScriptRunner::LoadRunCondition(int32_t type, int32_t tenths)
{
    runIntervalType_ = type;
    runTimeInterval_ = tenths;
    StartRunTimer(tenths);
}

bool TScriptRunner::TimerDue()
{
    if (timerMs_ < 0)
        return false;
    const int64_t now = qm::NowMilliseconds();
    if (now < dueMs_)
        return false;
    // The next turn counts from this poll, not from the missed due time, so late polls do not pile
    // up: with 500 ms, due at 1000 and polled at 1030, the next is due at 1530. An interval of 0
    // is due again after 1 ms.
    dueMs_ = now + std::max<int64_t>(timerMs_, 1);
    return true;
}

bool TScriptRunner::StrategyMayRun()
{
    if (!StrategyList)
        return false;
    TStrategyChart* chart = nullptr;
    switch (runIntervalType_) {
    case kRunPerTicker:
    case kRunPerBar: {
        chart = link_.FindStrategyChart(strategyNo_);
        if (chart == nullptr)
            return false;
        const bool flagged = runIntervalType_ == kRunPerTicker ? chart->NewTicker() : chart->NewBar();
        if (!flagged)
            return false;
        // The flag is used up here, so one new ticker or bar lets a single poll through, however
        // many polls follow it.
        if (runIntervalType_ == kRunPerTicker)
            chart->ClearNewTicker();
        else
            chart->ClearNewBar();
        break;
    }
    case kRunTimer:
        if (!TimerDue())
            return false;
        break;
    // kRunEveryPoll waits for nothing and goes straight to the record and sync checks.
    default:
        break;
    }
    const TScriptOrder* record = FindScriptOrder(strategyNo_);
    if (record == nullptr)
        return false;
    // Either the record's own setting or the window option is enough to demand the sync.
    if ((record->PosSync || WindowOptions.EnableCheckSync) && !IsPositionInSync(record->ProdCode))
        return false;
    return true;
}

void TScriptRunner::Tick()
{
    // A paused debugger or a handler's nested loop: the run under way goes first.
    if (!running_ || engine_.Running() || engine_.Paused())
        return;
    if (StandAlone()) {
        if (!TimerDue())
            return;
        if (!engine_.ExecuteSub("Main"))
            StopAfterError(engine_.LastError());
        return;
    }
    if (!StrategyMayRun())
        return;
    if (!engine_.ExecuteMain()) {
        // A failing script would fail again at every poll.
        const qm::basic::ScriptError error = engine_.LastError();
        // StopStrategy's own line is cleared from the window by ShowRuntimeError but has already
        // gone to the weekly log. The window ends with the reason on top and the error's place
        // below it.
        StopStrategy();
        ShowRuntimeError(error);
        WriteLog(RunnerText("Strategy Stops, %.100s", error.message.c_str()));
    }
}
