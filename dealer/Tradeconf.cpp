/*
 * Builds the trade confirmation's rows, summary and marks from the shared trade lists.
 * TAETradeConfRows keeps list positions, not copies: SetKey picks the list and the order, Refresh
 * or Scan collects the matching positions, and Cell, TradeNoOfRow and Marks read the records
 * through them, so a status updated in place shows at once. A new key needs a Refresh, because the
 * collected positions still belong to the old one. The summary goes a separate way:
 * TradeConfSummary gathers the order's trades as plain values, and OrderSummary turns them, with
 * the order if it is found, into cells.
 */
#include "dealer/Tradeconf.h"

#include <cstdio>
#include <cstring>

#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "dealer/Aetraderows.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Valuetext.h"
#include "services/Weblinks.h"
#include "session/Webquery.h"

namespace {

// Indexed by TTradeConfColumn, so the entries must stay in the order of that enum.
constexpr TextId kTradeConfTitles[kTradeConfColumnCount] = {
    txt::BlotterReport, txt::TradeLogInitiator, txt::TradeLogId,        txt::TradeLogBQty,
    txt::SQty,          txt::TradePrc,          txt::TradeLogTime,      txt::TradeLogRef,
    txt::TradeNo,       txt::OrderNo,           txt::TradeLogExtOrderNo};

constexpr TextId kTradeConfSummaryTitles[kTradeConfSummaryColumnCount] = {
    txt::OrderReportOrderNo, txt::OrderReportId, txt::BuySellShort, txt::RemainQty,
    txt::BlotterOrderPrc,    txt::TradedQty,     txt::AvgTrdPrc};

std::string ConfField16(const char* field)
{
    // A field may use all 16 bytes and then has no terminator, so the length is bounded.
    return std::string(field, strnlen(field, 16));
}

bool SameAccount16(const char* field, const std::string& account)
{
    return ConfField16(field) == account;
}

bool IsReportedStatus(uint8_t status)
{
    return status == kTradeStatusReported || status == kTradeStatusReportedDeleted;
}

TTradeLogList* ConfList(TTradeConfList list)
{
    // Either list can be null; callers test the result before using it.
    return list == kConfListAccount ? TradeLogList.get() : AeTradeList.get();
}

// The status a mark of `kind` sends for a trade in `status`; 0 for none.
uint8_t MarkedStatus(TMarkKind kind, uint8_t status)
{
    if (kind == TMarkKind::MarkAll) {
        // Filled (0) and traded (9) both become reported, and an unmark returns 9 for either, so a
        // trade that started at 0 comes back as 9.
        if (status == kTradeStatusFilled || status == kTradeStatusTraded)
            return kTradeStatusReported;
        return status == kTradeStatusDeleted ? kTradeStatusReportedDeleted : 0;
    }
    if (status == kTradeStatusReported)
        return kTradeStatusTraded;
    return status == kTradeStatusReportedDeleted ? kTradeStatusDeleted : 0;
}

TSummaryTrade SummaryTradeOf(const TTradeLogData& trade)
{
    const TAccOrder& o = trade.Order;
    // Value551 goes in as the price of the trade's order, while o.Price is the price of the trade.
    return {o.BuySell, ConfField16(o.ProdCode), o.DecInPrice, trade.Value551, o.Qty, o.Price, o.OrderType};
}

} // namespace

std::string TradeConfColumnTitle(int32_t col)
{
    return col >= 0 && col < kTradeConfColumnCount ? GetLangText(kTradeConfTitles[col]) : "";
}

std::string TradeConfSummaryTitle(int32_t col)
{
    return col >= 0 && col < kTradeConfSummaryColumnCount ? GetLangText(kTradeConfSummaryTitles[col]) : "";
}

