/*
 * Shows general messages of the window's kind as lines of a list, taken from the shared list that
 * GenMsgList returns. LoadMessages fills the window with what that list already holds, without
 * alerts; after that each poll event adds only the updated entries, alerts if allowed, and logs
 * them. The kind drives the filter, the caption, the alert buttons and the context menu, so it has
 * to be set before messages are loaded. Two flags hold the sound and pop-up choices, and the
 * caption buttons and menu items mirror them.
 */
#include "shell/ui/Sysmsgbox.h"

#include "base/registry/Reginifile.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Loginstate.h"
#include "links/Replymsg.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Guard.h"
#include "services/Businessdate.h"
#include "session/Loginreq.h"
#include "shell/Sysmsg.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Windowfactory.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

using namespace qm::gui;

namespace {

// Bytes of a double-clicked line that are searched for an account.
constexpr int kMaxSelectedLine = 999;

} // namespace

void OpenSysMsgBoxKind(int16_t kind)
{
    // The class's set-up has applied the colours and cleared the list.
    if (auto* window = qm::wm::OpenWindow<TfrmSysMsgBox>()) {
        // The kind comes first because LoadMessages filters by it. For a server window SetKind
        // also adds the alert notices, which therefore stand above the messages.
        window->SetKind(kind);
        window->LoadMessages();
    }
}

void TfrmSysMsgBox::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmSysMsgBox>({.setUp = [](Form& form) {
        auto& window = static_cast<TfrmSysMsgBox&>(form);
        window.ApplyColors();
        window.ClearList();
    }});
    Answer<PollDataChgEvent, TfrmSysMsgBox>([](TfrmSysMsgBox& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<LanguageEvent, TfrmSysMsgBox>([](TfrmSysMsgBox& w, LanguageEvent&) { w.UpdateLanguage(); });
    AnswerDesktop<TfrmSysMsgBox>();
}

TfrmSysMsgBox::TfrmSysMsgBox(QWidget* owner) : Form({.style = FormStyle::MdiChild}, owner)
{
    SetClientSize(421, 240);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    captionButtons = new CaptionButtons(this);
    // Add returns the button's index, which is kept to tell the buttons apart in OnClick and to
    // set their state later.
    btnHelp_ = captionButtons->Add(QStringLiteral("?"), qm::gui::LangText(txt::Help));
    btnMsgPopup_ = captionButtons->Add(QStringLiteral("M"), qm::gui::LangText(txt::PopupMessageAlert), true);
    btnMsgSound_ = captionButtons->Add(QStringLiteral("S"), qm::gui::LangText(txt::SoundAlert), true);
    captionButtons->OnClick = [this](int index, bool down) {
        RunGuarded([&] {
            if (index == btnHelp_)
                OpenWebHelp(kind_ == kSysMsgServerKind ? "help=02040008" : "help=02040000");
            else if (index == btnMsgPopup_)
                SetPopupAlert(down);
            else if (index == btnMsgSound_)
                SetSoundAlert(down);
        });
    };
    layout->addWidget(captionButtons);
    lbSysMsg = new QListWidget(this);
    layout->addWidget(lbSysMsg);
    PopupMenu1 = new QMenu(this);
    // The items start without text; UpdateLanguage, reached through SetKind at the end of the
    // constructor, fills them in.
    mnuSound = PopupMenu1->addAction(QString());
    mnuMsg = PopupMenu1->addAction(QString());
    mnuSound->setCheckable(true);
    mnuMsg->setCheckable(true);
    // Qt emits triggered when the user picks the item but not on setChecked, so the setters can
    // update the check mark without being called again.
    connect(mnuSound, &QAction::triggered, this, [this](bool on) { RunGuarded([&] { SetSoundAlert(on); }); });
    connect(mnuMsg, &QAction::triggered, this, [this](bool on) { RunGuarded([&] { SetPopupAlert(on); }); });
    lbSysMsg->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lbSysMsg, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Both menu items concern alerts, which only a server-message window gives, so other kinds
        // show no menu.
        if (kind_ == kSysMsgServerKind)
            PopupMenu1->popup(lbSysMsg->mapToGlobal(at));
    });
    connect(lbSysMsg, &QListWidget::itemDoubleClicked, this,
            [this] { RunGuarded([this] { lbSysMsgDblClick(); }); });
    // Has to come last: it uses the caption buttons, the list and the menu items created above.
    SetKind(kind_);
}

void TfrmSysMsgBox::ApplyColors()
{
    QPalette palette = lbSysMsg->palette();
    palette.setColor(QPalette::Text, ToQColor(DesktopColors.messageText));
    palette.setColor(QPalette::Base, ToQColor(DesktopColors.messageBackground));
    lbSysMsg->setPalette(palette);
}

void TfrmSysMsgBox::ClearList()
{
    lbSysMsg->clear();
}

void TfrmSysMsgBox::SetKind(int16_t kind)
{
    // The three calls below read kind_, so it is stored before them.
    kind_ = kind;
    ApplyAlertState();
    ShowAlertButtons();
    UpdateLanguage();
}

void TfrmSysMsgBox::AddLine(const TGenMsgData& message, bool noAlert)
{
    const std::string line = SysMsgLine(message);
    lbSysMsg->addItem(QString::fromUtf8(line.c_str()));
    // Only a server-message window alerts, and only for a line its caller has not marked as
    // silent.
    if (kind_ != kSysMsgServerKind || noAlert)
        return;
    if (showMsgSound)
        PlayEventSound(sndError);
    if (showMsgPopup)
        QueuePopupMsg(line.c_str(), "Server Message");
}

