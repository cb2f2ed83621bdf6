// Prints a chart's picture on one page, placed and stretched as the chart
// windows print it, and says "Print Abort!" under `abortCaption` when the
// job fails.
#pragma once

class QImage;
class QString;

void PrintChartPicture(const QString& documentName, const QImage& picture, const QString& abortCaption);
