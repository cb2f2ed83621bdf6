/*
 * Drives a grid that shows a growing list of trades, leaving the list itself to derived classes.
 * Poll has to be called regularly: it compares the list's count with the shown one and either has
 * the derived class lay out its rows again or sizes the columns a little later. The derived layout
 * calls ShowRows for the look of a full or empty grid, and cell texts are pulled through CellText.
 * ShowRows uses the colours that ApplyColors stores, so ApplyColors has to run first.
 */
#include "accounts/ui/Tradelisttbl.h"

#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "platform/gui/Grid.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>

#include <algorithm>
#include <exception>

namespace {

constexpr double kTradeListCheckSeconds = 0.5;

} // namespace

TTradeListTbl::TTradeListTbl(qm::gui::Grid* grid, const char* logName, int32_t editTag)
    : TBaseTbl(grid), logName_(logName)
{
    checkTimer_.Start(kTradeListCheckSeconds);
    delayedAutoSizeTimer_.Start(kTradeListCheckSeconds);
    SetRowPopupTag(editTag);
}

// The handlers set in SetupListGrid capture this table, and the grid may outlive it, so the grid
// is released first.
TTradeListTbl::~TTradeListTbl()
{
    UnbindGrid();
}

void TTradeListTbl::SetupListGrid(bool keepMultiSelection)
{
    qm::gui::Grid* grid = Grid();
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->SetGridLineWidth(0);
    grid->SetColumnSizing(true);
    grid->SetRowSelect(true);
    grid->SetRangeSelect(true);
    grid->SetHintsForLongTexts(true);
    grid->SetClipboardKeys(false); // Ctrl+C copies the selection, below
    BindPainter(TCellAlign::Left);
    grid->OnRightClickCell = [this, keepMultiSelection](int col, int row) {
        // With keepMultiSelection and several rows selected, the click leaves the selection alone,
        // since moving to the clicked row would lose it before the menu opens.
        if (row >= 1 && !(keepMultiSelection && Grid()->SelectedRows().size() > 1)) {
            Grid()->SetRow(row);
            Grid()->SetCol(col);
        }
        // The menu must be chosen before it is read back below, where a header click passes the
        // tag to it.
        ChoosePopup(row < 1);
        // The column editor's menu learns which grid it was opened on.
        if (QMenu* menu = Grid()->PopupMenuOf(); row < 1 && menu != nullptr)
            menu->setProperty("tag", RowPopupTag());
    };
    grid->OnKeyDown = [this](qm::gui::KeyCode& key) {
        WriteLog("%s KeyDown", logName_);
        if ((key.shift & qm::gui::ssCtrl) != 0 && key.code == 'C')
            CopySelection();
    };
    grid->OnColumnResized = [this](int col, int width) {
        int32_t fitted = width;
        // FitColumnWidth may adjust the dragged width, and the grid is set again only when it did.
        FitColumnWidth(col, fitted);
        if (fitted != width)
            Grid()->SetColWidth(col, fitted);
    };
}

void TTradeListTbl::ApplyColors()
{
    // The values follow the order of TColour. The first three are placeholders that the desktop
    // colours replace just below.
    const TColor defaults[kColourCount] = {0, 0, 0, 0x000080, 0xC0C0C0, 0xFFFFFF, 0x000080};
    std::copy(std::begin(defaults), std::end(defaults), colors_);
    colors_[kFore] = DesktopColors.foreground;
    colors_[kBack] = DesktopColors.background;
    colors_[kBack2] = DesktopColors.background2;
    qm::gui::Grid* grid = Grid();
    grid->SetFontColor(colors_[kFore]);
    grid->SetColor(colors_[kBack]);
    grid->SetFixedFontColor(colors_[kFixedFont]);
    grid->SetFixedColor(colors_[kFixed]);
    // Until ShowRows finds data, the selection is painted like the background and so cannot be
    // seen.
    grid->SetSelectionColors(colors_[kBack], colors_[kFore]);
    grid->SetBands(true, colors_[kBack], colors_[kBack2]);
}

void TTradeListTbl::ShowRows(int32_t rows, int32_t lockLimit)
{
    qm::gui::Grid* grid = Grid();
    if (rows > 0) {
        grid->SetRowCount(rows + 1);
        grid->SetSelectionColors(colors_[kSelection], colors_[kSelectionFont]);
        grid->SetGridLineWidth(1);
    } else {
        // The header and one blank row remain, without lines or a visible selection.
        grid->SetRowCount(2);
        grid->SetSelectionColors(colors_[kBack], colors_[kFore]);
        grid->SetGridLineWidth(0);
    }
    // A lock that would freeze every column leaves the last one free.
    int32_t locked = lockColumnCount;
    if (locked >= lockLimit)
        --locked;
    grid->SetFixedCols(rows > 0 ? locked : 0);
}

void TTradeListTbl::Poll()
{
    if (checkTimer_.CheckDue()) {
        // Read before Step, so that CountChanged gets the count the grid was last laid out for.
        const int32_t before = check_.ShownCount();
        switch (check_.Step(ListCount())) {
        case TComTradeCheck::Action::Rebuild:
            // A new layout replaces any sizing still waiting from an earlier step.
            delayedAutoSizePending_ = false;
            CountChanged(before);
            // The interval starts again after the layout, so a slow one is not followed at once by
            // another check.
            checkTimer_.Restart();
            break;
        case TComTradeCheck::Action::DelayedAutoSize:
            delayedAutoSizePending_ = true;
            delayedAutoSizeTimer_.Restart();
            break;
        case TComTradeCheck::Action::None:
            break;
        }
    }
    if (delayedAutoSizePending_ && delayedAutoSizeTimer_.IsDue()) {
        delayedAutoSizePending_ = false;
        AutoSize();
    }
}

std::optional<std::string> TTradeListTbl::CellText(int32_t col, int32_t row)
{
    // Captions are stored by column id, not by position, so they stay right when columns are moved
    // or hidden.
    const int32_t id = ColumnIdAt(col);
    if (row == 0)
        return id >= 0 && size_t(id) < captions_.size() ? captions_[size_t(id)] : std::string();
    return RowCellText(row, id);
}

TColor TTradeListTbl::SideColour(char side, TColor otherwise)
{
    if (side == 'B')
        return DesktopColors.bid;
    if (side == 'S')
        return DesktopColors.ask;
    return otherwise;
}

void TTradeListTbl::ColourSelectionBySide(char side)
{
    Grid()->SetSelectionColors(SideColour(side, colors_[kSelection]), colors_[kSelectionFont]);
}

std::vector<int32_t> TTradeListTbl::ShownColumnIds() const
{
    std::vector<int32_t> ids;
    for (int32_t col = 0; col < VisibleColCount(); ++col)
        ids.push_back(ColumnIdAt(col));
    return ids;
}

void TTradeListTbl::CopySelection()
{
    // This runs inside a key handler, and Qt does not support exceptions leaving its event
    // handlers, so they are logged here. An empty selection leaves the clipboard as it was.
    try {
        const std::string text = SelectionText();
        if (!text.empty())
            QApplication::clipboard()->setText(QString::fromUtf8(text.c_str()));
    } catch (const std::exception& error) {
        WriteLog("%s KeyDown:%s", logName_, error.what());
    }
}

void TTradeListTbl::CopyAll()
{
    WriteLog("%s CopyAll", logName_);
    CopyToClipboard();
}
