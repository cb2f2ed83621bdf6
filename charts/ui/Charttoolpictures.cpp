#include "charts/ui/Charttoolpictures.h"

#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtGui/QPolygonF>
#include <QtWidgets/QToolButton>

namespace {

constexpr int kSide = 16;
constexpr qreal kDensity = 2; // drawn at twice the size, shown at 16

// A window with the chart at its left and price rows at its right; with a
// position, a filled row across its foot.
void DrawQuotePanel(QPainter& p, bool withPosition)
{
    const qreal foot = withPosition ? 10.5 : 13.5;
    p.drawRect(QRectF(1.5, 2.5, 13, foot - 2.5));
    p.drawLine(QPointF(9.5, 2.5), QPointF(9.5, foot));
    p.drawPolyline(QPolygonF({{2.5, foot - 2}, {4.5, foot - 5}, {6, foot - 3.5}, {8.5, 5}}));
    for (qreal row = 5; row < foot - 1; row += 2.5)
        p.drawLine(QPointF(11, row), QPointF(13.5, row));
    if (withPosition)
        p.fillRect(QRectF(1.5, 12, 13, 2.5), p.pen().color());
}

void DrawBlackWhite(QPainter& p)
{
    const QRectF disc(2, 2, 12, 12);
    QPainterPath dark;
    dark.moveTo(disc.center());
    dark.arcTo(disc, 90, 180);
    dark.closeSubpath();
    p.fillPath(dark, p.pen().color());
    p.drawEllipse(disc);
}

void DrawPrinter(QPainter& p)
{
    p.drawRect(QRectF(4.5, 1.5, 7, 4));               // paper going in
    p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1, 1); // the body
    p.fillRect(QRectF(4, 9, 8, 6), Qt::white);        // paper coming out
    p.drawRect(QRectF(4.5, 9.5, 7, 5));
    p.drawLine(QPointF(6, 11.5), QPointF(10, 11.5));
    p.drawLine(QPointF(6, 13), QPointF(9, 13));
}

void DrawDisk(QPainter& p)
{
    p.drawPolygon(QPolygonF({{1.5, 1.5}, {12, 1.5}, {14.5, 4}, {14.5, 14.5}, {1.5, 14.5}}));
    p.drawRect(QRectF(4.5, 1.5, 6, 4));
    p.drawRect(QRectF(3.5, 8.5, 9, 6));
}

void DrawSaveData(QPainter& p)
{
    // The records' table.
    p.drawRect(QRectF(1.5, 1.5, 8, 7));
    p.drawLine(QPointF(1.5, 4), QPointF(9.5, 4));
    p.drawLine(QPointF(1.5, 6.5), QPointF(9.5, 6.5));
    p.drawLine(QPointF(5.5, 1.5), QPointF(5.5, 8.5));
    // Going down into the tray.
    p.drawLine(QPointF(12.5, 2), QPointF(12.5, 10));
    p.drawPolyline(QPolygonF({{10.5, 8}, {12.5, 10}, {14.5, 8}}));
    p.drawPolyline(QPolygonF({{1.5, 11.5}, {1.5, 14.5}, {14.5, 14.5}, {14.5, 11.5}}));
}

void DrawPointer(QPainter& p)
{
    const QPolygonF arrow({{4, 1}, {4, 13}, {7, 10}, {9.5, 15}, {11.5, 14}, {9, 9}, {13, 9}});
    QPainterPath path;
    path.addPolygon(arrow);
    path.closeSubpath();
    p.fillPath(path, p.pen().color());
}

void DrawFibonacci(QPainter& p)
{
    for (const qreal level : {2.5, 5.5, 8.5, 14.5})
        p.drawLine(QPointF(1, level), QPointF(15, level));
    QPen rising = p.pen();
    rising.setWidthF(1.5);
    p.setPen(rising);
    p.drawLine(QPointF(2, 14.5), QPointF(14, 2.5));
}

} // namespace

QIcon ChartToolIcon(TChartToolPicture picture, const QColor& ink)
{
    QPixmap pixmap(kSide * kDensity, kSide * kDensity);
    pixmap.setDevicePixelRatio(kDensity);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::NoBrush);
    switch (picture) {
    case TChartToolPicture::QuotePanel:
        DrawQuotePanel(p, false);
        break;
    case TChartToolPicture::QuoteWithPosition:
        DrawQuotePanel(p, true);
        break;
    case TChartToolPicture::BlackWhite:
        DrawBlackWhite(p);
        break;
    case TChartToolPicture::Print:
        DrawPrinter(p);
        break;
    case TChartToolPicture::SavePicture:
        DrawDisk(p);
        break;
    case TChartToolPicture::SaveData:
        DrawSaveData(p);
        break;
    case TChartToolPicture::Select:
        DrawPointer(p);
        break;
    case TChartToolPicture::Fibonacci:
        DrawFibonacci(p);
        break;
    }
    p.end();
    return QIcon(pixmap);
}

void ShowChartToolPicture(QToolButton& button, TChartToolPicture picture)
{
    button.setText(QString());
    button.setIcon(ChartToolIcon(picture, button.palette().color(QPalette::ButtonText)));
    button.setIconSize(QSize(kSide, kSide));
    button.setToolButtonStyle(Qt::ToolButtonIconOnly);
}
