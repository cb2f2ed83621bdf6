/*
 * Draws the process-wide AE order list as filtered, sortable text rows and turns the user's
 * commands on them into order requests. Refresh and UpdateChanged bring listed orders that pass
 * the filters into rows_, each with its key; a command goes from the row through that key back to
 * the list, so it acts on the order as listed now and not on the drawn text. Commands on selected
 * rows and on all rows ask their questions first and then meet in Queue, which takes an order once
 * per command. Change and delete of a single row go through ActOnOrderAt to the window layer
 * instead.
 */
#include "dealer/Aeorderrows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Replymsg.h"
#include "links/Valuetext.h"
#include "orders/Orderconfirm.h"
#include "services/Shareddlgs.h"
#include "session/Loginreq.h"

// While true, a change or delete of a single row first switches to that row's account.
bool AutoChangeAcc = true;

namespace {

constexpr uint8_t kAEReqDelete = 3;
constexpr uint8_t kAEReqActivate = 8;
constexpr uint8_t kAEReqInactivate = 9;
// The bulk types serve only the one question that ActOnAll asks; the orders are then queued with
// the single types above.
constexpr uint8_t kAEReqBulkDelete = 53;
constexpr uint8_t kAEReqBulkActivate = 54;
constexpr uint8_t kAEReqBulkInactivate = 55;
constexpr uint8_t kAEStatusInactive = 2;

// Indexed by column number, so the entries must stay in the order of the ao constants.
constexpr TextId kAEOrderTitles[kAEOrderColumnCount] = {
    txt::BlotterAcc,     txt::BlotterOrderNo, txt::OrderListId,   txt::OsBQty,          txt::OsSQty,
    txt::OrderListPrice, txt::Valid,          txt::OrderListCond, txt::OrderListStatus, txt::OrderListTraded,
    txt::Initiator,      txt::OrderListRef,   txt::TStamp,        txt::ExtOrderNo};

// Stops at a terminating zero, so bytes behind it do not count. SameKey compares all 16 bytes
// instead and so needs zero-padded accounts.
bool SameField16(const char* a, const char* b)
{
    return std::strncmp(a, b, 16) == 0;
}

bool IsNumberColumn(int32_t col)
{
    return col == aoOrderNo || col == aoOsBQty || col == aoOsSQty || col == aoTraded || col == aoPrice;
}

// Undoes the grouping of drawn numbers for sorting: "1,250" gives 1250. An empty cell, such as the
// sell quantity of a buy order, gives 0, as does text that does not begin with a number.
double NumberOf(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (c != ',')
            digits += c;
    return std::strtod(digits.c_str(), nullptr);
}

bool InAEView()
{
    return AccessedAsAE;
}

bool SameKey(const TAEOrderKey& a, const TAEOrderKey& b)
{
    return a.OrderNo == b.OrderNo && std::memcmp(a.AccNo, b.AccNo, sizeof a.AccNo) == 0;
}

// The parts of the record's split order: the listed orders of its account
// with its reference (the record itself included). The AE list holds every
// working order of the account, which need not be the current one.
std::vector<TAEOrder> SplitParts(const TAEOrder& record)
{
    // Holds copies, not pointers into the list, so the parts stay usable if the list changes while
    // requests are queued.
    std::vector<TAEOrder> parts;
    for (int32_t i = 0; AEOrderList && i < AEOrderList->Count(); ++i) {
        const TAEOrder* other = AEOrderList->At(i);
        if (other && std::memcmp(other->AccNo, record.AccNo, sizeof other->AccNo) == 0 &&
            std::memcmp(other->Order.Ref, record.Order.Ref, sizeof other->Order.Ref) == 0)
            parts.push_back(*other);
    }
    return parts;
}

} // namespace

bool MayActOnAEOrders()
{
    return HasRight(Right::BulkOrder);
}

std::string TAEOrderRows::Title(int32_t col)
{
    return col >= 0 && col < kAEOrderColumnCount ? GetLangText(kAEOrderTitles[col]) : "";
}

