/*
 * Keeps a table of the orders that await manual dealing and sends the dealer's lock, done and fail
 * requests for them. Refresh and UpdateChanged turn records of DealOrderList(1) into rows of text,
 * each with the account and order number as its key. An action uses that key to fetch the current
 * record again, checks that its status allows the action, asks through a dialog callback and then
 * queues the request. Trading goes to its own dialog and queues nothing here. Row numbers hold
 * only until the rows are rebuilt.
 */
#include "dealer/Dealrows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"

namespace {

// The titles are found by column number, so their order must match the dc... column constants that
// MakeRow uses. A title left out would not stop the build, since the remaining entries would just
// be zero.
constexpr TextId kDealTitles[kDealColumnCount] = {
    txt::BlotterAcc,     txt::BlotterOrderNo, txt::OrderListId,   txt::OsBQty,          txt::OsSQty,
    txt::OrderListPrice, txt::Valid,          txt::OrderListCond, txt::OrderListStatus, txt::OrderListTraded,
    txt::OrderListRef,   txt::TStamp,         txt::ExtOrderNo,    txt::Initiator};

// A request the queue refused is said once, with its cause; the selection
// stays. Without the rights to act on an account not accessed, the account
// must be accessed first.
bool QueueDealRequest(uint8_t requestType, const char* account, TAccOrder& order)
{
    if (AddReq(requestType, account, order, 0, 0, "", 0) >= 0)
        return true;
    const std::string title = GetLangText(txt::ManualDealing);
    // When order requests may be queued, the refusal is put down to the link; otherwise it is put
    // down to the account not being logged in.
    const TextId cause = MayQueueOrderRequests() ? txt::NotSentLinkDown : txt::AccountNotLoggedIn;
    AppMessageBox(GetLangText(cause), title.c_str(), kMbOk);
    return false;
}

} // namespace

// Groups the statuses by the buttons they allow: 11 to 13 give state 1, 14 to 16 give 2, 17 gives
// 3 and the rest give 0.
int32_t DealButtonState(uint8_t status)
{
    if (status >= 11 && status <= 13)
        return 1;
    if (status >= 14 && status <= 16)
        return 2;
    return status == 17 ? 3 : 0;
}

// Status 12 gives state 1, which allows lock, done and fail; 15 gives state 2, which drops lock;
// 17 gives state 3, which allows trade alone. State 0 turns all four off.
TDealButtons DealButtonsOf(int32_t state)
{
    return {.lock = state == 1,
            .done = state == 1 || state == 2,
            .fail = state == 1 || state == 2,
            .trade = state == 3};
}

// These are the first status of each of the two groups that allow done. For them Request opens the
// orderAdded dialog in place of the plain confirmation.
bool DoneNeedsOrderNumber(uint8_t status)
{
    return status == 11 || status == 14;
}

// Nothing in the order changes when the number is refused, as the check comes before the first
// write. A sign on its own is accepted and counts as 0.
bool TakeDealInput(const std::string& extOrderNo, const std::string& dealerRef, TAccOrder& order)
{
    const bool loneSign = extOrderNo == "-" || extOrderNo == "+";
    if (!loneSign && !IsIntegerText(extOrderNo))
        return false;
    const int32_t number = loneSign ? 0 : static_cast<int32_t>(std::strtol(extOrderNo.c_str(), nullptr, 10));
    order.ExtOrderNo = number; // sign-extended
    // Clearing the field first keeps the tail of a longer old reference from showing behind a
    // shorter new one; a reference longer than the field is cut.
    std::memset(order.Ref2, 0, sizeof order.Ref2);
    std::memcpy(order.Ref2, dealerRef.data(), std::min(dealerRef.size(), sizeof order.Ref2));
    return true;
}

std::string TOrderDealRows::Title(int32_t col)
{
    return col >= 0 && col < kDealColumnCount ? GetLangText(kDealTitles[col]) : "";
}

TOrderDealRows::Row TOrderDealRows::MakeRow(const TDealOrder& record)
{
    Row row;
    // The key takes the account's raw bytes at full width, not the display text, because it is
    // later used to look the record up in the list.
    std::memcpy(row.key.AccNo, record.AccNo, sizeof row.key.AccNo);
    row.key.OrderNo = record.OrderNo;
    // The cells must exist before they are filled by column index below.
    row.cells.resize(kDealColumnCount);
    const TAccOrder& order = record.Order;
    auto& c = row.cells;
    c[dcAcc] = KeyedField16(record.AccNo);
    // When accessed as AE, the reference stands before the number: reference "AB" and order 7 show
    // as "AB:7", otherwise just "7".
    c[dcOrderNo] = AccessedAsAE ? KeyedField16(order.Ref2) + ":" + std::to_string(record.OrderNo)
                                : std::to_string(record.OrderNo);
    c[dcId] = KeyedField16(order.ProdCode);
    // The quantity goes into the column of its own side and the other stays empty; a side that is
    // neither B nor S leaves both empty.
    c[dcOsBQty] = order.BuySell == 'B' ? std::to_string(order.Qty) : "";
    c[dcOsSQty] = order.BuySell == 'S' ? std::to_string(order.Qty) : "";
    c[dcPrice] = FormatPrice(order.Price, order.DecInPrice, 1);
    c[dcValid] = ValidityText(order.ValidType, order.SpecTime, order.Flags);
    c[dcCond] = ConditionText(order);
    c[dcStatus] = OrderStatusText(order.Status, order.Flags);
    c[dcTraded] = std::to_string(order.TradedQty);
    c[dcRef] = KeyedField16(order.Ref2);
    char stamp[32];
    c[dcTStamp] = FormatDateTime(static_cast<time_t>(order.TimeStamp), stamp, sizeof stamp);
    c[dcExtOrderNo] = FormatOrderId(order.ExtOrderNo);
    c[dcInitiator] = KeyedField16(order.Initiator);
    return row;
}

