/*
 * Edits the source of one user-defined signal, with a compile check and a trial run. Open must
 * follow construction: it sets the strategy, slot and mode, then InitView fills the selector and
 * the editor from the chart. Text goes from the editor to script_ on each compile, and back to the
 * chart's signals only through SaveSignal. The chart is looked up by strategy number at each use,
 * so if it has gone, loading and saving do nothing.
 */
#include "strategy/ui/Userfunctionform.h"

#include "core/Textids.h"
#include "platform/basic/Scripteditor.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"
#include "strategy/Strategybacktest.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The name is cut at 100 bytes; with the 22 characters before it and the closing zero that makes
// 123, which fits the 140.
QString SignalCaption(const std::string& name)
{
    char caption[140];
    std::snprintf(caption, sizeof caption, "User Defined Signal - %.100s", name.c_str());
    return QString::fromUtf8(caption);
}

} // namespace

void TUserFunctionBox::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TUserFunctionBox>();
    Answer<LanguageEvent, TUserFunctionBox>([](TUserFunctionBox& w, LanguageEvent&) { w.UpdateLanguage(); });
}

TUserFunctionBox::TUserFunctionBox(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild}, owner),
      btnConfirm(new QPushButton(QStringLiteral("Confirm/Save"), this)), btnCancel(new QPushButton(this)),
      btnRun(new QPushButton(this)), cbxSelectScript(new QComboBox(this)),
      mmoSource(new qm::basicui::ScriptEditor(this)), lbxError(new QListWidget(this)), script_(-1)
{
    setObjectName(QStringLiteral("UserFunctionBox"));
    btnConfirm->setObjectName(QStringLiteral("btnConfirm"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnRun->setObjectName(QStringLiteral("btnRun"));
    cbxSelectScript->setObjectName(QStringLiteral("cbxSelectScript"));
    mmoSource->setObjectName(QStringLiteral("mmoSource"));
    lbxError->setObjectName(QStringLiteral("lbxError"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QHBoxLayout;
    panel->addWidget(btnConfirm);
    panel->addWidget(btnRun);
    panel->addWidget(btnCancel);
    panel->addWidget(cbxSelectScript, 1);
    layout->addLayout(panel);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(mmoSource);
    splitter->addWidget(lbxError);
    // Gives extra height to the editor, not to the message list.
    splitter->setStretchFactor(0, 4);
    layout->addWidget(splitter, 1);
    connect(btnConfirm, &QPushButton::clicked, this, &TUserFunctionBox::btnConfirmClick);
    connect(btnRun, &QPushButton::clicked, this, &TUserFunctionBox::btnRunClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { Close(); });
    // activated comes only from a choice by the user, so filling the selector in InitView does not
    // load a source a second time.
    connect(cbxSelectScript, &QComboBox::activated, this, &TUserFunctionBox::cbxSelectScriptChange);
    UpdateLanguage();
    SetClientSize(560, 400);
}

void TUserFunctionBox::UpdateLanguage()
{
    btnRun->setText(qm::gui::LangText(txt::StrategyRun));
    btnCancel->setText(qm::gui::LangText(txt::WindowClose));
}

void TUserFunctionBox::Open(int32_t no, int32_t slot, const std::string& name, bool isNew)
{
    strategyNo_ = no;
    slot_ = slot;
    isNew_ = isNew;
    SetCaption(SignalCaption(name));
    InitView();
    // Typing goes to the script, not to a button.
    mmoSource->setFocus();
}

// Null when the strategy has no chart at the moment; every caller checks for that.
UserDefinedFunction* TUserFunctionBox::ChartSignals() const
{
    TStrategyChart* chart = FindStrategyChart(strategyNo_);
    return chart != nullptr ? chart->Signals() : nullptr;
}

void TUserFunctionBox::InitView()
{
    // A new signal has a fixed slot, so there is nothing to choose.
    cbxSelectScript->setVisible(!isNew_);
    cbxSelectScript->clear();
    // The engine was built with -1, so it needs the strategy's number before any compile or run.
    script_.SetStrategyNo(strategyNo_);
    UserDefinedFunction* udf = ChartSignals();
    if (udf == nullptr)
        return;
    for (int32_t slot = 0; slot < kUdfSlotCount; ++slot)
        if (udf->AddedFunction[slot])
            cbxSelectScript->insertItem(slot, QString::fromStdString(udf->FunctionName[slot]));
    cbxSelectScript->setCurrentIndex(slot_);
    mmoSource->SetText(udf->GetSource(slot_));
}

// Replaces the editor's text with the chosen signal's stored source; typing that was not confirmed
// is lost.
void TUserFunctionBox::cbxSelectScriptChange(int index)
{
    UserDefinedFunction* udf = ChartSignals();
    if (index < 0 || udf == nullptr)
        return;
    mmoSource->SetText(udf->GetSource(index));
    SetCaption(SignalCaption(udf->FunctionName[index]));
}

// Works on the text as it stands in the editor, saved or not. An error is shown in a message box
// and leaves the list below as it was; only success writes to it.
bool TUserFunctionBox::Compile()
{
    script_.SetSource(mmoSource->Text());
    qm::basic::ScriptError error;
    if (!script_.Compile(&error)) {
        qm::gui::MessageBox(QString::fromStdString(SignalCompileErrorText(error)), QString());
        return false;
    }
    lbxError->clear();
    lbxError->addItem(QStringLiteral("Done!"));
    return true;
}

void TUserFunctionBox::btnConfirmClick()
{
    // A source that does not compile never reaches the chart.
    if (Compile())
        SaveSignal();
}

void TUserFunctionBox::SaveSignal()
{
    UserDefinedFunction* udf = ChartSignals();
    if (udf == nullptr)
        return;
    // A new signal goes to the slot given to Open, an existing one to the selector's current
    // index, which is -1 when nothing is selected and is then refused below.
    const int32_t slot = isNew_ ? slot_ : cbxSelectScript->currentIndex();
    if (slot < 0 || slot >= kUdfSlotCount)
        return;
    udf->SetSource(mmoSource->Text(), slot);
    if (isNew_) {
        // Only saving puts a new slot into use, so closing the box before that leaves the chart
        // without it. Slot 2 gets the name "User Defined Signal 2".
        udf->AddedFunction[slot] = true;
        udf->FunctionName[slot] = "User Defined Signal " + std::to_string(slot);
    }
}

void TUserFunctionBox::btnRunClick()
{
    // Compiles each time, because the text may have changed since the last compile.
    if (!Compile())
        return;
    std::string message;
    if (!script_.Run(&message))
        qm::gui::MessageBox(QString::fromStdString(message), QString());
}

void TUserFunctionBox::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Free;
}
