/*
 * Converts done-trade records into report records and lists them in two ways. TAETradeReportRows
 * filters in two steps: ScanNew keeps the positions that fit the marked or unmarked mode, then
 * ShowNew narrows them to the rows shown. TAETradeRepConfRows collects one order's trades, by
 * order number or log number. Both hold positions into a list they do not copy and take up what
 * was appended, starting over when the list has become shorter. ParseDoneTradeLimit checks a limit
 * given as text, and MarkedTradeBody builds the JSON text that reports an order as marked or
 * unmarked.
 */
#include "dealer/Tradereport.h"

#include <cstdio>
#include <cstring>

#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "dealer/Aetraderows.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"
#include "session/Cloudstate.h"
#include "session/Jsonhelp.h"
#include "session/Loginreq.h"

namespace {

// Indexed by report column, so the order must follow the column enum. Title turns the NoText
// entries into empty headers.
constexpr TextId kTradeReportTitles[kTradeReportColumnCount] = {
    txt::BlotterReport, txt::TradeLogInitiator,  txt::AETradeAcc,     txt::TradeLogId,  txt::TradeLogBQty,
    txt::SQty,          txt::TradePrc,           txt::TradeLogTime,   txt::TradeLogRef, txt::LogNo,
    txt::OrderNo,       txt::TradeLogExtOrderNo, txt::TradeLogStatus, txt::NoText,      txt::NoText};

std::string ReportField(const char* field, size_t size = 16)
{
    return std::string(field, strnlen(field, size));
}

// Accepts a missing list and a stale position alike, so callers need to test only the returned
// pointer.
const TTradeRepLogData* ReportAt(TConfTradeList* list, int32_t position)
{
    return list && position >= 0 && position < list->Count() ? list->At(position) : nullptr;
}

std::string ReportQty(const TTradeRepLogData& t, char side)
{
    // The caller asks once for each side, and a trade answers for its own side only.
    if (t.BuySell != side)
        return {};
    return ScaledQtyStr(t.Qty, GetTradeClassMultiplierByCode(ReportField(t.ProdCode).c_str()));
}

std::string ReportPrice(const TTradeRepLogData& t)
{
    return FormatPrice(t.Price, t.DecInPrice, GetProductTickByCode(ReportField(t.ProdCode).c_str()));
}

std::string JsonQuoted(const std::string& text)
{
    // cJSON adds the quotes and escapes the text, so the result can be joined into a JSON body as
    // it stands.
    qm::JsonPtr item(cJSON_CreateString(text.c_str()));
    return qm::PrintJson(item.get());
}

} // namespace

TTradeRepLogData TradeReportOf(const TDoneTradeRecord& d)
{
    // Starts from zeros, and fields not set below stay so. OrderPrice is one of them: when
    // OrderSummary has only these trades to go by, it leaves the order price cell empty.
    TTradeRepLogData r{};
    // The record number becomes Sequence, which the grids show as the log number and
    // TAETradeRepConfRows uses to find a trade without an order number.
    r.Sequence = d.recNo;
    r.TradeTime = d.tradeTime;
    // Each text is copied without its terminator and bounded by the target's size. A full field
    // therefore has no terminator, and later reads go through ReportField.
    std::memcpy(r.AccNo, d.accNo, strnlen(d.accNo, sizeof r.AccNo));
    std::memcpy(r.AccNo2, r.AccNo, sizeof r.AccNo);
    r.AccOrderNo = static_cast<int32_t>(d.accOrderNo);
    r.Qty = static_cast<int32_t>(d.tradeQty);
    r.TradeNo = d.tradeNo;
    r.OrderId = d.orderNo;
    std::memcpy(r.OrderIdText, d.extOrderNo, strnlen(d.extOrderNo, sizeof r.OrderIdText));
    std::memcpy(r.ProdCode, d.prodCode, strnlen(d.prodCode, sizeof r.ProdCode));
    std::memcpy(r.Initiator, d.initiator, strnlen(d.initiator, sizeof r.Initiator));
    std::memcpy(r.Code548, d.gatewayCode, strnlen(d.gatewayCode, sizeof r.Code548));
    r.Price = static_cast<int32_t>(d.tradePrice);
    r.BuySell = d.buySell;
    r.Status = d.status;
    r.DecInPrice = d.decInPrc;
    r.Remarked = d.remarked;
    r.TimeStamp = d.timeStamp;
    std::memcpy(r.TradeRef, d.tradeRef, strnlen(d.tradeRef, sizeof r.TradeRef));
    std::memcpy(r.Ref, d.ref, strnlen(d.ref, sizeof r.Ref));
    r.TradeDate = d.tradeDate;
    return r;
}

