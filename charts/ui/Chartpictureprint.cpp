/*
 * Gives the print job a callback that works out the target rectangle from the printer's resolution
 * and the picture's height, then stretches the picture into it. Just the Aborted result brings up
 * the message box.
 */
#include "charts/ui/Chartpictureprint.h"

#include "charts/Chartprint.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Printing.h"

#include <QImage>
#include <QPainter>
#include <QString>

void PrintChartPicture(const QString& documentName, const QImage& picture, const QString& abortCaption)
{
    const qm::gui::PrintResult result = qm::gui::PrintPage(documentName, [&picture](QPainter& painter) {
        const QPaintDevice& printer = *painter.device();
        const TChartPrintRect area =
            ChartPrintRect(printer.logicalDpiX(), printer.logicalDpiY(), picture.height());
        // QRect takes a width and a height, hence the differences of the edges.
        painter.drawImage(QRect(area.left, area.top, area.right - area.left, area.bottom - area.top),
                          picture);
        return true;
    });
    if (result == qm::gui::PrintResult::Aborted)
        qm::gui::MessageBox(QStringLiteral("Print Abort!"), abortCaption);
}
