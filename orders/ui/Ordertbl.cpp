/*
 * Copies SentOrderList into grid cells as text and turns grid events back into order requests. The
 * grid itself records which order sits in which row: actions on single orders read the number from
 * the order-number column and fetch the current record with FindOrder, so sorting can move rows
 * freely, but hiding that column leaves them without an order. SetupGrid must run before the grid
 * is used, as it installs the handlers and the first layout. Afterwards RefreshAll rebuilds the
 * rows, RefreshChanged redraws some of them, and RefreshIfDue sizes the columns later. A nonzero
 * OrderListState.accountAccessFlag makes most user actions do nothing.
 */
#include "orders/ui/Ordertbl.h"
#include "shell/ui/Mainwin.h"

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "core/ui/Basetbl.h"
#include "links/Clientacc.h"
#include "links/Updateacc.h"
#include "orders/Charttrading.h"
#include "orders/Orderacts.h"
#include "orders/Orderchange.h"
#include "platform/gui/Grid.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "session/Loginreq.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

#include <QAbstractButton>
#include <QMenu>
#include <QStatusBar>

#include <algorithm>
#include <cstring>

namespace {

// Each full refresh moves the due time to 500 ms from then, so a quick run of refreshes ends in a
// single column sizing.
constexpr int64_t kRelayoutDelayMs = 500;

// The hook may be unset, which counts as not being in single-window mode; calling it unchecked
// would throw.
bool SingleWindowMode()
{
    const auto& single = MainWindowHooks().isSingleWindow;
    return single && single();
}

// Returns a copy, so later changes to the list do not reach it. A missing list or an index out of
// range gives a zeroed order instead of a failure.
TAccOrder OrderAt(int32_t index)
{
    TAccOrder order{};
    if (SentOrderList && index >= 0 && index < SentOrderList->Count())
        order = SentOrderList->At(index)->Order;
    return order;
}

} // namespace

TOrderTbl::TOrderTbl(qm::gui::Grid* grid, bool productFilter) : grid_(grid), productFilter_(productFilter)
{
    columns_ = defaults_ = DefaultOrderColumns();
}

TOrderTbl::TOrderTbl(qm::gui::Grid* grid, QAbstractButton* upButton, QAbstractButton* downButton,
                     QStatusBar* statusBar)
    : grid_(grid), upButton_(upButton), downButton_(downButton), statusBar_(statusBar)
{
    columns_ = defaults_ = DefaultOrderColumns();
}

// The handlers capture this table, while the grid belongs to the window and can live longer. They
// are cleared so that no later grid event calls into a destroyed table; the grid must therefore
// still exist here.
TOrderTbl::~TOrderTbl()
{
    grid_->OnGetCellColor = nullptr;
    grid_->OnGridHint = nullptr;
    grid_->OnClickCell = nullptr;
    grid_->OnDblClickCell = nullptr;
    grid_->OnRightClickCell = nullptr;
    grid_->OnKeyDown = nullptr;
}

// --- Appearance ---------------------------------------------------------------

