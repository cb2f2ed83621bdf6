/*
 * Fills the futures window's grids from the session's lists: working orders, the order log, the
 * trade log, positions, net positions and account figures, plus the window caption. The list grids
 * keep headings in row 0 and data from row 1. Reload rebuilds a grid, while UpdateChanged or
 * Refresh compares the lists' change marks or counts with what is shown and rewrites as little as
 * it can. The marks are read here but not cleared, so these methods must run while the marks still
 * stand. Grids with a timer also need RefreshIfDue called regularly to finish their sizing or
 * drawing.
 */
#include "ctp/Ctpgrids.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "base/ctpapi/Ctprecords.h"
#include "core/Textids.h"
#include "ctp/Ctpcodetext.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctppositions.h"
#include "ctp/Ctpscriptfuncs.h"
#include "ctp/Ctpstore.h"
#include "links/Valuetext.h"

namespace {

constexpr char kCtpCurrency[] = "CNY";
// Both delays are in seconds: the first holds back column sizing of the positions, the second the
// redrawing of the account figures.
constexpr double kPosSizeDelay = 1.0;
constexpr double kFiguresDelay = 0.5;

template <size_t N> std::string FieldText(const char (&field)[N])
{
    // A field filled to its last byte has no terminating zero, so the length is bounded by the
    // array size.
    return std::string(field, strnlen(field, N));
}

std::string CtpMoney(double value)
{
    return AmountCcyStr(value, kCtpCurrency);
}

// A key cell as an integer: 0 for an empty or unreadable cell.
// The number a cell holds, when the whole text is one.
std::optional<double> CellNumber(const std::string& text)
{
    // Without this test an empty cell would pass as the number 0, because strtod stops at the
    // start, which is also the end of the text.
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Text after the number disqualifies the cell: "12" gives 12, but "12 lots" gives nothing and
    // is then compared as text.
    if (end != text.c_str() + text.size())
        return std::nullopt;
    return value;
}

int32_t KeyOfCell(const std::string& text)
{
    // Reads leading digits and gives 0 when there are none. Callers therefore treat 0 as "no
    // order" and not as a key.
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

// A code cell without the "(*)" marker, at most 31 characters.
std::string CodeOfCell(const std::string& text)
{
    // "IF2601(*)" becomes "IF2601". Without the marker find returns npos and the whole text stays.
    std::string code = text.substr(0, text.find("(*)"));
    return code.substr(0, kCtpCodeSize);
}

bool IsBodyRow(const TCtpGridView& grid, int32_t row)
{
    return row >= 1 && row < grid.RowCount();
}

// Gives the store only when the order list exists too, so callers need a single null check before
// using the list.
TCtpDataLink* OrderData()
{
    TCtpDataLink* data = CtpData();
    return data && data->AccOrderList ? data : nullptr;
}

const TCtpAccOrder* OrderBySeq(int32_t brokerOrderSeq)
{
    TCtpDataLink* data = OrderData();
    return data ? data->AccOrderList->FindRecord(&brokerOrderSeq) : nullptr;
}

// Shared by the working orders and the order log. The sequence must match the cells made by
// CtpOrderCells, and the order number must stay in column 0, which both tables pass as their key
// column.
std::vector<TextId> OrderTitles()
{
    return {txt::CtpOrderColOrders,     txt::CtpOrderColProdCode,  txt::CtpOrderColDirection,
            txt::CtpOrderColOffsetFlag, txt::CtpOrderColQty,       txt::CtpOrderColQtyTraded,
            txt::CtpOrderColQtyTotal,   txt::CtpOrderColPrice,     txt::CtpOrderColStatus,
            txt::CtpOrderColInsertDate, txt::CtpOrderColArbOrderId};
}

} // namespace

// --- The pattern --------------------------------------------------------------

TCtpGridModel::TCtpGridModel(TCtpGridView& grid, std::vector<TextId> titles, int32_t keyColumn)
    : grid_(grid), titles_(std::move(titles)), keyColumn_(keyColumn)
{
}

void TCtpGridModel::SetupGrid()
{
    grid_.SetColCount(static_cast<int32_t>(titles_.size()));
    SetRowCount(0);
    for (size_t col = 0; col < titles_.size(); ++col)
        grid_.SetCell(static_cast<int32_t>(col), 0, GetLangText(titles_[col]));
}

// Replaces the headings only; the data rows keep their texts until they are next written.
void TCtpGridModel::UpdateLanguage()
{
    for (size_t col = 0; col < titles_.size(); ++col)
        grid_.SetCell(static_cast<int32_t>(col), 0, GetLangText(titles_[col]));
    AutoSize();
}

void TCtpGridModel::SetRowCount(int32_t n)
{
    ShowCtpBodyRows(grid_, n);
}

void TCtpGridModel::AutoSize()
{
    grid_.AutoSize();
}

// Returns the row with the key, otherwise the lowest blank row, otherwise -1. With rows 7, blank,
// 9 the key 9 gives row 3 and the key 8 gives row 2. The result can thus be a row that does not
// hold the key yet, which suits callers about to write the whole row.
int32_t TCtpGridModel::FindRow(int32_t key) const
{
    if (keyColumn_ < 0 || keyColumn_ >= grid_.ColCount())
        return -1;
    int32_t empty = -1;
    for (int32_t row = 1; row < grid_.RowCount(); ++row) {
        const int32_t cell = KeyOfCell(grid_.Cell(keyColumn_, row));
        if (cell == key)
            return row;
        if (cell == 0)
            empty = row;
    }
    return empty;
}

// Sorts the texts shown and not the lists behind them, so afterwards a row number no longer tells
// the position in the list. Fewer than three rows means at most one data row and nothing to sort.
// The same column again turns the direction round; another column starts ascending.
void TCtpGridModel::SortByColumn(int32_t col)
{
    if (col < 0 || col >= grid_.ColCount() || grid_.RowCount() < 3)
        return;
    sortAscending_ = col == sortColumn_ ? !sortAscending_ : true;
    sortColumn_ = col;
    std::vector<std::vector<std::string>> rows;
    for (int32_t row = 1; row < grid_.RowCount(); ++row) {
        std::vector<std::string>& cells = rows.emplace_back();
        for (int32_t c = 0; c < grid_.ColCount(); ++c)
            cells.push_back(grid_.Cell(c, row));
    }
    const auto before = [col](const std::vector<std::string>& a, const std::vector<std::string>& b) {
        const std::optional<double> x = CellNumber(a[size_t(col)]);
        const std::optional<double> y = CellNumber(b[size_t(col)]);
        // Numbers compare by value, so 9 comes before 10, which a text comparison would reverse.
        // If either cell is not a number, both are compared as text.
        if (x && y)
            return *x < *y;
        return a[size_t(col)] < b[size_t(col)];
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        // Descending swaps the arguments instead of negating the result. Negation would call equal
        // cells "before" each other, which std::stable_sort does not allow. Equal rows keep their
        // order both ways.
        return sortAscending_ ? before(a, b) : before(b, a);
    });
    for (size_t i = 0; i < rows.size(); ++i)
        WriteRow(static_cast<int32_t>(i) + 1, rows[i]);
}

