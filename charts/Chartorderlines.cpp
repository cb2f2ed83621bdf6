// The order lines and the order detail of the price sub-window: their
// numbers, the buy and sell buttons, the pointer on lines and details, and
// what the account's order changes do to the lines.
#include "charts/Chartorders.h"
#include "charts/Newvqchartgraph.h"

#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "ta/Fmstats.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// Order lines and details live in the price sub-window.
constexpr int32_t kTradingSubwin = 0;
constexpr int32_t kBuyLineColor = 0xFF0000;
constexpr int32_t kSellLineColor = 0x0000FF;
// Order statuses and changes of the account's order list.
constexpr int32_t kStatusWorking = 1;
constexpr int32_t kStatusInactive = 2;
constexpr int32_t kStatusPartTraded = 8;
constexpr int32_t kStatusTraded = 9;
constexpr int32_t kStatusDeleted = 10;
constexpr int32_t kChangeInserted = 1;
constexpr int32_t kChangeUpdated = 2;
constexpr int32_t kChangeRemoved = 3;
// Condition type of an OCO order.
constexpr int32_t kConditionOco = 4;

// The next number of an order line or detail, for every chart of the program.
int32_t gNextOrderMarkNo = 1;

bool IsBuySide(char side)
{
    return side == 'B' || side == 'b';
}

// The text in a fixed field, cut at a whole character.
template <size_t N> void CopyWord(char (&field)[N], const char* text)
{
    // At most N - 1 bytes are copied, leaving room for the closing zero.
    const size_t length = std::strlen(text);
    size_t n = std::min(length, N - 1);
    // Steps back over UTF-8 continuation bytes when the text is cut. With a field of 4 and "a€b"
    // (5 bytes), n starts at 3 inside the euro sign and falls to 1, so only "a" is kept. A text
    // that fits is not touched, as n equals length.
    while (n > 0 && n < length && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(field, text, n);
    field[n] = 0;
}

// The millisecond tick count a traded line is stamped with.
int32_t TickCountMs()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Only the low 32 bits are kept, so the count wraps after about 49.7 days and may be negative.
    return static_cast<int32_t>(static_cast<uint32_t>(ms.count()));
}

} // namespace

// Hands out the number that ties a line to its order: it travels with the order's reference and
// lets UpdateChartOrder find the line again. The counter is shared by the graphs, while the search
// for a number in use covers only this graph's order lines.
int32_t TNewVQChartGraph::NextOrderMarkNo() const
{
    const auto inUse = [this](int32_t n) {
        for (int32_t sub = 0; sub < Graph.subwinCount; ++sub) {
            const fmItemList<fmOrderLine>& lines = Graph.subwins[sub].orderLines;
            for (int32_t i = 0; i < lines.count; ++i)
                if (lines.items[i].chartOrderNo == n)
                    return true;
        }
        return false;
    };
    int32_t n = gNextOrderMarkNo;
    // One full round at most, wrapping from kChartOrderNoMax to 1. If every number is taken, the
    // last one tried is returned.
    for (int32_t tries = 0; tries < kChartOrderNoMax; ++tries) {
        n = gNextOrderMarkNo;
        gNextOrderMarkNo = n >= kChartOrderNoMax ? 1 : n + 1;
        if (!inUse(n))
            break;
    }
    return n;
}

int TNewVQChartGraph::AddOrderLine(int32_t subwin, double price, int32_t color, int32_t width,
                                   int32_t penStyle, int32_t boxCount, char side)
{
    const int32_t rc = fmGraphOrderLineAdd(&Graph, subwin, -1, 0, price, color, width, penStyle, 0, boxCount,
                                           side, NextOrderMarkNo(), 0);
    if (rc != 0) {
        fmErrMessageBox(rc, "Error in fmGraphLineAdd");
        return rc;
    }
    // The new line is the last of the list; PressOrderMarks and FollowNewOrderLine rely on that to
    // find the line being placed.
    return Graph.subwins[subwin].orderLines.count - 1;
}

