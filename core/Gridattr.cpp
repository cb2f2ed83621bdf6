/*
 * Keeps the colour table rectangular while it is resized and coloured. The setters and fills reach
 * their cells through Cell, which answers null outside the table, so they need no range checks of
 * their own.
 */
#include "core/Gridattr.h"

#include <cstddef>

void TGridAttr::Resize(int colCount, int rowCount)
{
    // Columns go first so that rows added next are built at the new width. A negative count leaves
    // its own dimension alone while the other still applies.
    SetColCount(colCount);
    SetRowCount(rowCount);
}

void TGridAttr::SetColCount(int n)
{
    if (n < 0)
        return;
    for (TRow& row : rows_)
        row.resize(size_t(n), TGridCellAttr{});
    // SetRowCount builds new rows at this width, so it is stored even when there are no rows to
    // resize yet.
    colCount_ = n;
}

void TGridAttr::SetRowCount(int n)
{
    if (n < 0)
        return;
    rows_.resize(size_t(n), TRow(size_t(colCount_), TGridCellAttr{}));
}

TGridAttr::TRow* TGridAttr::Row(int row)
{
    return (row >= 0 && row < RowCount()) ? &rows_[size_t(row)] : nullptr;
}

TGridCellAttr* TGridAttr::Cell(int col, int row)
{
    TRow* cells = Row(row);
    return (cells && col >= 0 && col < colCount_) ? &(*cells)[size_t(col)] : nullptr;
}

void TGridAttr::SetFontColor(int col, int row, int32_t fontColor)
{
    if (TGridCellAttr* cell = Cell(col, row))
        cell->fontColor = fontColor;
}

void TGridAttr::SetColors(int col, int row, int32_t fontColor, int32_t background)
{
    if (TGridCellAttr* cell = Cell(col, row)) {
        cell->fontColor = fontColor;
        cell->background = background;
    }
}

void TGridAttr::FillColumnFont(int col, int32_t fontColor)
{
    for (int row = 0; row < RowCount(); ++row)
        SetFontColor(col, row, fontColor);
}

void TGridAttr::FillRow(int row, int32_t fontColor, int32_t background)
{
    for (int col = 0; col < colCount_; ++col)
        SetColors(col, row, fontColor, background);
}

void TGridAttr::FillAll(int32_t fontColor, int32_t background)
{
    for (int row = 0; row < RowCount(); ++row)
        FillRow(row, fontColor, background);
}
