// The chart's orders: the references that tie orders to chart lines, and the
// controller's part, which turns the graph's requests into order requests of
// the current account and draws one sent order as the order detail.
#include "charts/Chartorders.h"

#include "charts/Newvqchart.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Pricetick.h"
#include "links/Updateacc.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

// Kept without the underscore, so that a bare "CHARTORDER" still counts as a chart order's
// reference and yields 0.
constexpr std::string_view kChartOrderPrefix = "CHARTORDER";
// The order's reference field.
constexpr size_t kReferenceSize = 16;

std::string Reference(const char* format, int32_t number)
{
    char text[32];
    std::snprintf(text, sizeof text, format, number);
    return std::string(text).substr(0, kReferenceSize);
}

} // namespace

std::string ChartOrderRef(int32_t lineNo)
{
    return Reference("CHARTORDER_%d", lineNo);
}

std::string ChangeOrderRef(int32_t detailNo)
{
    // The prefix leaves twelve characters, so a positive int32_t of up to ten digits is never cut.
    return Reference("COC_%d", detailNo);
}

int32_t ChartOrderNoOf(const std::string& reference)
{
    // Cutting to the field first leaves at most five digits after "CHARTORDER_", so the sum below
    // cannot overflow: "CHARTORDER_456789" reads as 45678.
    const std::string_view text = std::string_view(reference).substr(0, kReferenceSize);
    if (text.substr(0, kChartOrderPrefix.size()) != kChartOrderPrefix)
        return -1;
    // The number starts at the twelfth character, after "CHARTORDER_"; the
    // field leaves room for five digits.
    int32_t number = 0;
    // The min keeps the start inside the text. For a bare "CHARTORDER" the start would be 11 in a
    // text of 10, and substr would throw; with min it is 10, the loop has nothing to read and the
    // result is 0.
    for (const char c : text.substr(std::min(text.size(), kChartOrderPrefix.size() + 1))) {
        if (c < '0' || c > '9')
            break;
        number = number * 10 + (c - '0');
    }
    return number;
}

int32_t OrderLineStyle(int32_t status)
{
    switch (status) {
    case 1:
        return qm::kPenSolid;
    case 2:
        return qm::kPenDot;
    case 3:
        return qm::kPenDash;
    default:
        return qm::kPenDashDotDot;
    }
}

bool TChartOrderPort::HasAccount()
{
    return ClientAcc.AccNo[0] != 0;
}

int32_t TChartOrderPort::PlaceOrder(const std::string&, char, double, int32_t, const std::string&)
{
    // The refusal is negative, so it cannot be taken for a count of orders, where 0 means that
    // none was touched.
    return kChartOrderRefused;
}

int32_t TChartOrderPort::DeleteOrders(int32_t, const std::string&, const std::string&)
{
    return kChartOrderRefused;
}

int32_t TChartOrderPort::ChangeOrdersPrice(int32_t, const std::string&, const std::string&, double)
{
    return kChartOrderRefused;
}

int32_t TChartOrderPort::ActivateOrders(int32_t, const std::string&, const std::string&)
{
    return kChartOrderRefused;
}

bool TChartOrderPort::FindWorkingOrder(int32_t, const std::string&, const std::string&, TAccOrder&)
{
    return false;
}

int TChartOrderPort::FindSentOrder(int32_t orderNo, TAccOrder& order)
{
    if (!SentOrderList)
        return -1;
    TSentOrder sent{};
    const int rc = SentOrderList->GetByKey(&orderNo, sent);
    // The order is filled only when the list answers 0, so callers must test the result before
    // they read it.
    if (rc == 0)
        order = sent.Order;
    return rc;
}

void TChartOrderPort::ChangeOrder(const TAccOrder&) {}

void TChartOrderPort::ShowOrderChangeForm() {}

void TChartOrderPort::ShowMessage(const std::string& text, const std::string& caption)
{
    AppMessageBox(text.c_str(), caption.c_str(), kMbOk);
}

void TNewVQChart::AddChartOrder(char side, double price, int32_t qty, int32_t lineNo)
{
    // Checked here because the worker's answer is dropped below: without this test a user who is
    // not logged in would see nothing happen.
    if (!orders_->HasAccount()) {
        orders_->ShowMessage(GetLangText(txt::AccountNotLoggedIn), GetLangText(txt::ChartOrder));
        return;
    }
    // A refused order (unknown product, side or quantity) reaches no one: the
    // line keeps its boxes and the user may send again.
    orders_->PlaceOrder(ProdCode, side, price, qty, ChartOrderRef(lineNo));
}

