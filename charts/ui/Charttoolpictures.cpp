/*
 * Draws the tool button pictures in code, so that each can take the colour of the button it stands
 * on. ShowChartToolPicture reads that colour from the button and passes it to ChartToolIcon, which
 * prepares a transparent pixmap and a painter and picks one drawing function. The functions share
 * a 16 by 16 grid with y growing downwards, outline with the painter's pen and fill with the pen's
 * colour. Some leave a changed pen behind, which is harmless only because each icon has its own
 * painter.
 */
#include "charts/ui/Charttoolpictures.h"

#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtGui/QPolygonF>
#include <QtWidgets/QToolButton>

namespace {

// The side of the grid the shapes are drawn on, and of the icon as shown.
constexpr int kSide = 16;
constexpr qreal kDensity = 2; // drawn at twice the size, shown at 16

// A window with the chart at its left and price rows at its right; with a
// position, a filled row across its foot.
void DrawQuotePanel(QPainter& p, bool withPosition)
{
    // With a position the frame ends at 10.5, which leaves a gap before the filled row at 12;
    // without one it reaches down to 13.5.
    const qreal foot = withPosition ? 10.5 : 13.5;
    p.drawRect(QRectF(1.5, 2.5, 13, foot - 2.5));
    p.drawLine(QPointF(9.5, 2.5), QPointF(9.5, foot));
    p.drawPolyline(QPolygonF({{2.5, foot - 2}, {4.5, foot - 5}, {6, foot - 3.5}, {8.5, 5}}));
    // The limit keeps the rows off the frame's foot: without a position they stand at 5, 7.5 and
    // 10, with one only at 5 and 7.5.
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
    // Qt counts angles counter-clockwise from three o'clock, so 180 degrees from 90 run from the
    // top over the left to the bottom. The left half is filled, and the outline then completes the
    // disc.
    dark.arcTo(disc, 90, 180);
    dark.closeSubpath();
    p.fillPath(dark, p.pen().color());
    p.drawEllipse(disc);
}

void DrawPrinter(QPainter& p)
{
    p.drawRect(QRectF(4.5, 1.5, 7, 4));               // paper going in
    p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1, 1); // the body
    // The white has to come after the body, whose lower edge it covers, and before the sheet's
    // outline. It is white whatever the ink.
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
    // The thicker pen stays set, so a stroke added after the rising line would be thick too.
    QPen rising = p.pen();
    rising.setWidthF(1.5);
    p.setPen(rising);
    // The line runs from the lowest level, 14.5, up to the highest, 2.5.
    p.drawLine(QPointF(2, 14.5), QPointF(14, 2.5));
}

void DrawCrosshair(QPainter& p)
{
    p.drawLine(QPointF(8, 1), QPointF(8, 15));
    p.drawLine(QPointF(1, 8), QPointF(15, 8));
    p.drawEllipse(QPointF(8, 8), 3, 3);
}

// A small filled square marking a point a line is drawn through.
void DrawAnchor(QPainter& p, QPointF at)
{
    // The square is centred on the point: for (3, 13) it covers 1.5 to 4.5 across and 11.5 to 14.5
    // down.
    p.fillRect(QRectF(at.x() - 1.5, at.y() - 1.5, 3, 3), p.pen().color());
}

void DrawSegment(QPainter& p)
{
    p.drawLine(QPointF(3, 13), QPointF(13, 3));
    DrawAnchor(p, {3, 13});
    DrawAnchor(p, {13, 3});
}

void DrawHorizontalLine(QPainter& p)
{
    p.drawLine(QPointF(1, 8.5), QPointF(15, 8.5));
    DrawAnchor(p, {8, 8.5});
}

void DrawTrendLine(QPainter& p)
{
    // Unlike the segment, the line runs on past its anchors. They are placed on it by calculation:
    // at x = 5 it stands at 14 - 4 * 12 / 14, about 10.6, and at x = 11 at about 5.4. Moving an
    // end means working them out again.
    p.drawLine(QPointF(1, 14), QPointF(15, 2));
    DrawAnchor(p, {5, 10.6});
    DrawAnchor(p, {11, 5.4});
}

