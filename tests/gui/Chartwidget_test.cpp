// The chart widget in a plain test window, offscreen, loading from the
// sim's chart data service: the chart loads, live prices move the last bar
// and a new minute starts a bar, an indicator added and changed is
// recomputed, and zoom and scrolling keep the view within the bars.
#include "charts/ui/Chartwidget.h"

#include "charts/Chartportkit.h"
#include "core/Kvtsslsock.h"
#include "sim/Simchart.h"
#include "sim/Simweb.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Testpki.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <gtest/gtest.h>

namespace {

class ChartWidgetTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        SetBrokerCaFile(pki_.CaFile().c_str());
        const auto cert = pki_.IssueLoopbackServer();
        qm::sim::SimWebOptions options;
        options.certFile = cert.certFile;
        options.keyFile = cert.keyFile;
        qm::sim::SimProduct product;
        product.code = "HSIZ5";
        product.decimals = 2;
        product.lastPrice = 2345600;
        product.tick = 5;
        options.products[product.code] = product;
        ASSERT_EQ(server_.Start(options), "");
        state_.base = server_.Base() + "/chart";
        window_.resize(900, 560);
        widget_ = new TChartWidget(std::make_unique<qm::test::HttpChartPort>(state_), &window_);
        widget_->setGeometry(0, 0, 900, 560);
        window_.show();
        ASSERT_EQ(Chart().LoadProduct("HSIZ5", false, true), 0);
        ASSERT_TRUE(qm::testsupport::PollUntil([&] { return Chart().LoadState == kLoadIdle; },
                                               [&] {
                                                   server_.Poll();
                                                   widget_->PollChart();
                                               },
                                               30));
        ASSERT_EQ(Chart().Graph->BarCount(), qm::sim::kSimChartBars);
    }
    void TearDown() override { SetBrokerCaFile(""); }

    TNewVQChart& Chart() { return widget_->Chart(); }
    QImage Repaint()
    {
        widget_->grab(); // paints, offscreen too
        return widget_->Picture().copy();
    }
    time_t LastBarTime()
    {
        return ChartDateToTime(Chart().Graph->Bars.date.data[Chart().Graph->BarCount() - 1]);
    }
    double LastClose() { return Chart().Graph->Bars.close.data[Chart().Graph->BarCount() - 1]; }
    void Wheel(int delta)
    {
        QWheelEvent event(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget_, &event);
    }

    qm::testsupport::TestPki pki_;
    qm::sim::SimWebServer server_;
    qm::test::ChartPortState state_;
    QWidget window_;
    TChartWidget* widget_ = nullptr;
};

TEST_F(ChartWidgetTest, ALoadedChartShowsItsBarsWithTheScrollBarAtTheEnd)
{
    EXPECT_EQ(Chart().ProdCode, "HSIZ5");
    EXPECT_DOUBLE_EQ(LastClose(), 23456.0);
    EXPECT_EQ(widget_->ScrollBar()->maximum(), qm::sim::kSimChartBars + kRightMarginBars);
    EXPECT_EQ(widget_->ScrollBar()->value(), widget_->ScrollBar()->maximum());
    const QImage picture = Repaint();
    ASSERT_FALSE(picture.isNull());
    // Candles and captions put more than the background into the picture.
    int lit = 0;
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            lit += picture.pixel(x, y) != qRgb(0, 0, 0);
    EXPECT_GT(lit, 500);
}

TEST_F(ChartWidgetTest, ALivePriceMovesTheLastBarAndANewMinuteStartsABar)
{
    const QImage before = Repaint();
    const time_t last = LastBarTime();
    Chart().AddTicker(last + 20, "HSIZ5", 23500, 23500, 23500, 23500, 2, 1);
    EXPECT_EQ(Chart().Graph->BarCount(), qm::sim::kSimChartBars);
    EXPECT_DOUBLE_EQ(LastClose(), 23500.0);
    EXPECT_NE(Repaint(), before);

    Chart().AddTicker(last + 65, "HSIZ5", 23400, 23400, 23400, 23400, 1, 1);
    EXPECT_EQ(Chart().Graph->BarCount(), qm::sim::kSimChartBars + 1);
    EXPECT_EQ(LastBarTime(), last + 60);
    EXPECT_DOUBLE_EQ(LastClose(), 23400.0);
}

TEST_F(ChartWidgetTest, AnIndicatorAddedAndChangedIsRecomputed)
{
    const int32_t subwins = Chart().Graph->SubwinCount();
    ASSERT_EQ(Chart().ReplaceIndicator(kIndRSI), 0);
    ASSERT_EQ(Chart().Graph->SubwinCount(), subwins + 1);
    const TVQChartData rsi = Chart().Graph->ChartData(subwins).front();
    EXPECT_EQ(rsi.ChartPeriod, 9);
    const fmArray& values = Chart().Graph->Graph.subwins[subwins].charts.items[rsi.ChartNo].series;
    const int32_t last = Chart().Graph->BarCount() - 1;
    const double nine = values.data[last];
    EXPECT_GT(nine, 0.0);
    EXPECT_LT(nine, 100.0);

    ASSERT_EQ(Chart().Graph->ChangeIndicator(subwins, rsi.ChartNo, {kIndRSI, 1, 3, 0, 0, 0, 0x008000}), 0);
    const fmArray& changed = Chart().Graph->Graph.subwins[subwins].charts.items[rsi.ChartNo].series;
    EXPECT_NE(changed.data[last], nine);
    EXPECT_STREQ(Chart().Graph->IndTexts(subwins).front().Caption, "RSI(3)");

    // A live price recomputes it in place.
    const double before = changed.data[last];
    Chart().AddTicker(LastBarTime() + 5, "HSIZ5", 30000, 30000, 30000, 30000, 1, 1);
    EXPECT_NE(changed.data[last], before);
    Repaint();
}

TEST_F(ChartWidgetTest, ZoomAndScrollKeepTheViewWithinTheBars)
{
    Repaint();
    const int32_t bars = Chart().Graph->BarCount();
    for (int i = 0; i < 80; ++i)
        Wheel(120);
    EXPECT_EQ(Chart().Graph->Graph.barSpacing, 61);
    for (int i = 0; i < 80; ++i)
        Wheel(-120);
    EXPECT_EQ(Chart().Graph->Graph.barSpacing, 0);
    for (int i = 0; i < 8; ++i)
        Wheel(120); // 8 pixels a bar: the bars no longer fit
    Repaint();
    ASSERT_GT(Chart().Graph->Graph.firstBar, 0);

    widget_->ScrollBar()->setValue(widget_->ScrollBar()->minimum());
    for (int i = 0; i < 500; ++i)
        Chart().Graph->ScrollBars(-1);
    Repaint();
    EXPECT_EQ(Chart().Graph->Graph.firstBar, 0);
    EXPECT_LT(Chart().Graph->Graph.lastBar, bars);

    widget_->ScrollBar()->setValue(widget_->ScrollBar()->maximum() + 100);
    Repaint();
    EXPECT_EQ(Chart().Graph->Graph.lastBar, bars + kRightMarginBars);
    for (int i = 0; i < 50; ++i)
        Chart().Graph->ScrollBars(1);
    EXPECT_EQ(Chart().Graph->Graph.lastBar, bars + kRightMarginBars);
}

} // namespace
