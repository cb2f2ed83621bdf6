/*
 * Runs the password change as an exchange that outlives the click on OK. ShowPswChange opens one
 * kept, non-modal dialog for a logged-in user; btnOKClick checks the three entries and sends the
 * old and new password. The reply comes back later through the installed PswChangeDialog, which
 * looks the dialog up again and either shows the refusal or closes it. The two sides share no
 * pointer, so a reply that finds no dialog is dropped.
 */
#include "session/ui/Pswchangebox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

#include "core/Commondata.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Keptdialog.h"
#include "session/Pswchange.h"

using namespace qm::gui;

namespace {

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
    // Laid out by the room the texts need: the labels' widths change with
    // the language, and the warning line may take two rows.
    auto* root = new QVBoxLayout(this);
    // A fixed size constraint keeps the dialog at the layout's size hint, so it grows and shrinks
    // with its texts and the user cannot resize it.
    root->setSizeConstraint(QLayout::SetFixedSize);
    auto* fields = new QGridLayout;
    // Both arrays hold the addresses of the member pointers, so the loop can create the widgets
    // and assign the members. Entry i of each array belongs to the same grid row; keep the two in
    // the same order.
    QLabel** labels[] = {&lblOldPsw, &lblNewPsw, &lblConfirmPsw};
    QLineEdit** edits[] = {&txtOldPsw, &txtNewPsw, &txtConfirmPsw};
    for (int i = 0; i < 3; ++i) {
        *labels[i] = NewPlainLabel("", this);
        QLineEdit* edit = new QLineEdit(this);
        edit->setMinimumWidth(156);
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(static_cast<int>(kPswMaxLength));
        *edits[i] = edit;
        fields->addWidget(*labels[i], i, 0);
        fields->addWidget(edit, i, 1);
    }
    root->addLayout(fields);
    lblWarnMsg = NewPlainLabel("", this);
    lblWarnMsg->setWordWrap(true);
    lblWarnMsg->setFixedWidth(276);
    root->addWidget(lblWarnMsg);
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    root->addLayout(buttons);
    sbStatus = NewPlainLabel("", this);
    root->addWidget(sbStatus);
    SetDefaultButton(btnOK);
    SetCancelButton(btnCancel);
    connect(btnOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { RunGuarded([this] { Close(); }); });
}

// The texts are set here and not in the constructor because the kept dialog can be shown again
// after the language or the user's option bits have changed. Clearing the fields last means that a
// new show starts with no password from an earlier one.
void TfrmPswChg::FormShow()
{
    SetCaption(LangText(txt::ChangePasswordTitle));
    lblOldPsw->setText(LangText(txt::OldPassword));
    lblNewPsw->setText(LangText(txt::NewPassword));
    lblConfirmPsw->setText(LangText(txt::ConfirmPassword));
    btnOK->setText(LangText(txt::Ok));
    btnCancel->setText(LangText(txt::Cancel));
    lblWarnMsg->setText(LangText(PswStateTextId(UserOptionBits)));
    layout()->activate(); // the dialog opens around the texts it has just been given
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
    // NoText stands for accepted input; another id names the text that explains the refusal. In
    // that case the fields keep their contents, so the user can correct one entry without retyping
    // all three.
    const TextId refusal = CheckPswChangeInput(oldPassword, newPassword, confirmation);
    if (refusal != txt::NoText) {
        MessageBox(LangText(refusal), LangText(txt::ChangePasswordTitle));
    } else {
        (void)SendPswChange(oldPassword.c_str(), newPassword.c_str()); // a failed send is logged by the link
        // The fields are emptied as soon as the request has been handed over, before the answer is
        // known. After a refusal by the server, or a failed send, the user therefore types
        // everything again.
        ClearFields();
    }
    Wipe(oldPassword);
    Wipe(newPassword);
    Wipe(confirmation);
}

void TfrmPswChg::ShowPasswordResult(int32_t code, const char* text)
{
    // Code 12 with the text "Too short" is shown as "12:Too short!". The precision cuts a longer
    // text at 900.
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
        // Only looks for the dialog and does nothing when there is none, so a late reply does not
        // open a new one.
        if (auto* dialog = FindKeptDialog<TfrmPswChg>(MainForm()))
            dialog->ShowPasswordResult(code, text);
    }
    void ClosePasswordChange() override
    {
        if (auto* dialog = FindKeptDialog<TfrmPswChg>(MainForm()))
            dialog->ClosePasswordChange();
    }
};

} // namespace

void InstallPswChange(qm::Installation& program)
{
    program.Install<PswChangeDialog>(PswChangeHost);
}

// The login check comes before KeptDialog, so no dialog is made without a user. When it is already
// open, show() changes nothing and raise() brings it to the front.
TfrmPswChg* ShowPswChange()
{
    if (!CliIsUserLoggedIn())
        return nullptr;
    TfrmPswChg& dialog = KeptDialog<TfrmPswChg>(MainForm());
    dialog.show();
    dialog.raise();
    return &dialog;
}

bool IsPswChangeVisible()
{
    // Uses the lookup that can return null, so asking about visibility does not create the dialog.
    const TfrmPswChg* dialog = FindKeptDialog<TfrmPswChg>(MainForm());
    return dialog && dialog->isVisible();
}
