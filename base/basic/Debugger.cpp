/*
 * Runs a compiled script with breakpoints and steps by acting before each statement the engine
 * reports. Run resolves the breakpoints and installs the hook; the hook then decides whether to
 * pause and keeps the owner's answer as the next mode. A stop is a flag that the hook turns into a
 * halt request.
 */
#include "base/basic/Debugger.h"

#include <algorithm>

namespace qm::basic {

Debugger::~Debugger()
{
    engine_.SetDebugHook(nullptr);
}

void Debugger::ToggleBreakpoint(int row)
{
    if (!requested_.erase(row))
        requested_.insert(row);
}

std::set<int> Debugger::Breakpoints() const
{
    const std::vector<int> rows = engine_.StatementRows();
    if (rows.empty())
        return requested_;
    std::set<int> moved;
    for (int row : requested_) {
        // The first statement at or after the row; a breakpoint below the last statement is left
        // out.
        auto it = std::lower_bound(rows.begin(), rows.end(), row);
        if (it != rows.end())
            moved.insert(*it);
    }
    return moved;
}

bool Debugger::Run(DebugCommand first)
{
    mode_ = first;
    stepDepth_ = 0;
    stopping_ = first == DebugCommand::Stop;
    // Resolved once, so toggles made during a run count from the next one.
    effective_ = Breakpoints();
    engine_.SetDebugHook(this);
    const bool ok = engine_.ExecuteMain();
    engine_.SetDebugHook(nullptr);
    return ok;
}

void Debugger::RequestStop()
{
    stopping_ = true;
}

void Debugger::BeforeStatement(int row, int /*col*/, int depth)
{
    if (!stopping_) {
        const bool pause = mode_ == DebugCommand::StepInto ||
                           (mode_ == DebugCommand::StepOver && depth <= stepDepth_) ||
                           effective_.count(row) != 0;
        if (!pause)
            return;
        mode_ = onPause ? onPause(row) : DebugCommand::Continue;
        stepDepth_ = depth;
        // Keeps a RequestStop made while onPause was waiting.
        stopping_ = stopping_ || mode_ == DebugCommand::Stop;
    }
    if (stopping_)
        engine_.RequestHalt();
}

} // namespace qm::basic
