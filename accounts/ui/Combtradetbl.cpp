/*
 * Binds the company trade list to a grid without copying it: a painted cell goes from grid row to
 * list record through TradeOfRow and then to text through ComTradeCellText. Growth of the list
 * arrives through CountChanged and ends in Rebuild, which sets the row count, moves the current
 * row to the newest trade and renews the status text. Clicks take the same row lookup in the other
 * direction and pass the trade on to the order entries and the linked windows. SetupGrid has to
 * run on the grid before clicks are answered, as it installs the click handlers.
 */
#include "accounts/ui/Combtradetbl.h"

#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Tccdata.h"
#include "orders/Ordercells.h"
#include "platform/gui/Grid.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "session/Loginreq.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Mainwin.h"

#include <QStatusBar>

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kComTradeEditTag = 3;
constexpr int32_t kComTradeDefaultColumnCount = 10;

// The hook may be unset, which counts as not being in single-window mode. The answer only affects
// the captions, which are read at construction and again in UpdateLanguage.
bool ComTradeSingleWindow()
{
    const auto& single = MainWindowHooks().isSingleWindow;
    return single && single();
}

// A list that does not exist yet counts as empty, so sizing and status code need no null check of
// their own.
int32_t ComTradeCount()
{
    return CompanyTradeList != nullptr ? CompanyTradeList->Count() : 0;
}

} // namespace

// DefaultColumns and ColumnNames are virtual, but within this constructor the calls reach this
// class's versions, not those of a further subclass.
TComTradeTbl::TComTradeTbl(qm::gui::Grid* grid, QStatusBar* statusBar)
    : TTradeListTbl(grid, "ComTradeTbl", kComTradeEditTag), statusBar_(statusBar)
{
    captions_ = ColumnNames();
    columnCount = kComTradeColumnCount;
    DefaultColumns();
}

void TComTradeTbl::DefaultColumns()
{
    defaultColumnList = ComTradeDefaultColumns();
    VisibleColumns() = defaultColumnList;
}

std::vector<std::string> TComTradeTbl::ColumnNames()
{
    std::vector<std::string> names;
    for (int32_t id = 0; id < kComTradeColumnCount; ++id)
        names.push_back(ComTradeCaption(id, ComTradeSingleWindow()));
    return names;
}

void TComTradeTbl::SetupGrid()
{
    // The row and column counts set further down hold only until UpdateColumns, which replaces
    // both from the list and the shown columns.
    SetupListGrid(false);
    qm::gui::Grid* grid = Grid();
    grid->OnClickCell = [this](int col, int row) { ClickCell(col, row, false); };
    grid->OnDblClickCell = [this](int col, int row) { ClickCell(col, row, true); };
    grid->SetRowCount(2);
    grid->SetColCount(9);
    UpdateColumns();
}

void TComTradeTbl::RestoreDrawHandler()
{
    BindPainter(TCellAlign::Left);
}

void TComTradeTbl::UpdateLanguage()
{
    captions_ = ColumnNames();
    UpdateColumns();
}

void TComTradeTbl::UpdateColumns()
{
    qm::gui::Grid* grid = Grid();
    // One header row plus at least one data row: an empty list gives 2 rows, five trades give 6.
    grid->SetRowCount(std::max(ComTradeCount(), 1) + 1);
    grid->SetColCount(VisibleColCount());
    grid->RepaintAll();
    AutoSize();
}

void TComTradeTbl::Refresh()
{
    UpdateColumns();
    // Zeroing the shown count makes Rebuild take this as a first fill, so the widths are fitted
    // even when the AutoSize option is off.
    check_.SetShownCount(0);
    Rebuild();
}

void TComTradeTbl::Rebuild()
{
    qm::gui::Grid* grid = Grid();
    const int32_t count = ComTradeCount();
    // Read before SetShownCount below overwrites the old count. Columns are fitted on the first
    // fill or when the option asks for it; otherwise widths the user has set survive new trades.
    const bool sizeAfter = check_.ShownCount() == 0 || MachineOptions.AutoSize;
    ShowRows(count, kComTradeDefaultColumnCount);
    SetRowCount(count);
    check_.SetShownCount(count);
    if (count > 0 && !WindowOptions.FocusRowOff)
        grid->SetRow(count);
    UpdateStatus();
    grid->RepaintAll();
    if (sizeAfter)
        AutoSize();
}