void TOrderTbl::SetupGrid()
{
    grid_->SetFixedCols(0);
    grid_->SetFixedRows(1);
    grid_->SetGridLineWidth(0);
    grid_->SetColumnSizing(true);
    grid_->SetRangeSelect(true);
    grid_->SetRowSelect(false);
    grid_->SetHintsForLongTexts(true);
    grid_->SetClipboardKeys(true);
    // The record is looked up afresh for every cell asked about, so the colours follow the order's
    // present state even where the cell text has not been redrawn. The header, rows without a
    // known order and a table without the order-number column keep the default style.
    grid_->OnGetCellColor = [this](int col, int row, qm::gui::CellStyle& style) {
        if (row < 1 || orderNoCol_ < 0 || WindowOptions.TableColorOff || col >= columns_.count)
            return;
        TAccOrder order;
        if (FindOrder(OrderNoOfRow(row), order) != 0)
            return;
        const TOrderCellStyle cell = OrderCellStyle(columns_.ids[col], order);
        if (cell.colored)
            style.fontColor = cell.fontColor;
        if (cell.bold)
            style.fontStyle |= qm::gui::fsBold;
    };
    grid_->OnGridHint = [this](int, int row) {
        TAccOrder order;
        if (OrderListState.accountAccessFlag != 0 || row < 1 || orderNoCol_ < 0 ||
            FindOrder(OrderNoOfRow(row), order) != 0)
            return QString();
        return QString::fromStdString(SplitOrderHint(order));
    };
    grid_->OnClickCell = [this](int col, int row) {
        if (row == 0)
            SortByColumn(col);
        else
            UpdateQuickChangeButtons();
    };
    grid_->OnDblClickCell = [this](int, int row) {
        if (row >= 1)
            ChangeCurrentOrder();
    };
    grid_->OnRightClickCell = [this](int col, int row) {
        // The clicked cell becomes current before the menu's actions run, because those work on
        // the current row or the selection. Without a header menu, a header click leaves the
        // grid's menu as it was.
        if (row >= 1) {
            grid_->SetPopupMenu(rowMenu_);
            grid_->SetRow(row);
            grid_->SetCol(col);
            UpdateQuickChangeButtons();
        } else if (headerMenu_) {
            grid_->SetPopupMenu(headerMenu_);
        }
    };
    grid_->OnKeyDown = [this](qm::gui::KeyCode& key) { OnKeyDown(key.code, key.shift); };
    // One header row and one blank row, the same shape SetRowCount gives an empty list.
    grid_->SetRowCount(2);
    LayoutColumns();
}

void TOrderTbl::SetPopupMenus(QMenu* headerMenu, QMenu* rowMenu)
{
    rowMenu_ = rowMenu;
    // A null header menu keeps the one set earlier, whereas a null row menu replaces the present
    // one.
    if (headerMenu)
        headerMenu_ = headerMenu;
    grid_->SetPopupMenu(rowMenu_);
}

void TOrderTbl::ApplyColors()
{
    grid_->SetFontColor(DesktopColors.foreground);
    grid_->SetColor(DesktopColors.background);
    grid_->SetFixedFontColor(qm::gui::clNavy);
    grid_->SetFixedColor(qm::gui::clSilver);
    grid_->SetSelectionColors(DesktopColors.background, DesktopColors.foreground);
    grid_->SetBands(true, DesktopColors.background, DesktopColors.background2);
}

void TOrderTbl::SetCaptions()
{
    // The full layout is used because it also reaches SetRowCount, which rewrites the status bar
    // text in the new language along with the captions.
    LayoutColumns();
    AutoSize();
}

// --- Layout -----------------------------------------------------------------------

void TOrderTbl::LayoutColumns()
{
    SetRowCount(SentOrderList ? SentOrderList->Count() : 0);
    grid_->SetColCount(columns_.count);
    // Found again on each layout, since the user can move or hide the column. While it is -1,
    // OrderNoOfRow gives 0 for every row, and colours, hints and GetSelectedOrder are off. Only
    // captions are written here; the data rows need a RefreshAll afterwards when the columns have
    // changed.
    orderNoCol_ = -1;
    for (int32_t col = 0; col < columns_.count; ++col) {
        const int32_t id = columns_.ids[col];
        grid_->SetCell(col, 0, QString::fromStdString(OrderColumnCaption(id, SingleWindowMode())));
        if (id == kColOrderNo)
            orderNoCol_ = col;
    }
    AutoSize();
}

bool TOrderTbl::Matches(const TAccOrder& order) const
{
    // The whole field is compared, including the bytes after the end of the code, so both sides
    // must be padded alike. SetAccountFilter pads its side with zeros.
    return !productFilter_ || std::memcmp(order.ProdCode, filterCode_, sizeof filterCode_) == 0;
}