void TCtpGridModel::WriteRow(int32_t row, const std::vector<std::string>& cells)
{
    for (size_t col = 0; col < cells.size(); ++col)
        grid_.SetCell(static_cast<int32_t>(col), row, cells[col]);
}

// --- Orders -------------------------------------------------------------------

bool IsCtpWorkingStatus(char status)
{
    // Working and cancellable are one rule here, so the orders listed in the working table are the
    // ones that deleting all orders goes through.
    return IsCtpOrderCancellable(status);
}

// Makes one row for both order tables. The log form shows the time alone; the other form puts the
// date before it.
std::vector<std::string> CtpOrderCells(const TCtpAccOrder& record, bool logForm)
{
    const CThostFtdcOrderField& o = record.Order;
    const std::string date = FieldText(o.InsertDate);
    const std::string time = FieldText(o.InsertTime);
    std::string inserted = time;
    // "20260105" and "09:31:00" become "2026/01/05 09:31:00". The length check comes first because
    // substr throws when it starts beyond the end of a short or empty date; such an order shows
    // its time only.
    if (!logForm && date.size() >= 8)
        inserted = date.substr(0, 4) + "/" + date.substr(4, 2) + "/" + date.substr(6, 2) + " " + time;
    return {std::to_string(record.BrokerOrderSeq),
            FieldText(record.Code),
            CtpDirectionText(o.Direction),
            CtpOffsetFlagText(o.CombOffsetFlag[0]),
            std::to_string(o.VolumeTotalOriginal),
            std::to_string(o.VolumeTraded),
            std::to_string(o.VolumeTotal),
            CtpGeneralText(o.LimitPrice),
            CtpTextToDisplay(FieldText(o.StatusMsg).c_str()),
            inserted,
            o.RequestID != 0 ? std::to_string(o.RequestID) : std::string()};
}