std::vector<TTradeRepLogData> TradeReportsOf(const std::vector<TDoneTradeRecord>& done)
{
    std::vector<TTradeRepLogData> records;
    records.reserve(done.size());
    for (const TDoneTradeRecord& d : done)
        records.push_back(TradeReportOf(d));
    return records;
}

// Returns NoText on success and otherwise the id of the message to show. `limit` is written only
// on success, so the caller's old value survives bad input.
TextId ParseDoneTradeLimit(const std::string& text, int32_t& limit)
{
    if (!IsQtyText(text))
        return txt::OrderInvalidQuantity;
    const auto value = static_cast<int32_t>(static_cast<uint32_t>(QtyTextToInt64(text)));
    if (value < 0)
        return txt::RangeOfLimits;
    limit = value;
    return txt::NoText;
}

bool TradeReportReported(const TTradeRepLogData& trade)
{
    // Either sign is enough: the separate Remarked mark, or the reported status itself.
    return trade.Remarked != 0 || trade.Status == kTradeStatusReported;
}

// --- The report -----------------------------------------------------------------

void TAETradeReportRows::ToggleMode()
{
    // Only flips the mode. The rows collected so far still belong to the old one until Reload is
    // called.
    mode_ = mode_ == TTradeReportMode::UnMarked ? TTradeReportMode::Marked : TTradeReportMode::UnMarked;
}

void TAETradeReportRows::Reload()
{
    scanPos_ = 0;
    // Both cursors go back together with their vectors: examined_ is an index into subset_, and
    // left at its old value it would make ShowNew skip the first new entries.
    examined_ = 0;
    subset_.clear();
    rows_.clear();
    (void)ScanNew();
}

bool TAETradeReportRows::HasNew() const
{
    // Compares counts only, so a true result does not promise a new row: the added records may
    // belong to the other mode.
    return list_ && list_->Count() > scanPos_;
}

bool TAETradeReportRows::ScanNew()
{
    const int32_t count = list_ ? list_->Count() : 0;
    if (scanPos_ > count) {
        // Reload calls ScanNew again, but with the position at 0 this branch cannot be taken
        // twice. True is returned even for an empty list, because the old rows are gone.
        Reload();
        return true;
    }
    const size_t before = subset_.size();
    for (; scanPos_ < count; ++scanPos_) {
        const TTradeRepLogData* t = list_->At(scanPos_);
        // The mode is tested when a record is scanned. One that is marked or unmarked later keeps
        // its row until the next Reload.
        if (t && TradeReportReported(*t) == (mode_ == TTradeReportMode::Marked))
            subset_.push_back(scanPos_);
    }
    ShowNew();
    return subset_.size() != before;
}

void TAETradeReportRows::ShowNew()
{
    for (; examined_ < subset_.size(); ++examined_) {
        const TTradeRepLogData* t = ReportAt(list_, subset_[examined_]);
        // With `own` set, only trades entered by the logged-in user become rows; the others stay
        // in subset_. Entries already examined are not tested again before a Reload.
        if (!own || (t && ReportField(t->Initiator) == ReportField(LoginSession.userId)))
            rows_.push_back(subset_[examined_]);
    }
}

std::string TAETradeReportRows::Title(int32_t col) const
{
    // The range is tested first, since the title table is read in the same condition.
    if (col < 0 || col >= kTradeReportColumnCount || kTradeReportTitles[col] == txt::NoText)
        return {};
    return GetLangText(kTradeReportTitles[col]);
}

const TTradeRepLogData* TAETradeReportRows::RowRecord(int32_t row) const
{
    // Row 0 is the header, so data row 1 is rows_[0].
    return row >= 1 && row <= DataRowCount() ? ReportAt(list_, rows_[static_cast<size_t>(row - 1)]) : nullptr;
}