void TOrderTbl::SetRowCount(int32_t count)
{
    const int32_t total = count;
    // With a product filter only matching orders get a row: 5 sent orders of which 2 match make a
    // grid of 3 rows, header included. RefreshAll must use the same test, or rows would be left
    // over or missing.
    if (productFilter_) {
        count = 0;
        for (int32_t i = 0; i < total; ++i)
            count += Matches(OrderAt(i)) ? 1 : 0;
    }
    if (count > 0) {
        grid_->SetRowCount(count + 1);
        grid_->SetSelectionColors(qm::gui::clNavy, qm::gui::clWhite);
        grid_->SetGridLineWidth(1);
    } else {
        // An empty list keeps one cleared data row. Selection colours equal to the normal ones and
        // no grid lines keep that row from looking like an order.
        grid_->SetRowCount(2);
        grid_->ClearRows(1, 1);
        grid_->SetSelectionColors(DesktopColors.background, DesktopColors.foreground);
        grid_->SetGridLineWidth(0);
    }
    ApplyLockColumns();
    if (statusBar_) {
        char text[120];
        std::snprintf(text, sizeof text, "%s : %d", GetLangText(txt::Order), total);
        statusBar_->showMessage(QString::fromUtf8(text));
    }
}

void TOrderTbl::ApplyLockColumns()
{
    if (!ClientAcc.AccOrderList || !SentOrderList || SentOrderList->Count() == 0) {
        grid_->SetFixedCols(0);
        return;
    }
    // With 8 columns and a lock count of 3, three columns are fixed; with 3 and 3 only two are,
    // which leaves one that can scroll. The lower bound of 0 covers a lock count of 0 with no
    // columns.
    const int32_t lock = columns_.count > columns_.lockCount ? columns_.lockCount : columns_.lockCount - 1;
    grid_->SetFixedCols(std::max(lock, 0));
}

void TOrderTbl::RenderRow(const TAccOrder& order, int32_t row)
{
    // Row 0 holds the captions and must not be overwritten with order data; rows past the end are
    // ignored.
    if (row < 1 || row >= grid_->RowCount())
        return;
    for (int32_t col = 0; col < columns_.count; ++col)
        grid_->SetCell(col, row, QString::fromStdString(OrderCellText(columns_.ids[col], order)));
}

// --- Refresh ------------------------------------------------------------------------

void TOrderTbl::RefreshAll()
{
    const int32_t count = SentOrderList ? SentOrderList->Count() : 0;
    SetRowCount(count);
    // The row advances only for matching orders, so a filtered grid has no gaps. Rows follow the
    // list order, so a sort by header click lasts until the next full refresh.
    int32_t row = 1;
    for (int32_t i = 0; i < count; ++i) {
        const TAccOrder order = OrderAt(i);
        if (Matches(order))
            RenderRow(order, row++);
    }
    // The row counter stands one past the last row written: after 3 orders it is 4 and row 3 gets
    // the focus. A value of 1 means nothing was written.
    if (!WindowOptions.FocusRowOff && row > 1)
        FocusRow(row - 1);
    relayoutPending_ = true;
    relayoutDue_ = qm::NowMilliseconds() + kRelayoutDelayMs;
}

void TOrderTbl::RefreshChanged()
{
    if (!SentOrderList || !SentOrderList->IsChanged())
        return;
    // Added or removed orders change the number of rows, which redrawing in place cannot handle.
    if (SentOrderList->IsStructureChanged()) {
        RefreshAll();
        return;
    }
    int32_t lastRow = -1;
    for (int32_t i = 0; i < SentOrderList->Count(); ++i) {
        if (!SentOrderList->IsUpdatedFor(i, 0))
            continue;
        const TAccOrder order = OrderAt(i);
        if (!Matches(order))
            continue;
        // Rows are found by the number they show, not by list index, because sorting may have
        // moved them. An order that has just received its number is not shown under it yet;
        // RowOfOrder then returns a pending row, and RenderRow writes the number there.
        const int32_t row = RowOfOrder(order.OrderNo);
        if (row == -1)
            continue;
        RenderRow(order, row);
        lastRow = row;
    }
    if (!WindowOptions.FocusRowOff && lastRow > 0)
        FocusRow(lastRow);
    if (MachineOptions.AutoSize)
        AutoSize();
}

