// Chart window 3's account panel as the program installs it, against
// quelmont-sim: DEMO1 with the login's Simple Style gets window 3 with the
// panel once the account loads, the toolbar's Trade button and the panel's
// close button hide it in every window 3, and the next account load brings
// it back; outside that mode only the test switch shows it; a price handed
// to the order entries fills the panel's order line.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <string>
#include <vector>

#include "charts/ui/Chartcategorypanel.h"
#include "charts/ui/Chartwindows.h"
#include "core/Options.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "services/Businessdate.h"
#include "session/Loginsettings.h"
#include "shell/Singlemode.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Singletoolbar.h"
#include "shell/ui/Singleview.h"
#include "shell/ui/Windowfactory.h"
#include "tests/app/Demobroker.h"

namespace {

bool PanelShown(TfrmNewVQChart3* window)
{
    return !window->AccountPanel()->isHidden();
}

// DEMO1 with the login's Simple Style.
class SimpleStylePanel : public qm::apptest::DemoBrokerProgram {
  protected:
    void Reinstalled() override
    {
        ResetBusinessDate();
        LoginSettings.singleMode = true;
    }
    void TearDown() override
    {
        LoginSettings.singleMode = false;
        DemoBrokerProgram::TearDown();
    }
};

TEST_F(SimpleStylePanel, TheAccountLoadShowsItAndTheTradeAndCloseButtonsHideIt)
{
    ASSERT_TRUE(PollProgram([] { return qm::wm::LatestWindow<TfrmNewVQChart3>() != nullptr; }))
        << "the single desktop opens chart window 3";
    auto* chart = qm::wm::LatestWindow<TfrmNewVQChart3>();
    ASSERT_TRUE(PollProgram([chart] { return PanelShown(chart); })) << "the account load shows the panel";
    EXPECT_EQ(chart->cboSiniAccNo->currentText().toStdString(), qm::CodeText(ClientAcc.AccNo));
    ASSERT_TRUE(SingleModeState());
    EXPECT_TRUE(SingleModeState()->tradingPanels);

    ASSERT_TRUE(PollProgram([] { return qm::wm::LatestWindow<TfrmSingleWinToolbarBox>() != nullptr; }));
    QToolButton* trade = qm::wm::LatestWindow<TfrmSingleWinToolbarBox>()->sbtnTrade;
    trade->click();
    EXPECT_FALSE(PanelShown(chart)) << "Trade hides the panel";
    trade->click();
    EXPECT_TRUE(PanelShown(chart)) << "and shows it again";

    // A second window 3 follows the one flag; the close button hides both.
    auto* second = qobject_cast<TfrmNewVQChart3*>(qm::wm::OpenWindow("TfrmNewVQChart3"));
    ASSERT_TRUE(second);
    EXPECT_TRUE(PanelShown(second));
    chart->btnSiniClose->click();
    EXPECT_FALSE(SingleModeState()->tradingPanels);
    EXPECT_FALSE(PanelShown(chart));
    EXPECT_FALSE(PanelShown(second));

    qm::wm::Walk(qm::wm::AccountLoadedEvent{true});
    EXPECT_TRUE(PanelShown(chart)) << "the next account load switches the panel on again";
    EXPECT_TRUE(PanelShown(second));
}

class ChartPanel : public qm::apptest::DemoBrokerProgram {
  protected:
    void TearDown() override
    {
        MachineOptions.EnableTestSinicism = false;
        if (TSingleModeState* state = SingleModeState())
            state->tradingPanels = false;
        DemoBrokerProgram::TearDown();
    }
};

// Outside the single-window desktop the panel follows the test switch alone;
// account loads refresh the window but never show the panel.
TEST_F(ChartPanel, OutsideSingleModeOnlyTheTestSwitchShowsThePanel)
{
    auto* chart = qobject_cast<TfrmNewVQChart3*>(qm::wm::OpenWindow("TfrmNewVQChart3"));
    ASSERT_TRUE(chart);
    EXPECT_FALSE(PanelShown(chart));
    qm::wm::Walk(qm::wm::AccountLoadedEvent{true});
    EXPECT_FALSE(PanelShown(chart)) << "an account load outside single mode";

    MachineOptions.EnableTestSinicism = true;
    ApplySingleModePanels();
    EXPECT_TRUE(PanelShown(chart));
    MachineOptions.EnableTestSinicism = false;
    ApplySingleModePanels();
    EXPECT_FALSE(PanelShown(chart)) << "the switch off hides it whatever the flag";
}

// A price handed to the order entries: the panel takes the product, the
// price and the default lots, unless it is locked on another product.
TEST_F(ChartPanel, AHandedPriceFillsTheOrderLineUnlessLockedOnAnotherProduct)
{
    MachineOptions.EnableTestSinicism = true;
    auto* chart = qobject_cast<TfrmNewVQChart3*>(qm::wm::OpenWindow("TfrmNewVQChart3"));
    ASSERT_TRUE(chart);
    ASSERT_TRUE(PanelShown(chart));
    chart->SiniPageControl1->setCurrentWidget(chart->tabSiniNormal);
    ASSERT_TRUE(PollProgram([] { return FindProduct("HSIZ6") && FindProduct("0005.HK"); }))
        << "the products' data";
    struct Case {
        const char* locked; // the product the lock holds, or none
        const char* handed;
        bool taken;
    };
    const Case cases[] = {
        {nullptr, "HSIZ6", true},
        {"HSIZ6", "HSIZ6", true},
        {"HSIZ6", "0005.HK", false},
    };
    for (const Case& c : cases) {
        chart->chkSiniLockId->setChecked(false);
        chart->SetProduct(c.locked ? c.locked : "");
        chart->chkSiniLockId->setChecked(c.locked != nullptr);
        chart->txtSiniPrice->clear();
        chart->txtSiniQty->clear();
        FillOrderEntries(c.handed, 0, 0, 'B', false);
        EXPECT_EQ(chart->ProdCode() == c.handed, c.taken) << c.handed;
        EXPECT_EQ(!chart->txtSiniPrice->text().isEmpty(), c.taken) << "the default buy price";
        EXPECT_EQ(!chart->txtSiniQty->text().isEmpty(), c.taken) << "the default lots";
    }
    chart->chkSiniLockId->setChecked(false);
}

// The single-window tool bar's page buttons reach the first window 3.
TEST_F(ChartPanel, TheToolbarPagesSwitchBetweenChartCatalogueAndCustomLists)
{
    auto* chart = qobject_cast<TfrmNewVQChart3*>(qm::wm::OpenWindow("TfrmNewVQChart3"));
    ASSERT_TRUE(chart);
    struct Case {
        int32_t kind;
        bool category;
        bool customPage;
    };
    for (const Case& c : {Case{2, true, true}, Case{0, false, true}, Case{1, true, false}}) {
        OnSingleCategoryLoaded(c.kind);
        EXPECT_EQ(chart->Frame().CategoryShown(), c.category) << c.kind;
        EXPECT_EQ(chart->Frame().Category()->CustomPage(), c.customPage) << c.kind;
    }
}

} // namespace
