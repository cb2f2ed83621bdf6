/*
 * Turns the account's live orders and the done-trade list into rows of text for the order report.
 * OrderSummaryRow and OrderHistoryRows look an order up in both lists, TradeDetailRows reads the
 * trades alone, and OrderReportChoices collects the numbers that can be asked for. A live order
 * supplies its own remaining quantity and price; one that has left the list is put together again
 * from its trades. Nothing is kept between calls: both lists are read afresh each time, and the
 * caller holds the index from which trade details continue.
 */
#include "orders/Orderhist.h"

#include "core/Kvttimer.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The ids stand in the order of the cells that OrderSummaryRow fills; moving one without the other
// puts values under the wrong header.
const std::array<TextId, kSummaryColumns> kSummaryCaptionIds = {
    txt::OrderReportOrderNo, txt::OrderReportId, txt::BuySellShort, txt::RemainQty,
    txt::BlotterOrderPrc,    txt::TradedQty,     txt::AvgTrdPrc};
// Same order as the cells pushed in OrderHistoryRows, for trade rows and the live row alike.
const std::array<TextId, kHistoryColumns> kHistoryCaptionIds = {
    txt::OrderReportTime, txt::OrderReportStatus, txt::OrderReportId,   txt::BuySellShort,
    txt::RemainQty,       txt::TradedQty,         txt::OrderReportPrice};
// Same order as the cells pushed in TradeDetailRows.
const std::array<TextId, kTradeDetailColumns> kTradeDetailCaptionIds = {
    txt::TradeLogInitiator, txt::TradeLogId,  txt::TradeLogBQty, txt::SQty,    txt::TradePrc,
    txt::TradeLogTime,      txt::TradeLogRef, txt::TradeNo,      txt::OrderNo, txt::TradeLogExtOrderNo};

namespace {

// Passed to OrderStatusText for the row of a done trade, in place of the status held in the
// trade's order record.
constexpr uint8_t kHistStatusTraded = 9;

std::string HistField(const char* field, size_t width)
{
    // strnlen stops at the field's width, so a text that fills the field without a closing zero is
    // read no further than its end.
    return std::string(field, strnlen(field, width));
}

std::string HistQty(int64_t qty, const char* code)
{
    return ScaledQtyStr(qty, GetTradeClassMultiplierByCode(code));
}

bool HistLiveOrder(int32_t orderNo, TAccOrder& order)
{
    // GetByKey returns 0 when the order is found; `order` is to be used only when this returns
    // true.
    return ClientAcc.AccOrderList && ClientAcc.AccOrderList->GetByKey(&orderNo, order) == 0;
}

template <typename Visit> void ForEachTradeOf(int32_t orderNo, int32_t from, Visit visit)
{
    if (!TradeLogList)
        return;
    // A negative start counts as 0, and one at or past the end visits nothing. The scan can't be
    // stopped by `visit`, so callers that have seen enough return early from each further call.
    for (int32_t i = std::max(from, 0); i < TradeLogList->Count(); ++i) {
        const TTradeLogData& trade = *TradeLogList->At(i);
        if (trade.Order.OrderNo == orderNo)
            visit(trade);
    }
}

std::string HistDateTimeText(int32_t time)
{
    char text[40];
    // The returned string has its own copy of the text, so the local buffer may end with the
    // function.
    return FormatDateTime(time, text, sizeof text);
}

} // namespace

bool OrderReportListsExist()
{
    return ClientAcc.AccOrderList != nullptr && TradeLogList != nullptr;
}