void TfrmSysMsgBox::LoadMessages()
{
    TGenMsgList* list = GenMsgList();
    // Lines are added silently, so opening or restoring a window does not repeat alarms for old
    // messages. A null list adds nothing.
    for (int32_t i = 0; list && i < list->Count(); ++i)
        if (SysMsgKindShows(kind_, list->At(i)->type))
            AddLine(*list->At(i), true);
    // Selects the newest line; with an empty list the row is -1, which selects nothing.
    lbSysMsg->setCurrentRow(lbSysMsg->count() - 1);
}

void TfrmSysMsgBox::PollDataChg()
{
    TGenMsgList* list = GenMsgList();
    // Kinds that get their lines from elsewhere ignore the poll, as does a window whose list is
    // missing or unchanged.
    if (SysMsgKindFedElsewhere(kind_) || list == nullptr || !list->IsChanged())
        return;
    for (int32_t i = 0; i < list->Count(); ++i) {
        const TGenMsgData& message = *list->At(i);
        if (!list->IsUpdatedFor(i, 0) || !SysMsgKindShows(kind_, message.type))
            continue;
        // A message with a nonzero flag is listed and logged but raises no alert.
        AddLine(message, message.flag != 0);
        lbSysMsg->setCurrentRow(lbSysMsg->count() - 1);
        // Logging is done here and not in LoadMessages, so filling a window again does not write
        // old messages to the log a second time.
        AppendSysMsgLog(LoginSystemId, LoginSession.userId, BusinessDate, message);
    }
}

void TfrmSysMsgBox::AddNotice(TextId textId)
{
    // A notice goes to the list alone: it is not logged and raises no alert.
    lbSysMsg->addItem(qm::gui::LangText(textId));
}

// Brings buttons and menu items in line with the two flags, whatever the kind; only a server
// window also reports them as notices.
void TfrmSysMsgBox::ApplyAlertState()
{
    captionButtons->SetDown(btnMsgSound_, showMsgSound);
    captionButtons->SetDown(btnMsgPopup_, showMsgPopup);
    mnuSound->setChecked(showMsgSound);
    mnuMsg->setChecked(showMsgPopup);
    if (kind_ == kSysMsgServerKind) {
        AddNotice(showMsgSound ? txt::SoundAlertIsOn : txt::SoundAlertIsOff);
        AddNotice(showMsgPopup ? txt::PopupMessageAlertOn : txt::PopupMessageAlertOff);
    }
}

void TfrmSysMsgBox::ShowAlertButtons()
{
    captionButtons->SetVisible(btnMsgSound_, kind_ == kSysMsgServerKind);
    captionButtons->SetVisible(btnMsgPopup_, kind_ == kSysMsgServerKind);
}

void TfrmSysMsgBox::SetSoundAlert(bool on)
{
    showMsgSound = on;
    captionButtons->SetDown(btnMsgSound_, on);
    mnuSound->setChecked(on);
    AddNotice(on ? txt::SoundAlertIsOn : txt::SoundAlertIsOff);
    // Switching on plays the sound that AddLine uses for new messages, so the user hears it at
    // once.
    if (on)
        PlayEventSound(sndError);
}

void TfrmSysMsgBox::SetPopupAlert(bool on)
{
    showMsgPopup = on;
    captionButtons->SetDown(btnMsgPopup_, on);
    mnuMsg->setChecked(on);
    AddNotice(on ? txt::PopupMessageAlertOn : txt::PopupMessageAlertOff);
    // Switching on also queues a pop-up under the same title as real messages, as a sample of what
    // will appear.
    if (on)
        QueuePopupMsg(GetLangText(txt::PopupMessageAlertOn), "Server Message");
}

void TfrmSysMsgBox::lbSysMsgDblClick()
{
    if (kind_ != 6 || lbSysMsg->currentItem() == nullptr)
        return;
    const std::string line = lbSysMsg->currentItem()->text().toStdString().substr(0, kMaxSelectedLine);
    const std::string account = SysMsgBracketAccount(line);
    // A line without an account between brackets does nothing; otherwise the account is offered to
    // the open windows through the event walk.
    if (!account.empty()) {
        qm::wm::ShowAccountInAccMgnEvent event{};
        event.account = account;
        qm::wm::Walk(event);
    }
}

void TfrmSysMsgBox::UpdateLanguage()
{
    // The caption depends on the kind, so this runs after a change of kind as well as after a
    // change of language.
    SetCaption(qm::gui::LangText(SysMsgCaptionTextId(kind_)));
    mnuSound->setText(qm::gui::LangText(txt::SoundAlert));
    mnuMsg->setText(qm::gui::LangText(txt::PopupMessageAlert));
}

void TfrmSysMsgBox::SaveDesktop(TRegIniFile& file, std::string_view section)
{
    SaveFormBounds(*this, file, section);
    // LoadDesktop reads these same three names, so a name changed here must be changed there too.
    file.WriteInteger(section, "MsgType", kind_);
    file.WriteBool(section, "ShowMsgSound", showMsgSound);
    file.WriteBool(section, "ShowMsgPopup", showMsgPopup);
}

void TfrmSysMsgBox::LoadDesktop(TRegIniFile& file, std::string_view section)
{
    LoadFormBounds(*this, file, section);
    // The present values serve as defaults, so an entry missing from the file leaves the window's
    // setting as it is.
    kind_ = int16_t(file.ReadInteger(section, "MsgType", kind_));
    showMsgSound = file.ReadBool(section, "ShowMsgSound", showMsgSound);
    showMsgPopup = file.ReadBool(section, "ShowMsgPopup", showMsgPopup);
    // Clearing comes before ApplyAlertState, which may add notices that would otherwise be lost,
    // and drops lines chosen for the former kind. Messages are loaded last, under the restored
    // kind.
    ClearList();
    ApplyAlertState();
    ShowAlertButtons();
    UpdateLanguage();
    LoadMessages();
}
