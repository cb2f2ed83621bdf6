// The chart window's quote panel under a moving price, offscreen: the labels
// take their new texts where they stand. A label that asked its layouts again
// laid the whole window out, and its tab page repainted whole, on each price.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QToolButton>

#include <memory>

#include "charts/Newvqchart.h"
#include "charts/ui/Chartframe.h"
#include "charts/ui/Chartquotepanel.h"
#include "charts/ui/Chartwindows.h"
#include "charts/ui/Install.h"
#include "core/Codemask.h"
#include "links/Pricedata.h"
#include "platform/gui/Registry.h"
#include "tests/support/Programstate.h"

namespace {

constexpr const char* kCode = "HSIZ6";

// Counts the layout requests that reach the watched widgets.
class LayoutRequests : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::LayoutRequest;
        return false;
    }
    int count = 0;
};

class ChartQuotePanelTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        InitPriceData();
        TTradeClassData tradeClass{}; // the class that lets the panel show the product
        qm::CopyCode(tradeClass.InstrumentCode, "HSI");
        TradeClassList->AddRecord(tradeClass);
        TProduct p{};
        qm::CopyCode(p.ProductCode, kCode);
        qm::CopyCode(p.InstrumentCode, "HSI");
        p.ProductType = kProdFuture;
        p.TickSize = 1;
        p.LotSize = 1;
        p.StaticLoaded = 1;
        p.PrevClose = 20000;
        p.TradePrice[0] = 20000;
        p.BidPrice[0] = 19999;
        p.AskPrice[0] = 20001;
        PriceList->AddRecord(p);
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1200, 800);
        area_->show();
        qm::gui::SetMdiArea(area_.get());
        InstallChartsUi(installed_);
    }
    void TearDown() override
    {
        area_.reset(); // the windows go with it, before the prices
        qm::gui::SetMdiArea(nullptr);
        FreePriceData();
    }

    // A chart window showing the product in its quote panel, laid out.
    TfrmNewVQChart& OpenChart()
    {
        auto* window = new TfrmNewVQChart(nullptr);
        window->Show();
        TChartFrame& frame = window->Frame();
        frame.ShowCategoryPanel(false);
        frame.HookChartEvents();
        frame.Chart()->ProdCode = kCode;
        frame.QuotePanel()->ShowPriceInfo(kCode);
        // The first layouts of the shown window, the subwindow's among them
        // a pass later.
        for (int round = 0; round < 10 && Settle(*window) > 0; ++round) {
        }
        return *window;
    }

    // Runs the posted events until a pass lays nothing out, and answers how
    // many layouts ran: each layout asks its parent's in the next pass.
    static int Settle(QWidget& window)
    {
        LayoutRequests layouts;
        const QList<QWidget*> parts = window.findChildren<QWidget*>();
        for (QWidget* part : parts)
            part->installEventFilter(&layouts);
        int seen = -1;
        for (int pass = 0; pass < 20 && layouts.count != seen; ++pass) {
            seen = layouts.count;
            QCoreApplication::processEvents();
        }
        for (QWidget* part : parts)
            part->removeEventFilter(&layouts);
        return layouts.count;
    }

    void Trade(int32_t price)
    {
        char key[kCodeSize];
        qm::CopyCode(key, kCode);
        PriceList->FindRecordForUpdate(key)->TradePrice[0] = price;
    }

    qm::Installation installed_;
    std::unique_ptr<QMdiArea> area_;
};

TEST_F(ChartQuotePanelTest, AMovingPriceChangesTheLabelsWithoutLayingTheWindowOut)
{
    TfrmNewVQChart& window = OpenChart();
    TChartQuotePanel& panel = *window.Frame().QuotePanel();
    for (int32_t price : {20050, 20060, 19950, 20001}) {
        const QString before = panel.lblChg1->text();
        Trade(price);
        panel.ShowPriceInfo(kCode);
        EXPECT_EQ(Settle(window), 0) << price;
        EXPECT_NE(panel.lblChg1->text(), before) << price;
    }

    // Each label still fills the room its row gives it.
    const int boxWidth = panel.pnlInfoBox->width();
    EXPECT_EQ(panel.pnlProdNameCode->geometry().right() + 2, panel.btnDown->x());
    EXPECT_EQ(panel.btnDown->geometry().right() + 1, boxWidth);
    EXPECT_EQ(panel.lblChg1->geometry().right() + 1, boxWidth);
    EXPECT_EQ(panel.lblNominal->geometry().right() + 2, panel.lblChg1->x());
    EXPECT_EQ(panel.lblTsnMsg->width(), boxWidth);
}

} // namespace