int32_t TComTradeTbl::ListCount() const
{
    return ComTradeCount();
}

// The earlier count is ignored, since Rebuild reads the present one itself.
void TComTradeTbl::CountChanged(int32_t)
{
    Rebuild();
}

void TComTradeTbl::RefreshProduct(const char*)
{
    AutoSize();
}

void TComTradeTbl::UpdateStatus()
{
    if (statusBar_ == nullptr || HideStatus)
        return;
    statusBar_->showMessage(
        QString::fromUtf8(ComTradeStatusText(ComTradeCount(), TradeConfirmationFlag).c_str()));
}

// Callers must expect null: the header and the placeholder row of an empty list have no trade.
const TCompanyTradeData* TComTradeTbl::TradeOfRow(int32_t row) const
{
    return ListRecordAt(CompanyTradeList.get(), KeyOfRow(row));
}

std::string TComTradeTbl::RowCellText(int32_t row, int32_t id) const
{
    const TCompanyTradeData* trade = TradeOfRow(row);
    return trade != nullptr ? ComTradeCellText(*trade, id) : std::string();
}

// The header changes only its font colour. Data rows start from the plain colours, and a row
// without a trade keeps them.
void TComTradeTbl::CellStyle(int32_t, int32_t row, TCellColors& colors)
{
    colors.text = Colour(kFore);
    colors.background = Colour(kBack);
    colors.fontStyle = 0;
    if (row == 0) {
        colors.text = Colour(kFixedFont);
        return;
    }
    if (const TCompanyTradeData* trade = TradeOfRow(row))
        colors.text = SideColour(trade->Order.BuySell, colors.text);
}

void TComTradeTbl::SelectRowColours(int32_t row)
{
    if (AccessedAsAE || CompanyTradeList == nullptr)
        return;
    const TCompanyTradeData* trade = TradeOfRow(row);
    // A row without a trade passes a zero side, so the colouring is still called and does not skip
    // the row.
    ColourSelectionBySide(trade != nullptr ? trade->Order.BuySell : '\0');
}

// The row is selected and coloured on either kind of click; only the hand-over to the tickets
// depends on the click method. With ClickMethod 1 a single click acts and a double click does not;
// any other value reverses that.
void TComTradeTbl::ClickCell(int32_t col, int32_t row, bool doubleClick)
{
    if (row < 1)
        return;
    Grid()->SetRow(row);
    SelectRowColours(row);
    const bool acts = WindowOptions.ClickMethod == 1 ? !doubleClick : doubleClick;
    if (!acts || col != 0)
        return;
    const TCompanyTradeData* trade = TradeOfRow(row);
    if (trade == nullptr)
        return;
    // The extra zeroed byte ends the string even when the product code fills all kCodeSize
    // characters of its field.
    char product[kCodeSize + 1] = {};
    std::memcpy(product, trade->Order.ProdCode, kCodeSize);
    FillOrderEntries(product, trade->Order.Price, trade->Order.Qty, 0, false);
    ShowProductInLinkedWindows(product);
}

void TComTradeTbl::ShowOrderReport()
{
    // Does nothing unless the order number column is among the shown ones, as in ShowOrderLog.
    if (PosOfColumn(ctOrderNo) < 0)
        return;
    if (const TCompanyTradeData* trade = TradeOfRow(Grid()->Row()))
        qm::wm::ShowOrderHistory(trade->Order.OrderNo, false);
}

void TComTradeTbl::ShowOrderLog()
{
    if (OrderListState.accountAccessFlag != 0 || PosOfColumn(ctOrderNo) < 0)
        return;
    if (const TCompanyTradeData* trade = TradeOfRow(Grid()->Row()))
        OpenSingleOrderLog(LoginSession.userId, ClientAcc.AccNo, trade->Order.OrderNo);
}

// Only the first and last selected rows are handed on, together with the ids of the shown columns;
// with no selection the text is empty.
std::string TComTradeTbl::SelectionText() const
{
    const std::vector<int> rows = Grid()->SelectedRows();
    if (rows.empty())
        return {};
    return ComTradeCopyText(rows.front(), rows.back(), ShownColumnIds());
}