TTradeConfSummary OrderSummary(int32_t orderNo, const TAccOrder* order,
                               const std::vector<TSummaryTrade>& trades)
{
    TTradeConfSummary cells{};
    if (orderNo == 0)
        return cells;
    cells[tsOrderNo] = std::to_string(orderNo);
    // The legs: the order itself, else the first trade and the first later
    // trade on the other side.
    TSummaryTrade first{};
    int32_t remainQty = 0;
    const TSummaryTrade* second = nullptr;
    if (order) {
        // With the order at hand, its own side and price are used and `second` stays null, so the
        // loop below sums every trade given.
        first = {order->BuySell,  ConfField16(order->ProdCode), order->DecInPrice, order->Price, 0, 0,
                 order->OrderType};
        remainQty = order->Qty;
    } else if (!trades.empty()) {
        first = trades.front();
        for (const TSummaryTrade& t : trades)
            if (t.side != first.side) {
                second = &t;
                break;
            }
    } else {
        return cells;
    }
    int64_t tradedQty = 0;
    int64_t amount = 0;
    for (const TSummaryTrade& t : trades) {
        // Two legs would count the same deal twice, so only the first side is summed: buys of 1
        // and 2 with a sell of 4 give 3.
        if (second && t.side != first.side)
            continue;
        tradedQty += t.qty;
        // Widened before multiplying, as quantity times price can pass 32 bits.
        amount += static_cast<int64_t>(t.qty) * t.price;
    }
    // The first leg's multiplier scales the quantities of both the one-leg and the two-leg row.
    const double multiplier = GetTradeClassMultiplierByCode(first.product.c_str());
    if (second) {
        cells[tsId] = first.product + "/" + second->product;
        cells[tsSide] = std::string(SideTextUpper(first.side)) + "/" + SideTextUpper(second->side);
        cells[tsRemainQty] = ScaledQtyStr(remainQty, multiplier);
        cells[tsOrderPrc] = "-";
        // Without trades the traded quantity and average stay empty, which also keeps the division
        // below from meeting a zero.
        if (tradedQty != 0) {
            cells[tsTradedQty] = ScaledQtyStr(tradedQty, multiplier);
            cells[tsAvgPrice] = "-";
        }
        return cells;
    }
    cells[tsId] = first.product;
    cells[tsSide] = SideTextUpper(first.side);
    cells[tsRemainQty] = ScaledQtyStr(remainQty, multiplier);
    if (first.orderPrice != 0)
        cells[tsOrderPrc] = FormatOrderPriceByType(first.orderPrice, first.decimals, first.orderType);
    if (tradedQty != 0) {
        cells[tsTradedQty] = ScaledQtyStr(tradedQty, multiplier);
        char average[64];
        // Two decimals more than the price: 1 at 20150 and 2 at 20160 make 60470, and over 3 with
        // no price decimals that is 20156.67.
        std::snprintf(average, sizeof average, "%.*f", first.decimals + 2,
                      Int64ToPrice(amount, first.decimals) / static_cast<double>(tradedQty));
        cells[tsAvgPrice] = average;
    }
    return cells;
}

const TAccOrder* CurrentAccountOrder(const std::string& account, int32_t orderNo)
{
    // The order list holds one account's orders, so an order number is looked up only when the
    // account matches; another account could use the same number.
    if (!ClientAcc.AccOrderList || !SameAccount16(ClientAcc.AccNo, account))
        return nullptr;
    return ClientAcc.AccOrderList->FindRecord(&orderNo);
}

TTradeConfSummary TradeConfSummary(TTradeConfList list, const std::string& account, int32_t orderNo)
{
    TTradeLogList* trades = ConfList(list);
    if (orderNo == 0 || !trades)
        return OrderSummary(0, nullptr, {});
    std::vector<TSummaryTrade> legs;
    for (int32_t i = 0; i < trades->Count(); ++i) {
        const TTradeLogData* t = trades->At(i);
        // The account's own list needs no account test; the AE list mixes accounts, so there the
        // order number alone is not enough.
        if (t && t->Order.OrderNo == orderNo &&
            (list == kConfListAccount || SameAccount16(t->AccNo, account)))
            legs.push_back(SummaryTradeOf(*t));
    }
    return OrderSummary(orderNo, CurrentAccountOrder(account, orderNo), legs);
}

std::string CustomerPageAddress(const char* user, const std::string& account)
{
    const std::string& base = WebLink(kWebReportBase);
    if (base.empty())
        return {};
    char full[kWebQuerySize] = {};
    char query[kWebQuerySize] = {};
    const std::string page = base + WebPages.CustInfoPage;
    const std::string id(user, strnlen(user, 16));
    BuildWebQuery(page.c_str(), full, query, id.c_str(), false, true, false, false);
    // Cut to 16 characters before encoding, so that an escape sequence is never split.
    return std::string(full) + "&acc_no=" + UrlEncode(account.substr(0, 16));
}

// --- The order's trades ---------------------------------------------------------

void TAETradeConfRows::SetKey(const TTradeConfKey& key)
{
    key_ = key;
    // Record fields are compared at 16 characters at most, so a longer key would match nothing.
    key_.account = key_.account.substr(0, 16);
}

const TTradeLogData* TAETradeConfRows::RecordAt(int32_t position) const
{
    TTradeLogList* list = ConfList(key_.list);
    // Positions are kept between calls and the list may have shrunk since, so the range is tested
    // on each read.
    return list && position >= 0 && position < list->Count() ? list->At(position) : nullptr;
}

bool TAETradeConfRows::Listed(const TTradeLogData& trade) const
{
    // The order number decides whenever there is one. The trade number is used only for a trade
    // without an order, and then the account is not compared.
    if (key_.orderNo != 0)
        return trade.Order.OrderNo == key_.orderNo && SameAccount16(trade.AccNo, key_.account);
    return key_.tradeNo != 0 && trade.TradeNo == key_.tradeNo;
}