// Both filters may be on, and an order must then pass both. With own set, only orders whose
// initiator is the logged-in user stay; onlyAE drops those whose initiator is the client account
// itself.
bool TAEOrderRows::Passes(const TAEOrder& record) const
{
    const char* initiator = record.Order.Initiator;
    if (own && !SameField16(initiator, LoginSession.userId))
        return false;
    if (onlyAE && SameField16(initiator, record.AccNo))
        return false;
    return true;
}

TAEOrderRows::Row TAEOrderRows::MakeRow(const TAEOrder& record)
{
    Row row;
    std::memcpy(row.key.AccNo, record.AccNo, sizeof row.key.AccNo);
    row.key.OrderNo = record.OrderNo;
    const TAccOrder& order = record.Order;
    auto& c = row.cells;
    c[aoAcc] = KeyedField16(record.AccNo);
    c[aoOrderNo] = std::to_string(record.OrderNo);
    c[aoId] = KeyedField16(order.ProdCode);
    const double multiplier = GetTradeClassMultiplierByCode(order.ProdCode);
    const std::string qty = ScaledQtyStr(order.Qty, multiplier);
    // The side picks which of the two columns holds the quantity; the other stays blank.
    c[aoOsBQty] = order.BuySell == 'B' ? qty : "";
    c[aoOsSQty] = order.BuySell == 'S' ? qty : "";
    c[aoPrice] = FormatOrderPriceByTypeTick(order.Price, order.DecInPrice,
                                            GetProductTickByCode(order.ProdCode), order.OrderType);
    c[aoValid] = ValidityText(order.ValidType, order.SpecTime, order.Flags);
    c[aoCond] = ConditionText(order);
    c[aoStatus] = OrderStatusText(order.Status, order.Flags);
    c[aoTraded] = ScaledQtyStr(order.TradedQty, multiplier);
    c[aoInitiator] = KeyedField16(order.Initiator);
    c[aoRef] = KeyedField16(order.Ref) + KeyedField16(order.Ref2);
    char stamp[32];
    c[aoTStamp] = FormatDateTime(static_cast<time_t>(order.TimeStamp), stamp, sizeof stamp);
    c[aoExtOrderNo] = FormatOrderId(order.ExtOrderNo);
    return row;
}

// Goes back to the order of the list, so an earlier sort is lost; without a list there are no
// rows.
void TAEOrderRows::Refresh()
{
    rows_.clear();
    changedRows_.clear();
    if (!AEOrderList)
        return;
    const int32_t count = AEOrderList->Count();
    rows_.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        if (const TAEOrder* record = AEOrderList->At(i); record && Passes(*record))
            rows_.push_back(MakeRow(*record));
}

TRowsChange TAEOrderRows::UpdateChanged()
{
    return UpdateKeyedRows(
        AEOrderList.get(), rows_, changedRows_, [this](const auto& record) { return MakeRow(record); },
        [this](const TAEOrder& record) { return Passes(record); }, [this] { Refresh(); });
}

// Redraws the rows of one product from the listed orders, so that the multiplier and price tick,
// which MakeRow looks up by product code, are applied anew. The filters are not asked again and
// the rows keep their places.
void TAEOrderRows::RefreshProduct(const std::string& code)
{
    for (size_t i = 0; i < rows_.size(); ++i) {
        TAEOrder record;
        // The code is compared with the drawn cell. A row whose order is no longer listed is left
        // as it is.
        if (rows_[i].cells[aoId] != code || !FindAEOrder(rows_[i].key.AccNo, rows_[i].key.OrderNo, record))
            continue;
        rows_[i] = MakeRow(record);
        changedRows_.push_back(static_cast<int32_t>(i) + 1);
    }
}

std::string TAEOrderRows::Cell(int32_t col, int32_t row) const
{
    return KeyedRowCell(rows_, kAEOrderColumnCount, col, row, [this](int32_t c) { return Title(c); });
}

int32_t TAEOrderRows::FindRow(const char* account, int32_t orderNo) const
{
    return FindKeyedRow(rows_, account, orderNo);
}

// Looks the order up anew by its key, so false can also mean that it left the list after the row
// was drawn.
bool TAEOrderRows::OrderOfRow(int32_t row, TAEOrder& record) const
{
    const Row* drawn = KeyedRowAt(rows_, row);
    if (!drawn)
        return false;
    const TAEOrderKey& key = drawn->key;
    return FindAEOrder(key.AccNo, key.OrderNo, record);
}