// Copies the fields of d into a new detail but gives it a fresh number; the seqNo in d is not
// used.
int TNewVQChartGraph::AddOrderDetail(int32_t subwin, const fmOrderDetail& d)
{
    const int32_t rc =
        fmGraphOrderAdd(&Graph, subwin, -1, d.chart, d.price, d.color, d.width, d.penStyle, d.selected,
                        d.count, d.side, NextOrderMarkNo(), d.orderKey, d.kind, d.flag, d.stopPrice,
                        d.upperTrigger, d.upperPrice, d.lowerTrigger, d.lowerPrice, d.updateCode, d.noSelect);
    if (rc != 0)
        fmErrMessageBox(rc, "Error in fmGraphLineAdd");
    return rc;
}

// If the removal fails, the selection is left alone, since the indexes have not moved.
void TNewVQChartGraph::RemoveOrderLine(int32_t index)
{
    if (Graph.subwinCount <= kTradingSubwin || fmGraphOrderLineRemove(&Graph, kTradingSubwin, index) != 0)
        return;
    // The taken line's index must keep naming that line: erasing it cancels
    // its orders.
    if (SelectedOrderLine == index) {
        SelectedOrderLine = -1;
        if (SelectedKind == kSelectOrderLine)
            SelectedKind = -1;
    } else if (SelectedOrderLine > index) {
        --SelectedOrderLine;
    }
}

void TNewVQChartGraph::RemoveAllOrderLines()
{
    if (Graph.subwinCount > kTradingSubwin)
        for (int32_t i = Graph.subwins[kTradingSubwin].orderLines.count - 1; i >= 0; --i)
            RemoveOrderLine(i);
    // Without lines there is nothing to follow the pointer, so the mode must not stay on a new
    // line.
    OrderLineMode = kOrderLineIdle;
}

// Carries an order report over to its line. Working and part-traded orders refresh the quantity, a
// traded one leaves its line on the chart marked as traded, and a deleted or removed one takes the
// line away. Reports that match no line are ignored.
void TNewVQChartGraph::UpdateChartOrder(int32_t change, int32_t orderNo, const std::string& reference,
                                        int32_t status, int32_t qty)
{
    const int32_t lineNo = ChartOrderNoOf(reference);
    const bool known = change == kChangeInserted || change == kChangeUpdated || change == kChangeRemoved;
    // At least one key is needed: a line number from the reference or a positive order number.
    if (!known || (lineNo < 0 && orderNo <= 0) || !Graph.tradeButtons ||
        Graph.subwinCount <= kTradingSubwin || Graph.subwins[kTradingSubwin].charts.count < 1)
        return;
    fmItemList<fmOrderLine>& lines = Graph.subwins[kTradingSubwin].orderLines;
    int32_t found = -1;
    // The first line that matches either key wins. An order number of 0 matches nothing, so lines
    // that have no order yet are not hit by mistake.
    for (int32_t i = 0; i < lines.count && found < 0; ++i)
        if ((lineNo >= 0 && lines.items[i].chartOrderNo == lineNo) ||
            (orderNo > 0 && lines.items[i].orderKey == orderNo))
            found = i;
    if (found < 0)
        return;
    fmOrderLine& line = lines.items[found];
    // The trade link inserts a new order with its first state and reports a
    // deleted one as updated: an order that traded or was deleted has ended
    // whichever change reports it.
    const bool ended = change == kChangeRemoved || status == kStatusTraded || status == kStatusDeleted;
    if (!ended) {
        if (status == kStatusWorking || status == kStatusPartTraded) {
            line.qty = qty;
            // Remembered so that later reports find the line by order number even if their
            // reference carries no line number.
            line.orderKey = orderNo;
            line.kind = status == kStatusWorking ? kLineWorking : kLinePartTraded;
        } else if (status == kStatusInactive && line.state == kLineAwaitsActivation) {
            // Cleared before the callback, so that a further inactive report does not ask for the
            // activation twice.
            line.state = 0;
            if (OnActivateChartOrder)
                OnActivateChartOrder(line.orderKey, lineNo);
        }
        return;
    }
    // The status is tested ahead of the change: an order reported as removed but traded still
    // keeps its line, marked as traded.
    if (status == kStatusTraded) {
        line.qty = 0;
        line.kind = kLineTraded;
        // The tick count takes the place of the line's number, which NextOrderMarkNo may then give
        // out again.
        line.chartOrderNo = TickCountMs();
        OrderLinesChanged = true;
    } else {
        RemoveOrderLine(found);
    }
}

