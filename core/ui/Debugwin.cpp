#include "core/ui/Debugwin.h"

#include "core/Debuglines.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace qm::gui;

// DebugPrint may run on a worker thread: the line travels through the
// application object, and the window, which may be gone by the time it
// arrives, is looked at only on the GUI thread.
class TfrmDebug::LinePoster final : public TDebugLineSink {
  public:
    explicit LinePoster(TfrmDebug* window) : window_(window) {}

    void Line(const std::string& line) override
    {
        QMetaObject::invokeMethod(
            qApp,
            [window = window_, line] {
                if (window)
                    window->AddLine(line);
            },
            Qt::QueuedConnection);
    }

  private:
    QPointer<TfrmDebug> window_;
};

TfrmDebug::TfrmDebug(QWidget* owner) : Form({.style = FormStyle::TopLevel}, owner)
{
    SetCaption(QStringLiteral("Debug"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mmoText = new QPlainTextEdit(this);
    mmoText->setReadOnly(true);
    mmoText->setMaximumBlockCount(static_cast<int>(TDebugLines::kMaxLines));
    layout->addWidget(mmoText);
    resize(600, 400);
    poster_ = std::make_unique<LinePoster>(this);
    sinkToken_ = DebugLines().InstallSink(*poster_);
}

TfrmDebug::~TfrmDebug()
{
    // Waits for a line a worker is handing to the poster.
    sinkToken_.Release();
    DebugLines().HideDebug();
}

void TfrmDebug::ShowDebug()
{
    if (Visible())
        return;
    mmoText->clear();
    DebugLines().ShowDebug();
    Show();
}

void TfrmDebug::AddLine(const std::string& text)
{
    if (!Visible())
        return;
    mmoText->appendPlainText(QString::fromStdString(text));
}

void TfrmDebug::FormClose(CloseAction& action)
{
    action = CloseAction::Hide;
    DebugLines().HideDebug();
}
