/*
 * Shows the numbered values that scripts share, and answers the scripts' requests to set or read
 * them. Requests arrive as ScriptValueEvent and work directly on the list inside table_; grid_
 * draws that table and is refreshed by Poll. InitView sets up the grid and has to run before the
 * window is of use, which the factory's set-up step sees to.
 */
#include "strategy/ui/Vqmessagebox.h"

#include "base/registry/Reginifile.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "platform/gui/Formplace.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

#include <QVBoxLayout>

void TfrmMsgBox::Register()
{
    using namespace qm::wm;
    // Opening the window requires the Strategies right.
    RegisterWindowClass<TfrmMsgBox>(
        {.required = {Right::Strategies}, .instances = Instances::Restore, .setUp = [](qm::gui::Form& form) {
             static_cast<TfrmMsgBox&>(form).InitView();
         }});
    Answer<PollDataChgEvent, TfrmMsgBox>([](TfrmMsgBox& w, PollDataChgEvent&) { w.Poll(); });
    // Show writes a label and text under a number, while Get and GetLabel put their result into
    // the event, where the sender reads it.
    Answer<ScriptValueEvent, TfrmMsgBox>([](TfrmMsgBox& w, ScriptValueEvent& e) {
        TMessageList* list = &w.Table().List();
        switch (e.op) {
        case ScriptValueEvent::Op::Show:
            ShowMessageDataByNo(list, e.number, e.label, e.text);
            break;
        case ScriptValueEvent::Op::Get:
            e.data = GetMessageDataByNo(list, e.number);
            break;
        case ScriptValueEvent::Op::GetLabel:
            e.label = GetMessageLabelByNo(list, e.number);
            break;
        }
        // Set for all three operations, so one window answers and a second one does not overwrite
        // the result.
        e.stop = true;
    });
    Answer<DisplaySettingsEvent, TfrmMsgBox>([](TfrmMsgBox& w, DisplaySettingsEvent&) { w.ApplyColors(); });
    Answer<LanguageEvent, TfrmMsgBox>([](TfrmMsgBox& w, LanguageEvent&) { w.UpdateLanguage(); });
    AnswerDesktop<TfrmMsgBox>();
}

// grid_ is built from tblMsgBox and table_, so both must be there before it.
TfrmMsgBox::TfrmMsgBox(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild}, owner), tblMsgBox(new qm::gui::Grid(this)),
      grid_(tblMsgBox, table_)
{
    setObjectName(QStringLiteral("frmMsgBox"));
    tblMsgBox->setObjectName(QStringLiteral("tblMsgBox"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tblMsgBox);
    ApplyColors();
    resize(280, 420);
}

TfrmMsgBox::~TfrmMsgBox() = default;

void TfrmMsgBox::InitView()
{
    grid_.SetupGrid();
    UpdateLanguage();
}

void TfrmMsgBox::Poll()
{
    grid_.Poll();
}

// Called by the constructor and again whenever the display settings change.
void TfrmMsgBox::ApplyColors()
{
    grid_.ApplyColors();
}

void TfrmMsgBox::UpdateLanguage()
{
    SetCaption(QString::fromUtf8(GetLangText(txt::StrategyMessage)));
    grid_.UpdateLanguage();
}

void TfrmMsgBox::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Free;
}

void TfrmMsgBox::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormBounds(*this, file, section);
}

void TfrmMsgBox::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadFormBounds(*this, file, section);
}
