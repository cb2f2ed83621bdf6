/*
 * Shows help and report pages in their own windows and acts on commands the pages send through
 * title or status text. WebPageWindows turns the page openers' requests into windows, while
 * AddHelpPageView, TitleFromLoadedOrigin and RunHelpTitleCommand are shared with the general web
 * window. A text has to pass the origin test before it is cut, parsed and run. WebPane is a
 * browser for embedding in other windows, whose new windows go to the desktop's browser.
 */
#include "shell/ui/Webhelpbox.h"

#include "core/Commonio.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Timer.h"
#include "platform/web/Webbrowser.h"
#include "services/Shareddlgs.h"
#include "services/Websession.h"
#include "session/Multiswitch.h"
#include "shell/Pagetitle.h"
#include "shell/ui/Singleprice.h"
#include "shell/ui/Webhelpgeneral.h"
#include "shell/ui/Windowfactory.h"

#include <QVBoxLayout>

using namespace qm::gui;

namespace {

constexpr int kLogoutCheckMs = 1000;
constexpr size_t kHelpWindowTitleMax = 999;

// The help window's openers answered with the web windows.
class WebPageWindows : public TWebPageHost {
  public:
    void ShowHelpPage(const TWebHelpPage& page) override
    {
        if (auto* window = qm::wm::OpenWindow<TfrmWebHelp>())
            window->ShowPage(page);
    }
    void OpenAdminPage(const char* user, const char* account) override
    {
        if (auto* window = qm::wm::OpenWindow<TfrmWebHelpGeneral>())
            window->Admin(user, account);
    }
    void OpenCustomerServicePage(const char* user, const char* account) override
    {
        ShowCustomerServicePage(user, account);
    }
    void OpenOutsideBrowser(const std::string& address) override { qm::web::OpenWebLink(address); }
    void OpenSingleQuotePage() override
    {
        if (auto* window = qm::wm::OpenWindow<TfrmSinglePrice>())
            window->LoadQuoteSite();
    }
    void OpenSingleWebPricePage() override
    {
        if (auto* window = qm::wm::OpenWindow<TfrmSinglePrice>())
            window->LoadWebPrice();
    }
};

// A broker page inside another window: its owner answers for its new windows.
class WebPane : public qm::web::TCppWebBrowser {
  public:
    WebPane(QWidget* parent, TWebPaneEvents events) : TCppWebBrowser(parent)
    {
        OnStatusTextChange = std::move(events.statusText);
        OnNewWindowRequest = [newWindow = std::move(events.newWindow)](const std::string& url,
                                                                       const std::string& firstScript) {
            // The owner may leave newWindow empty. Calling an empty std::function would throw, so
            // that case counts as no address and nothing opens.
            const std::string address = newWindow ? newWindow(url, firstScript) : "";
            if (!address.empty())
                qm::web::OpenWebLink(address);
        };
    }
};

} // namespace

QWidget* NewWebPane(QWidget* parent, TWebPaneEvents events)
{
    return new WebPane(parent, std::move(events));
}

void NavigateWebPane(QWidget* pane, const std::string& address)
{
    // A null pane, or a widget that is not a browser, is passed over silently.
    if (auto* browser = qobject_cast<qm::web::TCppWebBrowser*>(pane))
        browser->Navigate(address);
}

void TfrmWebHelp::Register()
{
    qm::wm::RegisterWindowClass<TfrmWebHelp>({.needsLogin = false});
}

void InstallWebPageWindows(qm::Installation& program)
{
    program.Install<WebPageWindows>(WebPageHost);
}

TfrmWebHelp::TfrmWebHelp(QWidget* owner)
    : Form({.style = FormStyle::StayOnTop, .position = FormPosition::MainFormCenter}, owner)
{
    CppWebBrowser1 = AddHelpPageView(*this, 1024, [this](const std::string& text) { HandleTitle(text); });
    // Made here, but switched on or off by ShowPage, which knows the page's address.
    Timer1 = new Timer(this, kLogoutCheckMs);
    Timer1->OnTimer = [this] { Timer1Timer(); };
}

// The address has to be stored before Navigate, because HandleTitle compares the page's origin
// with it. The window is shown even when the address is empty; then nothing is loaded.
void TfrmWebHelp::ShowPage(const TWebHelpPage& page)
{
    SetCaption(QString::fromStdString(page.caption));
    pageAddress_ = page.address;
    pageKind_ = page.kind;
    if (page.sizeToMain)
        SizeToMain();
    if (!page.debugLabel.empty())
        DebugPrint("%s%s", page.debugLabel.c_str(), MaskWebSecrets(pageAddress_).c_str());
    Timer1->SetEnabled(WebHelpClosesOnLogout(pageAddress_));
    Show();
    if (!pageAddress_.empty())
        CppWebBrowser1->Navigate(pageAddress_);
}