void TOrderTbl::RefreshIfDue()
{
    // Clearing the flag first makes this a single sizing per scheduled refresh, however often the
    // method is polled.
    if (relayoutPending_ && qm::NowMilliseconds() >= relayoutDue_) {
        relayoutPending_ = false;
        AutoSize();
    }
}

void TOrderTbl::SetAccountFilter(const char* productCode)
{
    // Clearing first removes the tail of a longer earlier code, which Matches would otherwise
    // compare too. The copy stops at the field size, so a code that fills the field has no
    // terminator and must not be read as a C string.
    std::memset(filterCode_, 0, sizeof filterCode_);
    if (productCode)
        std::memcpy(filterCode_, productCode, strnlen(productCode, sizeof filterCode_));
    RefreshAll();
}

int32_t TOrderTbl::OrderNoOfRow(int32_t row) const
{
    // 0 stands for no usable number: the header, a row out of range or a hidden order-number
    // column. A pending order's cell reads as 0 as well.
    if (orderNoCol_ < 0 || row < 1 || row >= grid_->RowCount())
        return 0;
    return OrderNoOfCell(grid_->Cell(orderNoCol_, row).toStdString());
}

int32_t TOrderTbl::RowOfOrder(int32_t orderNo) const
{
    if (orderNoCol_ < 0)
        return -1;
    // An exact match wins wherever it stands; the pending row is only a fallback. With rows 101
    // and New, asking for 101 gives 1 and asking for 102 gives 2.
    int32_t pendingRow = -1;
    for (int32_t row = 1; row < grid_->RowCount(); ++row) {
        const int32_t shown = OrderNoOfRow(row);
        if (shown == orderNo)
            return row;
        if (shown == 0)
            pendingRow = row;
    }
    return pendingRow;
}

int32_t TOrderTbl::FollowedOrderNo() const
{
    // A whole row selected means the user picked that order; otherwise the
    // chart follows the order shown last.
    if (grid_->SelectedColumnSpan() > 1)
        return CurrentOrderNo();
    return OrderNoOfRow(grid_->RowCount() - 1);
}

void TOrderTbl::FocusRow(int32_t row)
{
    // In a product-filtered table the current row moves only while ChartOrderAutoFollow is on, so
    // a refresh does not take the user's row away otherwise.
    if (row >= 1 && row < grid_->RowCount() && (!productFilter_ || ChartTrading.ChartOrderAutoFollow))
        grid_->SetRow(row);
    TAccOrder order;
    // The selection takes the bid colour for a buy, the ask colour for a sell and navy for
    // anything else. If the order cannot be found, the previous colours stay.
    if (OrderListState.accountAccessFlag == 0 && FindOrder(OrderNoOfRow(row), order) == 0)
        grid_->SetSelectionColors(order.BuySell == 'B'   ? DesktopColors.bid
                                  : order.BuySell == 'S' ? DesktopColors.ask
                                                         : qm::gui::clNavy,
                                  qm::gui::clWhite);
    UpdateQuickChangeButtons();
}

