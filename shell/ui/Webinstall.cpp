/*
 * Connects the web windows to the rest of the program and supplies the rules their browsers ask
 * for. InstallWebWindows installs the host objects through which other layers reach the shell, and
 * registers the window classes. WebNavPolicy gathers hosts and files from the broker's links and
 * the settings, and BrokerCertificate judges a server's certificate; TShellWebHost offers both to
 * the browser.
 */
#include "shell/ui/Webinstall.h"

#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Regini.h"
#include "platform/gui/Dialogs.h"
#include "platform/web/Webbrowser.h"
#include "services/Profile.h"
#include "services/Weblinks.h"
#include "session/Certcheck.h"
#include "session/Cloudstate.h"
#include "session/Loginreq.h"
#include "session/ui/Loginbox.h"
#include "shell/Datachg.h"
#include "shell/Webdesktop.h"
#include "shell/Weborder.h"
#include "shell/Webpages.h"
#include "shell/ui/Desktop.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Sharedwindows.h"
#include "shell/ui/Singleprice.h"
#include "shell/ui/Sysmsgbox.h"
#include "shell/ui/Webbox.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Webhelpgeneral.h"
#include "shell/ui/Webmsgbox.h"
#include "shell/ui/Weborderentry.h"
#include "shell/ui/Windowclose.h"

#include <openssl/x509v3.h>

#include <sstream>

namespace {

// Splits the setting at commas and trims spaces and tabs, so "one, ,two" gives "one" and "two".
// For the blank middle entry both searches find nothing: the first erase empties it, the second
// starts at npos + 1, which wraps to 0 and is still valid, and the empty entry is dropped.
std::vector<std::string> HttpHostsSetting()
{
    TRegIniPtr root = OpenRootIni();
    std::vector<std::string> hosts;
    // Without a settings file the list is read from an empty string and gives no hosts.
    std::stringstream list(root ? root->ReadString("Login", "WebHttpHosts", "") : std::string());
    for (std::string host; std::getline(list, host, ',');) {
        host.erase(0, host.find_first_not_of(" \t"));
        host.erase(host.find_last_not_of(" \t") + 1);
        if (!host.empty())
            hosts.push_back(host);
    }
    return hosts;
}

// A link of another scheme, or one whose origin cannot be read, adds nothing, so callers can pass
// links that are not set. The scheme is recognised in all lower or all upper case.
void AddHttpsOrigin(qm::web::TNavPolicy& policy, const std::string& link)
{
    if (link.starts_with("https://") || link.starts_with("HTTPS://")) {
        const std::string origin = qm::web::WebOrigin(link);
        if (!origin.empty())
            policy.httpsHosts.push_back(origin);
    }
}

} // namespace

// Built anew at each call from the links as they stand, so a link that changes counts from the
// next call on. A broker link held elsewhere has to be added here to get into the host list.
qm::web::TNavPolicy WebNavPolicy()
{
    qm::web::TNavPolicy policy;
    for (const std::string& link : WebCategoryLinks)
        AddHttpsOrigin(policy, link);
    for (const std::string* link :
         {&ProfileLinks.adminBase, &ProfileLinks.jumpBase, &ProfileLinks.opinionPage,
          &ProfileLinks.eLearningPage, &ProfileLinks.toolKitBase, &CloudState.brokerPortalLink})
        AddHttpsOrigin(policy, *link);
    AddHttpsOrigin(policy, QuoteSiteHost());
    AddHttpsOrigin(policy, ProviderQuoteHost());
    // The login dialog's page and disclaimer: the profile's login page and
    // the broker's disclaimer pages, or the page files beside the program.
    AddHttpsOrigin(policy, ProfileLinks.disclaimerLink);
    // The login dialog may not exist when the policy is asked for.
    if (frmLoginBox)
        AddHttpsOrigin(policy, frmLoginBox->LoginPageAddress());
    policy.httpHosts = HttpHostsSetting();
    policy.ownFiles = {GetExePath() + kWebOrderPageFile};
    // Adds six names, login0.htm and disclaimer0.html up to login2.htm and disclaimer2.html, in
    // the program's folder.
    for (const char* language : {"0", "1", "2"}) {
        policy.ownFiles.push_back(GetExePath() + "login" + language + ".htm");
        policy.ownFiles.push_back(GetExePath() + "disclaimer" + language + ".html");
    }
    policy.reportFolder = GetDataFolder();
    return policy;
}