void TfrmWebHelp::SizeToMain()
{
    QWidget* main = MainForm();
    if (main == nullptr)
        return;
    const int mainWidth = main->width();
    const int mainHeight = main->height();
    // The division comes first and drops the remainder: a main window of 1000 by 700 gives 333 * 2
    // = 666 by 175 * 3 = 525, placed 333 to the left of the centre and 262 above it.
    const int width = mainWidth / 3 * 2;
    const int height = mainHeight / 4 * 3;
    const QPoint centre = main->mapToGlobal(main->rect().center());
    SetBounds(centre.x() - width / 2, centre.y() - height / 2, width, height);
    DebugPrint("MainWidth:%d, MainHeight:%d / Width:%d, Height:%d", mainWidth, mainHeight, width, height);
}

void TfrmWebHelp::HandleTitle(const std::string& text)
{
    if (!TitleFromLoadedOrigin(*CppWebBrowser1, pageAddress_))
        return;
    // The cut text is also what lastTitle_ keeps, so two texts that differ only after character
    // 999 count as the same.
    RunHelpTitleCommand(*this, pageKind_, text.substr(0, kHelpWindowTitleMax), lastTitle_);
}

void TfrmWebHelp::FormClose(CloseAction& action)
{
    // Runs also when the window closes without a pick, so no handler is left waiting for a page
    // that is gone.
    ClearAccountPickHandler();
    action = CloseAction::Free;
}

void TfrmWebHelp::Timer1Timer()
{
    // Off during the check, and left off once the window closes. While a switch between servers is
    // running, a missing login does not close the window; the timer goes on and looks again 1000
    // ms later.
    Timer1->SetEnabled(false);
    if (!IsUserLoggedIn() && !MultiTserverSwitching.IsSwitching()) {
        Close();
        return;
    }
    Timer1->SetEnabled(true);
}

qm::web::TCppWebBrowser* AddHelpPageView(Form& window, int width,
                                         const std::function<void(const std::string&)>& onTitle)
{
    window.SetClientSize(width, 669);
    // A page names the window when it is shown.
    window.SetCaption(LangText(txt::WebHelpHelp));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new qm::web::TCppWebBrowser(&window);
    layout->addWidget(view);
    view->OnTitleChange = onTitle;
    view->OnStatusTextChange = onTitle;
    return view;
}

// Origins are compared, not whole addresses, so a page may move about within its site and still
// send commands. An empty origin is refused, since otherwise two unreadable addresses would count
// as equal.
bool TitleFromLoadedOrigin(const qm::web::TCppWebBrowser& browser, const std::string& loadedAddress)
{
    const std::string loaded = qm::web::WebOrigin(loadedAddress);
    const std::string shown = qm::web::WebOrigin(browser.LocationURL());
    if (!loaded.empty() && loaded == shown)
        return true;
    DebugPrint("Web title ignored: page of another origin (%s)", shown.c_str());
    return false;
}

void RunHelpTitleCommand(Form& window, int32_t pageKind, const std::string& text, std::string& lastTitle)
{
    const THelpTitle title = ParseHelpTitle(text);
    switch (title.command) {
    case THelpTitleCommand::Pick:
        if (pageKind == kWebHelpPickAccount) {
            TakeAccountPick(title.text);
            window.Close();
        } else if (pageKind == kWebHelpSwitchAccount) {
            // A failed switch is only written to the log and the window closes either way, unlike
            // the SwitchAccount command below, which leaves it open.
            const std::string account = PageAccountText(title.text);
            if (qm::wm::SwitchAccount(account.c_str(), 0) != 0)
                WriteLog("Web page account switch to %s failed", account.c_str());
            window.Close();
        }
        break;
    case THelpTitleCommand::Reallocate:
        // The same text can arrive as a title and again as a status text, and its marks should run
        // once. For texts A, A, B, A the marks of A run at the first and the last, because B has
        // replaced lastTitle in between.
        if (text == lastTitle)
            return;
        for (const TTradeMark& mark : title.marks)
            MarkTradeFromPage(mark.key, mark.mark);
        break;
    case THelpTitleCommand::SwitchAccount: {
        // Mode 1 is the automatic cut-margin process: a page only switches
        // as the user would.
        const int32_t result = qm::wm::SwitchAccount(title.account.c_str(), 0);
        DebugPrint("Switch Acc - %.100s (%.100s), return %d", title.account.c_str(), title.numberText.c_str(),
                   result);
        break;
    }
    case THelpTitleCommand::None:
        break;
    }
    lastTitle = text;
}