void TOrderTbl::SortByColumn(int32_t col)
{
    // Fewer than 3 grid rows means at most one data row, so there is nothing to sort.
    if (col < 0 || col >= columns_.count || grid_->RowCount() < 3)
        return;
    // Must run before sortCol_ changes, as it compares with the column of the previous click. The
    // first click on a column sorts up, the second down, the third up again.
    sortDescending_ = col == sortCol_ && !sortDescending_;
    sortCol_ = col;
    // Remembered by number, because the row index means another order once the rows are rewritten.
    const int32_t current = OrderNoOfRow(grid_->Row());
    const int32_t id = columns_.ids[col];
    // The sort works on a copy of the shown texts, so the cells can be written back without
    // overwriting rows still to be read. SentOrderList keeps its own order.
    std::vector<std::vector<std::string>> rows;
    rows.reserve(grid_->RowCount() - 1);
    for (int32_t row = 1; row < grid_->RowCount(); ++row) {
        auto& cells = rows.emplace_back();
        for (int32_t c = 0; c < columns_.count; ++c)
            cells.push_back(grid_->Cell(c, row).toStdString());
    }
    // Sorting down swaps the arguments instead of negating the result: equal cells then still
    // compare as equal, as the sort requires, and keep their present order. Orders 101, 102 and a
    // pending one come out as New, 102, 101 when sorted down by number.
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        return sortDescending_ ? OrderCellLess(id, b[col], a[col]) : OrderCellLess(id, a[col], b[col]);
    });
    for (int32_t row = 1; row < grid_->RowCount(); ++row)
        for (int32_t c = 0; c < columns_.count; ++c)
            grid_->SetCell(c, row, QString::fromStdString(rows[row - 1][c]));
    const int32_t row = RowOfOrder(current);
    if (row >= 1)
        grid_->SetRow(row);
}

void TOrderTbl::AutoSize()
{
    grid_->AutoSizeColumns(true, WindowOptions.AutoColumnPadding);
    grid_->AutoSizeRows(WindowOptions.AutoRowPadding);
}

// --- Columns --------------------------------------------------------------------------

void TOrderTbl::SetColumns(const int32_t* ids, int32_t count)
{
    // An empty request restores the defaults, lock count included. Otherwise unknown ids are
    // skipped and the rest close up, so 2, -1, 0 becomes columns 2 and 0, and the lock count stays
    // as it was.
    if (count <= 0) {
        columns_ = defaults_;
    } else {
        columns_.count = 0;
        for (int32_t i = 0; i < std::min(count, kOrderColumnCount); ++i)
            if (ids[i] >= 0 && ids[i] < kOrderColumnCount)
                columns_.ids[columns_.count++] = ids[i];
    }
    // The layout comes first because it sets the column count and finds the order-number column,
    // which RefreshAll needs for its rows and focus.
    LayoutColumns();
    RefreshAll();
}

int32_t TOrderTbl::GetColumns(int32_t* ids, int32_t max) const
{
    const int32_t count = std::min(max, columns_.count);
    std::copy_n(columns_.ids.begin(), count, ids);
    return count;
}

void TOrderTbl::ResetColumns()
{
    columns_ = defaults_;
    LayoutColumns();
    RefreshAll();
}

void TOrderTbl::EditColumns()
{
    TEditColumnsRequest request;
    // Titles are added in id order, so a title's position is its column id, including columns not
    // shown at present.
    for (int32_t id = 0; id < kOrderColumnCount; ++id)
        request.titles.push_back(OrderColumnCaption(id, SingleWindowMode()));
    request.shownIds.assign(columns_.ids.begin(), columns_.ids.begin() + columns_.count);
    request.maxShown = kOrderColumnCount;
    request.lockCount = columns_.lockCount;
    request.defaultIds.assign(defaults_.ids.begin(), defaults_.ids.begin() + defaults_.count);
    if (RunEditColumnsDialog(request) != 1)
        return;
    // Set before SetColumns, whose layout fixes the locked columns from this value. A dialog
    // result other than 1 leaves the columns untouched.
    columns_.lockCount = request.lockCount;
    SetColumns(request.shownIds.data(), static_cast<int32_t>(request.shownIds.size()));
}

// --- Actions ----------------------------------------------------------------------------

int32_t TOrderTbl::CurrentOrderNo() const
{
    return OrderNoOfRow(grid_->Row());
}

void TOrderTbl::ChangeSelectedOrder(int32_t orderNo)
{
    TAccOrder order;
    if (OrderListState.accountAccessFlag != 0 || FindOrder(orderNo, order) != 0)
        return;
    qm::wm::ChangeOrder(order);
}

