/*
 * Hosts two broker web pages in terminal windows and uses the document title as the channel
 * between page and program. In the message window titles run both ways: a data poll writes the
 * messages the feed releases into the page's title, and title changes made in the page go back to
 * the feed. In the tool window they run one way, from the page, and are parsed into opening a
 * function or resizing the window. Both load their page when shown, and a title counts only when
 * TitleFromLoadedOrigin accepts it for the loaded address.
 */
#include "shell/ui/Webmsgbox.h"

#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/web/Webbrowser.h"
#include "services/Profile.h"
#include "services/Shareddlgs.h"
#include "shell/Webpages.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Sysmsgbox.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Windowfactory.h"

#include <QVBoxLayout>

using namespace qm::gui;

namespace {

// The form is the Qt parent of layout and browser, so both are deleted with it and callers keep a
// plain pointer.
qm::web::TCppWebBrowser* AddBrowser(Form& form)
{
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* browser = new qm::web::TCppWebBrowser(&form);
    layout->addWidget(browser);
    return browser;
}

} // namespace

void TfrmNewSysMsgBox::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmNewSysMsgBox>({.instances = Instances::Restore});
    Answer<PollDataChgEvent, TfrmNewSysMsgBox>(
        [](TfrmNewSysMsgBox& w, PollDataChgEvent&) { w.PollDataChg(); });
}

TfrmNewSysMsgBox::TfrmNewSysMsgBox(QWidget* owner)
    : Form({.style = FormStyle::MdiChild,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter},
           owner)
{
    SetClientSize(283, 328);
    SetCaption(QStringLiteral("New Sys Msg"));
    CppWebBrowser1 = AddBrowser(*this);
    // pageAddress_ is read when a title arrives, not when the handler is set, so the check follows
    // the address FormShow stored last.
    CppWebBrowser1->OnTitleChange = [this](const std::string& text) {
        if (!text.empty() && TitleFromLoadedOrigin(*CppWebBrowser1, pageAddress_))
            feed_.OnTitle(text);
    };
}

void TfrmNewSysMsgBox::FormShow()
{
    // The feed starts over before Navigate, so the first title of the new page meets a fresh
    // state. An empty address leaves the browser alone and also stops PollDataChg.
    feed_.Reset();
    pageAddress_ = WebToolPageAddress("message");
    if (!pageAddress_.empty())
        CppWebBrowser1->Navigate(pageAddress_);
}

void TfrmNewSysMsgBox::PollDataChg()
{
    TGenMsgList* list = GenMsgList();
    if (list == nullptr || pageAddress_.empty())
        return;
    for (const std::string& title : feed_.Poll(*list, list->IsChanged() != 0))
        CppWebBrowser1->SetDocumentTitle(title);
}

void TfrmToolKit::Register()
{
    using namespace qm::wm;
    Answer<LanguageEvent, TfrmToolKit>([](TfrmToolKit& w, LanguageEvent&) { w.UpdateLanguage(); });
}

TfrmToolKit::TfrmToolKit(QWidget* owner)
    : Form({.style = FormStyle::StayOnTop,
            .border = BorderStyle::Single,
            .position = FormPosition::ScreenCenter,
            .systemMenuOnly = true},
           owner)
{
    SetClientSize(260, 269);
    CppWebBrowser1 = AddBrowser(*this);
    CppWebBrowser1->OnTitleChange = [this](const std::string& text) { HandleTitle(text); };
    UpdateLanguage();
}

void TfrmToolKit::UpdateLanguage()
{
    SetCaption(qm::gui::LangText(txt::ToolKitMenu));
}

void TfrmToolKit::FormShow()
{
    pageAddress_ = WebToolPageAddress("tool");
    if (!pageAddress_.empty())
        CppWebBrowser1->Navigate(pageAddress_);
}

void TfrmToolKit::HandleTitle(const std::string& text)
{
    // The cut comes before the comparison, so two titles that differ only after character 1999
    // count as the same one.
    const std::string title = text.substr(0, 1999);
    if (title.empty() || title == lastTitle_ || !TitleFromLoadedOrigin(*CppWebBrowser1, pageAddress_))
        return;
    // Remembered only after the origin check, so a refused title does not block the same title
    // from the right page. A page that wants the same command twice must set a different title in
    // between.
    lastTitle_ = title;
    const TToolTitle parsed = ParseToolTitle(title);
    if (parsed.command == TToolTitleCommand::Goto)
        GotoFunction(parsed.code);
    else if (parsed.command == TToolTitleCommand::Size)
        ResizeClient(parsed.width, parsed.height);
}

void TfrmToolKit::GotoFunction(const std::string& code)
{
    const TToolFunction function = ToolKitFunction(code);
    switch (function.target) {
    case TToolTarget::Window:
        qm::wm::OpenWindow(function.windowClass);
        break;
    case TToolTarget::DailyChart:
        // OpenWindow returns null when the class is not built or its guard refuses, so the data
        // set goes only to a window that exists.
        if (qm::gui::Form* window = qm::wm::OpenWindow("TfrmDailyChart")) {
            qm::wm::DailyChartDataSetEvent dataSet{function.argument};
            qm::wm::Deliver(*window, dataSet);
        }
        break;
    case TToolTarget::MessageWindow:
        OpenSysMsgBoxKind(int16_t(function.argument));
        break;
    case TToolTarget::Preferences:
        qm::wm::ShowPreferences();
        break;
    case TToolTarget::ChangePassword:
        if (IsUserLoggedIn())
            ChangePasswordUnlessDemo();
        break;
    case TToolTarget::None:
        break;
    }
}

void TfrmToolKit::ResizeClient(int width, int height)
{
    // Both sizes must be positive: a title giving 300 by 0 leaves the window as it is.
    if (width <= 0 || height <= 0)
        return;
    SetClientSize(width, height);
    update();
}

void ChangePasswordUnlessDemo()
{
    // The hook may be unset; the user then counts as a normal login and gets the password window.
    if (MainWindowHooks().isDemoLogin && MainWindowHooks().isDemoLogin())
        MessageBox(LangText(txt::FeatureAvailableDemo), LangText(txt::ChangePasswordTitle));
    else
        qm::wm::ShowChangePassword();
}

void OpenToolKit()
{
    if (!IsUserLoggedIn() || ProfileLinks.adminBase.empty())
        return;
    // The state is set to normal first, so a minimized tool window comes back at its usual size.
    if (Form* window = qm::wm::SharedWindow("ToolKit")) {
        window->SetWindowState(wsNormal);
        window->Show();
        return;
    }
    auto* window = new TfrmToolKit(MainForm());
    qm::wm::SetSharedWindow("ToolKit", window);
    window->Show();
}

void OpenNewSysMsgBox()
{
    if (IsUserLoggedIn() && !ProfileLinks.adminBase.empty())
        qm::wm::OpenWindow<TfrmNewSysMsgBox>();
}
