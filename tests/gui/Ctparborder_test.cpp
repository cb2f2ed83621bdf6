// The Auto Spreader's profit and loss figures change with the prices. They
// paint their own background in the colour the window shows behind them, so
// a new figure repaints the figure alone and the window looks as before.
#include "ctp/ui/Ctparborder.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

namespace {

// Counts the paint events a widget receives.
class Paints : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
    int count = 0;
};

void Settle()
{
    for (int pass = 0; pass < 10; ++pass)
        QCoreApplication::processEvents();
}

class AutoSpreaderFigures : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override
    {
        area.resize(1100, 800);
        form = new TfrmCtpArbOrderEntry();
        area.addSubWindow(form)->resize(1000, 740);
        area.show();
        form->show();
        Settle();
        panel = form->findChild<QWidget*>("pnlInput");
        figure = form->findChild<QLabel*>(GetParam());
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(figure, nullptr);
        ASSERT_TRUE(figure->isVisible());
    }

    QMdiArea area;
    TfrmCtpArbOrderEntry* form = nullptr;
    QWidget* panel = nullptr;
    QLabel* figure = nullptr;
};

TEST_P(AutoSpreaderFigures, ANewFigureRepaintsOnlyItselfOverTheBackgroundThePanelShows)
{
    figure->setText("P/L: 1,234.00");
    Settle();
    const QImage shown = area.grab().toImage();
    const bool ownBackground = figure->autoFillBackground();
    figure->setAutoFillBackground(false); // the panel paints behind the text
    Settle();
    EXPECT_EQ(area.grab().toImage(), shown) << "the figure's own background differs from the panel's";
    figure->setAutoFillBackground(ownBackground);
    Settle();

    Paints panelPaints;
    Paints figurePaints;
    panel->installEventFilter(&panelPaints);
    figure->installEventFilter(&figurePaints);
    figure->setText("P/L: -5.00");
    Settle();
    EXPECT_EQ(panelPaints.count, 0);
    EXPECT_GE(figurePaints.count, 1);
    EXPECT_NE(area.grab().toImage(), shown);
}

INSTANTIATE_TEST_SUITE_P(Figures, AutoSpreaderFigures, ::testing::Values("lblYPL", "lblXPL", "lblTotalPL"));

} // namespace