int32_t TNewVQChart::DeleteChartOrder(int32_t orderNo, int32_t lineNo)
{
    // The count goes back to the caller, which needs it: with 0 no order was deleted and the line
    // can go at once, otherwise it waits for the order's own report.
    return orders_->DeleteOrders(orderNo, ProdCode, ChartOrderRef(lineNo));
}

int32_t TNewVQChart::ChangeOrderPrice(int32_t orderNo, int32_t detailNo, double price)
{
    // The answer decides whether a dragged detail stays at its new price, so it must reach the
    // caller unchanged.
    return orders_->ChangeOrdersPrice(orderNo, ProdCode, ChangeOrderRef(detailNo), price);
}

void TNewVQChart::ActivateChartOrder(int32_t orderNo, int32_t lineNo)
{
    orders_->ActivateOrders(orderNo, ProdCode, ChartOrderRef(lineNo));
}

void TNewVQChart::UpdateChartOrder(int32_t change, int32_t orderNo, const std::string& reference,
                                   int32_t status, int32_t qty)
{
    // The graph changes the line first and the repaint follows, so that the chart shows the new
    // state.
    Graph->UpdateChartOrder(change, orderNo, reference, status, qty);
    Refresh(false);
}

int TNewVQChart::FindOrder(int32_t orderNo, TAccOrder& order)
{
    return orders_->FindSentOrder(orderNo, order);
}

void TNewVQChart::AddOrderLine(int32_t orderNo)
{
    TAccOrder order{};
    // FindOrder stands last because it fills the order used below. When one of the tests fails,
    // the chart keeps the detail it has.
    if (ProdCode.empty() || !Graph->BaseChartAdded || !orders_->HasAccount() ||
        FindOrder(orderNo, order) != 0)
        return;
    // Captures the order by reference, so each price is scaled with the decimals of the order just
    // found and not with those of the chart.
    const auto price = [&order](int32_t value) { return IntToPrice(value, order.DecInPrice, false); };
    fmOrderDetail detail{};
    detail.price = price(order.Price);
    detail.color = 255;
    detail.width = 1;
    detail.penStyle = OrderLineStyle(order.Status);
    detail.count = order.Qty;
    detail.side = order.BuySell;
    detail.orderKey = order.OrderNo;
    detail.kind = order.CondType;
    detail.flag = static_cast<uint8_t>(order.StopType);
    detail.stopPrice = price(order.StopPrice);
    // The field names cross over: UpPrice and DownPrice are the triggers, while UpLevel and
    // DownLevel are the prices. Swapping them would draw the levels in each other's place.
    detail.upperTrigger = price(order.UpPrice);
    detail.upperPrice = price(order.UpLevel);
    detail.lowerTrigger = price(order.DownPrice);
    detail.lowerPrice = price(order.DownLevel);
    detail.updateCode = order.Status;
    // An order with an extended condition is shown but cannot be picked up and dragged.
    detail.noSelect = HasExtendedCondition(order) ? 1 : 0;
    if (Graph->AddOrderDetail(0, detail) == 0)
        Refresh(false);
}

void TNewVQChart::ShowBuySell(bool on)
{
    Graph->Graph.tradeButtons = on ? 1 : 0;
    Graph->ShowBuySell(on);
    if (on)
        ResetMarkers(false);
    Refresh(false);
}

void TNewVQChart::ChangeTakenOrder()
{
    const fmGraph& graph = Graph->Graph;
    const int32_t taken = Graph->SelectedOrderLine;
    // Order lines are looked up in the first sub-window only, and the selected index is checked
    // against the list before it is used.
    if (graph.subwinCount < 1 || taken < 0 || taken >= graph.subwins[0].orderLines.count)
        return;
    // A copy, not a reference: the key is needed again after the dialog, when the list may have
    // changed.
    const fmOrderLine line = graph.subwins[0].orderLines.items[taken];
    const std::string reference = ChartOrderRef(line.chartOrderNo);
    TAccOrder order{};
    if (!orders_->FindWorkingOrder(line.orderKey, ProdCode, reference, order))
        return;
    // The dialog returns nothing, so the order is looked up a second time afterwards. If it has
    // gone, or its price is 0, the line stays where it is.
    orders_->ChangeOrder(order);
    // The dialog may have changed the price: the line shows the order's own.
    if (orders_->FindWorkingOrder(line.orderKey, ProdCode, reference, order) && order.Price != 0)
        Graph->SetOrderLinePrice(IntToPrice(order.Price, Decimals, false));
    Refresh(false);
}
