/*
 * Drives the real panel, editor and engine through whole debug runs without a user. Debug blocks
 * until the script ends, so a zero timer that fires inside the pause's nested loop plays the user
 * and records what the panel shows. The tests then compare the recorded rows and frames with the
 * expected path through a short script. The last test covers the editor's insertion and the list
 * of procedures, with no debugger.
 */
#include "platform/basic/Scriptdebugger.h"

#include "platform/basic/Scripteditor.h"
#include "platform/basic/Sourceexplorer.h"

#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qm::basic::DebugCommand;

constexpr const char* kTwoProcedures = "total = 0\n"           // 1
                                       "Call Add(2)\n"         // 2
                                       "Call Add(3)\n"         // 3
                                       "\n"                    // 4
                                       "Sub Add(n)\n"          // 5
                                       "  total = total + n\n" // 6
                                       "End Sub\n"             // 7
                                       "Function Twice(v)\n"   // 8
                                       "  Twice = 2 * v\n"     // 9
                                       "End Function\n";       // 10

// An editor, its debugger panel and an engine compiled from the editor's
// text; a zero timer answers each pause with the next command in turn and
// notes the row shown as current.
struct DebugPanel {
    // The debugger holds a reference to the editor, so the editor is declared first and destroyed
    // after it.
    qm::basicui::ScriptEditor editor;
    qm::basicui::ScriptDebugger debugger{editor};
    qm::basic::Engine engine;
    std::vector<int> rows;
    std::vector<std::string> variables;

    explicit DebugPanel(const char* source)
    {
        editor.SetText(source);
        engine.SetSource(editor.Text());
        EXPECT_TRUE(engine.Compile());
    }
    bool Debug(std::vector<DebugCommand> commands)
    {
        QTimer answer;
        size_t next = 0;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (!debugger.Paused())
                return;
            rows.push_back(editor.CurrentRow());
            EXPECT_TRUE(editor.isReadOnly());
            // Item 0 holds the globals and the call frames follow, so the last item is the
            // procedure the run has paused in.
            QTreeWidgetItem* frame =
                debugger.tvVariables->topLevelItem(debugger.tvVariables->topLevelItemCount() - 1);
            variables.push_back(frame->text(0).toStdString());
            // Once the commands run out Continue is sent, so that a script with more pauses than
            // expected still ends and fails on the recorded rows instead of hanging.
            debugger.Command(next < commands.size() ? commands[next++] : DebugCommand::Continue);
        });
        answer.start(0);
        return debugger.Debug(engine);
    }
};

TEST(ScriptDebuggerPanel, StepsThroughAShortScript)
{
    DebugPanel panel(kTwoProcedures);
    EXPECT_TRUE(panel.Debug({DebugCommand::StepOver, DebugCommand::StepInto, DebugCommand::StepOver,
                             DebugCommand::StepOver, DebugCommand::Continue}));
    // With no breakpoint the first pause is at row 1. Step Over leads to 2, Step Into enters Add
    // at 6, and Step Over finishes Add and returns to 3. The next Step Over runs the second call
    // and the script ends, so the fifth command is not used.
    EXPECT_EQ(panel.rows, (std::vector<int>{1, 2, 6, 3}));
    EXPECT_EQ(panel.variables, (std::vector<std::string>{"(main)", "(main)", "Add", "(main)"}));
    EXPECT_FALSE(panel.editor.isReadOnly());
    EXPECT_EQ(panel.editor.CurrentRow(), 0);
    EXPECT_TRUE(panel.engine.ExecuteMain());
}

TEST(ScriptDebuggerPanel, GutterBreakpointsMoveToStatementsAndStopEndsTheRun)
{
    DebugPanel panel(kTwoProcedures);
    panel.editor.OnGutterClick(4); // blank row: breaks at 5's first statement, 6
    EXPECT_EQ(panel.editor.Breakpoints(), (std::set<int>{4}));
    EXPECT_TRUE(panel.Debug({DebugCommand::Stop}));
    EXPECT_EQ(panel.rows, (std::vector<int>{6}));
    // Row 1 had set total to 0, and the pause at row 6 comes before that row's addition.
    EXPECT_EQ(panel.engine.ModuleVariables()[0].value, "0"); // the first Add never finished
    EXPECT_FALSE(panel.debugger.Debugging());
}

TEST(ScriptEditorText, InsertsAsOneUndoableEditAndListsProcedures)
{
    qm::basicui::ScriptEditor editor;
    editor.SetText("Sub Main\nEnd Sub\n");
    editor.MoveCaret(2, 1);
    editor.InsertAtCaret("  x = 1\n");
    EXPECT_EQ(editor.Text(), "Sub Main\n  x = 1\nEnd Sub\n");
    // Qt's selectedText gives a line break as U+2029, not as a newline.
    EXPECT_EQ(editor.textCursor().selectedText().toStdString(), "  x = 1\u2029");
    editor.undo();
    EXPECT_EQ(editor.Text(), "Sub Main\nEnd Sub\n");

    // The calls at rows 2 and 3 and the End lines name procedures or keywords too, but are not
    // declarations.
    const auto entries = qm::basicui::ListProcedures(kTwoProcedures);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "Add");
    EXPECT_EQ(entries[0].row, 5);
    EXPECT_EQ(entries[1].kind, "Function");
    EXPECT_EQ(entries[1].row, 8);
}

} // namespace