// Switched on, it widens the price range to take in the visible bars; switched off, it removes the
// order lines and returns the chart to automatic scaling.
void TNewVQChartGraph::ShowBuySell(bool on)
{
    if (Graph.subwinCount <= kTradingSubwin || Graph.subwins[kTradingSubwin].charts.count < 1)
        return;
    fmChart& base = Graph.subwins[kTradingSubwin].charts.items[0];
    if (!on) {
        RemoveAllOrderLines();
        base.minValue = base.maxValue = 0;
        base.autoMin = base.autoMax = 1;
        return;
    }
    // The visible range is held to existing bars, as the view may reach beyond either end. Without
    // bars or statistics the scale stays as it was.
    double lowest = 0, highest = 0;
    if (Bars.size <= 0 || fmBarStats(&Bars, &lowest, &highest, std::max(0, Graph.firstBar),
                                     std::min(Graph.lastBar, Bars.size - 1)) != 0)
        return;
    // The range can only grow here: 95 to 105 with visible bars from 93 to 104 becomes 93 to 105.
    base.minValue = std::min(base.minValue, lowest);
    base.maxValue = std::max(base.maxValue, highest);
}

// Moves the line last taken by SelectOrderMark. A price of 0 or one below the chart's minimum is
// ignored, and the line keeps its place.
void TNewVQChartGraph::SetOrderLinePrice(double price)
{
    if (Bars.size <= 0 || !BaseChartAdded || Graph.subwinCount <= kTradingSubwin)
        return;
    fmSubwin& w = Graph.subwins[kTradingSubwin];
    if (SelectedOrderLine < 0 || SelectedOrderLine >= w.orderLines.count || w.charts.count < 1)
        return;
    fmOrderLine& line = w.orderLines.items[SelectedOrderLine];
    if (price != line.price && price != 0 && price >= w.charts.items[0].minValue)
        line.price = price;
}

// The graph holds its own copies of these words, so this must run again whenever GetLangText would
// return others.
void TNewVQChartGraph::RefreshTradingWords()
{
    CopyWord(Graph.buyText, GetLangText(txt::BuyLetter));
    CopyWord(Graph.sellText, GetLangText(txt::SellLetter));
    CopyWord(Graph.triggerText, GetLangText(txt::SentLetter));
    CopyWord(Graph.deleteText, GetLangText(txt::ChartOrderDel));
    CopyWord(Graph.tradedText, GetLangText(txt::OrderListTraded));
    // The position in this array is the index in Graph.orderWords, so the order of the entries
    // matters.
    constexpr TextId kOrderWordIds[8] = {txt::Limit, txt::StopOrder,     txt::Oco,         txt::Bull,
                                         txt::Bear,  txt::StopLossShort, txt::ProfitShort, txt::LossShort};
    for (int32_t i = 0; i < 8; ++i)
        CopyWord(Graph.orderWords[i], GetLangText(kOrderWordIds[i]));
    Graph.buttonQty = OrderRequest.MaxSnapQty;
}

