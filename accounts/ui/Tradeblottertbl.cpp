/*
 * Shows blotter entries in a grid and keeps the grid in step as entries arrive, change, drop out
 * of the filter or get sorted. Each data row leads through a list of keys to an entry of the
 * filtered row store, so painting, sorting and clicking all look records up by key. Set-up hooks
 * the grid's events to this object, then filters and fills. A full refresh sizes the grid anew,
 * while a change to one entry patches the key list and repaints. Clicks become order, account,
 * product or report actions, depending on the column and the current mode.
 */
#include "accounts/ui/Tradeblottertbl.h"

#include "accounts/ui/Aetradeconf.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricewatch.h"
#include "platform/gui/Grid.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "session/Loginreq.h"
#include "shell/ui/Fanout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Refreshes and periodic passes sort only when this interval has run out, so a burst of updates
// does not sort each time. A new row in UpdateRow sorts at once and restarts it.
constexpr double kResortSeconds = 1.0;
constexpr int32_t kBlotterPriceReqKind = 5;

std::string BlotterCode(const char (&code)[16])
{
    // The field may fill all 16 bytes without a closing zero, so the search for the end is
    // bounded. Taking the array by reference keeps sizeof at 16 instead of the size of a pointer.
    return std::string(code, strnlen(code, sizeof code));
}

} // namespace

TAllTradeBlotterTbl::TAllTradeBlotterTbl(qm::gui::Grid* grid) : TBaseTbl(grid)
{
    titles_ = BlotterColumnTitles();
    // During construction this class's own version runs, even if a derived class overrides it.
    DefaultColumns();
    resortTimer_.Start(kResortSeconds);
}

TAllTradeBlotterTbl::~TAllTradeBlotterTbl()
{
    // The callbacks from SetupGrid hold a raw pointer to this object, so the grid is unbound while
    // the members still exist.
    UnbindGrid();
}

void TAllTradeBlotterTbl::DefaultColumns()
{
    SetColumns(BlotterDefaultColumns());
    defaultColumnList = BlotterDefaultColumns();
    columnCount = kBlotterColumnCount;
    lockColumnCount = 0;
}

void TAllTradeBlotterTbl::SetViewKind(int32_t kind)
{
    SetRowPopupTag(kind);
    rows_.viewKind = kind;
}

// --- Set-up -----------------------------------------------------------------

void TAllTradeBlotterTbl::SetupGrid()
{
    qm::gui::Grid* grid = Grid();
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->SetGridLineWidth(0);
    grid->SetColumnSizing(true);
    grid->SetRangeSelect(true);
    grid->SetHintsForLongTexts(true);
    grid->SetClipboardKeys(true);
    BindPainter(TCellAlign::Left);
    grid->OnGetCellColor = [this](int col, int row, qm::gui::CellStyle& style) {
        // The header row keeps the style the grid passed in.
        if (row < 1)
            return;
        TCellColors cell{style.fontColor, style.background, 0};
        CellStyle(col, row, cell);
        style.fontColor = cell.text;
        style.background = cell.background;
        style.fontStyle = cell.fontStyle;
    };
    grid->OnClickCell = [this](int col, int row) { ClickCell(col, row, false); };
    grid->OnDblClickCell = [this](int col, int row) { ClickCell(col, row, true); };
    grid->OnRightClickCell = [this](int col, int row) { RightClickCell(col, row); };
    // FitColumnWidth gets the width by reference and may adjust it; the grid is set again only if
    // the result differs from the reported width.
    grid->OnColumnResized = [this](int col, int width) {
        int32_t fitted = width;
        FitColumnWidth(col, fitted);
        if (fitted != width)
            Grid()->SetColWidth(col, fitted);
    };
    // Filtering comes first because Refresh takes its row count from the filtered store.
    ApplyFilter();
    Refresh();
}

void TAllTradeBlotterTbl::ApplyColors()
{
    colors.text = DesktopColors.foreground;
    colors.background = DesktopColors.background;
    colors.background2 = DesktopColors.background2;
    qm::gui::Grid* grid = Grid();
    grid->SetFontColor(colors.text);
    grid->SetColor(colors.background);
    grid->SetFixedFontColor(colors.headerText);
    grid->SetFixedColor(colors.headerBackground);
    // This makes the selection look like an ordinary cell; SetRows brings in the highlight when
    // there are rows to select.
    grid->SetSelectionColors(colors.background, colors.text);
    grid->SetBands(true, colors.background, colors.background2);
    SetLinkState(IsLinkLoggedIn(kLinkTradeBlotter));
}

void TAllTradeBlotterTbl::SetLinkState(bool up)
{
    linkUp = up;
    Grid()->RepaintAll();
}

