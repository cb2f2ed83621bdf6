/*
 * Drives the debugger through small scripts and compares the rows where it paused with the
 * expected ones. DebugScript compiles a source, records what the script outputs and owns a clock
 * that moves only when a test moves it. Tests either queue their answers with Answer or set
 * onPause themselves to inspect the engine during a pause, then call Run.
 */
#include "base/basic/Debugger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qm::basic::CallContext;
using qm::basic::DebugCommand;
using qm::basic::Debugger;
using qm::basic::Engine;
using qm::basic::Limits;
using qm::basic::ResultKind;

constexpr const char* kSteppedScript = "x = 1\n"        // 1
                                       "\n"             // 2
                                       "Call Bump(x)\n" // 3
                                       "Out x\n"        // 4
                                       "Sub Bump(v)\n"  // 5
                                       "  v = v + 10\n" // 6
                                       "  Out v\n"      // 7
                                       "End Sub\n";     // 8

// An engine whose clock the test moves, with "Out" recording its argument.
struct DebugScript {
    // Declared before the engine, whose clock reads it through a pointer. The debugger comes after
    // the engine so that it is destroyed first, as its destructor still calls the engine.
    int64_t nowMs = 0;
    std::vector<std::string> out;
    Engine engine;
    Debugger debugger{engine};
    std::vector<int> pausedAt;

    explicit DebugScript(const char* source) : engine(MakeLimits(&nowMs))
    {
        // The callback holds this, so a DebugScript must stay where it was built.
        engine.DefineFunction("Out", 1, ResultKind::None,
                              [this](CallContext& c) { out.push_back(c.ArgText(0)); });
        engine.SetSource(source);
        EXPECT_TRUE(engine.Compile()) << engine.LastError().message;
    }
    // Static because it runs while the engine member is still being constructed. The limit is one
    // second on the test's clock.
    static Limits MakeLimits(int64_t* now)
    {
        Limits limits;
        limits.wallMs = 1000;
        limits.clockMs = [now] { return *now; };
        return limits;
    }
    // Answers the pauses with the commands in turn, then Continue.
    void Answer(std::vector<DebugCommand> commands)
    {
        // The position lives in the mutable lambda and so carries over from one pause to the next.
        debugger.onPause = [this, commands, next = size_t(0)](int row) mutable {
            pausedAt.push_back(row);
            return next < commands.size() ? commands[next++] : DebugCommand::Continue;
        };
    }
};

TEST(BasicDebugger, StepsIntoAndOverProcedures)
{
    struct Case {
        const char* name;
        std::vector<DebugCommand> commands;
        std::vector<int> rows;
    };
    // Stepping into visits rows 6 and 7 of Bump between the call on 3 and row 4; stepping over
    // goes from 3 to 4. Once the commands run out, the script continues to its end.
    const Case cases[] = {
        {"into",
         {DebugCommand::StepInto, DebugCommand::StepInto, DebugCommand::StepInto, DebugCommand::StepInto},
         {1, 3, 6, 7, 4}},
        {"over", {DebugCommand::StepOver, DebugCommand::StepOver, DebugCommand::StepOver}, {1, 3, 4}},
        {"into then continue", {DebugCommand::StepInto, DebugCommand::Continue}, {1, 3}},
    };
    for (const Case& c : cases) {
        DebugScript script(kSteppedScript);
        script.Answer(c.commands);
        EXPECT_TRUE(script.debugger.Run(DebugCommand::StepInto)) << c.name;
        EXPECT_EQ(script.pausedAt, c.rows) << c.name;
        // Bump changes x through its parameter, 1 + 10, so both Out calls print 11 however the
        // script was stepped.
        EXPECT_EQ(script.out, (std::vector<std::string>{"11", "11"})) << c.name;
    }
}

