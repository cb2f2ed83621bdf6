#include "shell/ui/Webhelpbox.h"

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "platform/gui/Timer.h"
#include "platform/web/Webbrowser.h"
#include "session/Loginreq.h"
#include "session/Multiswitch.h"
#include "shell/Webhelp.h"
#include "shell/ui/Windowfactory.h"

#include <QVBoxLayout>

using namespace qm::gui;

namespace {

constexpr int kLogoutCheckMs = 1000;

void Open(const TWebHelpPage& page)
{
    if (auto* window = qm::wm::OpenWindow<TfrmWebHelp>())
        window->ShowPage(page);
}

bool IsAdministrator()
{
    return HasRightByte(100, 2);
}

} // namespace

void TfrmWebHelp::Register()
{
    qm::wm::RegisterWindowClass<TfrmWebHelp>({.needsLogin = false});
}

TfrmWebHelp::TfrmWebHelp(QWidget* owner)
    : Form({.style = FormStyle::StayOnTop, .position = FormPosition::MainFormCenter}, owner)
{
    SetClientSize(1024, 669);
    SetCaption(QStringLiteral("Help"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CppWebBrowser1 = new qm::web::TCppWebBrowser(this);
    layout->addWidget(CppWebBrowser1);
    Timer1 = new Timer(this, kLogoutCheckMs);
    Timer1->OnTimer = [this] { Timer1Timer(); };
}

void TfrmWebHelp::ShowPage(const TWebHelpPage& page)
{
    SetCaption(QString::fromStdString(page.caption));
    pageAddress_ = page.address;
    DebugPrint("%s%s", page.debugLabel.c_str(), pageAddress_.c_str());
    Timer1->SetEnabled(WebHelpClosesOnLogout(pageAddress_));
    Show();
    if (!pageAddress_.empty())
        CppWebBrowser1->Navigate(pageAddress_);
}

void TfrmWebHelp::Timer1Timer()
{
    Timer1->SetEnabled(false);
    if (!IsUserLoggedIn() && !MultiTserverSwitching.IsSwitching()) {
        Close();
        return;
    }
    Timer1->SetEnabled(true);
}

void OpenWebHelp(const char* helpId)
{
    Open(HelpPage(helpId, LoginSession.userId));
}

void OpenPosDistPage(const char* user, const char* aeId)
{
    if (IsAdministrator())
        Open(PosDistPage(user, aeId));
}

void OpenTradeReportPage(const char* user)
{
    if (IsAdministrator())
        Open(TradeReportPage(user));
}

void OpenMarginCallReport(const char* user)
{
    if (IsAdministrator())
        Open(MarginCallPage(user));
}

void OpenWhatIfCallReport(const char* user)
{
    if (IsAdministrator())
        Open(WhatIfCallPage(user));
}
