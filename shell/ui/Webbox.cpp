/*
 * Shows the broker's web pages in a window with two tabs and passes the products those pages name
 * to a hold that waits for their data. SetMode, OpenOnProduct and LoadDesktop set the mode and
 * load the first page through LoadChartPage or LoadLinkPage. Both end in ShowFirstPage, which
 * hides the second tab, so LoadOtherPrice has to run after it. Titles and status texts of both
 * browsers meet in HandleTitle, and PollDataChg drives the hold until FormClose releases it.
 */
#include "shell/ui/Webbox.h"

#include "base/registry/Reginifile.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Formplace.h"
#include "platform/web/Webbrowser.h"
#include "services/Webopeners.h"
#include "shell/Webbox.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Webchild.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Windowfactory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

using namespace qm::gui;

void TfrmWebBox::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmWebBox>();
    // The hold is polled from this event alone; without it a product that waits for its price
    // would stay in the box.
    Answer<PollDataChgEvent, TfrmWebBox>([](TfrmWebBox& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<LanguageEvent, TfrmWebBox>([](TfrmWebBox& w, LanguageEvent&) { w.UpdateLanguage(); });
    Answer<WebLinkChangedEvent, TfrmWebBox>(
        [](TfrmWebBox& w, WebLinkChangedEvent& e) { w.WebLinkChanged(e.category); });
    AnswerDesktop<TfrmWebBox>();
    Answer<CloseWebBoxEvent, TfrmWebBox>([](TfrmWebBox& w, CloseWebBoxEvent& e) {
        // A plain request closes each box it reaches. With checkOnly set nothing closes: a box in
        // mode 10 answers with found and stop, and a box in another mode leaves the event as it
        // came.
        if (!e.checkOnly) {
            w.Close();
        } else if (w.IsWebPrice()) {
            e.found = true;
            e.stop = true;
        }
    });
}

TfrmWebBox::TfrmWebBox(QWidget* owner) : Form({.style = FormStyle::MdiChild}, owner)
{
    SetClientSize(693, 530);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);
    // The user's home page serves the Home buttons; the broker's page alone
    // may hand products over through its title.
    PageControl1->addTab(BuildTab(txtUrl, CppWebBrowser1, pnlToolBar,
                                  [this] { return savedHome_.empty() ? home_ : savedHome_; }),
                         QString());
    PageControl1->addTab(BuildTab(txtUrl1, CppWebBrowser2, Panel1,
                                  [this] { return savedHome_.empty() ? otherHome_ : savedHome_; }),
                         QString());
    popURL = new QMenu(this);
    mnuSaveHomePage =
        popURL->addAction(QString(), this, [this] { savedHome_ = txtUrl->text().toStdString(); });
    for (QLineEdit* box : {txtUrl, txtUrl1}) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this,
                [this, box](const QPoint& at) { popURL->popup(box->mapToGlobal(at)); });
    }
    PageControl1->setTabVisible(1, false);
    // Only the first page opens pop-ups; they close with the box.
    CppWebBrowser1->OnNewWindow = [this] { return TfrmWebChild::OpenFor(this, windowTitle(), home_); };
    // Comes last because it writes to mnuSaveHomePage and to the labels and buttons that the two
    // BuildTab calls have made.
    UpdateLanguage();
}

TfrmWebBox::~TfrmWebBox() = default;

// Builds one tab and hands its URL box, browser and tool bar back through the reference
// parameters. The home address comes as a function, not a string, because it changes after the tab
// is built: the Home button asks for it at each press. Both tabs give their widgets the same
// object names, by which UpdateLanguage finds them.
QWidget* TfrmWebBox::BuildTab(QLineEdit*& url, qm::web::TCppWebBrowser*& browser, QWidget*& toolBar,
                              std::function<std::string()> home)
{
    auto* tab = new QWidget(PageControl1);
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    toolBar = new QWidget(tab);
    auto* row = new QHBoxLayout(toolBar);
    row->setContentsMargins(2, 2, 2, 2);
    auto* label = new QLabel(toolBar);
    label->setObjectName("lblUrl");
    url = new QLineEdit(toolBar);
    auto* go = new QPushButton(toolBar);
    go->setObjectName("btnGo");
    auto* homeButton = new QPushButton(toolBar);
    homeButton->setObjectName("btnHome");
    row->addWidget(label);
    row->addWidget(url, 1);
    row->addWidget(go);
    row->addWidget(homeButton);
    browser = new qm::web::TCppWebBrowser(tab);
    column->addWidget(toolBar);
    column->addWidget(browser, 1);
    QLineEdit* box = url;
    qm::web::TCppWebBrowser* view = browser;
    // An empty box loads nothing, so Home with no address known only clears the box.
    const auto goTo = [box, view] {
        if (!box->text().isEmpty())
            view->Navigate(box->text().toStdString());
    };
    connect(go, &QPushButton::clicked, this, goTo);
    connect(url, &QLineEdit::returnPressed, this, goTo);
    connect(homeButton, &QPushButton::clicked, this, [box, home, goTo] {
        box->setText(QString::fromStdString(home()));
        goTo();
    });
    // A page can send its hand-over as a title or as a status text, so both go the same way.
    browser->OnTitleChange = [this](const std::string& text) { HandleTitle(text); };
    browser->OnStatusTextChange = [this](const std::string& text) { HandleTitle(text); };
    return tab;
}