TCtpOrderTbl::TCtpOrderTbl(TCtpGridView& grid, TCtpGridActions actions)
    : TCtpGridModel(grid, OrderTitles(), 0), actions_(std::move(actions))
{
}

// Collects the working orders before touching the grid, since the row count is only known after
// the status filter. Without a store the table becomes empty.
void TCtpOrderTbl::Reload()
{
    std::vector<const TCtpAccOrder*> working;
    if (TCtpDataLink* data = OrderData()) {
        for (int32_t i = 0; i < data->AccOrderList->Count(); ++i) {
            const TCtpAccOrder* record = data->AccOrderList->At(i);
            if (record && IsCtpWorkingStatus(record->Order.OrderStatus))
                working.push_back(record);
        }
    }
    SetRowCount(static_cast<int32_t>(working.size()));
    for (size_t i = 0; i < working.size(); ++i)
        WriteRow(static_cast<int32_t>(i) + 1, CtpOrderCells(*working[i], false));
    AutoSize();
}

// Rewrites single rows while the set of orders stays the same. A record added to or removed from
// the list, or an order that ends, changes which rows belong in the table and so leads to a full
// Reload.
void TCtpOrderTbl::UpdateChanged()
{
    TCtpDataLink* data = OrderData();
    if (!data)
        return;
    TCTPAccOrderList& list = *data->AccOrderList;
    if (list.IsStructureChanged()) {
        Reload();
        return;
    }
    if (!list.IsChanged())
        return;
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (!list.IsUpdated(i))
            continue;
        const TCtpAccOrder* record = list.At(i);
        const char status = record->Order.OrderStatus;
        if (IsCtpWorkingStatus(status)) {
            const int32_t row = FindRow(record->BrokerOrderSeq);
            if (row >= 1)
                WriteRow(row, CtpOrderCells(*record, false));
        } else if (status == '5' || status == '0') {
            // Status '5' is cancelled and '0' fully traded, so the row has to go. Reload writes
            // the other working orders from the list as well, which is why the loop can stop here.
            Reload();
            return;
        }
    }
}

void TCtpOrderTbl::DeleteSelectedOrder()
{
    const int32_t row = grid_.SelectionTopRow();
    // The heading row, a selection outside the grid and a blank row all end up as key 0, and
    // nothing is sent.
    const int32_t key = IsBodyRow(grid_, row) ? KeyOfCell(grid_.Cell(0, row)) : 0;
    if (key != 0)
        DeleteOrderNo(key);
}

void TCtpOrderTbl::DeleteOrderNo(int32_t brokerOrderSeq)
{
    // The action is built from the record in the list, not from the cells, so it carries the
    // order's present state. An order that has left the list meanwhile is passed over.
    if (const TCtpAccOrder* record = OrderBySeq(brokerOrderSeq))
        (void)CtpSendOrderAction(CtpDeleteActionOf(record->Order));
}

// Walks the list and not the grid, so neither the sorting nor a table not yet refreshed affects
// which orders are sent for deletion.
void TCtpOrderTbl::DeleteAllOrders()
{
    TCtpDataLink* data = OrderData();
    if (!data)
        return;
    for (int32_t i = 0; i < data->AccOrderList->Count(); ++i) {
        const TCtpAccOrder* record = data->AccOrderList->At(i);
        if (!record)
            break;
        if (IsCtpWorkingStatus(record->Order.OrderStatus))
            (void)CtpSendOrderAction(CtpDeleteActionOf(record->Order));
    }
}

void TCtpOrderTbl::ChangeSelectedOrder()
{
    ChangeOrderOfRow(grid_.CurrentRow());
}

