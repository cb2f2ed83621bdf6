// The order chart against the loopback broker: a resting order shows as its
// marker and quantity bar, a fill steps the position staircase, dragging the
// marker with the mouse hands the moved order to the change form, and
// without the order-chart right the window stays empty.
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "core/Rights.h"
#include "links/Clientlog.h"
#include "orders/Orderchart.h"
#include "orders/ui/Orderchart.h"
#include "orders/ui/Orderentry3.h"
#include "platform/chart/Serieschart.h"
#include "services/Shareddlgs.h"
#include "shell/ui/Shareddlghost.h"
#include "shell/ui/Windowfactory.h"
#include "tests/gui/Ordersim.h"

namespace {

// Keeps each order the chart hands to the change form.
class ChangeRecorder final : public TOrderDialogs {
  public:
    // Holds a reference, so the fixture reads the orders straight from its own vector, which must
    // outlive the last call made here.
    explicit ChangeRecorder(std::vector<TAccOrder>& handed) : handed_(handed) {}
    void ShowChangeForOrder(const TAccOrder& order) override { handed_.push_back(order); }

  private:
    std::vector<TAccOrder>& handed_;
};

class OrderChartWindow : public qm::test::OrderSimTest {
  protected:
    qm::Installation installed_;
    void SetUp() override
    {
        OrderSimTest::SetUp();
        if (HasFatalFailure())
            return;
        // Granted before the chart is made; the test that needs the chart refused takes the right
        // away again later.
        SetRight(Right::OrderChart, true);
        InstallSharedDialogHost(installed_);
        // Stands in for the change dialog: a finished drag ends as an entry in handed_, and no
        // change is sent to the broker.
        installed_.Install<ChangeRecorder>(OrderDialogs, handed_);
        chart_ = new TfrmOrderChart;
        // The drag tests turn prices into pixels, so the chart needs a fixed size and a finished
        // layout, which the event round below lets it complete.
        chart_->resize(640, 480);
        chart_->Show();
        QCoreApplication::processEvents();
        // The chart reads the lists first and their update flags are cleared afterwards; the other
        // way round it would refresh with the flags already gone. A list that does not exist yet
        // is passed over.
        afterPoll_ = [this] {
            chart_->RefreshData();
            for (TBaseUpdatedList* list : std::initializer_list<TBaseUpdatedList*>{
                     ClientAcc.AccOrderList.get(), ClientAcc.AccPosList.get(), TradeLogList.get(),
                     PriceList.get()})
                if (list)
                    list->ClearAllFlags();
        };
    }
    void TearDown() override
    {
        // The hook calls into chart_, so it is dropped before the chart is deleted. A test may
        // have set chart_ to null by then, which delete accepts.
        afterPoll_ = nullptr;
        delete chart_;
        OrderSimTest::TearDown();
    }
    int32_t Place(char side, int32_t qty, int32_t price)
    {
        TAccOrder order{};
        qm::CopyCode(order.ProdCode, "HSIF6");
        order.BuySell = side;
        order.Qty = qty;
        order.Price = price;
        // The broker's own count tells a new order from the earlier ones, so Place can be called
        // again in the same test.
        const size_t before = BrokerOrders().size();
        EXPECT_EQ(AddReq(kReqAddOrder, ClientAcc.AccNo, order, 0, 0, nullptr, 0), 0);
        // Listed while it works; a filled one has left the list by then.
        EXPECT_TRUE(PollUntil([this, before] {
            const auto& orders = BrokerOrders();
            if (orders.size() <= before)
                return false;
            // The map is sorted by its key, so its last entry is the newest order as long as the
            // keys rise. Status 9 ends the wait for an order that is no longer in the list.
            const qm::sim::SimOrder& newest = orders.rbegin()->second;
            return ListedOrder(newest.orderNo) != nullptr || newest.status == 9;
        }));
        return BrokerOrders().rbegin()->second.orderNo;
    }
    const std::map<int32_t, qm::sim::SimOrder>& BrokerOrders() const
    {
        // Reads the broker's side of the account, not the client's copy, and returns a reference
        // that shows later orders too.
        return server_->Logic().Accounts().Book("ACC1")->orders;
    }
    const qm::chart::Series& OrderSeries(int index) const { return chart_->ChartOrder->SeriesAt(index); }

