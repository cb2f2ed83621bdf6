/*
 * Reads the escaped text as UTF-8, puts a fixed text in place of null, and hands it to whichever
 * display ExceptionDisplay answers with.
 */
#include "platform/gui/Guard.h"

#include "platform/gui/Dialogs.h"

#include <QCoreApplication>

namespace qm::gui {

void TExceptionDisplay::ShowException(const QString& message)
{
    MessageBox(message, QCoreApplication::applicationName(), MB_OK | MB_ICONERROR);
}

void detail::ShowEscapedException(const char* what)
{
    ExceptionDisplay->ShowException(what ? QString::fromUtf8(what) : QStringLiteral("Unknown exception"));
}

} // namespace qm::gui
