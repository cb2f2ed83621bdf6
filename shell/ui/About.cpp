/*
 * Builds the about box once and refreshes it at each showing. The constructor lays out the panel;
 * FormShow fills in the texts and passes the login page's path, or an empty one, to ShowPage,
 * which makes, shows or hides the browser and sets the height to match. The browser's status text
 * is kept in statusText_, because a link that asks for a new window is opened from there.
 */
#include "shell/ui/About.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <cstdio>

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Keptdialog.h"
#include "platform/web/Webbrowser.h"
#include "session/Loginreq.h"
#include "shell/ui/Mainwin.h"

using namespace qm::gui;

namespace {

const char* const kFamilyName = "VQSystem";
constexpr int kBrowserHeight = 120;
constexpr int kPanelHeight = 189;
constexpr int kBoxWidth = 380;

// A directory, a missing file and a file of 0 bytes all count as no page.
bool IsNonEmptyFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner)
{
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    layout_ = new QVBoxLayout(this);
    auto* pnlAbout = new QWidget(this);
    pnlAbout->setFixedHeight(kPanelHeight);
    auto* panel = new QVBoxLayout(pnlAbout);
    lblVersion = new QLabel(pnlAbout);
    lblVersion->setAlignment(Qt::AlignCenter);
    lblVersion->setTextFormat(Qt::PlainText);
    lblVersion->setFixedHeight(24);
    lblVersionDate = new QLabel(pnlAbout);
    lblVersionDate->setAlignment(Qt::AlignCenter);
    lblVersionDate->setTextFormat(Qt::PlainText);
    mmoContent = new QPlainTextEdit(pnlAbout);
    mmoContent->setReadOnly(true);
    mmoContent->setFrameShape(QFrame::NoFrame);
    auto* buttons = new QHBoxLayout;
    btnCheckUpdate = new QPushButton(pnlAbout);
    btnCheckUpdate->setFixedSize(137, 33);
    btnOK = new QPushButton(pnlAbout);
    buttons->addWidget(btnCheckUpdate);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    panel->addWidget(lblVersion);
    panel->addWidget(lblVersionDate);
    panel->addWidget(mmoContent);
    panel->addLayout(buttons);
    layout_->addWidget(pnlAbout);
    // OK is the default and the cancel button alike, so Enter and Escape both close the box with
    // mrOk.
    SetButtonResult(btnOK, mrOk);
    SetDefaultButton(btnOK);
    SetCancelButton(btnOK);
    // The lambda captures nothing: the update check is a static call on the main window's class
    // and needs no state of this box.
    connect(btnCheckUpdate, &QPushButton::clicked, this, [] { TfrmMain::CheckUpgradeNow(); });
    setFixedWidth(kBoxWidth);
}

std::string TfrmAbout::VersionLabel()
{
    // snprintf cuts at the buffer's end, and the family name is limited to 20 characters.
    char text[120];
    std::snprintf(text, sizeof text, "%.20s %.1f %s", kFamilyName, kTerminalVersion,
                  TfrmMain::VersionText().c_str());
    return text;
}

std::string TfrmAbout::LoginPage()
{
    char name[64];
    // The language number picks the file: language 1 looks for login1.htm.
    std::snprintf(name, sizeof name, "login%d.htm", static_cast<int>(CurrentLanguage()));
    const std::string path = GetExePath() + name;
    return IsNonEmptyFile(path) ? path : std::string();
}

bool TfrmAbout::BrowserShown() const
{
    // isHidden tells whether the browser itself was hidden, so the answer holds even while the
    // whole box is off the screen.
    return webLogin && !webLogin->isHidden();
}

void TfrmAbout::FormShow()
{
    // The box is kept between showings, so texts that depend on the language are set here and not
    // in the constructor.
    SetCaption(LangText(txt::AboutVQSystem));
    btnCheckUpdate->setText(LangText(txt::AboutCheckUpdate));
    mmoContent->setPlainText(LangText(txt::AboutSupportContact));
    mmoContent->document()->setDefaultTextOption(QTextOption(Qt::AlignCenter));
    btnOK->setText(LangText(txt::Ok));
    // A link address left from the last showing must not be opened by a new click.
    statusText_.clear();
    lblVersion->setText(QString::fromUtf8(VersionLabel().c_str()));
    // The box can be shown without a main window; the date is then left empty.
    lblVersionDate->setText(frmMain ? QString::fromStdString(frmMain->VersionDate()) : QString());
    ShowPage(LoginPage());
}

// The browser is shown only with a page; the box keeps its panel's height
// otherwise, however often it is shown.
void TfrmAbout::ShowPage(const std::string& page)
{
    // The browser made earlier is hidden, not deleted, so a later showing with a page can use it
    // again. The height shrinks to the panel's 189 plus the margins.
    if (page.empty()) {
        if (webLogin)
            webLogin->hide();
        setFixedHeight(kPanelHeight + layout_->contentsMargins().top() + layout_->contentsMargins().bottom());
        return;
    }
    if (!webLogin) {
        webLogin = new qm::web::TCppWebBrowser(this);
        webLogin->setMinimumHeight(kBrowserHeight);
        // Index 0 puts the browser above the panel, which was added first.
        layout_->insertWidget(0, webLogin, 1);
        webLogin->OnStatusTextChange = [this](const std::string& text) { statusText_ = text; };
        // A link that asks for a window opens in the desktop's browser, once
        // the pointer has shown where it leads.
        webLogin->OnNewWindow = [this]() -> qm::web::TCppWebBrowser* {
            if (!statusText_.empty())
                qm::web::OpenWebLink(statusText_);
            // No browser is handed back, so the page gets no window inside the program; with an
            // empty status text the request does nothing.
            return nullptr;
        };
    }
    webLogin->show();
    // 120 for the browser and 189 for the panel make 309, plus the margins and the one gap between
    // the two.
    setFixedHeight(kBrowserHeight + kPanelHeight + layout_->contentsMargins().top() +
                   layout_->contentsMargins().bottom() + layout_->spacing());
    // The path becomes a file URL through QUrl, which takes care of spaces and other special
    // characters in the program's folder.
    webLogin->Navigate(QUrl::fromLocalFile(QString::fromStdString(page)).toString().toStdString());
}

void ShowAboutBox()
{
    qm::gui::KeptDialog<TfrmAbout>(MainForm()).ShowModal();
}
