#include "core/ui/Debugwin.h"

#include "core/Debuglines.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace qm::gui;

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
    // DebugPrint may run on a worker thread, and the sink may still run after
    // this window is gone: the line travels through the application object
    // and the window is looked at only on the GUI thread.
    QPointer<TfrmDebug> self(this);
    DebugLines().SetSink([self](const std::string& line) {
        QMetaObject::invokeMethod(
            qApp,
            [self, line] {
                if (self)
                    self->AddLine(line);
            },
            Qt::QueuedConnection);
    });
}

TfrmDebug::~TfrmDebug()
{
    DebugLines().SetSink({});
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
