// The help and report window: a stay-on-top window with one browser per
// request. Each opener makes a new window, so several pages can be open at
// once; a window of a page that needs a login closes once nobody is logged
// in. The account pages answer through their title: a pick or a switch of
// the account closes the window.
#pragma once

#include "base/seam/Installation.h"
#include "platform/gui/Form.h"
#include "services/Webopeners.h"

#include <functional>
#include <string>

namespace qm::gui {
class Timer;
}
namespace qm::web {
class TCppWebBrowser;
}

class TfrmWebHelp : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmWebHelp(QWidget* owner = nullptr);
    static void Register();

    // Sets the caption and kind, writes the address (its secrets masked) to
    // the debug output, shows the window and loads the page.
    void ShowPage(const TWebHelpPage& page);
    const std::string& PageAddress() const { return pageAddress_; }
    int32_t PageKind() const { return pageKind_; }
    // Two thirds of the main window's client width by three quarters of its
    // height, centred on it.
    void SizeToMain();
    // A title or status text of the page.
    void HandleTitle(const std::string& text);

    qm::web::TCppWebBrowser* CppWebBrowser1;
    qm::gui::Timer* Timer1;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void Timer1Timer();
    std::string pageAddress_;
    int32_t pageKind_ = kWebHelpPageNone;
    std::string lastTitle_;
};

// A broker page shown inside a window of another folder (the account
// window's logo). Nothing it asks for opens in the program: for a page's new
// window its owner names the address the desktop's browser opens instead
// (only an http or https one is opened; empty opens nothing).
struct TWebPaneEvents {
    // The address under the pointer, as a status bar would show it.
    std::function<void(const std::string& text)> statusText;
    // The address the page asked for and the text of its first script element.
    std::function<std::string(const std::string& url, const std::string& firstScript)> newWindow;
};
QWidget* NewWebPane(QWidget* parent, TWebPaneEvents events);
void NavigateWebPane(QWidget* pane, const std::string& address);

// The web page openers' windows: help pages in new help windows, the
// general web window's pages, the outside browser.
void InstallWebPageWindows(qm::Installation& program);

// Runs a help or general window's title command; the window closes itself
// when the command asks. `lastTitle` is the window's last processed text.
void RunHelpTitleCommand(qm::gui::Form& window, int32_t pageKind, const std::string& text,
                         std::string& lastTitle);
// A help or general window's page view over its whole client area, sized
// `width` by 669 under the help caption until a page names the window; the
// page's title and status texts go to `onTitle`.
qm::web::TCppWebBrowser* AddHelpPageView(qm::gui::Form& window, int width,
                                         const std::function<void(const std::string&)>& onTitle);
// True when the browser shows a page of the origin the window loaded, so that
// its title may command the terminal.
bool TitleFromLoadedOrigin(const qm::web::TCppWebBrowser& browser, const std::string& loadedAddress);