std::string TAEOrderRows::AccountOfRow(int32_t row) const
{
    return KeyedRowAccount(rows_, row);
}

std::vector<int32_t> TAEOrderRows::TakeChangedRows()
{
    return std::exchange(changedRows_, {});
}

int32_t TAEOrderRows::SortByColumn(int32_t col, bool ascending, int32_t selectedRow)
{
    if (col < 0 || col >= kAEOrderColumnCount || rows_.empty())
        return selectedRow;
    // The selection follows the order, not the position: the key is kept here and searched for
    // after the sort. If order 7 moves from row 2 to row 5, the result is 5; a selected row
    // outside the grid, such as 0, comes back unchanged.
    const bool hasSelected = selectedRow >= 1 && selectedRow <= static_cast<int32_t>(rows_.size());
    const TAEOrderKey selected =
        hasSelected ? rows_[static_cast<size_t>(selectedRow - 1)].key : TAEOrderKey{};
    const size_t c = static_cast<size_t>(col);
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
        const bool less =
            IsNumberColumn(col) ? NumberOf(a.cells[c]) < NumberOf(b.cells[c]) : a.cells[c] < b.cells[c];
        // Descending swaps the operands instead of negating less, since a negation would be true
        // for equal cells, which stable_sort does not allow.
        const bool greater =
            IsNumberColumn(col) ? NumberOf(b.cells[c]) < NumberOf(a.cells[c]) : b.cells[c] < a.cells[c];
        return ascending ? less : greater;
    });
    return hasSelected ? FindRow(selected.AccNo, selected.OrderNo) : selectedRow;
}

// Delete asks about the split order first, then for confirmation;
// activate and inactivate the other way round.
void TAEOrderRows::ActOnSelected(uint8_t requestType, const std::vector<int32_t>& rows)
{
    if (InAEView() || !MayActOnAEOrders())
        return;
    // Spans all selected rows, so a part that was queued along with an earlier row is not queued
    // twice.
    std::vector<TAEOrderKey> done;
    for (int32_t row : rows) {
        TAEOrder record;
        // Passes over an order that has left the list, for instance while an earlier question was
        // open.
        if (!OrderOfRow(row, record))
            continue;
        const std::string account = KeyedField16(record.AccNo);
        int allParts = 0;
        if (requestType == kAEReqDelete) {
            // A result other than 0 drops this order only; the next selected row still gets its
            // turn.
            if (ConfirmSplitOrderRequest(requestType, record.Order, &allParts) != 0)
                continue;
            // The question shows the quantity of every part it deletes.
            TAccOrder shown = record.Order;
            // Parts of 3, 2 and 5 are shown as 10. Only the copy made for the question carries the
            // sum; the record handed to Queue keeps its own quantity.
            if (allParts != 0) {
                int64_t qty = 0;
                for (const TAEOrder& part : SplitParts(record))
                    qty += part.Order.Qty;
                shown.Qty = static_cast<int32_t>(qty);
            }
            if (!ConfirmRequest(requestType, account.c_str(), shown))
                continue;
        } else {
            // The operands stand in the order of the questions: a refused confirmation ends the
            // expression before the split question is asked.
            if (!ConfirmRequest(requestType, account.c_str(), record.Order) ||
                ConfirmSplitOrderRequest(requestType, record.Order, &allParts) != 0)
                continue;
        }
        Queue(requestType, record, allParts != 0, done);
    }
}

void TAEOrderRows::Queue(uint8_t requestType, const TAEOrder& record, bool allParts,
                         std::vector<TAEOrderKey>& done)
{
    // The parts are collected when the requests are queued, after the questions have been
    // answered; without allParts the order stands alone.
    const std::vector<TAEOrder> parts = allParts ? SplitParts(record) : std::vector<TAEOrder>{record};
    for (TAEOrder part : parts) {
        TAEOrderKey key{};
        std::memcpy(key.AccNo, part.AccNo, sizeof key.AccNo);
        key.OrderNo = part.OrderNo;
        // The caller's list covers the whole command: if the row of order 11 also queued its part
        // 12, the turn of 12 adds no second request.
        if (std::any_of(done.begin(), done.end(), [&](const TAEOrderKey& k) { return SameKey(k, key); }))
            continue;
        done.push_back(key);
        (void)AddReqForAccountOrders(requestType, KeyedField16(part.AccNo).c_str(), part.Order, 0, 0, false);
    }
}

