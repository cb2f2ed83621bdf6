/*
 * Puts a web engine view into a Qt widget and holds its pages to the navigation policy.
 * Navigations and ordinary pop-ups both end in Page::Admitted, which asks WebHost for the policy
 * and then lets the address load, passes it to the desktop or refuses it. WebHost also judges
 * certificates the engine objects to, so it must be set before a page loads. Page events reach the
 * owner through optional callbacks.
 */
#include "platform/web/Webbrowser.h"

#include "core/Commonio.h"

#include <QApplication>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSslCertificate>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace qm::web {

namespace {

// Counted in UTF-8 bytes of the text given to Navigate, which reads no further than this.
constexpr int kMaxUrlLength = 2000;

// The address without its query, which can carry the user's signed key.
std::string ForLog(const QUrl& url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toStdString();
}

// One profile for every browser of the process: nothing is kept on disk, and
// every download is refused.
QWebEngineProfile* SharedProfile()
{
    // Without a storage name the profile stays off the record. It belongs to the application
    // object; the QPointer turns null when that deletes it, so no dangling pointer is handed out.
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(qApp);
        QObject::connect(profile, &QWebEngineProfile::downloadRequested,
                         [](QWebEngineDownloadRequest* download) {
                             WriteLog("Web: download refused: %s", ForLog(download->url()).c_str());
                             download->cancel();
                         });
    }
    return profile;
}

bool CertificateTrusted(const QWebEngineCertificateError& error)
{
    std::vector<std::string> chain;
    for (const QSslCertificate& certificate : error.certificateChain())
        chain.push_back(certificate.toDer().toStdString());
    // An empty chain is refused without asking the host. The certificates go over in DER form, in
    // the order the engine lists them.
    return !chain.empty() && WebHost->VerifyCertificate(chain, error.url().host().toStdString());
}

} // namespace

void TWebHost::OpenExternal(const std::string& url)
{
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

bool OpenWebLink(const std::string& url)
{
    // WebOrigin is empty for other schemes, a missing host or a user part, so none of these reach
    // the desktop. The policy's host lists are not consulted here.
    if (WebOrigin(url).empty()) {
        WriteLog("Web: link refused, not a web address: %.100s", url.c_str());
        return false;
    }
    WriteLog("Web: opened in the desktop's browser: %s", ForLog(QUrl(QString::fromStdString(url))).c_str());
    WebHost->OpenExternal(url);
    return true;
}

struct TCppWebBrowser::Impl {
    // Not owned here: the view is a child widget of the browser, and Qt deletes it.
    QWebEngineView* view = nullptr;
};

// Connects the engine's requests to the policy. The owning browser is also its QObject parent,
// which is what the owner_ reference relies on.
class TCppWebBrowser::Page : public QWebEnginePage {
  public:
    explicit Page(TCppWebBrowser& owner) : QWebEnginePage(SharedProfile(), &owner), owner_(owner)
    {
        connect(this, &QWebEnginePage::certificateError, this, [](QWebEngineCertificateError error) {
            if (CertificateTrusted(error)) {
                error.acceptCertificate();
                return;
            }
            WriteLog("Web: certificate refused: %s (%s)", ForLog(error.url()).c_str(),
                     error.description().toStdString().c_str());
            error.rejectCertificate();
        });
        connect(this, &QWebEnginePage::newWindowRequested, this,
                [this](QWebEngineNewWindowRequest& request) { OpenRequestedWindow(request); });
    }

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // The frame is ignored, so an embedded frame obeys the same policy as the page. Only a
        // clicked link counts as followed; redirects and scripts do not.
        return Admitted(url, type == NavigationTypeLinkClicked, "navigation");
    }

    // The engine asks here first, without the address; refused here, the
    // request comes again through newWindowRequested, which names it.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

  private:
    // A pop-up goes only where a navigation of this page may go, unless its
    // owner takes every request itself.
    void OpenRequestedWindow(QWebEngineNewWindowRequest& request)
    {
        if (owner_.OnNewWindowRequest) {
            // Returning without openIn leaves the pop-up unopened; the owner gets its address and
            // the script text instead.
            HandOverRequest(request.requestedUrl().toString(QUrl::FullyEncoded).toStdString());
            return;
        }
        // A pop-up the user caused counts as a followed link: an unlisted web address then opens
        // on the desktop, while one raised by a script alone is refused.
        if (!Admitted(request.requestedUrl(), request.isUserInitiated(), "new window"))
            return;
        TCppWebBrowser* browser = owner_.OnNewWindow ? owner_.OnNewWindow() : nullptr;
        if (browser == nullptr) {
            WriteLog("Web: new window refused");
            return;
        }
        // The pop-up lands in the other browser's own Page, so its later navigations pass the same
        // checks.
        request.openIn(browser->impl_->view->page());
    }

    // The first script's text is read in the script world of the terminal,
    // apart from the page's own globals; the owner may be gone by the answer.
    void HandOverRequest(const std::string& url)
    {
        // The answer comes after this function has returned, so the callback holds its own copy of
        // the address and tests the owner's handler again, as it may have been cleared meanwhile.
        runJavaScript(
            QStringLiteral("(function () { var s = document.scripts[0]; return s ? s.text : ''; })()"),
            QWebEngineScript::ApplicationWorld,
            [owner = QPointer<TCppWebBrowser>(&owner_), url](const QVariant& text) {
                if (owner && owner->OnNewWindowRequest)
                    owner->OnNewWindowRequest(url, text.toString().toStdString());
            });
    }

    static bool Admitted(const QUrl& url, bool followedLink, const char* what)
    {
        // Fully encoded, so escapes reach the policy as written and are decoded once, there.
        const std::string text = url.toString(QUrl::FullyEncoded).toStdString();
        // Fetched anew for each request, so a changed policy holds from the next navigation on.
        const TNavPolicy policy = WebHost->Policy();
        switch (DecideNavigation(policy, text, followedLink)) {
        case TNavDecision::Allow:
            return true;
        case TNavDecision::OpenExternal:
            WriteLog("Web: opened in the desktop's browser: %s", ForLog(url).c_str());
            WebHost->OpenExternal(text);
            // False keeps the embedded page where it is while the desktop opens the address.
            return false;
        case TNavDecision::Refuse:
            break;
        }
        WriteLog("Web: %s refused: %s", what, ForLog(url).c_str());
        return false;
    }

    TCppWebBrowser& owner_;
};