// Handles a press for the trading marks, returning 0 when it was used and -1 when MouseDown should
// go on. A buy or sell button creates a line that follows the pointer, the next press places it,
// and from then on its boxes react.
int TNewVQChartGraph::PressOrderMarks(const fmXYInfo& info)
{
    const bool following = OrderLineMode == kOrderLineNewBuy || OrderLineMode == kOrderLineNewSell;
    if (info.kind == fmObjBuyButton || info.kind == fmObjSellButton) {
        const bool buy = info.kind == fmObjBuyButton;
        const int32_t mode = buy ? kOrderLineNewBuy : kOrderLineNewSell;
        const int32_t lines = Graph.subwins[kTradingSubwin].orderLines.count;
        // Pressing the same button again keeps the line that is already following.
        if (OrderLineMode == mode && lines > 0)
            return 0;
        // Changing sides drops the unplaced line first; it is the last of the list.
        if (following && lines > 0)
            RemoveOrderLine(lines - 1);
        if (AddOrderLine(info.subwin, info.rightValue, buy ? kBuyLineColor : kSellLineColor, 1,
                         qm::kPenDashDotDot, OrderRequest.MaxSnapQty, buy ? 'B' : 'S') >= 0)
            OrderLineMode = mode;
        // The press counts as used even if no line could be added, so no drawing tool starts under
        // the button.
        return 0;
    }
    // Wherever it lands, any press off the two buttons ends the following.
    if (following) {
        // The line stays where it was placed and shows its send, delete and
        // count boxes.
        fmItemList<fmOrderLine>& lines = Graph.subwins[kTradingSubwin].orderLines;
        OrderLineMode = kOrderLineIdle;
        if (lines.count > 0) {
            lines.items[lines.count - 1].kind = kLineReady;
            if (OnOrderLinePlaced)
                OnOrderLinePlaced();
        }
        return 0;
    }
    // The box kind alone is not enough: the index is checked against the present lines before one
    // is accessed.
    const bool box =
        info.kind == fmObjTriggerBox || info.kind == fmObjDeleteBox || info.kind == fmObjCountBox;
    if (!box || info.subwin != kTradingSubwin || info.index < 0 ||
        info.index >= Graph.subwins[kTradingSubwin].orderLines.count)
        return -1;
    fmOrderLine& line = Graph.subwins[kTradingSubwin].orderLines.items[info.index];
    if (info.kind == fmObjTriggerBox) {
        // A traded line's box only says so: it sends nothing.
        if (line.kind == kLineReady && OnAddChartOrder)
            OnAddChartOrder(line.side, TruncateToPriceStep(line.price), line.boxCount, line.chartOrderNo);
    } else if (info.kind == fmObjDeleteBox) {
        // A result below 1 means that no order is being deleted, so the line goes at once.
        // Otherwise it stays until UpdateChartOrder reports the end of its order.
        const int32_t deleted = OnDeleteChartOrder ? OnDeleteChartOrder(line.orderKey, line.chartOrderNo) : 0;
        if (deleted < 1)
            RemoveOrderLine(info.index);
    } else if (line.kind == kLineReady && OnAskOrderVolume) {
        // Text that is not a number makes atoi return 0, so "abc" and "-5" both become 1, while
        // "12" stays 12.
        std::string text;
        if (OnAskOrderVolume(text))
            line.boxCount = std::max(1, std::atoi(text.c_str()));
    }
    return 0;
}

// Keeps the line being placed at the pointer's price while MouseMoved reports moves.
void TNewVQChartGraph::FollowNewOrderLine(const fmXYInfo& info)
{
    // Values of the other sub-windows are not prices.
    if (info.subwin != kTradingSubwin)
        return;
    // A value of 0 or below the chart's minimum leaves the line at its last good price.
    fmSubwin& w = Graph.subwins[kTradingSubwin];
    const double value = info.rightValue;
    if (w.orderLines.count > 0 && w.charts.count > 0 && value != 0 && value >= w.charts.items[0].minValue)
        w.orderLines.items[w.orderLines.count - 1].price = value;
}

