// Breakpoints and stepping over an engine's debug hook. The owner answers
// each pause (its window waits for the user there) with what to do next;
// the script's registered functions stay live meanwhile.
#pragma once

#include "base/basic/Basic.h"

#include <functional>
#include <set>
#include <vector>

namespace qm::basic {

enum class DebugCommand : uint8_t { Continue, StepOver, StepInto, Stop };

class Debugger final : public DebugHook {
  public:
    explicit Debugger(Engine& engine) : engine_(engine) {}
    ~Debugger() override;
    Debugger(const Debugger&) = delete;
    Debugger& operator=(const Debugger&) = delete;

    // A breakpoint on a row without a statement breaks at the next
    // statement's row of the compiled program.
    void ToggleBreakpoint(int row);
    void ClearBreakpoints() { requested_.clear(); }
    // The rows the run breaks at.
    std::set<int> Breakpoints() const;

    // Called at every pause with the statement's row; answers the next step.
    std::function<DebugCommand(int row)> onPause;

    // Runs the compiled script's top-level statements under the debugger:
    // StepInto pauses at the first statement, Continue at the first
    // breakpoint. False with the engine's LastError on a script error.
    bool Run(DebugCommand first);
    // Asked from outside a pause: the run ends at its next statement.
    void RequestStop();

    void BeforeStatement(int row, int col, int depth) override;

  private:
    Engine& engine_;
    std::set<int> requested_;
    std::set<int> effective_;
    DebugCommand mode_ = DebugCommand::Continue;
    int stepDepth_ = 0;
    bool stopping_ = false;
};

} // namespace qm::basic