TSummaryRow OrderSummaryRow(int32_t orderNo)
{
    TSummaryRow row{};
    if (orderNo == 0 || !OrderReportListsExist())
        return row;
    TAccOrder order{};
    TAccOrder second{};
    bool twoLeg = false;
    // Without a live order, the product, side and price come from the first trade in the list, and
    // a later trade on the other side makes it a two-leg order.
    if (!HistLiveOrder(orderNo, order)) {
        bool first = true;
        // A blank order that carries only the number: if there are no trades either, the row shows
        // the number and a quantity of 0, with the other cells empty.
        order = TAccOrder{};
        order.OrderNo = orderNo;
        ForEachTradeOf(orderNo, 0, [&](const TTradeLogData& trade) {
            if (twoLeg)
                return;
            if (first) {
                order = trade.Order;
                // Order.Price in a trade is the price it was done at; Value551 gives the price
                // shown for the order. A trade at 10.00 with 995 there shows 9.95 as the order
                // price and 10.0000 as the average.
                order.Price = trade.Value551;
                // Nothing remains of an order that is no longer live; the quantity copied from the
                // trade is what was traded.
                order.Qty = 0;
                first = false;
            } else if (trade.Order.BuySell != order.BuySell) {
                // The first trade on the opposite side becomes the second leg, and the trades
                // after it are passed over.
                second = trade.Order;
                twoLeg = true;
            }
        });
    }
    int64_t traded = 0;
    int64_t value = 0;
    ForEachTradeOf(orderNo, 0, [&](const TTradeLogData& trade) {
        // Only the first leg counts in a two-leg order: 10 bought and 10 sold is a traded quantity
        // of 10, not 20.
        if (twoLeg && trade.Order.BuySell != order.BuySell)
            return;
        traded += trade.Order.Qty;
        // Widened before multiplying, since price times quantity can exceed 32 bits.
        value += static_cast<int64_t>(trade.Order.Price) * trade.Order.Qty;
    });
    row[0] = std::to_string(orderNo);
    if (twoLeg) {
        char text[240];
        // The precision of 16 bounds how much of each code is read, so a code without a closing
        // zero is not overrun.
        std::snprintf(text, sizeof text, "%.*s/%.*s", 16, order.ProdCode, 16, second.ProdCode);
        row[1] = text;
        std::snprintf(text, sizeof text, "%.100s/%.100s", SideTextUpper(order.BuySell),
                      SideTextUpper(second.BuySell));
        row[2] = text;
        row[3] = HistQty(0, order.ProdCode);
        row[4] = "-";
        row[5] = traded != 0 ? HistQty(traded, order.ProdCode) : std::string();
        // The two legs trade at prices of their own, so a dash takes the place of an average.
        row[6] = traded != 0 ? "-" : "";
        return row;
    }
    row[1] = HistField(order.ProdCode, sizeof order.ProdCode);
    row[2] = order.BuySell ? SideTextUpper(order.BuySell) : "";
    row[3] = HistQty(order.Qty, order.ProdCode);
    // A price of 0 is shown as an empty cell, not as 0.00.
    row[4] = order.Price != 0 ? FormatOrderPrice(order.Price, order.DecInPrice) : "";
    // Also guards the division below against a traded quantity of 0.
    if (traded != 0) {
        row[5] = HistQty(traded, order.ProdCode);
        char text[64];
        // The average weighs each price by its quantity and shows two decimals more than the
        // price: 100 at 10.00 and 50 at 10.10 make 1505.00 / 150 = 10.0333.
        std::snprintf(text, sizeof text, "%.*f", order.DecInPrice + 2,
                      Int64ToPrice(value, order.DecInPrice) / static_cast<double>(traded));
        row[6] = text;
    }
    return row;
}

std::vector<THistoryRow> OrderHistoryRows(int32_t orderNo)
{
    std::vector<THistoryRow> rows;
    if (!OrderReportListsExist())
        return rows;
    ForEachTradeOf(orderNo, 0, [&](const TTradeLogData& trade) {
        const TAccOrder& o = trade.Order;
        // A trade row leaves the remaining quantity empty and fills the traded one; the live row
        // does the opposite and has no time.
        rows.push_back({HistDateTimeText(trade.Time), OrderStatusText(kHistStatusTraded, o.Flags),
                        HistField(o.ProdCode, sizeof o.ProdCode), SideTextUpper(o.BuySell), "",
                        std::to_string(o.Qty), FormatOrderPrice(o.Price, o.DecInPrice)});
    });
    TAccOrder live{};
    // Added after the trades, so the present state of the order is the last row; a finished order
    // has no such row.
    if (HistLiveOrder(orderNo, live))
        rows.push_back({"", OrderStatusText(live.Status, live.Flags),
                        HistField(live.ProdCode, sizeof live.ProdCode), SideTextUpper(live.BuySell),
                        std::to_string(live.Qty), "", FormatOrderPrice(live.Price, live.DecInPrice)});
    return rows;
}

std::vector<TTradeDetailRow> TradeDetailRows(int32_t orderNo, int32_t from, int32_t* next)
{
    std::vector<TTradeDetailRow> rows;
    *next = TradeLogList ? TradeLogList->Count() : from;
    // `next` has been set by now, even for order number 0. `from` was passed by value, so a caller
    // may give the same variable for both.
    if (orderNo == 0)
        return rows;
    ForEachTradeOf(orderNo, from, [&](const TTradeLogData& trade) {
        const TAccOrder& o = trade.Order;
        const std::string qty = HistQty(o.Qty, o.ProdCode);
        char time[40];
        // The quantity goes into the buy or the sell column by side; a side other than 'B' or 'S'
        // leaves both empty.
        rows.push_back({HistField(o.Initiator, sizeof o.Initiator), HistField(o.ProdCode, sizeof o.ProdCode),
                        o.BuySell == 'B' ? qty : "", o.BuySell == 'S' ? qty : "",
                        FormatPrice(o.Price, o.DecInPrice, GetProductTickByCode(o.ProdCode)),
                        FormatTime(trade.Time, time, sizeof time),
                        HistField(o.Ref, sizeof o.Ref) + HistField(o.Ref2, sizeof o.Ref2),
                        std::to_string(trade.TradeNo), o.OrderNo != 0 ? std::to_string(o.OrderNo) : "",
                        FormatOrderId(o.ExtOrderNo)});
    });
    return rows;
}

std::vector<int32_t> OrderReportChoices(bool tradeDetails)
{
    std::vector<int32_t> numbers;
    auto add = [&numbers](int32_t number) {
        // Keeps the first place of each number: live orders 7 and 3 followed by trades of 7, 5 and
        // 5 give 7, 3, 5.
        if (number != 0 && std::find(numbers.begin(), numbers.end(), number) == numbers.end())
            numbers.push_back(number);
    };
    if (!tradeDetails && ClientAcc.AccOrderList)
        for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i)
            add(ClientAcc.AccOrderList->At(i)->OrderNo);
    if (TradeLogList)
        for (int32_t i = 0; i < TradeLogList->Count(); ++i)
            add(TradeLogList->At(i)->Order.OrderNo);
    return numbers;
}
