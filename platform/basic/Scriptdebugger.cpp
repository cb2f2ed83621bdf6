/*
 * Runs a script under a debugger from the GUI thread and turns its buttons into the debugger's
 * next command. Debug keeps the debugger on its own stack, and Run calls back into Pause at a
 * stop. Pause waits in a local event loop until Command stores answer_ and exits that loop, then
 * hands the answer back to the debugger. Two pointers carry the state that the buttons follow:
 * debugger_ is set for the whole run, loop_ only during a pause.
 */
#include "platform/basic/Scriptdebugger.h"

#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/basic/Scripteditor.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qm::basicui {

using qm::basic::DebugCommand;

namespace {

const char* const kIdleStatus = "Debugger: orders can be sent while debugging.";

} // namespace

ScriptDebugger::ScriptDebugger(ScriptEditor& editor, QWidget* parent)
    : QWidget(parent), btnContinue(new QPushButton(this)), btnStepOver(new QPushButton(this)),
      btnStepInto(new QPushButton(this)), btnStop(new QPushButton(this)), tvVariables(new QTreeWidget(this)),
      lblStatus(new QLabel(QString::fromUtf8(kIdleStatus), this)), editor_(editor)
{
    setObjectName(QStringLiteral("ScripterDebugger"));
    tvVariables->setColumnCount(2);
    UpdateLanguage();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {btnContinue, btnStepOver, btnStepInto, btnStop})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(lblStatus);
    layout->addWidget(tvVariables);
    connect(btnContinue, &QPushButton::clicked, this, [this] { Command(DebugCommand::Continue); });
    connect(btnStepOver, &QPushButton::clicked, this, [this] { Command(DebugCommand::StepOver); });
    connect(btnStepInto, &QPushButton::clicked, this, [this] { Command(DebugCommand::StepInto); });
    connect(btnStop, &QPushButton::clicked, this, [this] { Command(DebugCommand::Stop); });
    editor_.OnGutterClick = [this](int row) {
        // erase returns how many rows it removed, so a click on a marked row clears it, and a 0
        // means the row was unmarked and is added.
        if (!requested_.erase(row))
            requested_.insert(row);
        editor_.SetBreakpoints(requested_);
    };
    UpdateButtons();
}

void ScriptDebugger::UpdateLanguage()
{
    const auto text = [](TextId id) { return QString::fromUtf8(GetLangText(id)); };
    btnContinue->setText(text(txt::DebugContinue));
    btnStepOver->setText(text(txt::DebugStepOver));
    btnStepInto->setText(text(txt::DebugStepInto));
    btnStop->setText(text(txt::DebugStop));
    tvVariables->setHeaderLabels({text(txt::DebugVariableName), text(txt::DebugVariableValue)});
}

bool ScriptDebugger::Debug(qm::basic::Engine& engine)
{
    // The buttons and menus stay live in a pause, so a second call can arrive while the first is
    // still on the stack; it is refused before it touches any state.
    if (debugger_ != nullptr || engine.Running())
        return false;
    qm::basic::Debugger debugger(engine);
    for (int row : requested_)
        debugger.ToggleBreakpoint(row);
    // The gutter now shows the rows the debugger settled on, which can differ from the clicked
    // ones: in the panel's test the blank row 4 becomes 6. requested_ keeps the user's rows and is
    // shown again after the run.
    editor_.SetBreakpoints(debugger.Breakpoints());
    debugger.onPause = [this](int row) { return Pause(row); };
    engine_ = &engine;
    debugger_ = &debugger;
    editor_.setReadOnly(true);
    lblStatus->setText(QStringLiteral("Running. Orders can be sent while debugging."));
    UpdateButtons();
    // Without breakpoints the run pauses at its first statement.
    const bool ok = debugger.Run(requested_.empty() ? DebugCommand::StepInto : DebugCommand::Continue);
    // Both pointers refer to things valid for this call, the debugger being a local, so they are
    // cleared before UpdateButtons reads them.
    debugger_ = nullptr;
    engine_ = nullptr;
    editor_.setReadOnly(false);
    editor_.SetCurrentRow(0);
    editor_.SetBreakpoints(requested_);
    tvVariables->clear();
    lblStatus->setText(QString::fromUtf8(kIdleStatus));
    UpdateButtons();
    return ok;
}

void ScriptDebugger::Stop()
{
    if (loop_ != nullptr)
        Command(DebugCommand::Stop);
    else if (debugger_ != nullptr)
        debugger_->RequestStop();
}

void ScriptDebugger::Command(DebugCommand command)
{
    if (loop_ == nullptr)
        return;
    answer_ = command;
    loop_->exit();
}

DebugCommand ScriptDebugger::Pause(int row)
{
    editor_.SetCurrentRow(row);
    ShowVariables();
    lblStatus->setText(QStringLiteral("Paused at row %1. Orders can be sent while debugging.").arg(row));
    QEventLoop loop;
    loop_ = &loop;
    // Preset so that a loop ended by something other than Command, such as the application
    // quitting, ends the run instead of resuming the script.
    answer_ = DebugCommand::Stop;
    // Has to follow the setting of loop_, from which the buttons learn that the run is paused.
    UpdateButtons();
    loop.exec();
    loop_ = nullptr;
    // After a Stop the status and buttons are left to Debug, which resets them once Run returns.
    if (answer_ != DebugCommand::Stop) {
        lblStatus->setText(QStringLiteral("Running. Orders can be sent while debugging."));
        UpdateButtons();
    }
    return answer_;
}

void ScriptDebugger::ShowVariables()
{
    tvVariables->clear();
    auto addItems = [](QTreeWidgetItem* parent, const std::vector<qm::basic::DebugVariable>& variables) {
        // The parent item owns the new one, so clear() on the tree deletes it.
        for (const auto& v : variables)
            new QTreeWidgetItem(parent, {QString::fromStdString(v.name), QString::fromStdString(v.value)});
    };
    auto* globals = new QTreeWidgetItem(tvVariables, {QStringLiteral("(globals)")});
    addItems(globals, engine_->ModuleVariables());
    for (const qm::basic::DebugFrame& frame : engine_->CallFrames()) {
        auto* item = new QTreeWidgetItem(
            tvVariables, {QString::fromStdString(frame.procedure), QStringLiteral("row %1").arg(frame.row)});
        addItems(item, frame.variables);
    }
    tvVariables->expandAll();
}

void ScriptDebugger::UpdateButtons()
{
    const bool paused = loop_ != nullptr;
    btnContinue->setEnabled(paused);
    btnStepOver->setEnabled(paused);
    btnStepInto->setEnabled(paused);
    btnStop->setEnabled(debugger_ != nullptr);
}

} // namespace qm::basicui
