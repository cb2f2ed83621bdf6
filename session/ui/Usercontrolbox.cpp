/*
 * Sends a challenge or release request for the typed user id. Both buttons end in Send with a flag
 * of 1 or 0, and a click gives no feedback in the form, whether or not a request went out.
 */
#include "session/ui/Usercontrolbox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "core/Textids.h"
#include "links/Clicall.h"
#include "links/Tcclink.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Keptdialog.h"

using namespace qm::gui;

namespace {

} // namespace

TfrmUserCtrl::TfrmUserCtrl(QWidget* owner)
    : Form({.style = FormStyle::TopLevel,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner)
{
    SetClientSize(260, 80);
    lblUserId = NewPlainLabel("", this, 12, 14);
    txtUserId = new QLineEdit(this);
    txtUserId->setGeometry(80, 10, 168, 24);
    txtUserId->setMaxLength(100);
    btnChallengeOn = new QPushButton(this);
    btnChallengeOn->setGeometry(40, 44, 86, 25);
    btnChallengeOff = new QPushButton(this);
    btnChallengeOff->setGeometry(136, 44, 86, 25);
    connect(btnChallengeOn, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btnChallengeOnClick(); }); });
    connect(btnChallengeOff, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btnChallengeOffClick(); }); });
}

void TfrmUserCtrl::FormShow()
{
    SetCaption(LangText(txt::UserControl));
    lblUserId->setText(LangText(txt::User));
    btnChallengeOn->setText(LangText(txt::Challenge));
    btnChallengeOff->setText(LangText(txt::Release));
}

void TfrmUserCtrl::Send(uint8_t on)
{
    // Without enabled calls or a link the click is dropped silently. The null test must come
    // before TccLink is used below.
    if (!IsCliCallEnabled() || TccLink == nullptr)
        return;
    // The cut to 100 characters matches the edit's own limit. The named string keeps the bytes
    // behind c_str() alive during the call.
    const std::string userId = txtUserId->text().left(100).toStdString();
    (void)TccLink->SendUserCtrl(userId.c_str(),
                                on); // the answer is not shown; a failure is in the link's log
}

void TfrmUserCtrl::btnChallengeOnClick()
{
    Send(1);
}

void TfrmUserCtrl::btnChallengeOffClick()
{
    Send(0);
}

void ShowUserCtrl()
{
    // The form is reused, and FormShow sets only captions, so an id typed earlier is not cleared
    // by showing it again.
    TfrmUserCtrl& form = qm::gui::KeptDialog<TfrmUserCtrl>(MainForm());
    form.Show();
    form.BringToFront();
}