std::string TAETradeReportRows::Cell(int32_t col, int32_t row) const
{
    if (row == 0)
        return Title(col);
    const TTradeRepLogData* t = RowRecord(row);
    if (!t)
        return {};
    switch (col) {
    case trReport:
        return TradeReportReported(*t) ? GetLangText(txt::BlotterReported) : "";
    case trInitiator:
        return ReportField(t->Initiator);
    case trAcc:
        return ReportField(t->AccNo);
    case trId:
        return ReportField(t->ProdCode);
    case trBQty:
        return ReportQty(*t, 'B');
    case trSQty:
        return ReportQty(*t, 'S');
    case trTradePrc:
        return ReportPrice(*t);
    case trTime: {
        char text[32];
        return FormatDateTime(t->TradeTime, text, sizeof text);
    }
    case trRef:
        return ReportField(t->Ref) + ReportField(t->Ref2);
    case trLogNo:
        return std::to_string(t->Sequence);
    case trOrderNo:
        return t->AccOrderNo == 0 ? std::string() : std::to_string(t->AccOrderNo);
    case trExtOrderNo:
        return ReportField(t->OrderIdText, sizeof t->OrderIdText);
    case trStatus:
        // A trade marked only through Remarked still carries its old status, so the reported
        // status is put in its place and this column agrees with the report column.
        return TradeStatusText(TradeReportReported(*t) ? kTradeStatusReported : t->Status, t->Flags);
    case trGateway:
        return ReportField(t->Code548);
    case trPosition:
        // The position in the list, not the row number: with rows at positions 0 and 4, row 2
        // gives 4.
        return std::to_string(rows_[static_cast<size_t>(row - 1)]);
    default:
        return {};
    }
}

std::string TAETradeReportRows::StatusText(int hour, int minute, int second) const
{
    char text[256];
    // The buffer bounds the text, so a longer translation is cut at 255 characters.
    std::snprintf(text, sizeof text, "%s : %d,  %s %02d:%02d:%02d", GetLangText(txt::TradeConfirmation),
                  SubsetCount(), GetLangText(txt::UpdateTimeLabel), hour, minute, second);
    return text;
}

bool TAETradeReportRows::RowTrade(int32_t row, TTradeRepLogData& trade) const
{
    const TTradeRepLogData* t = RowRecord(row);
    // Only a trade with a known side and a positive quantity is handed out; otherwise `trade` is
    // left untouched.
    if (!t || (t->BuySell != 'B' && t->BuySell != 'S') || t->Qty <= 0)
        return false;
    trade = *t;
    return true;
}

std::string TAETradeReportRows::AccountOfRow(int32_t row) const
{
    const TTradeRepLogData* t = RowRecord(row);
    return t ? ReportField(t->AccNo) : std::string();
}

// --- One order's trades ---------------------------------------------------------

void TAETradeRepConfRows::SetTrade(const std::string& account, const std::string& product, int32_t orderNo,
                                   int32_t logNo)
{
    // Cut to the 16 characters a record field is read with, or the comparison in Listed would
    // fail. Nothing is reloaded here, so LoadAll must follow for the rows to fit the new trade.
    account_ = account.substr(0, 16);
    product_ = product.substr(0, 16);
    orderNo_ = orderNo;
    logNo_ = logNo;
}

const TTradeRepLogData* TAETradeRepConfRows::RecordAt(int32_t position) const
{
    return ReportAt(list_, position);
}

bool TAETradeRepConfRows::Listed(const TTradeRepLogData& t) const
{
    // An order number selects all its trades within the account. Without one the log number
    // selects the single trade, and if both are 0 nothing is listed.
    if (orderNo_ != 0)
        return t.AccOrderNo == orderNo_ && ReportField(t.AccNo) == account_;
    return logNo_ != 0 && t.Sequence == logNo_;
}

void TAETradeRepConfRows::LoadAll()
{
    scanPos_ = 0;
    positions_.clear();
    (void)LoadMore();
}

bool TAETradeRepConfRows::LoadMore()
{
    const int32_t count = list_ ? list_->Count() : 0;
    DebugPrint("AETradeRepList(%d): CAONo:%d, CTNo%d", count, orderNo_, logNo_);
    if (scanPos_ > count) {
        scanPos_ = 0;
        positions_.clear();
    }
    // Counted after a possible restart, so rows found again in a replaced list are reported as
    // new.
    const size_t before = positions_.size();
    for (; scanPos_ < count; ++scanPos_)
        if (const TTradeRepLogData* t = list_->At(scanPos_); t && Listed(*t))
            positions_.push_back(scanPos_);
    return positions_.size() != before;
}