void TAEOrderRows::ActOnAll(uint8_t bulkType, uint8_t requestType)
{
    // A bulk action is refused in an AE view as the selected-row ones are:
    // the rows' accounts are not what the view shows.
    if (InAEView() || !MayActOnAEOrders() || rows_.empty())
        return;
    // One confirmation covers the whole command, and the loop below asks only about split orders.
    // The blank order fills the parameter, as no single order is meant.
    if (!ConfirmRequest(bulkType, GetLangText(txt::All), TAccOrder{}))
        return;
    // The rows as they stand: the questions below may let the list change.
    std::vector<TAEOrderKey> keys;
    for (const Row& row : rows_)
        keys.push_back(row.key);
    std::vector<TAEOrderKey> done;
    for (const TAEOrderKey& key : keys) {
        TAEOrder record;
        // Tested before any question: an order that has left the list, or that went out as a part
        // of an earlier split order, is passed over silently.
        if (!FindAEOrder(key.AccNo, key.OrderNo, record) ||
            std::any_of(done.begin(), done.end(), [&](const TAEOrderKey& k) { return SameKey(k, key); }))
            continue;
        const bool inactive = record.Order.Status == kAEStatusInactive;
        // Orders already in the wanted state get no request: activate takes only those with status
        // 2, inactivate only the others, and delete takes both.
        if ((requestType == kAEReqActivate && !inactive) || (requestType == kAEReqInactivate && inactive))
            continue;
        int allParts = 0;
        if (ConfirmSplitOrderRequest(requestType, record.Order, &allParts) != 0)
            continue;
        Queue(requestType, record, allParts != 0, done);
    }
}

void TAEOrderRows::DeleteSelected(const std::vector<int32_t>& rows)
{
    ActOnSelected(kAEReqDelete, rows);
}

void TAEOrderRows::ActivateSelected(const std::vector<int32_t>& rows)
{
    ActOnSelected(kAEReqActivate, rows);
}

void TAEOrderRows::InactivateSelected(const std::vector<int32_t>& rows)
{
    ActOnSelected(kAEReqInactivate, rows);
}

void TAEOrderRows::DeleteAll()
{
    ActOnAll(kAEReqBulkDelete, kAEReqDelete);
}

void TAEOrderRows::ActivateAll()
{
    ActOnAll(kAEReqBulkActivate, kAEReqActivate);
}

void TAEOrderRows::InactivateAll()
{
    ActOnAll(kAEReqBulkInactivate, kAEReqInactivate);
}

void TAEOrderRows::SwitchToAccountAt(int32_t row)
{
    const std::string account = AccountOfRow(row);
    if (!account.empty())
        (void)qm::wm::SwitchAccount(account.c_str(), 0);
}

void TAEOrderRows::ChangeOrderAt(int32_t row)
{
    ActOnOrderAt(row, [](const TAEOrder& record) {
        (void)qm::wm::ChangeOrderWithText(record.Order, KeyedField16(record.AccNo), 1);
    });
}

void TAEOrderRows::DeleteOrderAt(int32_t row)
{
    ActOnOrderAt(row, [](const TAEOrder& record) {
        qm::wm::DeleteOrderWithText(record.Order, KeyedField16(record.AccNo));
    });
}

// The common frame for changing and deleting one order: the right is checked first, then the
// account is switched if wanted, and only then is the order handed to act.
void TAEOrderRows::ActOnOrderAt(int32_t row, const std::function<void(const TAEOrder&)>& act)
{
    if (!MayActOnAEOrders())
        return;
    if (AutoChangeAcc)
        SwitchToAccountAt(row);
    // Read after the switch, so act gets the order as listed at that moment and is not called when
    // there is none.
    TAEOrder record;
    if (OrderOfRow(row, record))
        act(record);
}
