/*
 * Asks whether to log in again and takes silence as a yes. AskRelogin starts the timer and blocks
 * in ShowModal; FormShow starts the count, and each tick redraws the label and ends the dialog
 * with mrOk once the count has expired. Ticks only poll countdown_, which decides when time is up.
 */
#include "session/ui/Relogin.h"

#include <QLabel>
#include <QPushButton>

#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Vcltypes.h"

using namespace qm::gui;

TfrmRelogin::TfrmRelogin(QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner)
{
    SetClientSize(260, 90);
    lblMessage = NewPlainLabel(QString(), this, 16, 16);
    lblMessage->setFixedWidth(228);
    btnOK = new QPushButton(this);
    btnOK->setGeometry(40, 52, 80, 25);
    btnCancel = new QPushButton(this);
    btnCancel->setGeometry(140, 52, 80, 25);
    SetButtonResult(btnOK, mrOk);
    SetButtonResult(btnCancel, mrCancel);
    SetDefaultButton(btnOK);
    SetCancelButton(btnCancel);
    tmrCount = new Timer(this, 500);
    tmrCount->SetEnabled(false);
    tmrCount->OnTimer = [this] { tmrCountTimer(); };
}

bool TfrmRelogin::AskRelogin()
{
    // Clears the result of an earlier run, as the same dialog can ask more than once.
    SetModalResult(0);
    // Enabled before ShowModal, which does not return until the dialog has ended.
    tmrCount->SetEnabled(true);
    const int result = ShowModal();
    tmrCount->SetEnabled(false);
    return result == mrOk;
}

void TfrmRelogin::FormShow()
{
    btnOK->setText(qm::gui::LangText(txt::Yes));
    btnCancel->setText(qm::gui::LangText(txt::No));
    countdown_.Start(WindowOptions.ReloginIntv);
    Refresh();
}

void TfrmRelogin::tmrCountTimer()
{
    // A tick outside the shown period must neither redraw nor set a result.
    if (!isVisible())
        return;
    Refresh();
    if (countdown_.Expired())
        SetModalResult(mrOk);
}

void TfrmRelogin::Refresh()
{
    SetCaption(qm::gui::LangText(txt::ReloginButton));
    lblMessage->setText(QString::fromUtf8(countdown_.Label().c_str()));
}