void TAllTradeBlotterTbl::UpdateLanguage()
{
    titles_ = BlotterColumnTitles();
    Refresh();
}

// Grid rows include the header: 3 entries need 4 rows. With no entries the grid still has 2, the
// header and one cleared row, and the selection and grid lines are hidden so that it looks empty.
void TAllTradeBlotterTbl::SetRows(int32_t count)
{
    qm::gui::Grid* grid = Grid();
    if (count > 0) {
        grid->SetRowCount(count + 1);
        grid->SetSelectionColors(0x008000, colors.selectionText);
        grid->SetGridLineWidth(1);
    } else {
        grid->SetRowCount(2);
        grid->ClearRows(1, 1);
        grid->SetSelectionColors(colors.background, colors.text);
        grid->SetGridLineWidth(0);
    }
}

// --- Filters and rows -----------------------------------------------------------

void TAllTradeBlotterTbl::ApplyFilter()
{
    rows_.ApplyFilter();
}

void TAllTradeBlotterTbl::Refresh()
{
    // The column count is set before the rows, as RefreshRows applies the column widths.
    Grid()->SetColCount(VisibleColCount());
    RefreshRows();
}

void TAllTradeBlotterTbl::RefreshRows()
{
    const int32_t count = RowCount();
    SetRows(count);
    SetRowCount(count);
    ApplyAllWidths();
    // A negative sort column means unsorted. A refresh before the timer is due still repaints, but
    // does not sort.
    if (SortColumn() >= 0 && resortTimer_.IsDue()) {
        Sort();
        resortTimer_.Start(kResortSeconds);
    }
    Grid()->RepaintAll();
}

void TAllTradeBlotterTbl::AppendNewRows()
{
    std::vector<int32_t>& keys = RowKeys();
    // A negative count would turn into a huge size_t, hence the floor of zero.
    const size_t count = static_cast<size_t>(std::max(RowCount(), 0));
    if (keys.size() >= count)
        return;
    // Only missing keys are added, in store order at the bottom: with 3 keys and 5 entries, keys 3
    // and 4 follow. Widths are applied only when the table was empty before.
    const bool wasEmpty = keys.empty();
    for (size_t key = keys.size(); key < count; ++key)
        keys.push_back(static_cast<int32_t>(key));
    SetRows(static_cast<int32_t>(count));
    if (wasEmpty)
        ApplyAllWidths();
    Grid()->RepaintAll();
}

void TAllTradeBlotterTbl::UpdateRow(int32_t index, bool newRow)
{
    std::vector<int32_t>& keys = RowKeys();
    // OnRecord has already updated the store when it returns, so the key list must follow in the
    // same call or rows would point at the wrong entries.
    const TBlotterRowChange change = rows_.OnRecord(index);
    switch (change.kind) {
    case TBlotterRowChange::None:
        return;
    case TBlotterRowChange::Remove:
        // Keys are positions in the store, so those behind the removed entry move down by one.
        // Removing key 1 from 2, 0, 3, 1 leaves 1, 0, 2.
        keys.erase(std::remove(keys.begin(), keys.end(), change.key), keys.end());
        for (int32_t& key : keys)
            if (key > change.key)
                --key;
        SetRows(RowCount());
        Grid()->RepaintAll();
        return;
    case TBlotterRowChange::Append:
        // An entry that passes again takes its place in store order: the
        // keys behind it move up, and it shows last until the next sort.
        for (int32_t& key : keys)
            if (key >= change.key)
                ++key;
        // The key is added after the shift, or it would be raised too. Keys 1, 0, 2 with key 1
        // coming in become 2, 0, 3, 1.
        keys.push_back(change.key);
        SetRows(RowCount());
        Grid()->RepaintAll();
        return;
    case TBlotterRowChange::Repaint:
        break;
    }
    const int32_t row = RowOfKey(change.key);
    // A changed entry that has no row yet is handled by filling up the key list instead of
    // repainting.
    if (row < 0 || static_cast<size_t>(change.key) >= keys.size()) {
        AppendNewRows();
        return;
    }
    if (SortColumn() >= 0 && newRow) {
        ResortKeepRow();
        resortTimer_.Start(kResortSeconds);
        Grid()->RepaintAll();
        return;
    }
    qm::gui::Grid* grid = Grid();
    if (row < grid->RowCount()) {
        if (SortAscending())
            grid->SetRow(grid->RowCount() - 1);
        else if (grid->RowCount() > 1)
            grid->SetRow(1);
        grid->RepaintRow(row);
    }
}

