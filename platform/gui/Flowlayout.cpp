/*
 * Places items from left to right at their hinted sizes and starts a new row when the next one
 * does not fit. Measuring and placing share one routine, Arrange, so the height promised for a
 * width is the height the rows then take. Empty items, such as hidden widgets, take no space.
 */
#include "platform/gui/Flowlayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace qm::gui {

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {}

// The layout owns its items, but not the widgets they wrap. takeAt returns null once the list is
// empty, which ends the loop.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

int FlowLayout::count() const
{
    return static_cast<int>(items_.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

// The item leaves the list and the caller becomes its owner. Qt walks layouts until it gets null,
// so a bad index must not fail.
QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // The zero height does no harm: Arrange reads only the position and the right edge.
    return Arrange(QRect(0, 0, width, 0), false);
}

// Wide enough for the largest single item, since the others can wrap below it.
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// Prefers everything in one row. The lower bound of 0 avoids a negative gap when nothing is shown.
QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
        ++shown;
    }
    width += std::max(shown - 1, 0) * HorizontalSpacing();
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

// In a width of 100 with a spacing of 5, items 45 wide start at 0 and 50; a third would end at 145
// and wraps. A rowHeight of 0 marks the start of a row. The 1 is added because QRect::right() is
// the last pixel inside.
int FlowLayout::Arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // A control that does not fit starts the next row, unless it is the
        // first of its row (then it is cut by a window too narrow for it).
        if (rowHeight > 0 && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + VerticalSpacing();
            rowHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + HorizontalSpacing();
        rowHeight = std::max(rowHeight, hint.height());
    }
    const QMargins margins = contentsMargins();
    // Measured from the top of `rect`, so the top margin is included; without visible items only
    // the margins remain.
    return y + rowHeight - rect.y() + margins.bottom();
}

int FlowLayout::HorizontalSpacing() const
{
    // A negative spacing means none is set, so the style decides for each direction.
    if (spacing() >= 0)
        return spacing();
    const QWidget* owner = parentWidget();
    return owner ? owner->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, owner) : 0;
}

int FlowLayout::VerticalSpacing() const
{
    if (spacing() >= 0)
        return spacing();
    const QWidget* owner = parentWidget();
    return owner ? owner->style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, owner) : 0;
}

} // namespace qm::gui