void TCtpOrderTbl::ChangeOrderOfRow(int32_t row)
{
    if (!IsBodyRow(grid_, row))
        return;
    // The row's number leads back to the record, because after sorting the row position says
    // nothing about the place in the list.
    const int32_t key = KeyOfCell(grid_.Cell(0, row));
    const TCtpAccOrder* record = key != 0 ? OrderBySeq(key) : nullptr;
    if (!record || !actions_.openCloseBox)
        return;
    const CThostFtdcOrderField& o = record->Order;
    // qtyA is the quantity still open, not the original one: an order for 10 with 4 traded opens
    // the box with 6.
    actions_.openCloseBox({.mode = TCtpCloseBoxRequest::kChangeOrder,
                           .orderSeq = record->BrokerOrderSeq,
                           .code = FieldText(record->Code),
                           .direction = o.Direction,
                           .price = o.LimitPrice,
                           .qtyA = o.VolumeTotal,
                           .qtyB = 0,
                           .offsetFlag = o.CombOffsetFlag[0]});
}

// --- The order log ------------------------------------------------------------

TCtpComTradeTbl::TCtpComTradeTbl(TCtpGridView& grid) : TCtpGridModel(grid, OrderTitles(), 0) {}

void TCtpComTradeTbl::Reload()
{
    // With the counter at 0, Refresh treats every record as new and writes the log from the top.
    shown_ = 0;
    SetRowCount(0);
    Refresh();
}

// shown_ counts the list records already written. Records below it are rewritten only when marked
// as updated, and those from shown_ on are added as new rows. Unlike the working table, the log
// keeps orders in any state for as long as the list holds them.
void TCtpComTradeTbl::Refresh()
{
    TCtpDataLink* data = OrderData();
    if (!data)
        return;
    TCTPAccOrderList& list = *data->AccOrderList;
    const int32_t n = list.Count();
    // Fewer records than rows: the list was cleared or lost a record, and
    // the log starts again from the top.
    const bool restart = n < shown_;
    if (restart)
        shown_ = 0;
    // Orders already shown whose state moved, also when new ones arrived in
    // the same pass.
    if (list.IsChanged()) {
        for (int32_t i = 0; i < shown_; ++i) {
            if (!list.IsUpdated(i))
                continue;
            const TCtpAccOrder* record = list.At(i);
            // The row is looked up by order number because the user may have sorted the log since
            // it was written.
            const int32_t row = FindRow(record->BrokerOrderSeq);
            if (row >= 1)
                WriteRow(row, CtpOrderCells(*record, true));
        }
    }
    // The restart flag matters when the list was emptied: n and shown_ are then both 0, and
    // without the flag the old rows would stay on screen.
    if (n == shown_ && !restart)
        return;
    SetRowCount(n);
    for (int32_t i = shown_; i < n; ++i)
        WriteRow(i + 1, CtpOrderCells(*list.At(i), true));
    shown_ = n;
    // Row n is the last one, so the current row follows the newest order.
    if (n > 0)
        grid_.SetCurrentRow(n);
    AutoSize();
}

// --- The trade log ------------------------------------------------------------

TCtpTradeLogTbl::TCtpTradeLogTbl(TCtpGridView& grid)
    : TCtpGridModel(grid,
                    {txt::CtpTradeColProdCode, txt::CtpTradeColDirection, txt::CtpTradeColOffsetFlag,
                     txt::CtpTradeColQty, txt::CtpTradeColPrice, txt::CtpTradeColTradeTime,
                     txt::CtpTradeColTradeId, txt::CtpTradeColBrokerOrderSeq, txt::CtpTradeColArbOrderId},
                    -1)
{
}

void TCtpTradeLogTbl::Reload()
{
    shown_ = 0;
    SetRowCount(0);
    Refresh();
}