void TAllTradeBlotterTbl::PeriodicResort()
{
    // CellText sets this flag when it draws the last visible column of an entry. Testing it first
    // means the replaced state is not taken before the table has been painted again.
    if (!rowDrawn)
        return;
    if (!TradeBlotterTakeReplaced())
        return;
    rowDrawn = false;
    if (SortColumn() >= 0 && resortTimer_.IsDue()) {
        Sort();
        Grid()->RepaintAll();
        resortTimer_.Start(kResortSeconds);
    }
}

int32_t TAllTradeBlotterTbl::SelectedRow() const
{
    return Grid()->Row();
}

const TTradeBlotter* TAllTradeBlotterTbl::RecordOfRow(int32_t row) const
{
    // Row 0 is the header. The result can be null, so callers check it.
    if (row < 1 || row >= Grid()->RowCount())
        return nullptr;
    return rows_.RecordOfKey(KeyOfRow(row));
}

int32_t TAllTradeBlotterTbl::CopySelectedRecord(TTradeBlotter& record) const
{
    // The order commands work on this copy rather than on a pointer into the store. On -1 the
    // caller's record is left untouched.
    const TTradeBlotter* found = RecordOfRow(SelectedRow());
    if (!found)
        return -1;
    record = *found;
    return 0;
}

// --- Cells ------------------------------------------------------------------------

std::optional<std::string> TAllTradeBlotterTbl::CellText(int32_t col, int32_t row)
{
    // A grid column without a known id gives no value at all, while a row without an entry gives
    // an empty text.
    const int32_t id = ColumnIdOfGridCol(col);
    if (id < 0 || id >= kBlotterColumnCount)
        return std::nullopt;
    if (row == 0)
        return titles_[static_cast<size_t>(id)];
    const TTradeBlotter* record = RecordOfRow(row);
    if (!record)
        return std::string();
    if (col == VisibleColCount() - 1)
        rowDrawn = true;
    return BlotterFieldText(id, *record, false);
}

void TAllTradeBlotterTbl::CellStyle(int32_t col, int32_t row, TCellColors& style)
{
    style.text = colors.text;
    style.fontStyle = 0;
    // Either the flag or the login state being down is enough to grey out side and status colours
    // in favour of the link-down background.
    if (!linkUp || !IsLinkLoggedIn(kLinkTradeBlotter)) {
        style.background = kLinkDownColor;
        return;
    }
    style.background = row % 2 == 0 ? colors.background2 : colors.background;
    const TTradeBlotter* record = RecordOfRow(row);
    if (!record)
        return;
    const int32_t id = ColumnIdOfGridCol(col);
    if (id == bcStatus) {
        uint32_t background = 0;
        if (BlotterStatusColor(record->Order.Status, background)) {
            style.background = background;
            style.text = 0x000000;
        }
        style.fontStyle = qm::gui::fsBold;
    }
    const char side = record->Order.BuySell;
    // The status column is left out so its text stays readable on the status background.
    if ((side == 'B' || side == 'S') && id != bcStatus) {
        style.text = side == 'B' ? DesktopColors.bid : DesktopColors.ask;
        if (id == bcSide)
            style.fontStyle = qm::gui::fsBold;
    }
    // This comes last so the current cell's text colour wins over the side and status colours.
    if (col == Grid()->Col() && row == Grid()->Row())
        style.text = colors.selectionText;
}

bool TAllTradeBlotterTbl::LessRow(int32_t keyA, int32_t keyB)
{
    // The sort column is a grid position, so it is mapped to a column id and stays right when
    // columns are rearranged.
    return BlotterCompareRecords(rows_.RecordOfKey(keyA), rows_.RecordOfKey(keyB),
                                 ColumnIdOfGridCol(SortColumn()), '<');
}

void TAllTradeBlotterTbl::HeaderClick(int32_t col)
{
    // Resort clears the busy state again, so a header click has to be followed by it, as in
    // ClickCell.
    if (handler_)
        handler_->SetBusy(true);
    TBaseTbl::HeaderClick(col);
}

void TAllTradeBlotterTbl::Resort()
{
    TBaseTbl::Resort();
    Grid()->RepaintAll();
    if (handler_)
        handler_->SetBusy(false);
}

// --- Clicks and actions -----------------------------------------------------------

void TAllTradeBlotterTbl::ClickCell(int32_t col, int32_t row, bool doubleClick)
{
    if (row == 0) {
        if (!doubleClick) {
            HeaderClick(col);
            Resort();
        }
        return;
    }
    const int32_t method = WindowOptions.ClickMethod;
    // Method 1 acts on a single click and method 2 on a double click; with other values, clicks on
    // data cells do nothing.
    if ((method == 1 && !doubleClick) || (method == 2 && doubleClick))
        CellAction(row, col);
}