std::string TAETradeRepConfRows::Title(int32_t col)
{
    // The trade number column holds the log number in this grid, as Cell fills it from Sequence,
    // so its title differs from the one shared with the trade confirmation.
    return col == tcTradeNo ? GetLangText(txt::LogNo) : TradeConfColumnTitle(col);
}

std::string TAETradeRepConfRows::Cell(int32_t col, int32_t row) const
{
    if (row == 0)
        return Title(col);
    if (row < 1 || row > RowCount())
        return {};
    const TTradeRepLogData* t = RecordAt(positions_[static_cast<size_t>(row - 1)]);
    if (!t)
        return {};
    switch (col) {
    case tcReport:
        return TradeReportReported(*t) ? GetLangText(txt::BlotterReported) : "";
    case tcInitiator:
        return ReportField(t->Initiator);
    case tcId:
        return ReportField(t->ProdCode);
    case tcBQty:
        return ReportQty(*t, 'B');
    case tcSQty:
        return ReportQty(*t, 'S');
    case tcTradePrc:
        return ReportPrice(*t);
    case tcTime: {
        char text[32];
        return FormatTime(t->TradeTime, text, sizeof text);
    }
    case tcRef:
        return ReportField(t->Ref) + ReportField(t->Ref2);
    case tcTradeNo:
        return std::to_string(t->Sequence);
    case tcOrderNo:
        return t->AccOrderNo == 0 ? std::string() : std::to_string(t->AccOrderNo);
    case tcExtOrderNo:
        return ReportField(t->OrderIdText, sizeof t->OrderIdText);
    default:
        return {};
    }
}

int32_t TAETradeRepConfRows::LogNoOfRow(int32_t row) const
{
    // 0 stands for no trade, which Listed also treats as no log number.
    const TTradeRepLogData* t =
        row >= 1 && row <= RowCount() ? RecordAt(positions_[static_cast<size_t>(row - 1)]) : nullptr;
    return t ? t->Sequence : 0;
}

bool TAETradeRepConfRows::HasReported() const
{
    // Worked out from the records on each call, not remembered from the scan, so a trade marked in
    // place changes the answer without a reload.
    for (int32_t position : positions_)
        if (const TTradeRepLogData* t = RecordAt(position); t && TradeReportReported(*t))
            return true;
    return false;
}

bool TAETradeRepConfRows::HasUnreported() const
{
    // Not the opposite of HasReported: a mixed order gives true for both, and an order without
    // rows gives false for both.
    for (int32_t position : positions_)
        if (const TTradeRepLogData* t = RecordAt(position); t && !TradeReportReported(*t))
            return true;
    return false;
}

TTradeConfSummary TradeReportSummary(TConfTradeList* list, const std::string& account, int32_t orderNo)
{
    if (orderNo == 0)
        return OrderSummary(0, nullptr, {});
    std::vector<TSummaryTrade> trades;
    const int32_t count = list ? list->Count() : 0;
    // Goes through the whole list itself, so the summary does not depend on which rows have been
    // loaded.
    for (int32_t i = 0; i < count; ++i) {
        const TTradeRepLogData* t = list->At(i);
        if (t && t->AccOrderNo == orderNo && ReportField(t->AccNo) == account)
            trades.push_back(
                {t->BuySell, ReportField(t->ProdCode), t->DecInPrice, t->OrderPrice, t->Qty, t->Price, 0});
    }
    // If the account is the current one and has the order, the side, price and remaining quantity
    // come from it; the trades still give the traded quantity and average.
    return OrderSummary(orderNo, CurrentAccountOrder(account, orderNo), trades);
}

std::string MarkedTradeBody(const std::string& systemId, const std::string& userId, const std::string& token,
                            int32_t ssoTime, const std::string& account, int32_t orderNo, bool reported)
{
    // Text values pass through JsonQuoted, so quotes inside them cannot break the body. The time
    // is sent as a quoted string, the order number and the flag as plain numbers: order 77 marked
    // reported ends in "accOrderNo":77, "reported":1.
    return "{\"system_id\": " + JsonQuoted(systemId) + ", \"user_id\": " + JsonQuoted(userId) +
           ", \"sso_token\":" + JsonQuoted(token) + ",\"sso_time\":\"" + std::to_string(ssoTime) +
           "\", \"targetAccNo\": " + JsonQuoted(account) + ", \"accOrderNo\":" + std::to_string(orderNo) +
           ", \"reported\":" + (reported ? "1" : "0") + "}";
}
