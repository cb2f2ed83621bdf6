/*
 * Shows the broker's admin page or an account's customer-service page in a window inside the main
 * window. Admin and CustomerService both end in ShowPage, which records the page's kind and
 * address; Refresh uses the recorded kind to build the page again. ShowCustomerServicePage is the
 * way in that reuses an open window. The customer-service address is kept in the shared
 * CloudState, which SaveDesktop reads and LoadDesktop overwrites.
 */
#include "shell/ui/Webhelpgeneral.h"

#include "base/registry/Reginifile.h"
#include "core/Commonio.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Registry.h"
#include "platform/web/Webbrowser.h"
#include "services/Websession.h"
#include "session/Cloudstate.h"
#include "session/Loginreq.h"
#include "shell/Webpages.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Windowfactory.h"

using namespace qm::gui;

namespace {

constexpr size_t kGeneralTitleMax = 999;

} // namespace

void TfrmWebHelpGeneral::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmWebHelpGeneral>({.needsLogin = false});
    Answer<RefreshWebHelpGeneralEvent, TfrmWebHelpGeneral>(
        [](TfrmWebHelpGeneral& w, RefreshWebHelpGeneralEvent&) { w.Refresh(); });
    AnswerDesktop<TfrmWebHelpGeneral>();
}

TfrmWebHelpGeneral::TfrmWebHelpGeneral(QWidget* owner)
    : Form({.style = FormStyle::MdiChild, .position = FormPosition::MainFormCenter}, owner)
{
    CppWebBrowser1 = AddHelpPageView(*this, 1073, [this](const std::string& text) { HandleTitle(text); });
}

void TfrmWebHelpGeneral::Admin(const char* user, const char* account)
{
    ShowPage(WebGeneralAdminPage(user, account), "Admin :");
}

void TfrmWebHelpGeneral::CustomerService(const char* user, const char* account)
{
    ShowPage(WebGeneralCustomerServicePage(CloudState.brokerPortalLink, user, account), "CustomerService:");
}

void TfrmWebHelpGeneral::Refresh()
{
    DebugPrint("Load Web Help Gen Url:-------------------------------");
    // The account number is read as a fixed array that need not end in a zero, so strnlen stops at
    // the array's end.
    const std::string account(ClientAcc.AccNo, strnlen(ClientAcc.AccNo, sizeof ClientAcc.AccNo));
    // A kind other than customer service falls to the admin page. The address is built from the
    // present login and account, not from those the window was opened with.
    if (webHelpId_ == kWebGeneralCustomerService)
        CustomerService(LoginSession.userId, account.c_str());
    else
        Admin(LoginSession.userId, account.c_str());
}

void TfrmWebHelpGeneral::ShowPage(const TWebGeneralPage& page, const char* debugLabel)
{
    SetCaption(QString::fromStdString(page.caption));
    webHelpId_ = page.kind;
    // Kept before Navigate, since HandleTitle checks the page's origin against it.
    pageAddress_ = page.address;
    DebugPrint("%s%s", debugLabel, MaskWebSecrets(pageAddress_).c_str());
    Show();
    if (!pageAddress_.empty())
        CppWebBrowser1->Navigate(pageAddress_);
}

void TfrmWebHelpGeneral::HandleTitle(const std::string& text)
{
    if (TitleFromLoadedOrigin(*CppWebBrowser1, pageAddress_))
        RunHelpTitleCommand(*this, 0, text.substr(0, kGeneralTitleMax), lastTitle_);
}

void TfrmWebHelpGeneral::SaveDesktop(TRegIniFile& file, std::string_view section)
{
    SaveFormBounds(*this, file, section);
    // An empty link is not written, so an address saved earlier stays in the file.
    if (!CloudState.brokerPortalLink.empty())
        file.WriteString(section, "CustomerService", CloudState.brokerPortalLink.substr(0, 255));
    file.WriteInteger(section, "WebHelpId", webHelpId_);
}

void TfrmWebHelpGeneral::LoadDesktop(TRegIniFile& file, std::string_view section)
{
    LoadFormBounds(*this, file, section);
    // The present link is the default, so a file without the key leaves it as it is, apart from
    // the cut to 255 characters. The change reaches beyond this window: WebNavPolicy builds its
    // host list from the same link.
    CloudState.brokerPortalLink =
        file.ReadString(section, "CustomerService", CloudState.brokerPortalLink).substr(0, 255);
    webHelpId_ = file.ReadInteger(section, "WebHelpId", webHelpId_);
}

void ShowCustomerServicePage(const char* user, const char* account)
{
    for (const QPointer<Form>& child : MdiChildren()) {
        auto* window = qobject_cast<TfrmWebHelpGeneral*>(child.data());
        // An admin window is passed over and keeps its page, and so is a window that is closing.
        // The first match is restored, brought forward and loaded again for the given account.
        if (window != nullptr && !window->Closing() && window->WebHelpId() == kWebGeneralCustomerService) {
            window->SetWindowState(wsNormal);
            window->BringToFront();
            window->CustomerService(user, account);
            return;
        }
    }
    if (auto* window = qm::wm::OpenWindow<TfrmWebHelpGeneral>())
        window->CustomerService(user, account);
}