void TAllTradeBlotterTbl::RightClickCell(int32_t col, int32_t row)
{
    qm::gui::Grid* grid = Grid();
    // The order commands read the grid's current row, so it moves to the clicked one before the
    // popup is chosen.
    if (row >= 1 && row < grid->RowCount())
        grid->SetRow(row);
    if (col >= 0 && col < grid->ColCount())
        grid->SetCol(col);
    ChoosePopup(row < 1);
}

void TAllTradeBlotterTbl::CellAction(int32_t row, int32_t col)
{
    const TTradeBlotter* record = RecordOfRow(row);
    const int32_t id = ColumnIdOfGridCol(col);
    // The account column is tested before both modes, so it switches accounts even in confirmation
    // mode. An empty account, or the one already loaded, changes nothing.
    if (id == bcAcc) {
        if (record && record->AccNo[0] != '\0' &&
            std::memcmp(record->AccNo, ClientAcc.AccNo, sizeof ClientAcc.AccNo) != 0)
            qm::wm::SwitchAccount(BlotterCode(record->AccNo).c_str(), 0);
        return;
    }
    if (confirmMode) {
        ShowTradeConfirmation();
        return;
    }
    if (changeOnClick) {
        ChangeSelectedOrder(false);
        return;
    }
    switch (id) {
    case bcId:
        if (record) {
            const std::string code = BlotterCode(record->Order.ProdCode);
            ShowProductInLinkedWindows(code.c_str());
            FillOrderEntries(code.c_str(), 0, 0, 0, false);
        }
        return;
    case bcOrderPrice:
    case bcTradedQty:
    case bcRemainQty:
    case bcOriginalQty:
        ChangeSelectedOrder(false);
        return;
    case bcOrderNo:
        ShowOrderReport();
        return;
    default:
        if (handler_)
            handler_->CellChosen(row, col);
    }
}

void TAllTradeBlotterTbl::ChangeSelectedOrder(bool skipStatusCheck)
{
    TTradeBlotter record;
    if (CopySelectedRecord(record) != 0)
        return;
    if (!skipStatusCheck && BlotterOrderFinished(record.Order.Status))
        return;
    const std::string code = BlotterCode(record.Order.ProdCode);
    // The form releases only a subscription taken here: another window's
    // price stays.
    const bool subscribed = PriceRefCount(code.c_str()) == 0;
    // The count was read before subscribing, which could change it. A count of 0 subscribes and
    // passes 1 to the form; a count of 2 takes nothing and passes 0.
    if (subscribed)
        SubscribePrice(code.c_str(), kBlotterPriceReqKind);
    qm::wm::ChangeOrderWithText(record.Order, BlotterCode(record.AccNo), subscribed ? 1 : 0);
}

void TAllTradeBlotterTbl::DeleteSelectedOrder()
{
    TTradeBlotter record;
    if (CopySelectedRecord(record) == 0)
        qm::wm::DeleteOrderWithText(record.Order, BlotterCode(record.AccNo));
}

void TAllTradeBlotterTbl::ShowOrderReport()
{
    TTradeBlotter record;
    if (CopySelectedRecord(record) == 0)
        OpenSingleOrderLog(LoginSession.userId, record.AccNo, record.Order.OrderNo);
}

void TAllTradeBlotterTbl::ShowOrderHistory(bool showDetail)
{
    TTradeBlotter record;
    if (CopySelectedRecord(record) == 0)
        qm::wm::ShowOrderHistory(record.Order.OrderNo, showDetail);
}

void TAllTradeBlotterTbl::ShowTradeConfirmation()
{
    TTradeBlotter record;
    if (CopySelectedRecord(record) != 0 || !HasRight(Right::AeTrade))
        return;
    // Without a list the count is 0, the loop is skipped and the message below is queued.
    const int32_t count = AeTradeList ? AeTradeList->Count() : 0;
    for (int32_t i = 0; i < count; ++i) {
        const TTradeLogData* trade = AeTradeList->At(i);
        if (trade && std::memcmp(trade->AccNo, record.AccNo, sizeof record.AccNo) == 0 &&
            trade->Order.OrderNo == record.Order.OrderNo) {
            // The account is switched before the confirmation hook runs, and the first trade
            // matching both account and order number ends the search.
            qm::wm::SwitchAccount(BlotterCode(record.AccNo).c_str(), 0);
            if (AETradeConfHook())
                AETradeConfHook()(*trade, false);
            return;
        }
    }
    char text[128];
    std::snprintf(text, sizeof text, "AETList:%d, AccNo:%s, AccOrderNo:%d", count,
                  BlotterCode(record.AccNo).c_str(), record.Order.OrderNo);
    QueuePopupMsg(text, "TradeBlotter");
}
