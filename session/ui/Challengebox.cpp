/*
 * Builds and runs the modal dialog that takes the user's answer to a challenge.
 * PrepareUserChallenge fills in the texts and arms a timer, and the timer opens the dialog, so the
 * caller does not block in ShowModal. The digit pad and the keyboard both edit txtChallenge, which
 * holds either a readable hint or the masked answer, told apart by hintShown_. FormClose decides
 * whether closing means giving up, from the modal result and cancelling_, so both have to be set
 * before Close runs. The hook class at the end connects the challenge logic to the one kept
 * dialog.
 */
#include "session/ui/Challengebox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <string>

#include "core/Textids.h"
#include "links/Replymsg.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Keptdialog.h"
#include "session/Challenge.h"

using namespace qm::gui;

namespace {

// Takes the colour from the application's palette rather than the edit's own, so switching between
// hint and answer colour does not depend on what an earlier call left in the edit.
void SetTextColour(QLineEdit* edit, QPalette::ColorRole source)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, QApplication::palette().color(source));
    edit->setPalette(palette);
}

} // namespace

TfrmUserChallenge::TfrmUserChallenge(QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner)
{
    SetClientSize(300, 330);
    txtChlgQuestion = NewPlainLabel("", this, 16, 12);
    txtChlgQuestion->setGeometry(16, 12, 268, 40);
    txtChlgQuestion->setWordWrap(true);
    txtChallenge = new QLineEdit(this);
    txtChallenge->setGeometry(16, 58, 268, 26);
    txtChallenge->setMaxLength(100);

    pnlNumpad = new QWidget(this);
    pnlNumpad->setGeometry(60, 92, 180, 152);
    for (int i = 0; i < 10; ++i) {
        // Keypad order: 1-9 in three rows, then 0 beside "<".
        const int slot = i == 0 ? 9 : i - 1;
        btnNumPos[i] = new QPushButton(pnlNumpad);
        // Three columns 60 apart, rows 38 apart: digit 5 has slot 4, so column 1 and row 1, at
        // (60, 38). Digit 0 has slot 9, so column 0 and row 3, at (0, 114), level with "<".
        btnNumPos[i]->setGeometry(slot % 3 * 60, slot / 3 * 38, 56, 34);
        // The pad takes no focus, so a click leaves the keyboard focus where it was.
        btnNumPos[i]->setFocusPolicy(Qt::NoFocus);
        connect(btnNumPos[i], &QPushButton::clicked, this,
                [this, i] { RunGuarded([this, i] { btnNumPosClick(i); }); });
    }
    btnNumBack = new QPushButton(QStringLiteral("<"), pnlNumpad);
    btnNumBack->setGeometry(60, 114, 116, 34);
    btnNumBack->setFocusPolicy(Qt::NoFocus);

    btnSubmit = new QPushButton(this);
    btnSubmit->setGeometry(16, 252, 268, 28);
    lblReSendToken = new QPushButton(this);
    lblReSendToken->setGeometry(16, 286, 184, 24);
    lblReSendToken->setFlat(true);
    lblReSendToken->setCursor(Qt::PointingHandCursor);
    btnCancel = new QPushButton(this);
    btnCancel->setGeometry(204, 286, 80, 24);
    SetDefaultButton(btnSubmit);
    SetCancelButton(btnCancel);

    tmrShow = new Timer(this, 1);
    tmrShow->SetEnabled(false);
    tmrShow->OnTimer = [this] {
        // Switched off before ShowModal, which runs its own event loop until the dialog closes; a
        // timer still enabled would fire again inside that loop.
        tmrShow->SetEnabled(false);
        ShowModal();
    };
    connect(btnNumBack, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnNumBackClick(); }); });
    connect(btnSubmit, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSubmitClick(); }); });
    connect(lblReSendToken, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btnRenewReqClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { RunGuarded([this] { Close(); }); });
}

void TfrmUserChallenge::PrepareUserChallenge(const char* question)
{
    SetCaption(LangText(txt::TwoFactorAuthentication));
    btnSubmit->setText(LangText(txt::Confirm));
    lblReSendToken->setText(LangText(txt::ResendAuthenticationCode));
    btnCancel->setText(LangText(txt::ChallengeCancel));
    txtChlgQuestion->setText(QString::fromUtf8(question));
    ShowHint();
    cancelling_ = false;
    for (int i = 0; i < 10; ++i) {
        digitMap_[i] = i;
        btnNumPos[i]->setText(QString::number(digitMap_[i]));
    }
    // A new question for a dialog already on screen only replaces its texts; a second ShowModal is
    // not started.
    if (!isVisible())
        tmrShow->SetEnabled(true);
}