// Works by count alone: trades beyond shown_ are written and earlier rows are left as they are.
// With 5 shown and 7 in the list, rows 6 and 7 are added. A smaller count means the list was
// started afresh, and all of it is written again.
void TCtpTradeLogTbl::Refresh()
{
    TCtpDataLink* data = CtpData();
    if (!data || !data->TradeLogList)
        return;
    const int32_t n = data->TradeLogList->Count();
    if (n == shown_)
        return;
    if (n < shown_)
        shown_ = 0;
    SetRowCount(n);
    for (int32_t i = shown_; i < n; ++i) {
        const TCtpDoneTrade& record = *data->TradeLogList->At(i);
        const CThostFtdcTradeField& t = record.Trade;
        // The trade has no such number in its own record here, so it is taken from the order with
        // the same sequence number. If that order is not in the list, or its number is 0, the cell
        // stays blank.
        const TCtpAccOrder* order = OrderBySeq(t.BrokerOrderSeq);
        const int32_t arbNo = order ? order->Order.RequestID : 0;
        WriteRow(i + 1, {FieldText(record.Code), CtpDirectionText(t.Direction),
                         CtpOffsetFlagText(t.OffsetFlag), std::to_string(t.Volume), CtpGeneralText(t.Price),
                         FieldText(t.TradeTime), FieldText(t.TradeID), std::to_string(t.BrokerOrderSeq),
                         arbNo != 0 ? std::to_string(arbNo) : std::string()});
    }
    shown_ = n;
    if (n > 0)
        grid_.SetCurrentRow(n);
    AutoSize();
}

// --- Positions ----------------------------------------------------------------

TCtpPosTbl::TCtpPosTbl(TCtpGridView& grid, TCtpGridActions actions)
    : TCtpGridModel(grid,
                    {txt::CtpPosColProdCode, txt::CtpPosColDirection, txt::CtpPosColYdPosition,
                     txt::CtpPosColPosition, txt::CtpPosColAvgPrice, txt::CtpPosColPosProfit,
                     txt::CtpPosColCloseProfit, txt::CtpPosColYPosition, txt::CtpPosColCloseYPosition,
                     txt::CtpPosColOpenVolume, txt::CtpPosColCloseVolume, txt::CtpPosColUseMargin,
                     txt::CtpPosColCommission},
                    -1),
      actions_(std::move(actions))
{
    sizeTimer_.Set(kPosSizeDelay);
}

// Takes most figures from the position record, but asks GetCtpPosInfo for the open profit. That is
// why a new price alone is reason enough to rewrite a row.
std::vector<std::string> TCtpPosTbl::Cells(const TCTPAccPos& p) const
{
    const std::string code = FieldText(p.Code);
    std::string openProfit = "--";
    // The direction codes differ between the two sides: the record's '2' for long is asked for as
    // '1', and '3' for short as '2'. Any other direction has no open profit and shows "--".
    if (p.PosDirection == '2' || p.PosDirection == '3')
        openProfit = CtpMoney(GetCtpPosInfo(code.c_str(), p.PosDirection == '2' ? '1' : '2', "OPL"));
    return {code,
            CtpPosDirectionText(p.PosDirection),
            std::to_string(p.YdPosition),
            std::to_string(p.TodayPosition),
            FormatFloat("0.##", p.AvgPrice),
            openProfit,
            CtpMoney(p.CloseProfit),
            std::to_string(p.YdStartVolume),
            std::to_string(p.YdCloseVolume),
            std::to_string(p.TodayOpenVolume),
            std::to_string(p.TodayCloseVolume),
            CtpMoney(p.Margin),
            CtpMoney(p.Commission)};
}

void TCtpPosTbl::Reload()
{
    TCtpDataLink* data = CtpData();
    const int32_t n = data && data->AccPosList ? data->AccPosList->Count() : 0;
    // Rows are written in list order, so a sorting chosen by the user is dropped before the grid
    // is filled.
    grid_.DropUserSorting();
    SetRowCount(n);
    for (int32_t k = 0; k < n; ++k)
        WriteRow(k + 1, Cells(*data->AccPosList->At(k)));
    // Sizing is left to RefreshIfDue, so several reloads in quick succession size the columns
    // once.
    dirty_ = true;
    sizeTimer_.Restart();
}