void TOrderDealRows::Refresh()
{
    // Both are cleared before the list is looked up, so a missing list gives an empty table.
    // Changed row numbers refer to the old rows and would point at the wrong ones after a rebuild.
    rows_.clear();
    changedRows_.clear();
    TDealOrderList* list = DealOrderList(1);
    if (!list)
        return;
    for (int32_t i = 0; i < list->Count(); ++i)
        if (const TDealOrder* record = list->At(i))
            rows_.push_back(MakeRow(*record));
}

// Hands the shared keyed-row helper what it needs for this table: how to build a row, a filter
// that accepts each record, and Refresh for a full rebuild.
TRowsChange TOrderDealRows::UpdateChanged()
{
    return UpdateKeyedRows(
        DealOrderList(1), rows_, changedRows_, [this](const auto& record) { return MakeRow(record); },
        [](const auto&) { return true; }, [this] { Refresh(); });
}

std::string TOrderDealRows::Cell(int32_t col, int32_t row) const
{
    return KeyedRowCell(rows_, kDealColumnCount, col, row, [this](int32_t c) { return Title(c); });
}

int32_t TOrderDealRows::FindRow(const char* account, int32_t orderNo) const
{
    return FindKeyedRow(rows_, account, orderNo);
}

// Reads the list again by key, so the caller gets the order as it is now and not as it was drawn.
// It fails for a row that does not exist, an order number of 0 or an order no longer in the list,
// and then leaves the caller's record alone.
bool TOrderDealRows::RecordOfRow(int32_t row, TDealOrder& record) const
{
    const Row* drawn = KeyedRowAt(rows_, row);
    if (!drawn)
        return false;
    TDealOrderKey key = drawn->key;
    TDealOrderList* list = DealOrderList(1);
    const TDealOrder* found = list && key.OrderNo != 0 ? list->FindRecord(&key) : nullptr;
    if (!found)
        return false;
    record = *found;
    return true;
}

std::string TOrderDealRows::AccountOfRow(int32_t row) const
{
    return KeyedRowAccount(rows_, row);
}

// Hands over the collected row numbers and leaves the member empty, so each change is reported
// once.
std::vector<int32_t> TOrderDealRows::TakeChangedRows()
{
    return std::exchange(changedRows_, {});
}

bool TOrderDealRows::Request(int32_t row, uint8_t requestType, const Dialogs& dialogs) const
{
    TDealOrder record{};
    if (!RecordOfRow(row, record))
        return false;
    const TDealButtons allowed = DealButtonsOf(DealButtonState(record.Order.Status));
    // A type other than lock or done is judged by the fail permission, so a new request type would
    // need its own branch here.
    if (!(requestType == kDealLock ? allowed.lock : requestType == kDealDone ? allowed.done : allowed.fail))
        return false;
    const std::string account = KeyedField16(record.AccNo);
    // The dialog and the request work on this copy, so the record in the list is not altered from
    // here.
    TAccOrder order = record.Order;
    // Done at status 11 or 14 goes to orderAdded, while done at 12 and every lock or fail goes to
    // confirm. A callback that is not set counts as a refusal, so nothing is queued without an
    // answer from the user.
    if (requestType == kDealDone && DoneNeedsOrderNumber(order.Status)) {
        if (!dialogs.orderAdded || !dialogs.orderAdded(account.c_str(), order))
            return false;
    } else if (!dialogs.confirm || !dialogs.confirm(requestType, account.c_str(), order)) {
        return false;
    }
    return QueueDealRequest(requestType, account.c_str(), order);
}

bool TOrderDealRows::Lock(int32_t row, const Dialogs& dialogs) const
{
    return Request(row, kDealLock, dialogs);
}

bool TOrderDealRows::Done(int32_t row, const Dialogs& dialogs) const
{
    return Request(row, kDealDone, dialogs);
}

bool TOrderDealRows::Fail(int32_t row, const Dialogs& dialogs) const
{
    return Request(row, kDealFail, dialogs);
}

void TOrderDealRows::Trade(int32_t row, const Dialogs& dialogs) const
{
    TDealOrder record{};
    if (!RecordOfRow(row, record) || !DealButtonsOf(DealButtonState(record.Order.Status)).trade ||
        !dialogs.trade)
        return;
    // The account text is a temporary that lives until this call returns, so the callback must
    // copy it if it needs it for longer.
    dialogs.trade(KeyedField16(record.AccNo).c_str(), record.Order);
}
