/*
 * Dresses a platform grid as an AE table and fits its cells once the rows have settled.
 * ApplyColors stores four colours that ShowRowCount later picks from, so it has to run before the
 * first row count is shown. StartAutoSize only arms a timer; the sizing happens in Poll, which the
 * owner must keep calling.
 */
#include "dealer/ui/Aegrid.h"

#include "core/Options.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Grid.h"

namespace {

constexpr int32_t kAEGridAutoSizeDelay = 3;

} // namespace

TAEGrid::TAEGrid(qm::gui::Grid* grid) : grid_(grid)
{
    columnTimer_.Init();
    rowTimer_.Init();
}

void TAEGrid::ApplyColors(const TGridScheme& scheme)
{
    font_ = DesktopColors.foreground;
    background_ = DesktopColors.background;
    const TSelectionColors selection = ReadableSelectionColors(DesktopColors);
    selection_ = selection.background;
    selectionFont_ = selection.text;
    grid_->SetFontColor(font_);
    grid_->SetColor(background_);
    grid_->SetBands(true, background_, DesktopColors.background2);
    grid_->SetFixedColor(scheme.colors[4]);
    grid_->SetFixedFontColor(scheme.colors[3]);
    if (DesktopFonts.system.name[0] != 0) {
        grid_->SetGridFont(qm::gui::ToVclFont(DesktopFonts.system));
        grid_->SetFixedFont(qm::gui::ToVclFont(DesktopFonts.system));
    }
}

void TAEGrid::Setup()
{
    grid_->SetFixedCols(0);
    grid_->SetFixedRows(1);
    grid_->SetRowSelect(false);
    grid_->SetRangeSelect(true);
    grid_->SetColumnSizing(true);
    grid_->SetHintsForLongTexts(true);
    grid_->SetClipboardKeys(true);
    grid_->OnRightClickCell = [this](int col, int row) {
        // With two or more rows selected a right click leaves cursor and selection alone, so a
        // pop-up action still meets the whole range.
        if (row >= 1 && grid_->SelectedRows().size() <= 1) {
            grid_->SetRow(row);
            grid_->SetCol(col);
        }
    };
}

void TAEGrid::ShowRowCount(int32_t dataRows, bool any)
{
    // With `any` false, line width 0 and a selection drawn in the plain colours make the remaining
    // row look empty.
    grid_->SetRowCount(dataRows + 1);
    grid_->SetGridLineWidth(any ? 1 : 0);
    if (any)
        grid_->SetSelectionColors(selection_, selectionFont_);
    else
        grid_->SetSelectionColors(background_, font_);
}

std::vector<int32_t> TAEGrid::SelectedRows() const
{
    std::vector<int32_t> rows;
    for (int row : grid_->SelectedRows())
        if (row >= 1)
            rows.push_back(row);
    // The header is never returned, so the result is empty when the cursor stands on row 0 and no
    // data row is selected.
    if (rows.empty() && grid_->Row() >= 1)
        rows.push_back(grid_->Row());
    return rows;
}

void TAEGrid::AutoSizeNow()
{
    grid_->AutoSizeColumns(true, WindowOptions.AutoColumnPadding);
    grid_->AutoSizeRows(WindowOptions.AutoRowPadding);
}

void TAEGrid::SizeNow(bool columns, bool rows)
{
    if (columns)
        grid_->AutoSizeColumns(true, WindowOptions.AutoColumnPadding);
    if (rows)
        grid_->AutoSizeRows(WindowOptions.AutoRowPadding);
}

void TAEGrid::StartAutoSize()
{
    columnTimer_.Start(kAEGridAutoSizeDelay, false);
    columnsPending_ = true;
}

void TAEGrid::Poll()
{
    if (columnsPending_ && columnTimer_.IsDue()) {
        columnsPending_ = false;
        grid_->AutoSizeColumns(true, WindowOptions.AutoColumnPadding);
        // The rows' wait starts only now, so their heights are fitted to the new column widths.
        rowTimer_.Start(kAEGridAutoSizeDelay, false);
        rowsPending_ = true;
    }
    if (rowsPending_ && rowTimer_.IsDue()) {
        rowsPending_ = false;
        grid_->AutoSizeRows(WindowOptions.AutoRowPadding);
        // Read after the row sizing, so the default is the header's fitted height.
        grid_->SetDefaultRowHeight(grid_->RowHeight(0));
    }
}