// A row depends on three lists, and a change in any of them counts: the position itself, its
// price, or its instrument. Only rows whose own code is affected are rewritten, unless positions
// were added or removed.
void TCtpPosTbl::UpdateChanged()
{
    TCtpDataLink* data = CtpData();
    if (!data || !data->AccPosList || !data->PriceList || !data->InstrumentList)
        return;
    TCTPAccPosList& positions = *data->AccPosList;
    if (!data->PriceList->IsChanged() && !positions.IsChanged() && !data->InstrumentList->IsChanged())
        return;
    if (positions.IsStructureChanged()) {
        Reload();
        return;
    }
    bool rewritten = false;
    for (int32_t k = 0; k < positions.Count(); ++k) {
        const TCTPAccPos& p = *positions.At(k);
        if (!positions.IsUpdated(k) && !data->PriceList->IsUpdatedByKey(p.Code) &&
            !data->InstrumentList->IsUpdatedByKey(p.Code))
            continue;
        const int32_t row = FindRow(p.Code, p.PosDirection);
        if (row >= 1) {
            WriteRow(row, Cells(p));
            rewritten = true;
        }
    }
    // The second starts at the first rewrite since the last sizing, so a
    // steady stream of prices still sizes the columns once a second.
    if (rewritten && !dirty_) {
        dirty_ = true;
        sizeTimer_.Restart();
    }
}

// Must be called repeatedly, because the timer starts nothing by itself. Clearing dirty_ lets the
// next rewrite start a new wait.
void TCtpPosTbl::RefreshIfDue()
{
    if (dirty_ && sizeTimer_.IsDue()) {
        AutoSize();
        dirty_ = false;
    }
}

// Code and side together identify a position, as one code can be held long and short at once. The
// side is compared by its displayed text, so the cell must have been written in the language now
// in use. A blank code ends the search, since no data is expected below it.
int32_t TCtpPosTbl::FindRow(const char* code, char direction) const
{
    if (grid_.ColCount() < 2 || !code)
        return -1;
    const std::string side = GetLangText(direction == '2' ? txt::CtpPosLong : txt::CtpPosShort);
    const std::string wanted(code, strnlen(code, kCtpCodeSize));
    for (int32_t row = 1; row < grid_.RowCount(); ++row) {
        const std::string cell = CodeOfCell(grid_.Cell(0, row));
        if (cell.empty())
            break;
        if (cell == wanted && grid_.Cell(1, row) == side)
            return row;
    }
    return -1;
}

void TCtpPosTbl::ClosePosition()
{
    const int32_t row = grid_.CurrentRow();
    TCtpDataLink* data = CtpData();
    if (!IsBodyRow(grid_, row) || !data || !data->AccPosList || !data->PriceList)
        return;
    const std::string code = CodeOfCell(grid_.Cell(0, row));
    // The side is read back from the displayed text; anything other than the long text counts as
    // short.
    const char direction = grid_.Cell(1, row) == GetLangText(txt::CtpPosLong) ? '2' : '3';
    const TCTPAccPos* position = nullptr;
    for (int32_t k = 0; k < data->AccPosList->Count() && !position; ++k) {
        const TCTPAccPos* p = data->AccPosList->At(k);
        // The record is searched by code and direction, as the grid may be sorted differently from
        // the list.
        if (FieldText(p->Code) == code && p->PosDirection == direction)
            position = p;
    }
    if (!position)
        return;
    char key[kCtpCodeSize] = {};
    qm::ctpapi::SetText(key, code.c_str());
    const TCtpProduct* price = data->PriceList->FindRecord(key);
    // The box needs a last price to propose, so without a price record nothing opens.
    if (!price)
        return;
    // Yesterday's and today's quantities count together: 0 and 3 can be closed, while 0 and 0
    // brings the warning instead of the box.
    if (position->YdPosition + position->TodayPosition < 1) {
        if (actions_.message)
            actions_.message(txt::NoPositionToCloseWarning, txt::ClosePositionOrder);
        return;
    }
    // Closing takes the opposite side: a long position is closed by selling, '1', and a short one
    // by buying, '0'. The two quantities stay separate, yesterday's in qtyA and today's in qtyB.
    if (actions_.openCloseBox)
        actions_.openCloseBox({.mode = TCtpCloseBoxRequest::kClosePosition,
                               .code = code,
                               .direction = direction == '2' ? '1' : '0',
                               .price = price->Depth.LastPrice,
                               .qtyA = position->YdPosition,
                               .qtyB = position->TodayPosition,
                               .offsetFlag = '3'});
}

// --- Net positions ------------------------------------------------------------

