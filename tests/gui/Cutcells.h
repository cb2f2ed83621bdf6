// The cells of a grid drawn cut: a text wider than its column, measured in
// the font it is painted with, with the painter's margin on either side and
// the padding the columns grow by.
#pragma once

#include <QFontMetrics>
#include <QStyle>

#include <string>
#include <vector>

#include "core/Options.h"
#include "platform/gui/Grid.h"

namespace qm::test {

// Each cut cell as "<text> in <width> of <needed>".
inline std::vector<std::string> CutCells(const qm::gui::Grid* grid)
{
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    std::vector<std::string> cut;
    for (int row = 0; row < grid->RowCount(); ++row)
        for (int col = 0; col < grid->ColCount(); ++col) {
            const QString text = grid->Cell(col, row);
            if (text.isEmpty() || grid->isColumnHidden(col))
                continue;
            const int needed = QFontMetrics(grid->FontOf(col, row)).horizontalAdvance(text) + 2 * margin +
                               WindowOptions.AutoColumnPadding;
            if (grid->ColWidth(col) < needed)
                cut.push_back(text.toStdString() + " in " + std::to_string(grid->ColWidth(col)) + " of " +
                              std::to_string(needed));
        }
    return cut;
}

} // namespace qm::test