void TOrderTbl::ChangeCurrentOrder()
{
    if (grid_->Row() >= 1)
        ChangeSelectedOrder(CurrentOrderNo());
}

int TOrderTbl::DeleteOrderNo(int32_t orderNo)
{
    TAccOrder order;
    // A failed lookup returns its own code and no delete is requested; otherwise the result is
    // that of DeleteOrder.
    if (const int found = FindOrder(orderNo, order); found != 0)
        return found;
    return qm::wm::DeleteOrder(order);
}

std::vector<int32_t> TOrderTbl::SelectedDataRows() const
{
    std::vector<int32_t> rows;
    // The header row is dropped from the selection. If no data row remains, the current row stands
    // in, so an action also works without a marked range. Rows come back in ascending order.
    for (int row : grid_->SelectedRows())
        if (row >= 1)
            rows.push_back(row);
    if (rows.empty() && grid_->Row() >= 1)
        rows.push_back(grid_->Row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TOrderTbl::DeleteSelectedOrders()
{
    if (OrderListState.accountAccessFlag != 0)
        return;
    // Numbers first: a delete may rebuild the grid under the selection.
    std::vector<int32_t> numbers;
    for (int32_t row : SelectedDataRows())
        numbers.push_back(OrderNoOfRow(row));
    // Deletes run from the bottom row up: with 101, 102 and 103 selected top to bottom, 103 goes
    // first.
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it)
        DeleteOrderNo(*it);
}

void TOrderTbl::ActOnSelected(uint8_t requestType)
{
    if (OrderListState.accountAccessFlag != 0)
        return;
    // Numbers are collected before the first request for the same reason as in
    // DeleteSelectedOrders; here the requests go from top to bottom.
    std::vector<int32_t> numbers;
    for (int32_t row : SelectedDataRows())
        numbers.push_back(OrderNoOfRow(row));
    for (int32_t orderNo : numbers)
        ActivateOrInactivateOrderNo(requestType, orderNo);
}

void TOrderTbl::ActivateSelectedOrders()
{
    ActOnSelected(kReqActivate);
}

void TOrderTbl::InactivateSelectedOrders()
{
    ActOnSelected(kReqInactivate);
}

void TOrderTbl::DeleteAllOrders()
{
    // Only the request type is passed on, neither the selection nor the product filter; the same
    // holds for the two methods below.
    if (OrderListState.accountAccessFlag == 0)
        ActOnAllOrders(kReqDeleteAll);
}

void TOrderTbl::ActivateAllOrders()
{
    if (OrderListState.accountAccessFlag == 0)
        ActOnAllOrders(kReqActivateAll);
}

void TOrderTbl::InactivateAllOrders()
{
    if (OrderListState.accountAccessFlag == 0)
        ActOnAllOrders(kReqInactivateAll);
}

void TOrderTbl::ChangeSelectedToMarket()
{
    if (grid_->Row() >= 1)
        ChangeToMarket(CurrentOrderNo());
}

int TOrderTbl::QuickChangePrice(bool up, int32_t ticks)
{
    if (!upButton_ || grid_->Row() < 1)
        return -1;
    // The leading :: is needed because this method hides the free function of the same name. On
    // success both buttons go off, and UpdateQuickChangeButtons turns them on again once a row
    // click or refresh finds the order eligible.
    const int result = ::QuickChangePrice(CurrentOrderNo(), up, ticks);
    if (result == 0)
        EnableQuickChangeButtons(false);
    return result;
}

void TOrderTbl::UpdateQuickChangeButtons()
{
    if (!OrderListState.quickPriceChangeAllowed || OrderListState.accountAccessFlag != 0 || !upButton_)
        return;
    TAccOrder order;
    // The order of the conditions matters: FindOrder fills the record that QuickChangeButtonsFor
    // reads. Testing the up button alone is enough below, since EnableQuickChangeButtons sets both
    // to the same state.
    const bool on =
        grid_->Row() >= 1 && FindOrder(CurrentOrderNo(), order) == 0 && QuickChangeButtonsFor(order);
    if (upButton_->isEnabled() != on)
        EnableQuickChangeButtons(on);
}

void TOrderTbl::EnableQuickChangeButtons(bool on)
{
    // The permission is applied here too, so a caller passing true cannot enable the buttons while
    // quick price changes are not allowed. Switching off works in either case.
    const bool enabled = on && OrderListState.quickPriceChangeAllowed;
    if (upButton_)
        upButton_->setEnabled(enabled);
    if (downButton_)
        downButton_->setEnabled(enabled);
}

void TOrderTbl::ShowOrderReport()
{
    if (OrderListState.accountAccessFlag != 0 || grid_->Row() < 1)
        return;
    // A pending order has no number yet and reads as 0, so no report opens for it.
    if (const int32_t orderNo = CurrentOrderNo(); orderNo != 0)
        qm::wm::ShowOrderHistory(orderNo, false);
}

void TOrderTbl::ShowSelectedOrderLog()
{
    if (OrderListState.accountAccessFlag != 0 || grid_->Row() < 1)
        return;
    if (const int32_t orderNo = CurrentOrderNo(); orderNo != 0)
        OpenSingleOrderLog(LoginSession.userId, ClientAcc.AccNo, orderNo);
}

void TOrderTbl::ShowSelectedOrderChart()
{
    TAccOrder order{};
    if (GetSelectedOrder(order) != 0)
        return;
    qm::wm::OpenForProductEvent open{qm::wm::ProductCode(order.ProdCode)};
    // The window is opened first and then told the product; if none could be opened, the event is
    // dropped.
    if (qm::gui::Form* chart = qm::wm::OpenWindow("TfrmOrderChart"))
        qm::wm::Deliver(*chart, open);
}

int TOrderTbl::GetSelectedOrder(TAccOrder& order) const
{
    // Returns -1 when there is no access, row or order-number column, else the result of
    // FindOrder. Callers may use the order only after a 0.
    if (OrderListState.accountAccessFlag != 0 || grid_->Row() < 1 || orderNoCol_ < 0)
        return -1;
    return FindOrder(CurrentOrderNo(), order);
}

void TOrderTbl::CopyAll()
{
    WriteLog("Order CopyAll");
    grid_->CopyToClipboard();
}

void TOrderTbl::AppendHtml(QStringList& lines) const
{
    lines << QString::asprintf("<B><font size=3>%.100s:</B></font><br><table border=1>",
                               GetLangText(txt::OrdersTab));
    const int32_t rows = SentOrderList ? SentOrderList->Count() : 0;
    // Starts at the header row. Without orders only that row is written and the blank row is left
    // out; the second bound stops a filtered grid, which has fewer rows than the list has orders.
    for (int32_t row = 0; row <= rows && row < grid_->RowCount(); ++row) {
        QString line = QStringLiteral("<tr>");
        for (int32_t col = 0; col < grid_->ColCount(); ++col) {
            // The text comes from the grid, so the output has the shown columns and sort order.
            // Escaping keeps a character such as < from being read as markup.
            const QString text = grid_->Cell(col, row).toHtmlEscaped();
            line += row == 0
                        ? QStringLiteral("<td><B><font size=2>") + text +
                              QStringLiteral("&nbsp;</font></B></td>  ")
                        : QStringLiteral("<td><font size=2>") + text + QStringLiteral("&nbsp;</font></td>  ");
        }
        lines << line + QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</table>") << QStringLiteral("<br>");
}

void TOrderTbl::OnKeyDown(uint16_t key, uint8_t shift)
{
    // With a modifier held nothing happens here, so Ctrl+Insert does not start an order change and
    // Shift+Delete deletes no order.
    if (shift != 0)
        return;
    if (key == qm::gui::vk::Insert)
        ChangeCurrentOrder();
    else if (key == qm::gui::vk::Delete)
        DeleteSelectedOrders();
}
