// Trading from the chart widget against the loopback broker: a line made
// with the buy button sends its order with the line's reference from its
// send box, the working order's update lands on the line, dragging the
// order's detail changes its price, and erasing the line cancels the order,
// whose deletion then takes the line away.
#include "charts/ui/Chartwidget.h"

#include "charts/Chartportkit.h"
#include "strategy/Scriptworkers.h"
#include "tests/gui/Ordersim.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

namespace {

constexpr time_t kTen = 1765677600; // 2025-12-14 10:00:00 in Hong Kong
constexpr int32_t kBars = 60;

// The chart's orders over the strategies' order workers, as the program
// gives them to its charts.
class WorkerPort final : public TChartOrderPort {
  public:
    int32_t PlaceOrder(const std::string& code, char side, double price, int32_t qty,
                       const std::string& ref) override
    {
        return ::PlaceOrder(code.c_str(), side, price, qty, ref.c_str(), false);
    }
    int32_t DeleteOrders(int32_t orderNo, const std::string& code, const std::string& ref) override
    {
        return DeleteOrdersBy(orderNo, code.c_str(), ref.c_str());
    }
    int32_t ChangeOrdersPrice(int32_t orderNo, const std::string& code, const std::string& ref,
                              double price) override
    {
        return ChangeOrdersPriceBy(orderNo, code.c_str(), ref.c_str(), price);
    }
};

// Passes the order changes of HSIF6 to the chart.
struct TChartOrderChanges : TUpdateAccHost {
    void OrderChanged(uint8_t action, const TAccOrder& order) override
    {
        if (std::strncmp(order.ProdCode, "HSIF6", sizeof order.ProdCode) == 0)
            chart->UpdateChartOrder(action, order.OrderNo,
                                    std::string(order.Ref, strnlen(order.Ref, sizeof order.Ref)),
                                    order.Status, order.Qty);
    }

    TNewVQChart* chart = nullptr;
};

class ChartOrderSim : public qm::test::OrderSimTest {
  protected:
    qm::SeamToken updateAccToken_;
    void SetUp() override
    {
        OrderSimTest::SetUp();
        if (HasFatalFailure())
            return;
        widget_ = new TChartWidget(std::make_unique<qm::test::NoChartPort>(), &window_);
        window_.resize(900, 560);
        widget_->setGeometry(0, 0, 900, 560);
        window_.show();
        widget_->show();
        TNewVQChart& chart = widget_->Chart();
        chart.SetOrderPort(std::make_unique<WorkerPort>());
        // One-minute bars of the future between 19950 and 20100.
        fmBars bars{};
        ASSERT_EQ(fmAllocBars(&bars, kBars), 0);
        ASSERT_EQ(fmReSizeBars(&bars, kBars), 0);
        for (int32_t i = 0; i < kBars; ++i) {
            bars.date.data[i] = ChartTimeToDate(kTen + 60 * i);
            bars.open.data[i] = bars.close.data[i] = 20050;
            bars.high.data[i] = 20100;
            bars.low.data[i] = 19950;
            bars.volume.data[i] = 10;
        }
        chart.Graph->Decimals = 0;
        chart.Graph->PriceStep = 1;
        chart.SetBars(bars);
        fmFreeBars(&bars);
        chart.ProdCode = "HSIF6";
        // Wide bars: the empty bars right of the last one hold the lines' boxes.
        chart.Graph->Graph.barSpacing = 25;
        chart.ShowBuySell(true);
        // The chart windows pass the account's order changes of their product.
        orders_.chart = &chart;
        updateAccToken_ = UpdateAccHost.Install(orders_);
        widget_->grab();
    }
    void TearDown() override
    {
        updateAccToken_.Release();
        OrderSimTest::TearDown();
    }

    TNewVQChartGraph& Graph() { return *widget_->Chart().Graph; }
    const fmItemList<fmOrderLine>& Lines() { return Graph().Graph.subwins[0].orderLines; }
    // The widget pixel of a bar and price; bars from kBars on are empty.
    QPoint At(double bar, double price)
    {
        int32_t x = 0, y = 0;
        fmGraphGetXYpos(&Graph().Graph, 0, 0, bar, price, &x, &y);
        return {x, y};
    }
    static QPoint Centre(const fmRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    void Mouse(QEvent::Type type, QPoint at)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), QPointF(widget_->mapToGlobal(at)), Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(widget_, &event);
    }
    void Click(QPoint at)
    {
        Mouse(QEvent::MouseButtonPress, at);
        Mouse(QEvent::MouseButtonRelease, at);
        widget_->grab();
    }
    const TAccOrder* Order(int32_t orderNo) { return ListedOrder(orderNo); }

    QWidget window_;
    TChartWidget* widget_ = nullptr;
    TChartOrderChanges orders_;
};

TEST_F(ChartOrderSim, AChartOrderIsSentRepricedByDragAndCancelledFromItsLine)
{
    Click(Centre(Graph().Graph.rcBuyButton));
    Mouse(QEvent::MouseMove, At(kBars + 1, 20000));
    Click(At(kBars + 1, 20000));
    ASSERT_EQ(Lines().count, 1);
    ASSERT_EQ(Lines().items[0].kind, kLineReady);
    const int32_t lineNo = Lines().items[0].chartOrderNo;

    Click(Centre(Lines().items[0].rcTriggerBox));
    ASSERT_TRUE(PollUntil([] { return NewestOrderNo() != 0; }));
    const int32_t orderNo = NewestOrderNo();
    const TAccOrder& order = *Order(orderNo);
    EXPECT_EQ(std::string(order.Ref, strnlen(order.Ref, sizeof order.Ref)), ChartOrderRef(lineNo));
    EXPECT_EQ(order.BuySell, 'B');
    EXPECT_EQ(order.Price, 20000);
    EXPECT_EQ(order.Qty, OrderRequest.MaxSnapQty);
    EXPECT_EQ(Lines().items[0].kind, kLineWorking);
    EXPECT_EQ(Lines().items[0].orderKey, orderNo);

    // The order's detail, grabbed just above the line, dragged 10 lower.
    widget_->Chart().AddOrderLine(orderNo);
    widget_->grab();
    ASSERT_EQ(Graph().Graph.subwins[0].orderDetails.count, 1);
    const QPoint grab = At(kBars + 1, 20000) - QPoint(0, 4);
    Mouse(QEvent::MouseButtonPress, grab);
    Mouse(QEvent::MouseMove, At(kBars + 1, 19995));
    Mouse(QEvent::MouseMove, At(kBars + 1, 19990));
    Mouse(QEvent::MouseButtonRelease, At(kBars + 1, 19990));
    ASSERT_TRUE(PollUntil([&] { return Order(orderNo)->Price == 19990; }));

    // Erased, the line cancels its order and goes with the order's removal
    // (an update of kind 3 with the status deleted).
    widget_->grab();
    Click(At(kBars + 1, 20000));
    ASSERT_EQ(Graph().SelectedKind, kSelectOrderLine);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(widget_, &del);
    ASSERT_TRUE(PollUntil([&] { return Order(orderNo) == nullptr; }));
    EXPECT_EQ(Lines().count, 0);
}

} // namespace
