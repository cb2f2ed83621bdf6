/*
 * Turns one of the two approval lists into rows of finished cell texts and sends the approver's
 * decision on a row. SetKind picks the columns and the list, Refresh copies the list into rows,
 * and UpdateChanged passes the list's changes to the shared keyed-row helpers, with Refresh as the
 * full rebuild. A row keeps just a key and its texts, so RecordOfRow goes back to the list when
 * the record itself is needed. ApproveReject builds on that: it fetches the record, checks the
 * right and hands the caller's dialog a function that sends the choice.
 */
#include "dealer/Approvalrows.h"

#include <cstdio>
#include <cstring>

#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Valuetext.h"
#include "session/Loginreq.h"

namespace {

using Col = TApprovalColumn;

// The longest approval reason the server takes.
constexpr size_t kApprovalReasonMax = 999;

// The Order# cell: in an AE view the dealer reference and the number.
std::string ApprovalOrderNoText(const TApprovalData& record)
{
    if (!AccessedAsAE)
        return std::to_string(record.OrderNo);
    // Gives for example "DREF:5". The prefix is in the text alone; the row key keeps the bare
    // number, so FindRow works the same in both views.
    return KeyedField16(record.Order.Ref2) + ":" + std::to_string(record.OrderNo);
}

// Both callers set the option in memory first, so a missing settings file costs the stored value
// but not the switch in the running program.
void WriteApprovalFlag(const char* name, bool value)
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return; // the flag in memory stands all the same
    ini->WriteBool("General", name, value);
    (void)CloseIni(std::move(ini)); // a failed save is in the program log
}

} // namespace

// The vectors are static, so the returned reference stays valid and TApprovalRows can keep a
// pointer to it. Their order is the order on screen and also the index that ColumnAt, IndexOf and
// the cells of a row share.
const std::vector<TApprovalColumn>& ApprovalColumns(char kind)
{
    static const std::vector<TApprovalColumn> orders = {
        Col::Reason, Col::Acc,  Col::OrderNo, Col::Id,     Col::BQty,   Col::SQty,     Col::Price,
        Col::Valid,  Col::Cond, Col::Type,    Col::Status, Col::TStamp, Col::Initiator};
    static const std::vector<TApprovalColumn> cash = {Col::Reason, Col::Acc,    Col::OrderNo,
                                                      Col::Id,     Col::Amount, Col::Type,
                                                      Col::Status, Col::TStamp, Col::Initiator};
    return kind == 'O' ? orders : cash;
}

std::string ApprovalTypeText(const TApprovalData& record)
{
    switch (record.Kind) {
    case 'O':
        return GetLangText(txt::PreferenceOrder);
    case 'C':
        // An amount of exactly 0 counts as cash in; -2500.5 gives cash out.
        return GetLangText(record.Amount >= 0 ? txt::CashInType : txt::CashOutType);
    case 'U':
        return GetLangText(txt::UnpresentedCheque);
    default:
        return {};
    }
}

std::string ApprovalReasons(const TApprovalData& record)
{
    return std::string(record.Reason, strnlen(record.Reason, sizeof record.Reason));
}

// Stricter than ApprovalColumns, which takes any letter but 'O' as cash: an unknown letter has no
// approving right here.
bool MayApprove(char kind)
{
    if (kind == 'O')
        return HasRight(Right::OrderApproval);
    return (kind == 'C' || kind == 'U') && HasRight(Right::CashApproval);
}

bool SendApprovalChoice(const TApprovalData& record, const TApprovalChoice& choice)
{
    // A reason of 1000 characters loses its last one; an empty reason passes through as an empty
    // text.
    const std::string reason = choice.reason.substr(0, kApprovalReasonMax);
    const std::string account = KeyedField16(record.AccNo);
    // A result of 0 or more means the link took the request; a negative one leads to the message
    // below.
    if (SendApprovalActionReq(LoginSession.userId, static_cast<int8_t>(choice.action),
                              static_cast<int8_t>(record.Kind), account.c_str(), record.Order, record.Amount,
                              reason.c_str()) >= 0)
        return true;
    // Cash requests and unpresented cheques share the cash title.
    const std::string title =
        GetLangText(record.Kind == 'O' ? txt::OrderApprovalTitle : txt::CashApprovalTitle);
    AppMessageBox(GetLangText(txt::NotSentLinkDown), title.c_str(), kMbOk);
    return false;
}