    TfrmOrderChart* chart_ = nullptr;
    std::vector<TAccOrder> handed_;
};

TEST_F(OrderChartWindow, ARestingOrderShowsAsItsMarkerAndDraggingItOpensTheChange)
{
    // A buy at 20000 lies under the last price of 20150, so it rests and the chart has a working
    // order to mark.
    const int32_t orderNo = Place('B', 3, 20000);
    chart_->ChangeProduct("HSIF6");
    EXPECT_EQ(chart_->Caption(), QStringLiteral("Order Chart - HSIF6"));
    ASSERT_EQ(OrderSeries(TfrmOrderChart::serPrice).points.size(), 1u);
    // Taken by value: the drag moves the point in the series, while the test still needs the place
    // where it began.
    const qm::chart::Point marker = OrderSeries(TfrmOrderChart::serPrice).points[0];
    EXPECT_EQ(marker.y, 20000);
    EXPECT_EQ(marker.marker, qm::orderchart::kBuy);
    EXPECT_EQ(marker.label, std::to_string(orderNo));
    ASSERT_EQ(OrderSeries(TfrmOrderChart::serQty).points.size(), 1u);
    EXPECT_EQ(OrderSeries(TfrmOrderChart::serQty).points[0].y, 3);
    // The last price 20150 and the marker share the price scale.
    const auto [lo, hi] = chart_->ChartOrder->Range(0);
    // Each end gets a margin of a thousandth of its own value: 20000 - 20 = 19980 below and 20150
    // + 20.15 = 20170.15 above. The drag's target of 20100 therefore lies inside the scale.
    EXPECT_DOUBLE_EQ(lo, 20000 - 20);
    EXPECT_DOUBLE_EQ(hi, 20150 + 20.15);

    qm::chart::SeriesChart& plot = *chart_->ChartOrder;
    // PixelOf takes the scale first: 3 for the horizontal place and 0 for the price, the same 0
    // that Range was asked for. Cutting to whole pixels is why the dragged price is compared with
    // a leeway of 2.
    const QPoint from(int(plot.PixelOf(3, marker.x)), int(plot.PixelOf(0, marker.y)));
    const QPoint to(from.x(), int(plot.PixelOf(0, 20100)));
    // Press, move and release all go to the plot in this order, with x unchanged, so the only
    // thing the drag alters is the price.
    QTest::mousePress(&plot, Qt::LeftButton, {}, from);
    QTest::mouseMove(&plot, to);
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, to);
    ASSERT_EQ(handed_.size(), 1u);
    EXPECT_EQ(handed_[0].OrderNo, orderNo);
    EXPECT_NEAR(handed_[0].Price, 20100, 2) << "the dragged price, to a pixel";
    // The drag only proposes a price. The order itself has not changed, so its marker must not
    // stay at the place where it was dropped.
    EXPECT_EQ(OrderSeries(TfrmOrderChart::serPrice).points[0].y, 20000) << "back at the order's price";

    // A release without a drag hands nothing over.
    QTest::mouseClick(&plot, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(handed_.size(), 1u);
}

TEST_F(OrderChartWindow, TheLinkedEntrysOrderIsTheWhatIfMarkerAndFollowsItsDrag)
{
    // The test never makes the entry itself, the chart does, so the form's class is registered
    // beforehand.
    TfrmOrderEntry3::Register();
    // The entry form opens for a logged-in user only.
    struct LoggedIn {
        // The old status is saved by the member initialiser, which runs before the constructor
        // body overwrites it. The destructor puts it back even when an ASSERT leaves the test
        // early.
        UserStatus was = UserLoginStatus;
        LoggedIn() { UserLoginStatus = UserStatus::LoggedIn; }
        ~LoggedIn() { UserLoginStatus = was; }
    } loggedIn;
    // The fixture's chart was shown before it had a product. Its replacement goes into the same
    // chart_, so the poll hook and TearDown work on the new one.
    delete chart_;
    chart_ = new TfrmOrderChart; // as the opener makes it: the product first, then shown
    chart_->ChangeProduct("HSIF6");
    chart_->Show();
    ASSERT_TRUE(qm::testsupport::PollUntil([this] { return chart_->LinkedEntry() != nullptr; },
                                           [] { QCoreApplication::processEvents(); }, 5))
        << "the chart opens its entry once it stands";
    // A QPointer turns null when its form is destroyed, which the last check of this test relies
    // on.
    QPointer<TfrmOrderEntry3> entry = chart_->LinkedEntry();
    EXPECT_EQ(entry->LinkedChart(), chart_);
    EXPECT_EQ(entry->CurrentProduct(), "HSIF6");
    entry->txtQty->setText(QStringLiteral("2"));
    entry->txtPrice->setText(QStringLiteral("20050"));
    // No order has been placed here, so the single point can only come from what was typed into
    // the entry.
    ASSERT_EQ(OrderSeries(TfrmOrderChart::serPrice).points.size(), 1u);
    const qm::chart::Point whatIf = OrderSeries(TfrmOrderChart::serPrice).points[0];
    EXPECT_EQ(whatIf.label, "What-If");
    EXPECT_EQ(whatIf.y, 20050);

    // A plain order's stop or trigger keeps the order a buy, whichever it is.
    entry->chkStopOrder->setChecked(true);
    entry->txtStopPrice->setText(QStringLiteral("20080"));
    // The quantities 3, 4 and 5 differ from each other and from the 2 before them, so a matching
    // Qty proves the preview was built after the item was chosen and is not left over from the
    // last round.
    for (int item = 0; item < 3; ++item) {
        entry->cboStopOrder->setCurrentIndex(item);
        entry->txtQty->setText(QString::number(3 + item)); // a fresh preview
        ASSERT_NE(chart_->WhatIfOrder(), nullptr) << item;
        EXPECT_EQ(chart_->WhatIfOrder()->Qty, 3 + item) << "the preview follows the form";
        EXPECT_EQ(chart_->WhatIfOrder()->BuySell, 'B') << entry->cboStopOrder->currentText().toStdString();
    }
    entry->chkStopOrder->setChecked(false);
    entry->txtQty->setText(QStringLiteral("2"));

    qm::chart::SeriesChart& plot = *chart_->ChartOrder;
    const QPoint from(int(plot.PixelOf(3, whatIf.x)), int(plot.PixelOf(0, whatIf.y)));
    const QPoint to(from.x(), int(plot.PixelOf(0, 20100)));
    QTest::mousePress(&plot, Qt::LeftButton, {}, from);
    QTest::mouseMove(&plot, to);
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, to);
    EXPECT_TRUE(handed_.empty()) << "the What-If order is no change";
    // The same drag as for a real order, but the new price goes back into the entry's price box,
    // and the marker then follows that box.
    EXPECT_NEAR(entry->txtPrice->text().toInt(), 20100, 2) << "the dragged price, to a pixel";
    EXPECT_EQ(OrderSeries(TfrmOrderChart::serPrice).points[0].y, entry->txtPrice->text().toInt());

