/*
 * Opens the windows that broker pages ask for and caps their number. OpenFor creates and shows a
 * window and returns its browser for the new page, or null once OpenCount has reached the cap.
 * Each window keeps the address it was opened from and takes product hand-overs only while its own
 * page has that origin.
 */
#include "shell/ui/Webchild.h"

#include "platform/gui/Registry.h"
#include "platform/web/Webbrowser.h"
#include "shell/Webbox.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Windowfactory.h"

#include <QPointer>
#include <QVBoxLayout>

#include <utility>

using namespace qm::gui;

void TfrmWebChild::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmWebChild>();
    Answer<PollDataChgEvent, TfrmWebChild>([](TfrmWebChild& w, PollDataChgEvent&) { w.PollDataChg(); });
}

TfrmWebChild::TfrmWebChild(QWidget* owner)
    : Form({.style = FormStyle::MdiChild, .position = FormPosition::MainFormCenter}, owner)
{
    SetClientSize(608, 379);
    SetCaption(QStringLiteral("quelmont"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CppWebBrowser1 = new qm::web::TCppWebBrowser(this);
    layout->addWidget(CppWebBrowser1);
    CppWebBrowser1->OnTitleChange = [this](const std::string& text) { HandleTitle(text); };
    CppWebBrowser1->OnStatusTextChange = [this](const std::string& text) { HandleTitle(text); };
    // Pop-ups of a pop-up belong to the main window: they outlive this one.
    CppWebBrowser1->OnNewWindow = [this] { return OpenFor(nullptr, windowTitle(), openerAddress_); };
    CppWebBrowser1->OnWindowClosing = [this] { Close(); };
}

qm::web::TCppWebBrowser* TfrmWebChild::OpenFor(QWidget* owner, const QString& caption,
                                               std::string openerAddress)
{
    if (OpenCount() >= kMaxOpen)
        return nullptr;
    auto* child = new TfrmWebChild(owner);
    // Set before the browser is returned, so it is in place when the first title arrives. Pop-ups
    // of this window inherit it, which holds a whole chain to the origin of the first opener.
    child->openerAddress_ = std::move(openerAddress);
    child->SetCaption(caption);
    // The child is the connection's context, so the connection ends with it. The Closing test
    // keeps a window that is already on its way out from being closed a second time.
    if (owner != nullptr)
        connect(owner, &QObject::destroyed, child, [window = QPointer<TfrmWebChild>(child)] {
            if (window && !window->Closing())
                window->Close();
        });
    child->Show();
    return child->CppWebBrowser1;
}

int TfrmWebChild::OpenCount()
{
    int count = 0;
    // The cast turns other windows and emptied pointers into null, and closing windows are left
    // out: four open and one closing count as 4, so OpenFor still opens one more.
    for (const QPointer<Form>& window : MdiChildren())
        if (auto* child = qobject_cast<TfrmWebChild*>(window.data()); child != nullptr && !child->Closing())
            ++count;
    return count;
}

void TfrmWebChild::HandleTitle(const std::string& text)
{
    const auto handOver = ParseProductHandOver(text);
    if (handOver && TitleFromLoadedOrigin(*CppWebBrowser1, openerAddress_))
        hold_.Take(*handOver);
}

void TfrmWebChild::PollDataChg()
{
    hold_.Poll();
}

void TfrmWebChild::FormClose(CloseAction& action)
{
    hold_.Release();
    action = CloseAction::Free;
}
