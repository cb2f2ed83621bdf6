#include "session/ui/Pswchangebox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <string>

#include "core/Commondata.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Guard.h"
#include "session/Pswchange.h"

using namespace qm::gui;

namespace {

QPointer<TfrmPswChg> frmPswChg;

// The typed text as bytes; wiped by the caller.
std::string Typed(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

void Wipe(std::string& text)
{
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

} // namespace

TfrmPswChg::TfrmPswChg(QWidget* owner)
    : Form({.style = FormStyle::StayOnTop,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner)
{
    SetClientSize(300, 190);
    lblOldPsw = NewPlainLabel("", this, 12, 16);
    lblNewPsw = NewPlainLabel("", this, 12, 48);
    lblConfirmPsw = NewPlainLabel("", this, 12, 80);
    QLineEdit** edits[] = {&txtOldPsw, &txtNewPsw, &txtConfirmPsw};
    for (int i = 0; i < 3; ++i) {
        QLineEdit* edit = new QLineEdit(this);
        edit->setGeometry(130, 12 + 32 * i, 156, 24);
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(static_cast<int>(kPswMaxLength));
        *edits[i] = edit;
    }
    lblWarnMsg = NewPlainLabel("", this, 12, 112);
    lblWarnMsg->setFixedWidth(276);
    btnOK = new QPushButton(this);
    btnOK->setGeometry(60, 136, 80, 25);
    btnCancel = new QPushButton(this);
    btnCancel->setGeometry(160, 136, 80, 25);
    sbStatus = NewPlainLabel("", this, 4, 170);
    sbStatus->setFixedWidth(292);
    SetDefaultButton(btnOK);
    SetCancelButton(btnCancel);
    connect(btnOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { RunGuarded([this] { Close(); }); });
}

void TfrmPswChg::FormShow()
{
    SetCaption(LangText(txt::ChangePasswordTitle));
    lblOldPsw->setText(LangText(txt::OldPassword));
    lblNewPsw->setText(LangText(txt::NewPassword));
    lblConfirmPsw->setText(LangText(txt::ConfirmPassword));
    btnOK->setText(LangText(txt::Ok));
    btnCancel->setText(LangText(txt::Cancel));
    lblWarnMsg->setText(LangText(PswStateTextId(UserOptionBits)));
    ClearFields();
}

void TfrmPswChg::ClearFields()
{
    for (QLineEdit* edit : {txtOldPsw, txtNewPsw, txtConfirmPsw})
        edit->clear();
}

void TfrmPswChg::btnOKClick()
{
    sbStatus->clear();
    std::string oldPassword = Typed(txtOldPsw);
    std::string newPassword = Typed(txtNewPsw);
    std::string confirmation = Typed(txtConfirmPsw);
    const TextId refusal = CheckPswChangeInput(oldPassword, newPassword, confirmation);
    if (refusal != txt::NoText) {
        MessageBox(LangText(refusal), LangText(txt::ChangePasswordTitle));
    } else {
        (void)SendPswChange(oldPassword.c_str(), newPassword.c_str()); // a failed send is logged by the link
        ClearFields();
    }
    Wipe(oldPassword);
    Wipe(newPassword);
    Wipe(confirmation);
}

void TfrmPswChg::ShowPasswordResult(int32_t code, const char* text)
{
    MessageBox(QString::asprintf("%d:%.900s!", code, text), LangText(txt::ChangePasswordTitle));
}

void TfrmPswChg::ClosePasswordChange()
{
    Close();
}

namespace {

// The server's reply reaches the password dialog while it is open.
class PswChangeDialog : public TPswChangeHost {
  public:
    void ShowPasswordResult(int32_t code, const char* text) override
    {
        if (frmPswChg)
            frmPswChg->ShowPasswordResult(code, text);
    }
    void ClosePasswordChange() override
    {
        if (frmPswChg)
            frmPswChg->ClosePasswordChange();
    }
};

} // namespace

void InstallPswChange(qm::Installation& program)
{
    program.Install<PswChangeDialog>(PswChangeHost);
}

TfrmPswChg* ShowPswChange()
{
    if (!CliIsUserLoggedIn())
        return nullptr;
    if (!frmPswChg)
        frmPswChg = new TfrmPswChg(MainForm());
    frmPswChg->show();
    frmPswChg->raise();
    return frmPswChg;
}

bool IsPswChangeVisible()
{
    return frmPswChg && frmPswChg->isVisible();
}
