// The embedded browser: one page view with the events the web windows use
// (title and status-text changes, new-window and window-closing requests,
// load ends) and the navigation policy of Navpolicy.h applied to every
// page, frame and pop-up. Downloads are refused. The browser engine's
// headers stay in the .cpp file.
#pragma once

#include "base/seam/Seam.h"
#include "platform/web/Navpolicy.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm::web {

// What the browser asks of the terminal; installed once by the program.
class TWebHost {
  public:
    virtual ~TWebHost() = default;
    // The policy in force at each navigation (the broker's hosts change with
    // the web links); the default lets only about:blank load.
    virtual TNavPolicy Policy() { return {}; }
    // True when the server certificate chain (DER, leaf first) is trusted for
    // `host` although the system store does not know its issuer; the default
    // trusts none.
    virtual bool VerifyCertificate(const std::vector<std::string>& /*derChain*/, const std::string& /*host*/)
    {
        return false;
    }
    // Opens an http or https address in the desktop's browser (the default
    // hands it to the desktop).
    virtual void OpenExternal(const std::string& url);
};
// The host answering for the terminal; none installed means the defaults.
inline qm::Seam<TWebHost> WebHost{"WebHost"};

// Opens a link from a web page or a broker text in the desktop's browser:
// only http and https addresses; anything else is refused with a log line.
// Whether it was opened.
bool OpenWebLink(const std::string& url);

// Navigation flag of the web box: open in a new browser window.
constexpr int kNavOpenInNewWindow = 1;

class TCppWebBrowser : public QWidget {
    Q_OBJECT

  public:
    explicit TCppWebBrowser(QWidget* parent = nullptr);
    ~TCppWebBrowser() override;

    // Loads `url` (at most 2000 characters are taken). With
    // kNavOpenInNewWindow the page goes to the browser OnNewWindow hands
    // back, or nowhere when it hands back none.
    void Navigate(const std::string& url, int flags = 0);
    std::string LocationURL() const;
    // The document's title as the page set it.
    std::string DocumentTitle() const;
    // Sets the document's title from the terminal (the page sees the change).
    void SetDocumentTitle(const std::string& text);
    // Runs a script in the page, as the page's own script would run.
    void RunScript(const std::string& script);

    std::function<void(const std::string& text)> OnTitleChange{};
    // The address under the pointer, as a status bar would show it.
    std::function<void(const std::string& text)> OnStatusTextChange{};
    // A page asks for a window; the browser that shows it, or null to refuse.
    std::function<TCppWebBrowser*()> OnNewWindow{};
    // Set, it takes every window a page asks for in place of OnNewWindow,
    // with the address asked for and the text of the page's first script
    // element; no window opens in the program then.
    std::function<void(const std::string& url, const std::string& firstScript)> OnNewWindowRequest{};
    std::function<void()> OnWindowClosing{};
    std::function<void(bool ok)> OnDocumentComplete{};

  private:
    class Page;
    friend class Page;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace qm::web
