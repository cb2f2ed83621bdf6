#include "accounts/ui/Accctrlbox.h"

#include "accounts/Fixstr.h"
#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Tcclink.h"
#include "links/Tccservice.h"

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

constexpr int8_t kActionSetLevel = 1;
constexpr int8_t kActionKickOut = 2;

QString CtrlText(int32_t id)
{
    return QString::fromUtf8(GetLangText(id));
}

// Level 4 "Client Trade Only" is offered with rights entry 7 bit 5 only.
int OfferedLevels()
{
    return HasRight(Right::ClientTradeOnlyLevel) ? 5 : 4;
}

std::string CurrentAccount()
{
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
    txtLogin->clear();
    if (TccLink != nullptr)
        (void)TccLink->SendAccControlQuery(CurrentAccount().c_str());
}

void TfrmAccCtrl::LoadCaptions()
{
    SetCaption(CtrlText(1442));
    lblAccNo_->setText(CtrlText(1443));
    grpLoginCtrl_->setTitle(CtrlText(1444));
    lblLoginStatus_->setText(CtrlText(1445));
    btnKickOut->setText(CtrlText(1446));
    rgpCtrlLevel->setTitle(CtrlText(1447));
    btnChange->setText(CtrlText(1453));
    for (QAbstractButton* button : levels_->buttons()) {
        levels_->removeButton(button);
        delete button;
    }
    for (int level = 0; level < OfferedLevels(); ++level) {
        auto* item = new QRadioButton(CtrlText(1448 + level), rgpCtrlLevel);
        rgpCtrlLevel->layout()->addWidget(item);
        levels_->addButton(item, level);
    }
}

void TfrmAccCtrl::UpdateStatus()
{
    txtLogin->setText(AccessControlLevel == 0   ? CtrlText(1455)
                      : AccessControlLevel == 1 ? CtrlText(1454)
                                                : QString());
    const TAccInfo* info = ClientAcc.Info();
    QAbstractButton* item = info != nullptr ? levels_->button(info->CtrlLevel) : nullptr;
    if (item != nullptr) {
        item->setChecked(true);
        return;
    }
    // No item for the stored level: nothing selected.
    levels_->setExclusive(false);
    for (QAbstractButton* button : levels_->buttons())
        button->setChecked(false);
    levels_->setExclusive(true);
}

int TfrmAccCtrl::SelectedLevel() const
{
    return levels_->checkedId();
}

void TfrmAccCtrl::KickOut()
{
    if (TccLink != nullptr)
        (void)TccLink->SendAccControl(CurrentAccount().c_str(), kActionKickOut, 0);
}

void TfrmAccCtrl::ChangeLevel()
{
    const int level = SelectedLevel();
    if (level < 0)
        return;
    if (TccLink != nullptr)
        (void)TccLink->SendAccControl(CurrentAccount().c_str(), kActionSetLevel, static_cast<int8_t>(level));
    SetModalResult(qm::gui::mrOk);
}