void DrawGannFan(QPainter& p)
{
    // All rays start from the same point at the lower left.
    for (const QPointF end : {QPointF(7, 1), QPointF(15, 1), QPointF(15, 7), QPointF(15, 11)})
        p.drawLine(QPointF(1.5, 14.5), end);
}

void DrawTimeZones(QPainter& p)
{
    // The gaps widen to the right: 2, 2, 3 and 5.
    for (const qreal x : {1.5, 3.5, 5.5, 8.5, 13.5})
        p.drawLine(QPointF(x, 2), QPointF(x, 14));
}

void DrawRuler(QPainter& p)
{
    p.drawRect(QRectF(0.5, 5.5, 15, 5));
    // Six ticks stand 2 apart from 2.5 to 12.5; the even ones are 3 long, the odd ones 1.5.
    for (int tick = 0; tick < 6; ++tick)
        p.drawLine(QPointF(2.5 + 2 * tick, 5.5), QPointF(2.5 + 2 * tick, tick % 2 == 0 ? 8.5 : 7));
}

void DrawCombination(QPainter& p)
{
    p.drawRect(QRectF(1.5, 1.5, 7, 6));
    p.drawEllipse(QRectF(7.5, 7.5, 7, 7));
    // The connector leaves the rectangle's lower edge and meets the ellipse at its leftmost point,
    // (7.5, 11).
    p.drawLine(QPointF(5, 7.5), QPointF(5, 11));
    p.drawLine(QPointF(5, 11), QPointF(7.5, 11));
}

void DrawEraser(QPainter& p, qreal shift)
{
    // `shift` moves the whole block sideways only. The filled tip is its lower half, cut at the
    // middles of the two long edges, (6, 8) and (10, 12) without a shift. Both shapes have to
    // change together.
    const QPolygonF block({{3 + shift, 11}, {9 + shift, 5}, {13 + shift, 9}, {7 + shift, 15}});
    QPainterPath tip;
    tip.addPolygon(QPolygonF({{3 + shift, 11}, {6 + shift, 8}, {10 + shift, 12}, {7 + shift, 15}}));
    tip.closeSubpath();
    p.fillPath(tip, p.pen().color());
    p.drawPolygon(block);
}

void DrawEraseAll(QPainter& p)
{
    p.drawLine(QPointF(1, 1), QPointF(6, 6));
    p.drawLine(QPointF(6, 1), QPointF(1, 6));
    // The shift makes room for the cross; the block's right corner then lies at 14.5, still inside
    // the grid.
    DrawEraser(p, 1.5);
}

void DrawCandle(QPainter& p, qreal x, qreal top, qreal bodyTop, qreal bodyBottom, qreal bottom)
{
    // The wick runs the full height and the body, 4 wide, covers its middle. The heights have to
    // be given from top to bottom.
    p.drawLine(QPointF(x, top), QPointF(x, bottom));
    p.fillRect(QRectF(x - 2, bodyTop, 4, bodyBottom - bodyTop), p.pen().color());
}

void DrawCandleSearch(QPainter& p)
{
    DrawCandle(p, 3.5, 2, 4, 9, 12);
    DrawCandle(p, 8.5, 4, 6, 10, 13);
    p.drawEllipse(QPointF(11, 10), 3, 3);
    // The handle starts just inside the lens's rim, so that the two join.
    p.drawLine(QPointF(13, 12), QPointF(15.5, 14.5));
}

void DrawClock(QPainter& p)
{
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.drawLine(QPointF(8, 8), QPointF(8, 3.5));
    p.drawLine(QPointF(8, 8), QPointF(11.5, 8));
}

void DrawBars(QPainter& p)
{
    const qreal bars[][3] = {{3, 6, 13}, {8, 2, 10}, {13, 4, 12}}; // x, high, low
    for (const auto& bar : bars) {
        p.drawLine(QPointF(bar[0], bar[1]), QPointF(bar[0], bar[2]));
        // The left stroke lies 2 below the high and the right one 2 above the low: for the first
        // bar at 8 and at 11.
        p.drawLine(QPointF(bar[0] - 2, bar[1] + 2), QPointF(bar[0], bar[1] + 2));
        p.drawLine(QPointF(bar[0], bar[2] - 2), QPointF(bar[0] + 2, bar[2] - 2));
    }
}

