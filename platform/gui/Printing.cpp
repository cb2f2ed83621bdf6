/*
 * Takes one page from the choice of a printer to the end of its job. A `print` answer or the print
 * dialog settles the device, a painter begun on that device opens the job, and the caller's
 * callback fills the page; its result and that of ending the painter decide between Printed and
 * Aborted.
 */
#include "platform/gui/Printing.h"

#include "core/Modalcheck.h"
#include "platform/gui/Dialogs.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <exception>

namespace qm::gui {
namespace {

bool PaintPrintedPage(QPainter& painter, const std::function<bool(QPainter&)>& paintPage)
{
    try {
        return paintPage(painter);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

PrintResult PrintPage(const QString& documentName, const std::function<bool(QPainter&)>& paintPage)
{
    CheckModalBoxAllowed();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    QPaintDevice* device = &printer;
    if (CurrentDialogAnswers().print) {
        PrintRequest request;
        request.documentName = documentName;
        if (!CurrentDialogAnswers().print(request))
            return PrintResult::Cancelled;
        device = request.device;
    } else {
        QPrintDialog dialog(&printer);
        if (dialog.exec() != QDialog::Accepted)
            return PrintResult::Cancelled;
    }
    QPainter painter;
    if (device == nullptr || !painter.begin(device))
        return PrintResult::Aborted;
    if (!PaintPrintedPage(painter, paintPage)) {
        // Only a QPrinter can drop its job; a device named by the answer may be of another kind.
        if (auto* chosen = dynamic_cast<QPrinter*>(device))
            chosen->abort();
        painter.end();
        return PrintResult::Aborted;
    }
    return painter.end() ? PrintResult::Printed : PrintResult::Aborted;
}

} // namespace qm::gui
