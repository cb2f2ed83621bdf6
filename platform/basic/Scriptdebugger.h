// The debugger panel: Run/Continue, Step Over, Step Into and Stop, the
// call frames with their variables, and the editor's current line and
// breakpoints. A pause waits in a nested event loop on the GUI thread, in
// which the program's polls and links keep running; the engine refuses to
// run again meanwhile. The script's functions stay live: orders can be sent
// while debugging, and the status line says so.
#pragma once

#include "base/basic/Debugger.h"

#include <QWidget>

class QEventLoop;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace qm::basicui {

class ScriptEditor;

class ScriptDebugger final : public QWidget {
  public:
    // The owner must not destroy the panel while it debugs: it stops the
    // run first (Stop) and waits for Debug to return.
    ScriptDebugger(ScriptEditor& editor, QWidget* parent = nullptr);

    // Runs the compiled engine's top-level statements under the debugger,
    // to the first breakpoint, or pausing at the first statement when there
    // is none. False with the engine's error on a script
    // error. The editor is read-only meanwhile.
    bool Debug(qm::basic::Engine& engine);
    bool Debugging() const { return debugger_ != nullptr; }
    bool Paused() const { return loop_ != nullptr; }
    // Ends a debug run: at once when paused, else at its next statement.
    void Stop();
    // What the buttons do; tests press them through these.
    void Command(qm::basic::DebugCommand command);
    // Captions in the language in use.
    void UpdateLanguage();

    QPushButton* btnContinue;
    QPushButton* btnStepOver;
    QPushButton* btnStepInto;
    QPushButton* btnStop;
    QTreeWidget* tvVariables;
    QLabel* lblStatus;

  private:
    qm::basic::DebugCommand Pause(int row);
    void ShowVariables();
    void UpdateButtons();

    ScriptEditor& editor_;
    qm::basic::Engine* engine_ = nullptr;
    qm::basic::Debugger* debugger_ = nullptr;
    QEventLoop* loop_ = nullptr;
    qm::basic::DebugCommand answer_ = qm::basic::DebugCommand::Continue;
    std::set<int> requested_; // breakpoint rows as the user set them
};

} // namespace qm::basicui
