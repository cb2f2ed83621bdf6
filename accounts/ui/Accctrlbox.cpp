/*
 * Shows the current account's login status and access level and sends kick-out and level changes
 * over the trade server link. Each showing rebuilds the captions and level buttons, blanks the
 * status and sends a query; `UpdateStatus` later fills in the answer from shared state. Until then
 * no level is selected, so `ChangeLevel` has nothing to send. The requests name whichever account
 * `ClientAcc` holds at the moment of sending.
 */
#include "accounts/ui/Accctrlbox.h"

#include "accounts/Fixstr.h"
#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Tcclink.h"
#include "links/Tccservice.h"
#include "platform/gui/Controls.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

// The action values passed to `SendAccControl`; a kick-out sends 0 in the place of the level.
constexpr int8_t kActionSetLevel = 1;
constexpr int8_t kActionKickOut = 2;

// Level 4 "Client Trade Only" is offered with rights entry 7 bit 5 only.
int OfferedLevels()
{
    // A count, not a level: 5 offers levels 0 to 4, and 4 offers levels 0 to 3. It bounds the walk
    // over `kLevels`, so it must not exceed that array's five entries.
    return HasRight(Right::ClientTradeOnlyLevel) ? 5 : 4;
}

std::string CurrentAccount()
{
    // `AccNo` is a fixed array, so the length is capped at its size in case the text fills it
    // without a terminating zero.
    return std::string(ClientAcc.AccNo, strnlen(ClientAcc.AccNo, sizeof ClientAcc.AccNo));
}

} // namespace

TfrmAccCtrl::TfrmAccCtrl(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog, .position = qm::gui::FormPosition::MainFormCenter}, owner)
{
    auto* layout = new QVBoxLayout(this);
    auto* accountRow = new QHBoxLayout;
    lblAccNo_ = new QLabel(this);
    txtAccNo = new QLineEdit(this);
    txtAccNo->setReadOnly(true);
    accountRow->addWidget(lblAccNo_);
    accountRow->addWidget(txtAccNo);
    layout->addLayout(accountRow);
    grpLoginCtrl_ = new QGroupBox(this);
    auto* login = new QHBoxLayout(grpLoginCtrl_);
    lblLoginStatus_ = new QLabel(grpLoginCtrl_);
    txtLogin = new QLineEdit(grpLoginCtrl_);
    txtLogin->setReadOnly(true);
    btnKickOut = new QPushButton(grpLoginCtrl_);
    login->addWidget(lblLoginStatus_);
    login->addWidget(txtLogin);
    login->addWidget(btnKickOut);
    layout->addWidget(grpLoginCtrl_);
    rgpCtrlLevel = new QGroupBox(this);
    // Constructing the layout with the group box as parent installs it there; `LoadCaptions`
    // reaches it again through `layout()` to add the level buttons.
    new QVBoxLayout(rgpCtrlLevel);
    levels_ = new QButtonGroup(this);
    layout->addWidget(rgpCtrlLevel);
    btnChange = new QPushButton(this);
    layout->addWidget(btnChange);
    connect(btnKickOut, &QPushButton::clicked, this, [this] { KickOut(); });
    connect(btnChange, &QPushButton::clicked, this, [this] { ChangeLevel(); });
}

void TfrmAccCtrl::FormShow()
{
    Prepare();
}

void TfrmAccCtrl::Prepare()
{
    LoadCaptions();
    txtAccNo->setText(QString::fromUtf8(FixStr16(ClientAcc.AccNo)));
    // Blanked so that the status of the account shown before is not taken for this one while the
    // answer is awaited.
    txtLogin->clear();
    // Without a link no query goes out, and the window opens with an empty status.
    if (TccLink != nullptr)
        (void)TccLink->SendAccControlQuery(CurrentAccount().c_str());
}

void TfrmAccCtrl::LoadCaptions()
{
    SetCaption(qm::gui::LangText(txt::AccountControlTitle));
    lblAccNo_->setText(qm::gui::LangText(txt::AccountControlAccount));
    grpLoginCtrl_->setTitle(qm::gui::LangText(txt::LoginControl));
    lblLoginStatus_->setText(qm::gui::LangText(txt::LoginStatus));
    btnKickOut->setText(qm::gui::LangText(txt::KickOut));
    rgpCtrlLevel->setTitle(qm::gui::LangText(txt::AccessControl));
    btnChange->setText(qm::gui::LangText(txt::AccountControlChange));
    // The buttons are made anew because both the language and the number of levels offered may
    // have changed. `buttons()` returns its own list, so removing from the group does not disturb
    // the loop.
    for (QAbstractButton* button : levels_->buttons()) {
        levels_->removeButton(button);
        delete button;
    }
    static constexpr TextId kLevels[] = {txt::Level0NormalClientAccess, txt::Level1DisableClientTrading,
                                         txt::Level2SuspendClientLogin, txt::Level3FreezeAccount,
                                         txt::Level4ClientTradeOnly};
    for (int level = 0; level < OfferedLevels(); ++level) {
        auto* item = new QRadioButton(qm::gui::LangText(kLevels[level]), rgpCtrlLevel);
        rgpCtrlLevel->layout()->addWidget(item);
        // The level serves as the button's id, so `checkedId()` yields directly the number to
        // send.
        levels_->addButton(item, level);
    }
}

void TfrmAccCtrl::UpdateStatus()
{
    // The variable is used here as a login state: 0 is logged out, 1 is logged in, and any other
    // value leaves the field empty.
    txtLogin->setText(AccessControlLevel == 0   ? qm::gui::LangText(txt::AccountControlLoggedOut)
                      : AccessControlLevel == 1 ? qm::gui::LangText(txt::AccountControlLoggedIn)
                                                : QString());
    const TAccInfo* info = ClientAcc.Info();
    // Null when there is no account information or the stored level has no button, such as level 4
    // for a user who is offered only 0 to 3.
    QAbstractButton* item = info != nullptr ? levels_->button(info->CtrlLevel) : nullptr;
    if (item != nullptr) {
        item->setChecked(true);
        return;
    }
    // No item for the stored level: nothing selected.
    levels_->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the loop and restored after it.
    for (QAbstractButton* button : levels_->buttons())
        button->setChecked(false);
    levels_->setExclusive(true);
}

int TfrmAccCtrl::SelectedLevel() const
{
    return levels_->checkedId();
}

// Only sends the request: the window stays open and the status field keeps its text until
// `UpdateStatus` runs.
void TfrmAccCtrl::KickOut()
{
    if (TccLink != nullptr)
        (void)TccLink->SendAccControl(CurrentAccount().c_str(), kActionKickOut, 0);
}

void TfrmAccCtrl::ChangeLevel()
{
    // -1 means no button is checked; the window then stays open and nothing is sent.
    const int level = SelectedLevel();
    if (level < 0)
        return;
    if (TccLink != nullptr)
        (void)TccLink->SendAccControl(CurrentAccount().c_str(), kActionSetLevel, static_cast<int8_t>(level));
    SetModalResult(qm::gui::mrOk);
}