void DrawIndicator(QPainter& p)
{
    p.drawPolyline(QPolygonF({{1, 9}, {3.5, 4}, {6, 8}, {8.5, 11}, {11, 6}, {13.5, 3}, {15, 5}}));
    // The strokes along the foot are 2 high left of the middle and 3 right of it.
    for (const qreal x : {2.5, 5.5, 8.5, 11.5, 14.5})
        p.drawLine(QPointF(x, 15), QPointF(x, x < 8 ? 13 : 12));
}

void DrawMagnifier(QPainter& p, bool larger)
{
    p.drawEllipse(QPointF(6.5, 6.5), 5, 5);
    QPen handle = p.pen();
    handle.setWidthF(2);
    p.setPen(handle);
    p.drawLine(QPointF(10.5, 10.5), QPointF(14.5, 14.5));
    // Back to the thin pen before the sign, which would otherwise be as thick as the handle.
    handle.setWidthF(1);
    p.setPen(handle);
    p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
    // The level stroke alone is a minus; the upright one makes it a plus.
    if (larger)
        p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
}

} // namespace

QIcon ChartToolIcon(TChartToolPicture picture, const QColor& ink)
{
    // The pixmap has 32 by 32 real pixels. The ratio has to be set before the painter opens, so
    // that drawing in units of 16 fills it. A new pixmap's content is undefined, hence the
    // transparent fill.
    QPixmap pixmap(kSide * kDensity, kSide * kDensity);
    pixmap.setDevicePixelRatio(kDensity);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::NoBrush);
    // There is no default: a picture added to the enumeration without a case here gives an empty,
    // transparent icon.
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
    case TChartToolPicture::Crosshair:
        DrawCrosshair(p);
        break;
    case TChartToolPicture::Segment:
        DrawSegment(p);
        break;
    case TChartToolPicture::Rectangle:
        p.drawRect(QRectF(2.5, 4.5, 11, 8));
        break;
    case TChartToolPicture::Ellipse:
        p.drawEllipse(QRectF(1.5, 3.5, 13, 9));
        break;
    case TChartToolPicture::HorizontalLine:
        DrawHorizontalLine(p);
        break;
    case TChartToolPicture::TrendLine:
        DrawTrendLine(p);
        break;
    case TChartToolPicture::GannFan:
        DrawGannFan(p);
        break;
    case TChartToolPicture::TimeZones:
        DrawTimeZones(p);
        break;
    case TChartToolPicture::Ruler:
        DrawRuler(p);
        break;
    case TChartToolPicture::Combination:
        DrawCombination(p);
        break;
    case TChartToolPicture::Eraser:
        DrawEraser(p, 0);
        break;
    case TChartToolPicture::EraseAll:
        DrawEraseAll(p);
        break;
    case TChartToolPicture::CandleSearch:
        DrawCandleSearch(p);
        break;
    case TChartToolPicture::Period:
        DrawClock(p);
        break;
    case TChartToolPicture::Style:
        DrawBars(p);
        break;
    case TChartToolPicture::Indicator:
        DrawIndicator(p);
        break;
    case TChartToolPicture::ZoomIn:
    case TChartToolPicture::ZoomOut:
        DrawMagnifier(p, picture == TChartToolPicture::ZoomIn);
        break;
    }
    // Painting has to end before the icon takes its copy of the pixmap.
    p.end();
    return QIcon(pixmap);
}

void ShowChartToolPicture(QToolButton& button, TChartToolPicture picture)
{
    button.setText(QString());
    // The ink is the button's text colour at this moment. The icon does not follow a later change
    // of palette; that takes another call.
    button.setIcon(ChartToolIcon(picture, button.palette().color(QPalette::ButtonText)));
    button.setIconSize(QSize(kSide, kSide));
    button.setToolButtonStyle(Qt::ToolButtonIconOnly);
}
