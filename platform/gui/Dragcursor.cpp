#include "platform/gui/Dragcursor.h"

#include <QPainter>
#include <QPolygon>

namespace qm::gui {

QPixmap ItemDragCursor(bool severalItems)
{
    constexpr int kCursorSize = 32;
    constexpr int kSheetWidth = 12;
    constexpr int kSheetHeight = 14;
    constexpr int kSheetStep = 3;
    QPixmap cursor(kCursorSize, kCursorSize);
    cursor.fill(Qt::transparent);
    QPainter painter(&cursor);
    const QPolygon arrow({{0, 0}, {0, 14}, {4, 10}, {7, 16}, {9, 15}, {6, 9}, {11, 9}});
    painter.setPen(Qt::white);
    painter.setBrush(Qt::black);
    painter.drawPolygon(arrow);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    // The back sheets first, each a step down and right of the one before it.
    const int sheets = severalItems ? 3 : 1;
    for (int i = sheets - 1; i >= 0; --i)
        painter.drawRect(12 + kSheetStep * i, 11 + kSheetStep * i, kSheetWidth, kSheetHeight);
    return cursor;
}

} // namespace qm::gui