// The mode is set first because the caption and LoadLinkPage read it. Chart mode returns early, so
// it keeps the size the window has and loads no second page; the other modes go to 640 by 480.
void TfrmWebBox::SetMode(int32_t mode)
{
    mode_ = mode;
    UpdateLanguage();
    if (mode_ == kWebBoxChart) {
        LoadChartPage(nullptr);
        return;
    }
    SetClientSize(640, 480);
    LoadLinkPage();
    LoadOtherPrice();
}

void TfrmWebBox::OpenOnProduct(const char* product)
{
    mode_ = kWebBoxChart;
    LoadChartPage(product);
}

// When no address comes back, the box keeps its earlier home_ and page, so a link that is missing
// does not blank the window.
void TfrmWebBox::LoadChartPage(const char* product)
{
    const std::string home = WebChartHome(product);
    if (home.empty())
        return;
    home_ = home;
    ShowFirstPage();
}

void TfrmWebBox::LoadLinkPage()
{
    // Worked out again at each load, so a changed option counts from the next load on.
    newWindow_ = mode_ == kWebBoxPrice && WindowOptions.WebPriceNewWin;
    const std::string home = WebLinkHome(mode_);
    if (home.empty())
        return;
    home_ = home;
    ShowFirstPage();
}

void TfrmWebBox::ShowFirstPage()
{
    txtUrl->setText(QString::fromStdString(home_));
    toolBar_ = false;
    pnlToolBar->setVisible(false);
    PageControl1->setTabVisible(1, false);
    PageControl1->setTabText(0, QStringLiteral("1"));
    UpdateLanguage();
    if (!newWindow_) {
        CppWebBrowser1->Navigate(home_);
    } else if (home_.starts_with("https://")) {
        // The page goes to the desktop's browser, and only over https: its
        // address carries the login's token.
        qm::web::OpenWebLink(home_);
    }
}

void TfrmWebBox::LoadOtherPrice()
{
    // Stored before the test for empty, because HandleTitle leaves the second browser out while
    // otherHome_ is empty.
    otherHome_ = WebOtherPriceHome();
    txtUrl1->setText(QString::fromStdString(otherHome_));
    if (otherHome_.empty())
        return;
    PageControl1->setTabVisible(1, true);
    Panel1->setVisible(toolBar_);
    PageControl1->setTabText(0, QStringLiteral("1"));
    PageControl1->setTabText(1, QStringLiteral("2"));
    CppWebBrowser2->Navigate(otherHome_);
}

// In a box with mode_ 10, category 10 reloads the first page, 27 loads the second, and another
// category does nothing.
void TfrmWebBox::WebLinkChanged(int32_t category)
{
    if (category == mode_) {
        if (mode_ == kWebBoxChart)
            LoadChartPage(nullptr);
        else
            LoadLinkPage();
    }
    if (category == 27)
        LoadOtherPrice();
}

// The search covers the whole widget tree, so one call for each name reaches both tabs.
// ShowFirstPage calls this again because the mode, and with it the caption, may have changed.
void TfrmWebBox::UpdateLanguage()
{
    SetCaption(qm::gui::LangText(mode_ == kWebBoxChart   ? txt::WebChartTitle
                                 : mode_ == kWebBoxPrice ? txt::WebPriceTitle
                                                         : txt::WebBrowser));
    for (QLabel* label : findChildren<QLabel*>("lblUrl"))
        label->setText(qm::gui::LangText(txt::Url));
    for (QPushButton* button : findChildren<QPushButton*>("btnGo"))
        button->setText(qm::gui::LangText(txt::Go));
    for (QPushButton* button : findChildren<QPushButton*>("btnHome"))
        button->setText(qm::gui::LangText(txt::Home));
    mnuSaveHomePage->setText(qm::gui::LangText(txt::SaveAsHomePage));
}

void TfrmWebBox::HandleTitle(const std::string& text)
{
    // The text is parsed before the origin is compared, because TitleFromLoadedOrigin writes a
    // debug line on a mismatch and ordinary titles would fill the output.
    const auto handOver = ParseProductHandOver(text);
    if (!handOver)
        return;
    const bool fromOwnPage = TitleFromLoadedOrigin(*CppWebBrowser1, home_) ||
                             (!otherHome_.empty() && TitleFromLoadedOrigin(*CppWebBrowser2, otherHome_));
    if (!fromOwnPage)
        return;
    hold_.Take(*handOver);
}

void TfrmWebBox::PollDataChg()
{
    hold_.Poll();
}

void TfrmWebBox::SaveDesktop(TRegIniFile& file, std::string_view section)
{
    SaveFormBounds(*this, file, section);
    file.WriteString(section, "Page", home_);
    file.WriteBool(section, "ToolBar", toolBar_);
    file.WriteInteger(section, "WebId", mode_);
}

void TfrmWebBox::LoadDesktop(TRegIniFile& file, std::string_view section)
{
    LoadFormBounds(*this, file, section);
    // The fields are read before the page is loaded: mode_ picks the loader, and home_ must be in
    // place if that loader finds no link. Unlike SetMode, this sets no client size, so the
    // restored bounds stand.
    home_ = file.ReadString(section, "Page", "");
    toolBar_ = file.ReadBool(section, "ToolBar", false);
    mode_ = file.ReadInteger(section, "WebId", kWebBoxChart);
    UpdateLanguage();
    // The saved page stays the home address while the link of the mode is
    // missing; the other price page comes only with a new box.
    if (mode_ == kWebBoxChart)
        LoadChartPage(nullptr);
    else
        LoadLinkPage();
}

void TfrmWebBox::FormClose(CloseAction& action)
{
    // The hold lets go first, since the form, and hold_ with it, is freed after closing.
    hold_.Release();
    action = CloseAction::Free;
}