    entry->Close();
    EXPECT_EQ(chart_->LinkedEntry(), nullptr);
    EXPECT_TRUE(OrderSeries(TfrmOrderChart::serPrice).points.empty()) << "the What-If marker went with it";

    // The entry closed above is replaced by a new one, so that the chart can now be the one to go
    // first.
    chart_->OpenLinkedEntry();
    entry = chart_->LinkedEntry();
    ASSERT_NE(entry, nullptr);
    delete chart_;
    // Keeps TearDown from deleting the chart a second time.
    chart_ = nullptr;
    // The entry goes by a deferred delete. No event loop is running to carry it out, so it is done
    // by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(entry.isNull()) << "the entry closes with its chart";
}

TEST_F(OrderChartWindow, AFillStepsThePositionAndTheTickerFollows)
{
    chart_->ChangeProduct("HSIF6");
    // A buy at 20200 is above the last price of 20150 and fills instead of resting, so the
    // position steps from 0 to 2.
    Place('B', 2, 20200);
    ASSERT_TRUE(PollUntil(
        [this] { return !chart_->ChartTrade->SeriesAt(TfrmOrderChart::serTradeLine2).points.empty(); }));
    const auto& stairs = chart_->ChartTrade->SeriesAt(TfrmOrderChart::serTradeLine2).points;
    EXPECT_EQ(stairs.back().y, 2);
    // The corner text gets a wait of its own, as it need not be up to date when the staircase
    // first has points.
    ASSERT_TRUE(PollUntil([this] {
        return chart_->ChartTrade->CornerText().find("Net Qty=2") != std::string::npos;
    })) << chart_->ChartTrade->CornerText();

    TTickerData tick{};
    qm::CopyCode(tick.ProdCode, "HSIF6");
    tick.Price = 20160;
    tick.TickerType = 1;
    chart_->OnTicker(tick);
    // The same tick is sent again with only its type changed, so one point after two calls shows
    // that the type decides.
    tick.TickerType = 3; // not a trade tick
    chart_->OnTicker(tick);
    EXPECT_EQ(OrderSeries(TfrmOrderChart::serTicker).points.size(), 1u);
}

TEST_F(OrderChartWindow, WithoutTheRightTheWindowStaysEmpty)
{
    Place('B', 3, 20000);
    // The chart was made and the order placed while the right was still held, so it is
    // ChangeProduct that has to refuse: the product stays empty and the resting order gets no
    // marker.
    SetRight(Right::OrderChart, false);
    chart_->ChangeProduct("HSIF6");
    EXPECT_TRUE(chart_->ProdCode().empty());
    EXPECT_TRUE(OrderSeries(TfrmOrderChart::serPrice).points.empty());
    TfrmOrderChart::Register();
    EXPECT_TRUE(qm::wm::IsWindowClassBuilt("TfrmOrderChart"));
}

TEST_F(OrderChartWindow, ALockedChartIgnoresHandOvers)
{
    chart_->ChangeProduct("HSIF6");
    chart_->SetLockId(true);
    EXPECT_EQ(chart_->Caption(), QStringLiteral("Order Chart - HSIF6 *"));
    // ShowProduct is refused while the lock is on, and the same call goes through once it is off.
    // The asterisk in the caption is the visible sign of the lock.
    chart_->ShowProduct("HSIG6");
    EXPECT_EQ(chart_->ProdCode(), "HSIF6");
    chart_->SetLockId(false);
    chart_->ShowProduct("HSIG6");
    EXPECT_EQ(chart_->ProdCode(), "HSIG6");
}

} // namespace