void TAETradeConfRows::Refresh(bool confirmationWanted)
{
    scanPos_ = 0;
    positions_.clear();
    hasReported_ = false;
    hasUnreported_ = false;
    // Set even if both flags end up as they were, so the caller updates its buttons after each
    // refresh.
    flagsChanged_ = true;
    (void)Scan(confirmationWanted);
}

void TAETradeConfRows::Reset()
{
    scanPos_ = 0;
    positions_.clear();
}

bool TAETradeConfRows::Scan(bool confirmationWanted)
{
    // Leaves before scanPos_ moves, so once confirmation is wanted the next scan still finds all
    // the records passed over here.
    if (key_.list == kConfListAccount && !confirmationWanted)
        return false;
    TTradeLogList* list = ConfList(key_.list);
    const int32_t count = list ? list->Count() : 0;
    if (key_.list == kConfListAE)
        DebugPrint("AETradeList(%d): CAONo:%d, CTNo%lld", count, key_.orderNo,
                   static_cast<long long>(key_.tradeNo));
    // A list shorter than the scan position was emptied or replaced, so the old positions mean
    // nothing and scanning starts again from 0.
    if (scanPos_ > count)
        Reset();
    const size_t before = positions_.size();
    for (; scanPos_ < count; ++scanPos_) {
        const TTradeLogData* trade = list->At(scanPos_);
        if (!trade || !Listed(*trade))
            continue;
        positions_.push_back(scanPos_);
        const bool reported = IsReportedStatus(trade->Order.Status);
        // Only the first trade of each kind raises its flag and reports a change; further ones add
        // rows only.
        if (reported ? !hasReported_ : !hasUnreported_) {
            (reported ? hasReported_ : hasUnreported_) = true;
            flagsChanged_ = true;
        }
    }
    return positions_.size() != before;
}

std::string TAETradeConfRows::Cell(int32_t col, int32_t row) const
{
    if (row == 0)
        return TradeConfColumnTitle(col);
    if (row < 1 || row > RowCount())
        return {};
    const TTradeLogData* trade = RecordAt(positions_[static_cast<size_t>(row - 1)]);
    if (!trade)
        return {};
    const TAccOrder& order = trade->Order;
    switch (col) {
    case tcReport:
        return order.Status == kTradeStatusReported ? GetLangText(txt::BlotterReported) : "";
    case tcInitiator:
        return ConfField16(order.Initiator);
    case tcId:
        return ConfField16(order.ProdCode);
    case tcBQty:
    case tcSQty:
        // A trade fills just one of the two quantity columns; the other side stays empty.
        if (order.BuySell != (col == tcBQty ? 'B' : 'S'))
            return {};
        return ScaledQtyStr(order.Qty, GetTradeClassMultiplierByCode(order.ProdCode));
    case tcTradePrc:
        return FormatPrice(order.Price, order.DecInPrice, GetProductTickByCode(order.ProdCode));
    case tcTime: {
        char text[32];
        return FormatTime(trade->Time, text, sizeof text);
    }
    case tcRef:
        return ConfField16(order.Ref) + ConfField16(order.Ref2);
    case tcTradeNo:
        return std::to_string(trade->TradeNo);
    case tcOrderNo:
        return order.OrderNo == 0 ? std::string() : std::to_string(order.OrderNo);
    case tcExtOrderNo:
        return FormatOrderId(order.ExtOrderNo);
    default:
        return {};
    }
}

int64_t TAETradeConfRows::TradeNoOfRow(int32_t row) const
{
    if (row < 1 || row > RowCount())
        return 0;
    const TTradeLogData* trade = RecordAt(positions_[static_cast<size_t>(row - 1)]);
    return trade ? trade->TradeNo : 0;
}

bool TAETradeConfRows::TakeFlagsChanged()
{
    const bool changed = flagsChanged_;
    flagsChanged_ = false;
    return changed;
}

std::vector<TTradeMark> TAETradeConfRows::Marks(TMarkKind kind, int64_t tradeNo) const
{
    std::vector<TTradeMark> marks;
    for (int32_t position : positions_) {
        const TTradeLogData* trade = RecordAt(position);
        // Listed is tested again because the list may hold another record at this position than
        // when it was scanned.
        if (!trade || !Listed(*trade) || (kind == TMarkKind::UnmarkOne && trade->TradeNo != tradeNo))
            continue;
        // 0 can stand for "send nothing" because no mark ever moves a trade to status 0.
        if (const uint8_t status = MarkedStatus(kind, trade->Order.Status); status != 0)
            marks.push_back({*trade, status});
    }
    return marks;
}