TCtpNetPosTbl::TCtpNetPosTbl(TCtpGridView& grid)
    : TCtpGridModel(grid,
                    {txt::CtpPosColProdCode, txt::NetPositionPrev, txt::NetPositionLong,
                     txt::NetPositionShort, txt::NetPositionNet},
                    -1)
{
}

void TCtpNetPosTbl::WriteCode(int32_t row, const char* code)
{
    // Both start at 0 because the result of the call below is ignored; if it sets nothing, the row
    // shows zeros.
    int32_t bought = 0;
    int32_t sold = 0;
    (void)GetCtpTodayVolumes(code, bought, sold);
    WriteRow(row,
             {std::string(code, strnlen(code, kCtpCodeSize)), CtpGeneralText(GetCtpPosInfo(code, '3', "QTY")),
              std::to_string(bought), std::to_string(sold), CtpGeneralText(GetCtpPosInfo(code, '0', "QTY"))});
}

// Gives each code one row, in the order of first appearance. Positions in IF2601 long, IF2601
// short and cu2601 long make two rows.
void TCtpNetPosTbl::Reload()
{
    std::vector<std::string> codes;
    TCtpDataLink* data = CtpData();
    const int32_t n = data && data->AccPosList ? data->AccPosList->Count() : 0;
    for (int32_t k = 0; k < n; ++k) {
        const std::string code = FieldText(data->AccPosList->At(k)->Code);
        bool seen = false;
        for (const std::string& known : codes)
            seen = seen || known == code;
        if (!seen)
            codes.push_back(code);
    }
    grid_.DropUserSorting();
    SetRowCount(static_cast<int32_t>(codes.size()));
    for (size_t i = 0; i < codes.size(); ++i)
        WriteCode(static_cast<int32_t>(i) + 1, codes[i].c_str());
    AutoSize();
}

void TCtpNetPosTbl::UpdateChanged()
{
    TCtpDataLink* data = CtpData();
    if (!data || !data->AccPosList || !data->PriceList)
        return;
    TCTPAccPosList& positions = *data->AccPosList;
    if (!positions.IsChanged() && !data->PriceList->IsChanged())
        return;
    if (positions.IsStructureChanged()) {
        Reload();
        return;
    }
    // Long and short positions of a code share a row, so the codes are gathered without repeats
    // first and each row is worked out once per pass.
    std::vector<std::string> codes;
    for (int32_t k = 0; k < positions.Count(); ++k) {
        const TCTPAccPos& p = *positions.At(k);
        if (!positions.IsUpdated(k) && !data->PriceList->IsUpdatedByKey(p.Code))
            continue;
        const std::string code = FieldText(p.Code);
        bool seen = false;
        for (const std::string& known : codes)
            seen = seen || known == code;
        if (!seen)
            codes.push_back(code);
    }
    for (const std::string& code : codes) {
        const int32_t row = FindRow(code.c_str());
        if (row >= 1)
            WriteCode(row, code.c_str());
    }
}

// The code alone is enough here, as long and short are columns of the same row.
int32_t TCtpNetPosTbl::FindRow(const char* code) const
{
    if (!code)
        return -1;
    const std::string wanted(code, strnlen(code, kCtpCodeSize));
    for (int32_t row = 1; row < grid_.RowCount(); ++row)
        if (grid_.Cell(0, row).substr(0, kCtpCodeSize) == wanted)
            return row;
    return -1;
}

// --- Account figures ----------------------------------------------------------

TCtpSummaryTbl::TCtpSummaryTbl(TCtpGridView& grid) : grid_(grid)
{
    drawTimer_.Set(kFiguresDelay);
}

void TCtpSummaryTbl::SetupGrid()
{
    // This grid has no heading row: labels stand in column 0 and values in column 1, starting at
    // row 0.
    grid_.SetColCount(2);
    grid_.SetRowCount(kRows);
    WriteLabels();
    grid_.AutoSize();
}

void TCtpSummaryTbl::UpdateLanguage()
{
    WriteLabels();
    WriteValues();
    grid_.AutoSize();
}

void TCtpSummaryTbl::Reload()
{
    WriteValues();
    grid_.AutoSize();
}