namespace {

// The leaf must chain to the broker's CA and name the host.
bool BrokerCertificate(const std::vector<std::string>& derChain, const std::string& host)
{
    // The parser moves the pointer it is given past what it has read, so it gets a local one.
    // Bytes that do not parse as a certificate give null, and the answer is no.
    const auto* bytes = reinterpret_cast<const unsigned char*>(derChain.front().data());
    X509* leaf = d2i_X509(nullptr, &bytes, long(derChain.front().size()));
    if (leaf == nullptr)
        return false;
    // X509_check_host returns 1 for a match, 0 for none and a negative number for an error, so
    // only an exact 1 counts. The second call covers a host given as an IP address.
    const bool named = X509_check_host(leaf, host.c_str(), host.size(), 0, nullptr) == 1 ||
                       X509_check_ip_asc(leaf, host.c_str(), 0) == 1;
    // The broker's CA is asked only about a certificate that names the host. The result goes into
    // a bool so that leaf can be freed before returning.
    const bool trusted = named && CheckCertChainWithBrokerCa(leaf) == 1;
    X509_free(leaf);
    return trusted;
}

// The browser's answers: the policy of the broker's links and settings, and
// the broker's CA for certificates the system store does not know.
class TShellWebHost : public qm::web::TWebHost {
  public:
    qm::web::TNavPolicy Policy() override { return WebNavPolicy(); }
    bool VerifyCertificate(const std::vector<std::string>& derChain, const std::string& host) override
    {
        return BrokerCertificate(derChain, host);
    }
};

class TShellWebOrderHost : public TWebOrderHost {
  public:
    void ShowError(const std::string& text, const std::string& caption) override
    {
        qm::gui::MessageBox(QString::fromStdString(text), QString::fromStdString(caption));
    }
    std::string LoggedInUserId() override { return LoginSession.userId; }
};

class TShellWebDesktopHost : public TWebDesktopHost {
  public:
    void SaveOpenWindows() override { SaveAllDesktop(false, false); }
    void OpenSavedWindows() override
    {
        LoadDesktopProperties();
        LoadAllDesktop(false);
    }
    void ShowMessage(const std::string& text) override { QueuePopupMsg(text.c_str(), ""); }
};

} // namespace

void InstallWebWindows(qm::Installation& program)
{
    // The administrator's tool kit: one window, closed with the others while it shows.
    qm::wm::AddSharedWindow(program, "ToolKit", {.closeWithAll = qm::wm::TCloseWithAll::WhenVisible});
    // The test limits the language event to a tool kit window that is visible.
    qm::wm::ReachSharedWindow<qm::wm::LanguageEvent>(program, "ToolKit",
                                                     [](qm::gui::Form& window) { return window.Visible(); });
    program.Install<TShellWebHost>(qm::web::WebHost);
    program.Install<TShellWebOrderHost>(WebOrderHost);
    // The names fix this step's place among the data-change steps, after ClearMarginCallLists and
    // before ClearTradeBlotter. If either step is renamed, the name has to change here too.
    AddDataChgSharedStep(program, "ClearWebOrders",
                         {.follows = {"ClearMarginCallLists"}, .precedes = {"ClearTradeBlotter"}},
                         [] { WebOrderList().ClearAllFlags(); });
    WebLinkHooks().refreshWebHelpGeneralWindows = RefreshWebHelpGeneralWindows;
    program.Install<TShellWebDesktopHost>(WebDesktopHost);
    InstallWebPageWindows(program);
    // The initialiser of a static runs once in the process, so a second call installs the hosts
    // again but does not register the classes twice.
    static const bool classesRegistered = [] {
        TfrmWebOrderEntry::Register();
        TfrmWebHelp::Register();
        TfrmWebHelpGeneral::Register();
        TfrmSinglePrice::Register();
        TfrmNewSysMsgBox::Register();
        TfrmToolKit::Register();
        TfrmWebBox::Register();
        TfrmSysMsgBox::Register();
        return true;
    }();
    (void)classesRegistered;
}
