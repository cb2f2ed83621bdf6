/*
 * Carries out the calls of a futures account grid model on the window's grid, converting texts
 * between UTF-8 and Qt strings. Most methods pass straight through; the others add the sizing,
 * list setup and colours these grids have in common. The grid is borrowed, so it must outlive this
 * object.
 */
#include "ctp/ui/Ctpgridcontrol.h"

#include "platform/gui/Controls.h"
#include "platform/gui/Grid.h"

namespace {

// Room around a cell's text when the grid sizes its columns and rows.
constexpr int kCtpCellMargin = 4;

} // namespace

int32_t TCtpGridControl::ColCount() const
{
    return grid_->ColCount();
}

void TCtpGridControl::SetColCount(int32_t cols)
{
    grid_->SetColCount(cols);
}

int32_t TCtpGridControl::RowCount() const
{
    return grid_->RowCount();
}

void TCtpGridControl::SetRowCount(int32_t rows)
{
    // An unchanged count is not passed on, so refilling the same number of rows does not reset the
    // grid's row count.
    if (grid_->RowCount() != rows)
        grid_->SetRowCount(rows);
}

std::string TCtpGridControl::Cell(int32_t col, int32_t row) const
{
    return grid_->Cell(col, row).toStdString();
}

void TCtpGridControl::SetCell(int32_t col, int32_t row, const std::string& text)
{
    grid_->SetCell(col, row, qm::gui::FromUtf8(text));
}

int32_t TCtpGridControl::CurrentRow() const
{
    return grid_->Row();
}

void TCtpGridControl::SetCurrentRow(int32_t row)
{
    grid_->SetRow(row);
}

int32_t TCtpGridControl::SelectionTopRow() const
{
    const std::vector<int> rows = grid_->SelectedRows();
    // Falls back to the current row when no row is selected, so callers get a row in either case.
    return rows.empty() ? grid_->Row() : rows.front();
}

void TCtpGridControl::ShowEmptyLook(bool empty)
{
    // An empty grid loses its lines and its selection mark; both return with the first data.
    grid_->SetGridLineWidth(empty ? 0 : 1);
    grid_->SetSelectionVisible(!empty);
}

void TCtpGridControl::AutoSize()
{
    grid_->AutoSizeColumns(true, kCtpCellMargin);
    grid_->AutoSizeRows(kCtpCellMargin);
    // Must follow the column sizing, because the minimum is taken from the new widths. It is set
    // afresh each time, so it also shrinks with the columns.
    if (keepColumnsWhole_)
        grid_->setMinimumWidth(grid_->WidthForAllColumns());
}

void TCtpGridControl::GrowColumnsToTexts()
{
    grid_->SetColumnsGrowToTexts(kCtpCellMargin);
}

void TCtpGridControl::SetupList()
{
    grid_->SetFixedCols(0);
    // Row 0 becomes the title row, so data starts at row 1.
    grid_->SetFixedRows(1);
    grid_->SetRowSelect(true);
    grid_->SetRangeSelect(true);
    grid_->SetHintsForLongTexts(true);
    grid_->SetClipboardKeys(true);
}

void TCtpGridControl::ApplyColors(const TGridScheme& scheme)
{
    grid_->SetFontColor(DesktopColors.foreground);
    grid_->SetColor(DesktopColors.background);
    grid_->SetFixedFontColor(scheme.colors[3]);
    grid_->SetFixedColor(scheme.colors[4]);
    // The selection colours are derived from the desktop's colours; the scheme supplies just the
    // two for fixed cells.
    const TSelectionColors selection = ReadableSelectionColors(DesktopColors);
    grid_->SetSelectionColors(selection.background, selection.text);
    grid_->SetBands(true, DesktopColors.background, DesktopColors.background2);
    grid_->RepaintAll();
}
