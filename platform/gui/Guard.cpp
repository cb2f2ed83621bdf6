#include "platform/gui/Guard.h"

#include "platform/gui/Dialogs.h"

#include <QCoreApplication>

namespace qm::gui {
namespace {

std::function<void(const QString&)>& ExceptionHandler()
{
    static std::function<void(const QString&)> handler;
    return handler;
}

void ShowException(const QString& message)
{
    if (ExceptionHandler())
        ExceptionHandler()(message);
    else
        MessageBox(message, QCoreApplication::applicationName(), MB_OK | MB_ICONERROR);
}

} // namespace

void detail::ShowEscapedException(const char* what)
{
    ShowException(what ? QString::fromUtf8(what) : QStringLiteral("Unknown exception"));
}

void SetExceptionHandler(std::function<void(const QString& message)> handler)
{
    ExceptionHandler() = std::move(handler);
}

} // namespace qm::gui
