/*
 * Fills the record grid in full and then keeps it current one bar at a time. FillRecordGrid sizes
 * the grid from the plan and writes a header row and the planned bars; AppendRecordRow trims,
 * grows and rewrites the last row. Both turn a bar into cells through RecordCells and write them
 * through WriteRecordRow.
 */
#include "charts/ui/Chartrecordgrid.h"

#include "charts/Chartwindowrules.h"
#include "platform/gui/Grid.h"

#include <string>
#include <vector>

namespace {

void WriteRecordRow(qm::gui::Grid& grid, int row, const std::vector<std::string>& cells)
{
    for (size_t col = 0; col < cells.size(); ++col)
        grid.SetCell(static_cast<int>(col), row, QString::fromStdString(cells[col]));
}

} // namespace

void FillRecordGrid(qm::gui::Grid& grid, const fmBars& bars, int32_t interval, int32_t decimals)
{
    const TRecordGridPlan plan = PlanRecordGrid(bars.size);
    const std::vector<std::string> header = RecordHeader(interval);
    grid.SetRowCount(0);
    grid.SetColCount(static_cast<int>(header.size()));
    grid.SetRowCount(plan.rows);
    grid.SetFixedRows(1);
    grid.SetFixedCols(0);
    grid.SetFixedFontColor(0x008000);
    grid.SetFixedColor(0xC0C0C0);
    WriteRecordRow(grid, 0, header);
    if (plan.bars == 0)
        grid.ClearRows(1, 1);
    // Row 0 is the header, so bar firstBar + i goes to row i + 1: with firstBar 200, bar 200 lands
    // in row 1.
    for (int32_t i = 0; i < plan.bars; ++i)
        WriteRecordRow(grid, i + 1, RecordCells(bars, plan.firstBar + i, interval, decimals));
    if (IsTickLayout(interval)) {
        grid.SetColWidth(2, 150);
    } else {
        grid.SetColWidth(2, 64);
        grid.SetColWidth(5, 150);
    }
    grid.AutoSizeColumns(true, 2);
    grid.AutoSizeRows(2);
}

void AppendRecordRow(qm::gui::Grid& grid, const fmBars& bars, int32_t rows, int32_t bar, int32_t interval,
                     int32_t decimals)
{
    if (const int32_t trim = RecordRowsToTrim(grid.RowCount()); trim > 0)
        grid.RemoveRows(1, trim);
    grid.SetRowCount(grid.RowCount() + rows);
    // The last row is looked up after trimming and growing, so neither shifts the target.
    WriteRecordRow(grid, grid.RowCount() - 1, RecordCells(bars, bar, interval, decimals));
}