void SetApprovalAutoPopup(bool on)
{
    // The option is stored in the negative: switching the pop-up on writes false, in memory and in
    // the settings alike.
    WindowOptions.ApprovalNotPopup = !on;
    WriteApprovalFlag("ApprovalNotPopup", !on);
}

void SetApprovalAutoFollow(bool on)
{
    WindowOptions.ApprovalAutoFollow = on;
    WriteApprovalFlag("ApprovalAutoFollow", on);
}

// The old rows must go with the old columns, since their cells were laid out for them: a 13-cell
// order row makes no sense under the 9 cash columns. The view stays blank until Refresh or a
// rebuilding UpdateChanged fills it.
void TApprovalRows::SetKind(char kind)
{
    kind_ = kind;
    columns_ = &ApprovalColumns(kind);
    rows_.clear();
    changedRows_.clear();
}

// List 1 holds the orders, list 2 the cash requests and cheques. The result can be null; Refresh
// and RecordOfRow then act as if the list were empty.
TApprovalList* TApprovalRows::List() const
{
    return ApprovalList(IsOrderKind() ? 1 : 2);
}

// Does no range check: the caller must pass a column from 0 to ColumnCount() - 1, as Title makes
// sure of first.
TApprovalColumn TApprovalRows::ColumnAt(int32_t col) const
{
    return (*columns_)[static_cast<size_t>(col)];
}

// Amount, for example, is column 4 of the cash kind and gives -1 for orders.
int32_t TApprovalRows::IndexOf(TApprovalColumn column) const
{
    for (size_t i = 0; i < columns_->size(); ++i)
        if ((*columns_)[i] == column)
            return static_cast<int32_t>(i);
    return -1;
}

std::string TApprovalRows::Title(int32_t col) const
{
    if (col < 0 || col >= ColumnCount())
        return {};
    switch (ColumnAt(col)) {
    case Col::Reason:
        return GetLangText(txt::ApprovalReasonColumn);
    case Col::Acc:
        return GetLangText(txt::BlotterAcc);
    case Col::OrderNo:
        return GetLangText(txt::BlotterOrderNo);
    case Col::Id:
        return GetLangText(txt::OrderListId);
    case Col::BQty:
        return GetLangText(txt::OsBQty);
    case Col::SQty:
        return GetLangText(txt::OsSQty);
    case Col::Price:
        return GetLangText(txt::OrderListPrice);
    case Col::Valid:
        return GetLangText(txt::Valid);
    case Col::Cond:
        return GetLangText(txt::OrderListCond);
    case Col::Amount:
        return GetLangText(txt::ApprovalAmountColumn);
    case Col::Type:
        return GetLangText(txt::ApprovalTypeColumn);
    case Col::Status:
        return GetLangText(txt::OrderListStatus);
    case Col::TStamp:
        return GetLangText(txt::TStamp);
    case Col::Initiator:
        return GetLangText(txt::Initiator);
    }
    return {};
}

// Counts the rows held by this model, so the number follows the last Refresh or UpdateChanged, not
// the list itself.
std::string TApprovalRows::Caption() const
{
    std::string caption = GetLangText(IsOrderKind() ? txt::OrderApprovalTitle : txt::CashApprovalTitle);
    if (!rows_.empty())
        caption += " (" + std::to_string(rows_.size()) + ")";
    return caption;
}

