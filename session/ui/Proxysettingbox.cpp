/*
 * Moves the proxy settings between LoginSettings and a modal dialog. The constructor builds the
 * fields and wires the buttons but leaves the captions blank. ShowProxyTunnel fills fields and
 * captions from the current settings and language, then blocks until a button ends the dialog. On
 * OK the typed values are gathered in a TProxyInput and checked, and only then stored. Until that
 * point the edits live in the widgets alone, so cancelling needs no undo.
 */
#include "session/ui/Proxysettingbox.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Guard.h"
#include "session/Loginsettings.h"
#include "session/Proxysetting.h"

using namespace qm::gui;

namespace {

// The position is relative to the group box passed as parent, so each box starts its own count of
// rows. The edit spans x 100 to 300, inside the 314 wide boxes. Callers put the matching label 4
// pixels lower than the edit, for example 24 against 20, to line up the text.
QLineEdit* NewEdit(QWidget* parent, int top)
{
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(100, top, 200, 22);
    edit->setMaxLength(100);
    return edit;
}

} // namespace

TfrmProxyTunnel::TfrmProxyTunnel(QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner)
{
    SetClientSize(330, 350);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    grpProxy = new QGroupBox(this);
    grpProxy->setGeometry(8, 8, 314, 132);
    lblProxyHost = NewPlainLabel("", grpProxy, 10, 24);
    txtProxyHost = NewEdit(grpProxy, 20);
    lblProxyPort = NewPlainLabel("", grpProxy, 10, 50);
    txtProxyPort = NewEdit(grpProxy, 46);
    lblUserName = NewPlainLabel("", grpProxy, 10, 76);
    txtUserName = NewEdit(grpProxy, 72);
    lblPassword = NewPlainLabel("", grpProxy, 10, 102);
    txtPassword = NewEdit(grpProxy, 98);
    txtPassword->setEchoMode(QLineEdit::Password);

    grpMisc = new QGroupBox(this);
    grpMisc->setGeometry(8, 146, 314, 80);
    lblUserAgent = NewPlainLabel("", grpMisc, 10, 24);
    cboUserAgent = new QComboBox(grpMisc);
    cboUserAgent->setGeometry(100, 20, 200, 22);
    cboUserAgent->setEditable(true);
    cboUserAgent->addItems({"IE 5.0", "IE 5.5", "IE 6.0", "Netscape 7.1", "Mozilla 1.4", "Opera 7.23"});
    cboUserAgent->lineEdit()->setMaxLength(100);
    // Adding items to an empty combo box selects the first one, so the edit text is cleared to
    // avoid offering "IE 5.0" as if it had been chosen.
    cboUserAgent->setEditText(QString());
    lblBypassMode = NewPlainLabel("", grpMisc, 10, 50);
    cboBypassMode = new QComboBox(grpMisc);
    cboBypassMode->setGeometry(100, 46, 200, 22);
    // The position in this list is the stored bypassMode: 0, 1 or 2. Reordering the items changes
    // what saved settings mean, and adding one also needs the range check in ShowProxyTunnel
    // widened.
    cboBypassMode->addItems({"Auto", "SSL(Connect)", "Remote Host"});

    grpTunnel = new QGroupBox(this);
    grpTunnel->setGeometry(8, 232, 314, 80);
    lblTunnelHost = NewPlainLabel("", grpTunnel, 10, 24);
    txtTunnelHost = NewEdit(grpTunnel, 20);
    lblTunnelPort = NewPlainLabel("", grpTunnel, 10, 50);
    txtTunnelPort = NewEdit(grpTunnel, 46);

    btnOK = new QPushButton(this);
    btnOK->setGeometry(80, 318, 80, 25);
    btnCancel = new QPushButton(this);
    btnCancel->setGeometry(170, 318, 80, 25);
    // Cancel alone gets a fixed modal result. OK must pass the check in btnOKClick first, which
    // sets mrOk itself; a fixed result here would bypass that decision.
    SetButtonResult(btnCancel, mrCancel);
    SetDefaultButton(btnOK);
    SetCancelButton(btnCancel);
    connect(btnOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnOKClick(); }); });
}

int TfrmProxyTunnel::ShowProxyTunnel()
{
    // Reading the settings at each show discards whatever a cancelled run left in the fields.
    const TProxyInput input = LoadProxyInput(LoginSettings);
    txtProxyHost->setText(QString::fromStdString(input.proxyHost));
    txtProxyPort->setText(QString::fromStdString(input.proxyPort));
    txtUserName->setText(QString::fromStdString(input.userName));
    txtPassword->setText(QString::fromStdString(input.password));
    cboUserAgent->setEditText(QString::fromStdString(input.userAgent));
    // A stored mode outside 0 to 2 falls back to the first entry: 3 or -1 selects "Auto", while 2
    // selects "Remote Host". Without the fallback an index out of range would leave the box with
    // no selection, and OK would then read back -1.
    cboBypassMode->setCurrentIndex(input.bypassMode >= 0 && input.bypassMode <= 2 ? input.bypassMode : 0);
    txtTunnelHost->setText(QString::fromStdString(input.tunnelHost));
    txtTunnelPort->setText(QString::fromStdString(input.tunnelPort));

    SetCaption(LangText(txt::ProxySettings));
    grpProxy->setTitle(LangText(txt::ProxyServer));
    lblProxyHost->setText(LangText(txt::Address));
    lblProxyPort->setText(LangText(txt::Port));
    lblUserName->setText(LangText(txt::UserName));
    lblPassword->setText(LangText(txt::ProxyPassword));
    grpMisc->setTitle(LangText(txt::MiscOptions));
    lblUserAgent->setText(LangText(txt::UserAgent));
    lblBypassMode->setText(LangText(txt::BypassMode));
    grpTunnel->setTitle(LangText(txt::RemoteHost));
    lblTunnelHost->setText(LangText(txt::ProxyAddress));
    lblTunnelPort->setText(LangText(txt::ProxyPort));
    btnOK->setText(LangText(txt::Ok));
    btnCancel->setText(LangText(txt::Cancel));
    const int result = ShowModal();
    txtPassword->clear(); // the dialog lives on: the password stays only in the settings
    return result;
}

// Runs inside RunGuarded from the click handler. The ports travel as text like the other fields,
// so nothing is converted here and judging them is left to CheckProxyInput.
void TfrmProxyTunnel::btnOKClick()
{
    TProxyInput input;
    input.proxyHost = txtProxyHost->text().toStdString();
    input.proxyPort = txtProxyPort->text().toStdString();
    input.userName = txtUserName->text().toStdString();
    input.password = txtPassword->text().toStdString();
    input.userAgent = cboUserAgent->currentText().toStdString();
    input.bypassMode = cboBypassMode->currentIndex();
    input.tunnelHost = txtTunnelHost->text().toStdString();
    input.tunnelPort = txtTunnelPort->text().toStdString();
    // A null message means the input is accepted. Otherwise the early return leaves both the
    // settings and the modal result alone, so the dialog stays open with the typed values ready to
    // be corrected.
    if (const char* message = CheckProxyInput(input)) {
        MessageBox(QString::fromUtf8(message), LangText(txt::ProxySettings));
        return;
    }
    StoreProxyInput(input, LoginSettings);
    SetModalResult(mrOk);
}
