/*
 * Holds a table of texts as one vector per row, and sizes a grid to its body rows plus the title
 * row.
 */
#include "ctp/Ctpgridview.h"

void TCtpTextGrid::SetColCount(int32_t cols)
{
    cols_ = cols > 0 ? cols : 0;
    for (auto& row : rows_)
        row.resize(static_cast<size_t>(cols_));
}

void TCtpTextGrid::SetRowCount(int32_t rows)
{
    // Added rows take the current column count and SetColCount resizes every row, so Cell and
    // SetCell may index any row once col is below cols_.
    rows_.resize(static_cast<size_t>(rows > 0 ? rows : 0),
                 std::vector<std::string>(static_cast<size_t>(cols_)));
}

std::string TCtpTextGrid::Cell(int32_t col, int32_t row) const
{
    if (col < 0 || col >= cols_ || row < 0 || row >= RowCount())
        return {};
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void TCtpTextGrid::SetCell(int32_t col, int32_t row, const std::string& text)
{
    if (col >= 0 && col < cols_ && row >= 0 && row < RowCount())
        rows_[static_cast<size_t>(row)][static_cast<size_t>(col)] = text;
}

std::string TCtpTextGrid::RowText(int32_t row) const
{
    std::string text;
    for (int32_t col = 0; col < cols_; ++col)
        text += (col ? "|" : "") + Cell(col, row);
    return text;
}

void ShowCtpBodyRows(TCtpGridView& grid, int32_t n)
{
    if (n > 0) {
        grid.SetRowCount(1 + n);
        grid.ShowEmptyLook(false);
        return;
    }
    grid.SetRowCount(2);
    // Resizing the text grid keeps texts, so row 1 may still show the first entry of an earlier
    // list.
    for (int32_t col = 0; col < grid.ColCount(); ++col)
        grid.SetCell(col, 1, "");
    grid.ShowEmptyLook(true);
}