TEST(BasicDebugger, BreakpointOnEmptyRowMovesToNextStatement)
{
    DebugScript script(kSteppedScript);
    script.debugger.ToggleBreakpoint(2); // blank: breaks at 3
    script.debugger.ToggleBreakpoint(5); // the Sub's header: breaks at its first statement
    EXPECT_EQ(script.debugger.Breakpoints(), (std::set<int>{3, 6}));
    script.Answer({});
    EXPECT_TRUE(script.debugger.Run(DebugCommand::Continue));
    EXPECT_EQ(script.pausedAt, (std::vector<int>{3, 6}));
    // A second toggle takes back the row as it was requested, 5, and not the row 6 it had moved
    // to.
    script.debugger.ToggleBreakpoint(5);
    EXPECT_EQ(script.debugger.Breakpoints(), (std::set<int>{3}));
}

TEST(BasicDebugger, ShowsFramesAndVariablesWhilePaused)
{
    DebugScript script("Dim total\ntotal = 5\nCall Add(2)\nSub Add(n)\n  Dim s\n  s = \"a\"\n  total = total "
                       "+ n\nEnd Sub\n");
    std::vector<qm::basic::DebugFrame> frames;
    std::vector<qm::basic::DebugVariable> globals;
    // Row 7 is the addition inside Add, after both s and n have their values.
    script.debugger.ToggleBreakpoint(7);
    script.debugger.onPause = [&](int) {
        frames = script.engine.CallFrames();
        globals = script.engine.ModuleVariables();
        return DebugCommand::Continue;
    };
    ASSERT_TRUE(script.debugger.Run(DebugCommand::Continue));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].procedure, "(main)");
    // The outer frame stays on the row of its pending call.
    EXPECT_EQ(frames[0].row, 3);
    EXPECT_EQ(frames[1].procedure, "Add");
    EXPECT_EQ(frames[1].row, 7);
    // The parameter comes before the local variable.
    ASSERT_EQ(frames[1].variables.size(), 2u);
    EXPECT_EQ(frames[1].variables[0].name, "n");
    EXPECT_EQ(frames[1].variables[0].value, "2");
    EXPECT_EQ(frames[1].variables[1].value, "\"a\"");
    ASSERT_EQ(globals.size(), 1u);
    // The pause comes before the statement runs, so total is still 5 and not 7.
    EXPECT_EQ(globals[0].value, "5");
    EXPECT_TRUE(script.engine.CallFrames().empty()); // only while paused
}

TEST(BasicDebugger, StopEndsTheRunCleanly)
{
    DebugScript script(kSteppedScript);
    // The first answer leads to row 3, and the second stops there before the call is made.
    script.Answer({DebugCommand::StepInto, DebugCommand::Stop});
    // A stop asked for by the user counts as success and not as a script error.
    EXPECT_TRUE(script.debugger.Run(DebugCommand::StepInto));
    EXPECT_EQ(script.pausedAt, (std::vector<int>{1, 3}));
    EXPECT_TRUE(script.out.empty()); // Bump never ran
    EXPECT_FALSE(script.engine.Running());
    EXPECT_TRUE(script.engine.ExecuteMain()); // usable afterwards
}

TEST(BasicDebugger, PauseIsNotCountedAndRefusesReentry)
{
    DebugScript script(kSteppedScript);
    bool refused = false;
    script.debugger.onPause = [&](int) {
        // Far over the limit of 1000 ms, so the run would fail if time spent in a pause counted.
        script.nowMs += 60'000; // a minute looking at the variables
        // The message is read straight after the refused run, before Compile gets a chance to
        // change it.
        refused = !script.engine.ExecuteMain() &&
                  script.engine.LastError().message == "The script is paused in the debugger" &&
                  !script.engine.Compile();
        // Stepping into repeats the delay and the refused calls at every statement.
        return DebugCommand::StepInto;
    };
    EXPECT_TRUE(script.debugger.Run(DebugCommand::StepInto)) << script.engine.LastError().message;
    EXPECT_TRUE(refused);
    // The refused calls left the paused run intact, and it finished with its normal output.
    EXPECT_EQ(script.out, (std::vector<std::string>{"11", "11"}));
}

} // namespace