// Takes an order line or arms the drag of an order detail. The caller must pass an existing
// sub-window, and it must set SelectedSubwin and SelectedIndex, which DragOrderDetail uses and
// this method does not fill.
int TNewVQChartGraph::SelectOrderMark(const fmXYInfo& info)
{
    if (info.kind == fmObjOrderLine) {
        SelectedKind = kSelectOrderLine;
        OrderLineMode = kOrderLineTaken;
        SelectedOrderLine = info.index;
        return 0;
    }
    const fmItemList<fmOrderDetail>& details = Graph.subwins[info.subwin].orderDetails;
    if (info.index < 0 || info.index >= details.count || details.items[info.index].noSelect == 1)
        return -1;
    SelectedKind = kSelectOrderDetail;
    moving_ = true;
    // Stays false until a drag is accepted, so a plain click on a detail does not ask for a price
    // change.
    orderDetailMoved_ = false;
    pressValue_ = info.rightValue;
    return 0;
}

// Gives the detail the pointer's price, but only on the chart: the order itself is not touched
// until DropOrderDetail.
void TNewVQChartGraph::DragOrderDetail(const fmXYInfo& info)
{
    if (SelectedSubwin < 0 || SelectedSubwin >= Graph.subwinCount || info.subwin != SelectedSubwin)
        return;
    fmItemList<fmOrderDetail>& details = Graph.subwins[SelectedSubwin].orderDetails;
    if (SelectedIndex < 0 || SelectedIndex >= details.count)
        return;
    fmOrderDetail& detail = details.items[SelectedIndex];
    const double value = info.rightValue;
    const fmSubwin& price = Graph.subwins[kTradingSubwin];
    bool refused = value <= 0 || (price.charts.count > 0 && value < price.charts.items[0].minValue);
    // An OCO detail must not be dragged past its trigger. A buy with an upper trigger of 105 may
    // go to 105 but not to 106; a sell is bounded by the lower trigger in the same way.
    if (detail.kind == kConditionOco)
        refused |= IsBuySide(detail.side) ? value > detail.upperTrigger : value < detail.lowerTrigger;
    if (refused) {
        // The owner is told of the refused position, and this method leaves the price as it was.
        if (OnOrderLineNotify)
            OnOrderLineNotify(detail.orderKey);
        return;
    }
    detail.price = value;
    pressValue_ = value;
    orderDetailMoved_ = true;
}

// Ends the drag of an order detail and asks for the order's price to be changed. It returns true
// only if it handled the release; on false the drag state is left for MouseUp to clear.
bool TNewVQChartGraph::DropOrderDetail()
{
    if (!moving_ || SelectedKind != kSelectOrderDetail || !orderDetailMoved_ || SelectedSubwin < 0 ||
        SelectedSubwin >= Graph.subwinCount)
        return false;
    // Released where the pointer last moved: on the detail it dragged there.
    fmXYInfo info{};
    fmGraphGetXYinfo(&Graph, nullptr, crossX_, crossY_, &info);
    if (info.kind != fmObjOrderDetail)
        return false;
    fmItemList<fmOrderDetail>& details = Graph.subwins[SelectedSubwin].orderDetails;
    if (SelectedIndex < 0 || SelectedIndex >= details.count)
        return false;
    fmOrderDetail& detail = details.items[SelectedIndex];
    detail.selected = 0;
    // The numbers and the price are copied out before the callbacks, which may change the list
    // that detail refers to.
    const int32_t orderNo = detail.orderKey;
    const int32_t detailNo = detail.seqNo;
    const double price = TruncateToPriceStep(detail.price);
    // The drag ends before the callback, so moves that arrive while it runs no longer shift the
    // detail.
    moving_ = resizing_ = false;
    SelectedKind = -1;
    // Without a callback the result is 0, which is treated like a refused change.
    const int32_t changed = OnChangeOrderPrice ? OnChangeOrderPrice(orderNo, detailNo, price) : 0;
    // Nothing changed: the detail goes back to its order's price.
    if (changed < 1 && OnOrderLineNotify)
        OnOrderLineNotify(orderNo);
    return true;
}
