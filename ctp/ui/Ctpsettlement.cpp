/*
 * Shows the settlement statement held in the shared link data and turns the user's answer into
 * either a confirmation request or a refusal written to the session state. Open resets the flags
 * and shows the text; RefreshIfChanged rebuilds it while the window is up. Every way out ends in
 * FormClose, which reads confirmed_ and quiet_ to tell a refusal from a close that must leave the
 * session alone. Those flags must therefore be set before Close is called.
 */
#include "ctp/ui/Ctpsettlement.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>
#include <utility>

#include "core/Textids.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctprequests.h"
#include "ctp/Ctpstore.h"
#include "platform/gui/Controls.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

using qm::gui::LangText;

void TfrmCtpSettlementInfo::Register()
{
    qm::wm::RegisterWindowClass<TfrmCtpSettlementInfo>({.instances = qm::wm::Instances::KeepOne});
    qm::wm::Answer<qm::wm::LanguageEvent, TfrmCtpSettlementInfo>(
        [](TfrmCtpSettlementInfo& w, qm::wm::LanguageEvent&) { w.UpdateLanguage(); });
}

TfrmCtpSettlementInfo::TfrmCtpSettlementInfo(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::TopLevel, .position = qm::gui::FormPosition::MainFormCenter}, owner)
{
    setObjectName("frmCtpSettlementInfo");
    auto* layout = new QVBoxLayout(this);
    mmoSettlementInfo = new QPlainTextEdit(this);
    mmoSettlementInfo->setObjectName("mmoSettlementInfo");
    mmoSettlementInfo->setReadOnly(true);
    mmoSettlementInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(mmoSettlementInfo, 1);
    auto* buttons = new QHBoxLayout;
    btnSettlementInfoOk = new QPushButton(this);
    btnSettlementInfoOk->setObjectName("btnSettlementInfoOk");
    btnSettlementInfoCancel = new QPushButton(this);
    btnSettlementInfoCancel->setObjectName("btnSettlementInfoCancel");
    buttons->addStretch();
    buttons->addWidget(btnSettlementInfoOk);
    buttons->addWidget(btnSettlementInfoCancel);
    layout->addLayout(buttons);
    connect(btnSettlementInfoOk, &QPushButton::clicked, this, [this] { btnSettlementInfoOkClick(); });
    connect(btnSettlementInfoCancel, &QPushButton::clicked, this, [this] { btnSettlementInfoCancelClick(); });
    SetBounds(Left(), Top(), 640, 480);
    // Runs last because it writes the captions of both buttons, which must exist by then.
    UpdateLanguage();
}

void TfrmCtpSettlementInfo::UpdateLanguage()
{
    SetCaption(LangText(txt::CtpSettlementCaption));
    btnSettlementInfoOk->setText(LangText(txt::CtpSettlementOk));
    btnSettlementInfoCancel->setText(LangText(txt::CtpSettlementCancel));
}

void TfrmCtpSettlementInfo::Open()
{
    confirmed_ = false;
    quiet_ = false;
    // A confirmation sent earlier left the button disabled, and the one window is reused.
    btnSettlementInfoOk->setEnabled(true);
    ShowStatement();
    Show();
    BringToFront();
}

void TfrmCtpSettlementInfo::ShowStatement()
{
    // The lines' bytes joined first: a character may be split between two.
    std::string statement;
    // With no link data or no list the text is simply emptied.
    if (const TCtpDataLink* data = CtpData(); data && data->SettlementInfoList)
        for (int32_t i = 0; i < data->SettlementInfoList->Count(); ++i)
            statement += data->SettlementInfoList->At(i)->Content;
    mmoSettlementInfo->setPlainText(qm::gui::FromUtf8(CtpTextToDisplay(statement.c_str())));
}

void TfrmCtpSettlementInfo::RefreshIfChanged()
{
    ShowStatement();
}

void TfrmCtpSettlementInfo::btnSettlementInfoOkClick()
{
    // Sent once: the button waits for the session's answer.
    btnSettlementInfoOk->setEnabled(false);
    // A result of 0 means the request went out, not that the session has accepted it. From then on
    // closing the window no longer refuses; a failed send enables the button for another try.
    confirmed_ = CtpReqSettlementInfoConfirm() == 0;
    if (!confirmed_)
        btnSettlementInfoOk->setEnabled(true);
}

void TfrmCtpSettlementInfo::btnSettlementInfoCancelClick()
{
    // Clears a confirmation already sent too, so FormClose takes the refusal path.
    confirmed_ = false;
    Close();
}

void TfrmCtpSettlementInfo::CloseQuietly()
{
    quiet_ = true;
    Close();
}

void TfrmCtpSettlementInfo::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Hide;
    // Read and cleared in one step, so a quiet close covers one closing only.
    const bool quiet = std::exchange(quiet_, false);
    TCtpDataLink* data = CtpData();
    if (confirmed_ || quiet || !data)
        return;
    // Refused: the session's next poll ends the login. Only a statement the
    // session still waits for can be refused.
    uint8_t shown = 14;
    // Moves the state from 14 to 15 in one atomic step. If the session has meanwhile gone on to
    // another value, the exchange fails and that value stays.
    data->SessionState.compare_exchange_strong(shown, 15);
}
