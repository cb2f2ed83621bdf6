// What a script window does apart from its controls: compiling the editor's
// text, starting and stopping a stand-alone script (Init, Main on every turn
// of its run timer, Uninit) or a strategy (its script run whenever its run
// condition holds), running a value table's subroutine, and the log lines
// that go to the window's list and to the weekly strategy log.
//
// A stand-alone runner uses strategy number -1. Every script error stops
// what the run started, shows the engine's message with its row and column,
// and leaves the window usable. The runner never runs its engine while the
// engine is paused in the debugger.
#pragma once

#include "base/basic/Basic.h"

#include <cstdint>
#include <string>

class TScriptWindowLink;

// The window's side: its error list, editor and buttons.
class TScriptRunnerView {
  public:
    virtual ~TScriptRunnerView() = default;
    virtual std::string SourceText() = 0;
    virtual void ClearLog() = 0;
    // The line becomes the list's first.
    virtual void InsertLogLine(const std::string& line) = 0;
    // The caret goes to the error's place.
    virtual void ShowErrorPlace(int row, int col) = 0;
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
    // Enables the controls that edit or start the script exactly when it does not run.
    virtual void UpdateButtons(bool running) = 0;
};

// Run conditions of a strategy.
enum : int32_t {
    kRunEveryPoll = -1,
    kRunPerTicker = 0,
    kRunTimer = 1,
    kRunPerBar = 2,
};

class TScriptRunner {
  public:
    static constexpr int32_t kMinStandAloneMs = 100;

    TScriptRunner(TScriptRunnerView& view, TScriptWindowLink& link, int32_t strategyNo);

    qm::basic::Engine& Engine() { return engine_; }
    int32_t StrategyNo() const { return strategyNo_; }
    bool StandAlone() const { return strategyNo_ < 0; }
    bool Running() const { return running_; }

    // True at once for an engine compiled from the editor's text.
    bool Compile();
    // The whole script once; a failure shows a runtime error.
    bool ExecuteScript();
    // Compiles and runs the named subroutine; a failure is logged.
    void RunSubroutine(const std::string& name);

    void StartScript(const std::string& runTimerText);
    void StopScript();
    void StartStrategy();
    void StopStrategy();
    // The window's step of the data-change poll, after its value table's.
    void Tick();

    // "StopRunning" of the script: the mode's stop.
    void Stop();

    // Milliseconds of the text when it is a number of at least 100, else 100.
    static int32_t StandAloneIntervalMs(const std::string& text);
    // The strategy's run condition and its timer (tenths of a second); the
    // timer restarts from now.
    void SetRunCondition(int32_t type, int32_t tenths);
    void StartRunTimer(int32_t tenths);
    // Both values as stored settings give them, the timer started.
    void LoadRunCondition(int32_t type, int32_t tenths);
    // The window closes: no Uninit, no log.
    void SetStopped() { running_ = false; }
    int32_t RunIntervalType() const { return runIntervalType_; }
    int32_t RunTimeInterval() const { return runTimeInterval_; }

    void WriteLog(const std::string& text);
    void ShowCompileError(const qm::basic::ScriptError& error);
    void ShowRuntimeError(const qm::basic::ScriptError& error);

  private:
    bool StrategyMayRun();
    bool TimerDue();
    void SetManagerRunning(bool running);
    void StopAfterError(const qm::basic::ScriptError& error);

    TScriptRunnerView& view_;
    TScriptWindowLink& link_;
    qm::basic::Engine engine_;
    int32_t strategyNo_;
    bool running_ = false;
    int32_t runIntervalType_ = kRunEveryPoll;
    int32_t runTimeInterval_ = 1;
    int64_t timerMs_ = -1; // off
    int64_t dueMs_ = 0;
};