TApprovalRows::Row TApprovalRows::MakeRow(const TApprovalData& record) const
{
    Row row;
    // The key's field sets the length, so the record's account field must be at least as wide.
    std::memcpy(row.key.AccNo, record.AccNo, sizeof row.key.AccNo);
    row.key.OrderNo = record.OrderNo;
    const TAccOrder& order = record.Order;
    const double multiplier = GetTradeClassMultiplierByCode(order.ProdCode);
    row.cells.reserve(columns_->size());
    for (TApprovalColumn column : *columns_) {
        std::string cell;
        switch (column) {
        case Col::Reason: {
            const std::string reasons = ApprovalReasons(record);
            // A reason text with a line break holds several reasons and does not fit a one-line
            // cell, so a fixed text takes its place. The record still has them all, through
            // ApprovalReasons.
            cell = reasons.find('\n') == std::string::npos ? reasons : GetLangText(txt::MultipleReasons);
            break;
        }
        case Col::Acc:
            cell = KeyedField16(record.AccNo);
            break;
        case Col::OrderNo:
            cell = ApprovalOrderNoText(record);
            break;
        case Col::Id:
            cell = KeyedField16(order.ProdCode);
            break;
        case Col::BQty:
            // The side decides which of the two quantity columns is filled; the other stays empty.
            cell = order.BuySell == 'B' ? ScaledQtyStr(order.Qty, multiplier) : "";
            break;
        case Col::SQty:
            cell = order.BuySell == 'S' ? ScaledQtyStr(order.Qty, multiplier) : "";
            break;
        case Col::Price:
            cell = FormatOrderPrice(order.Price, order.DecInPrice);
            break;
        case Col::Valid:
            cell = ValidityText(order.ValidType, order.SpecTime, order.Flags);
            break;
        case Col::Cond:
            cell = ConditionText(order);
            break;
        case Col::Amount:
            cell = AmountStrComma(record.Amount);
            break;
        case Col::Type:
            cell = ApprovalTypeText(record);
            break;
        case Col::Status:
            cell = OrderStatusText(order.Status, order.Flags);
            break;
        case Col::TStamp: {
            char stamp[32];
            cell = FormatDateTime(static_cast<time_t>(order.TimeStamp), stamp, sizeof stamp);
            break;
        }
        case Col::Initiator:
            cell = KeyedField16(order.Initiator);
            break;
        }
        // Pushed even when empty, so that cell i always belongs to column i.
        row.cells.push_back(std::move(cell));
    }
    return row;
}

void TApprovalRows::Refresh()
{
    rows_.clear();
    // The noted row numbers refer to the rows just dropped.
    changedRows_.clear();
    TApprovalList* list = List();
    if (!list)
        return;
    const int32_t count = list->Count();
    rows_.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        if (const TApprovalData* record = list->At(i))
            rows_.push_back(MakeRow(*record));
}

TRowsChange TApprovalRows::UpdateChanged()
{
    // The second function accepts each record because this view has no filter; the third is the
    // full rebuild.
    return UpdateKeyedRows(
        List(), rows_, changedRows_, [this](const auto& record) { return MakeRow(record); },
        [](const auto&) { return true; }, [this] { Refresh(); });
}

std::string TApprovalRows::Cell(int32_t col, int32_t row) const
{
    return KeyedRowCell(rows_, ColumnCount(), col, row, [this](int32_t c) { return Title(c); });
}

int32_t TApprovalRows::FindRow(const char* account, int32_t orderNo) const
{
    return FindKeyedRow(rows_, account, orderNo);
}

bool TApprovalRows::RecordOfRow(int32_t row, TApprovalData& record) const
{
    const Row* drawn = KeyedRowAt(rows_, row);
    if (!drawn)
        return false;
    const TApprovalKey& key = drawn->key;
    // A key with order number 0 is taken as no request.
    if (key.OrderNo == 0)
        return false;
    TApprovalList* list = List();
    // Looked up by key and not by row number, because the list may have gained or lost entries
    // since the row was drawn.
    const TApprovalData* found = list ? list->FindRecord(&key) : nullptr;
    if (!found)
        return false;
    // The caller gets a copy, so it holds no pointer into the list while a dialog is open.
    record = *found;
    return true;
}

std::string TApprovalRows::AccountOfRow(int32_t row) const
{
    return KeyedRowAccount(rows_, row);
}

std::vector<int32_t> TApprovalRows::TakeChangedRows()
{
    // Hands the row numbers over and leaves the member empty, so a second call returns nothing
    // until rows change again.
    return std::exchange(changedRows_, {});
}

void TApprovalRows::ApproveReject(int32_t row, const Confirm& confirm) const
{
    TApprovalData record{};
    // The right is judged by the kind of the record, not of the window, so a cheque in the cash
    // window is checked as 'U'.
    if (!RecordOfRow(row, record) || !MayApprove(record.Kind))
        return;
    // The function passed on refers to the local record, so `confirm` must call it before
    // returning and must not keep it. An empty `confirm` would throw.
    confirm(record, [&record](const TApprovalChoice& choice) { return SendApprovalChoice(record, choice); });
}