void TfrmUserChallenge::ResetUserChallenge()
{
    SetModalResult(mrNone);
}

void TfrmUserChallenge::ApproveUserChallenge()
{
    SetModalResult(mrOk);
}

void TfrmUserChallenge::CancelUserChallenge()
{
    // A show still waiting on the timer is dropped too. The flag has to be set before Close,
    // because FormClose reads it to tell a logout from the user giving up.
    tmrShow->SetEnabled(false);
    cancelling_ = true;
    SetModalResult(mrNone);
    Close();
}

void TfrmUserChallenge::FormShow()
{
    txtChallenge->setCursorPosition(0);
}

void TfrmUserChallenge::FormClose(CloseAction& /*action*/)
{
    // The hint goes first, then any typed code, so the next showing starts without the old answer.
    // Closing without mrOk gives up the challenge, unless CancelUserChallenge caused it; the flag
    // is then reset for the next round.
    ClearHint();
    txtChallenge->clear();
    if (ModalResult() != mrOk && !cancelling_)
        GiveUpChallenge();
    cancelling_ = false;
}

void TfrmUserChallenge::FormKeyDown(KeyCode& /*key*/)
{
    if (txtChallenge->hasFocus())
        ClearHint();
}

void TfrmUserChallenge::ShowHint()
{
    // The hint needs normal echo to be readable; ClearHint goes back to password echo before an
    // answer is entered.
    txtChallenge->setEchoMode(QLineEdit::Normal);
    SetTextColour(txtChallenge, QPalette::PlaceholderText);
    txtChallenge->setText(LangText(txt::EnterAuthenticationCode));
    hintShown_ = true;
}

void TfrmUserChallenge::ClearHint()
{
    // Without this test each further key or digit would wipe the answer entered so far.
    if (!hintShown_)
        return;
    hintShown_ = false;
    SetTextColour(txtChallenge, QPalette::Text);
    txtChallenge->setEchoMode(QLineEdit::Password);
    txtChallenge->clear();
}

void TfrmUserChallenge::CaretToEnd()
{
    txtChallenge->setCursorPosition(static_cast<int>(txtChallenge->text().size()));
}

void TfrmUserChallenge::btnNumPosClick(int button)
{
    ClearHint();
    // The digit goes to the end of the text wherever the cursor stands. The field's limit of 100
    // characters also holds here.
    txtChallenge->setText(txtChallenge->text() + QString::number(digitMap_[button]));
    CaretToEnd();
}

void TfrmUserChallenge::btnNumBackClick()
{
    ClearHint();
    QString text = txtChallenge->text();
    // Chopping an empty text changes nothing, so "<" needs no test for it.
    text.chop(1);
    txtChallenge->setText(text);
    CaretToEnd();
}

void TfrmUserChallenge::btnSubmitClick()
{
    // The hint is text in the same field, so it must not be sent as an answer; while it shows, the
    // code submitted is empty.
    std::string code = hintShown_ ? std::string() : txtChallenge->text().left(100).toStdString();
    (void)SubmitChallenge(code.c_str()); // a failed send is in the link's log
    std::fill(code.begin(), code.end(), '\0');
}

void TfrmUserChallenge::btnRenewReqClick()
{
    (void)RenewChallenge();
}

namespace {

// The challenge reaches the program's dialog, made when a challenge is
// first shown.
class TUserChallengeDialog final : public TChallengeDialog {
  public:
    // Only this hook may create the dialog. The two below look for an existing one and do nothing
    // when no challenge has been shown.
    void Prepare(const char* question) override { UserChallengeDialog()->PrepareUserChallenge(question); }
    void ResetAnswer() override
    {
        if (auto* dialog = FindKeptDialog<TfrmUserChallenge>(MainForm()))
            dialog->ResetUserChallenge();
    }
    void Approved() override
    {
        if (auto* dialog = FindKeptDialog<TfrmUserChallenge>(MainForm()))
            dialog->ApproveUserChallenge();
    }
    void ShowError(int32_t code, const char* text) override { ShowServerError("", code, text, 0); }
};

} // namespace

void InstallUserChallenge(qm::Installation& program)
{
    program.Install<TUserChallengeDialog>(ChallengeDialog);
}

TfrmUserChallenge* UserChallengeDialog()
{
    return &KeptDialog<TfrmUserChallenge>(MainForm());
}
