#include "platform/gui/Guard.h"

#include "platform/gui/Dialogs.h"

#include <QCoreApplication>

#include <exception>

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

void RunGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowException(QStringLiteral("Unknown exception"));
    }
}

void SetExceptionHandler(std::function<void(const QString& message)> handler)
{
    ExceptionHandler() = std::move(handler);
}

} // namespace qm::gui