// The labels and the array in WriteValues are matched by position only, so a figure added or moved
// in one must be added or moved in the other.
void TCtpSummaryTbl::WriteLabels()
{
    static constexpr TextId kLabels[kRows] = {
        txt::CtpAccAvailable,      txt::CtpAccBalance,    txt::CtpAccPreBalance, txt::CtpAccCloseProfit,
        txt::CtpAccPositionProfit, txt::CtpAccCurrMargin, txt::CtpAccFrozenCash, txt::CtpAccCommission,
        txt::CtpAccRiskAssessment, txt::CtpAccBrokerId,   txt::CtpAccAccountId};
    for (int32_t row = 0; row < kRows; ++row)
        grid_.SetCell(0, row, GetLangText(kLabels[row]));
}

void TCtpSummaryTbl::WriteValues()
{
    // Starts zeroed, so without an account record the amounts are written as zero and the two
    // names stay blank.
    CThostFtdcTradingAccountField a{};
    TCtpDataLink* data = CtpData();
    if (data && data->AccMktRec && data->AccMktRec->Count() > 0)
        a = *data->AccMktRec->At(0);
    // The share of the balance bound as margin: 80 current and 20 delivery margin on a balance of
    // 400 give 0.25. A zero balance gives 0 instead of a division by zero.
    const double risk = a.Balance != 0 ? (a.CurrMargin + a.DeliveryMargin) / a.Balance : 0.0;
    const std::string values[kRows] = {
        CtpMoney(a.Available),      CtpMoney(a.Balance),    CtpMoney(a.PreBalance), CtpMoney(a.CloseProfit),
        CtpMoney(a.PositionProfit), CtpMoney(a.CurrMargin), CtpMoney(a.FrozenCash), CtpMoney(a.Commission),
        PercentStr1(risk),          FieldText(a.BrokerID),  FieldText(a.AccountID)};
    for (int32_t row = 0; row < kRows; ++row)
        grid_.SetCell(1, row, values[row]);
}

// Only notes that a redraw is needed and starts the wait; the figures are written by RefreshIfDue.
// Changes arriving during the wait do not restart it.
void TCtpSummaryTbl::UpdateChanged()
{
    TCtpDataLink* data = CtpData();
    if (!data || !data->AccMktRec || data->AccMktRec->Count() == 0)
        return;
    // Half a second after the first change since the last redraw: prices
    // arriving many times a second must not hold the figures back.
    if (data->AccMktRec->IsUpdated(0) && !dirty_) {
        dirty_ = true;
        drawTimer_.Restart();
    }
}

void TCtpSummaryTbl::RefreshIfDue()
{
    if (dirty_ && drawTimer_.IsDue()) {
        // Reads the account record now and not when the change was noted, so the figures include
        // what arrived during the wait.
        WriteValues();
        grid_.ShowEmptyLook(false);
        grid_.AutoSize();
        dirty_ = false;
    }
}

// --- Caption ------------------------------------------------------------------

std::string CtpMainCaption()
{
    // Each part of the caption is cut to 50 characters, which bounds its length whatever the
    // server sends.
    std::string caption = std::string(GetLangText(txt::CtpAccountInfo)).substr(0, 50);
    TCtpDataLink* data = CtpData();
    // Below state 16 the login and investor records are not used, and the caption ends with the
    // text for not being logged in.
    if (!data || data->SessionState < 16)
        return caption + std::string(GetLangText(txt::CtpNotLoggedIn)).substr(0, 50);
    const CThostFtdcRspUserLoginField login = data->LoginRecord();
    const CThostFtdcInvestorField investor = data->InvestorRecord();
    const std::string name = CtpTextToDisplay(FieldText(investor.InvestorName).c_str());
    caption += " - " + name.substr(0, 50) + "[" + FieldText(login.UserID).substr(0, 50) + "@" +
               FieldText(login.BrokerID).substr(0, 50) + "]";
    const std::string day = FieldText(login.TradingDay);
    const std::string label = std::string(GetLangText(txt::CtpBusinessDate)).substr(0, 50);
    // "20260105" is shown as "2026/01/05". A shorter day is shown as it came, since cutting it at
    // fixed places could start beyond its end and throw.
    if (day.size() >= 8)
        caption +=
            " (" + label + ":" + day.substr(0, 4) + "/" + day.substr(4, 2) + "/" + day.substr(6, 2) + ")";
    else
        caption += " (" + label + ":" + day.substr(0, 50) + ")";
    return caption;
}