TCppWebBrowser::TCppWebBrowser(QWidget* parent) : QWidget(parent), impl_(std::make_unique<Impl>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    impl_->view = new QWebEngineView(this);
    auto* page = new Page(*this);
    // The signals below are connected to this page object; setting another page later would lose
    // them and the policy checks.
    impl_->view->setPage(page);
    layout->addWidget(impl_->view);
    connect(page, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
        // Tested at each signal, so a callback may be set after construction or left empty.
        if (OnTitleChange)
            OnTitleChange(title.toStdString());
    });
    connect(page, &QWebEnginePage::linkHovered, this, [this](const QString& url) {
        if (OnStatusTextChange)
            OnStatusTextChange(url.toStdString());
    });
    connect(page, &QWebEnginePage::windowCloseRequested, this, [this] {
        if (OnWindowClosing)
            OnWindowClosing();
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (OnDocumentComplete)
            OnDocumentComplete(ok);
    });
}

// Defined here because unique_ptr needs the complete Impl to delete it.
TCppWebBrowser::~TCppWebBrowser() = default;

void TCppWebBrowser::Navigate(const std::string& url, int flags)
{
    const QUrl target(QString::fromUtf8(url.data(), qsizetype(std::min<size_t>(url.size(), kMaxUrlLength))));
    TCppWebBrowser* browser = this;
    // The address then loads in the browser the owner supplies, and this one keeps its page;
    // without a supplier nothing loads.
    if (flags & kNavOpenInNewWindow) {
        browser = OnNewWindow ? OnNewWindow() : nullptr;
        if (browser == nullptr) {
            WriteLog("Web: new window refused");
            return;
        }
    }
    browser->impl_->view->setUrl(target);
}

std::string TCppWebBrowser::LocationURL() const
{
    return impl_->view->url().toString().toStdString();
}

std::string TCppWebBrowser::DocumentTitle() const
{
    return impl_->view->page()->title().toStdString();
}

void TCppWebBrowser::SetDocumentTitle(const std::string& text)
{
    // The text goes in as a JSON string literal, so the page's script sees it
    // as data only.
    const QByteArray literal =
        QJsonDocument(QJsonArray{QString::fromUtf8(text.data(), qsizetype(text.size()))})
            .toJson(QJsonDocument::Compact);
    // A QJsonDocument holds an array or object at its top, so the text travels in an array of one:
    // ["Orders"][0] yields "Orders". The script runs asynchronously, so DocumentTitle may still
    // give the old title right after this call.
    impl_->view->page()->runJavaScript(
        QStringLiteral("document.title = %1[0];").arg(QString::fromUtf8(literal)));
}

void TCppWebBrowser::RunScript(const std::string& script)
{
    // Runs in the page's own script world and drops the result, unlike the read in
    // HandOverRequest.
    impl_->view->page()->runJavaScript(QString::fromStdString(script));
}

} // namespace qm::web
