/*
 * Shows the rows of table_ in a grid and passes double clicks back to it. The grid stores no texts
 * or colours: its callbacks ask table_ for each cell. Refresh therefore has to reload table_ first
 * and then bring row count, column widths and window size into line with it.
 */
#include "session/ui/Switchsystembox.h"

#include "core/Options.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Guard.h"

using namespace qm::gui;

namespace {

constexpr int kHeight = 170;

} // namespace

TfrmSwitchSystem::TfrmSwitchSystem(QWidget* owner) : Form({.style = FormStyle::MdiChild}, owner)
{
    SetClientSize(345, kHeight);
    tblSwitchSystem = new Grid(this);
    tblSwitchSystem->SetColCount(TSwitchSystemTbl::kColumns);
    tblSwitchSystem->SetFixedRows(1);
    tblSwitchSystem->SetFixedCols(0);
    tblSwitchSystem->SetRowSelect(true);
    tblSwitchSystem->SetSelectionColors(clGreen, clWhite);
    tblSwitchSystem->setGeometry(0, 0, 345, kHeight);
    tblSwitchSystem->OnGetCellText = [this](int col, int row) {
        return std::optional<QString>(FromUtf8(table_.Cell(col, row)));
    };
    tblSwitchSystem->OnGetCellColor = [this](int col, int row, CellStyle& style) {
        // Row 0 holds the titles and keeps the grid's own style.
        if (row < 1)
            return;
        const TSwitchSystemLook look = table_.Look(col, row);
        style.fontColor = look.red ? clRed : clBlack;
        if (look.bold)
            style.fontStyle |= fsBold;
    };
    tblSwitchSystem->OnDblClickCell = [this](int, int row) {
        RunGuarded([this, row] { tblSwitchSystemDblClickCell(row); });
    };
    // Comes last because it repaints and measures cells through the callbacks set above.
    Refresh();
}

void TfrmSwitchSystem::Refresh()
{
    table_.Refresh();
    SetCaption(FromUtf8(table_.Caption()));
    const bool hasSystems = table_.HasSystems();
    tblSwitchSystem->SetRowCount(table_.RowCount());
    tblSwitchSystem->SetGridLineWidth(hasSystems ? 1 : 0);
    tblSwitchSystem->SetSelectionVisible(hasSystems);
    tblSwitchSystem->RepaintAll();
    tblSwitchSystem->AutoSizeColumns(true, WindowOptions.AutoColumnPadding);
    // Starts from 30 pixels of extra room: columns adding up to 250 give a width of 280. The sum
    // must follow AutoSizeColumns, or it would use the old widths.
    int width = 30;
    for (int col = 0; col < TSwitchSystemTbl::kColumns; ++col)
        width += tblSwitchSystem->ColWidth(col);
    SetClientSize(width, kHeight);
    tblSwitchSystem->setGeometry(0, 0, width, kHeight);
}

void TfrmSwitchSystem::tblSwitchSystemDblClickCell(int row)
{
    table_.DblClickCell(row);
}
