// The chart trading settings dialog: OK stores what passed its checks in
// memory and in the user's "ChartTrading" section; a refused text is told
// and changes nothing. The chart trading order form before an account.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <string>
#include <vector>

#include "charts/ui/Charttradingforms.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "orders/Chartorder.h"
#include "orders/Charttrading.h"
#include "orders/Install.h"
#include "orders/ui/Sideradios.h"
#include "platform/gui/Captionbtns.h"
#include "tests/support/Programstate.h"
#include "tests/support/Recordingio.h"

namespace {

class ChartTradingSettingDialog : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        root_ = GetRegRoot();
        SetRegRoot("quelmont");
        SetRegUser("CHARTSET1");
        InstallOrders(installed_);
        kept_ = ChartTrading;
    }
    void TearDown() override
    {
        ChartTrading = kept_;
        SetRegUser("");
        SetRegRoot(root_);
    }
    std::string Stored(const char* name) { return OpenUserIni()->ReadString("ChartTrading", name, "-"); }

    qm::Installation installed_;
    std::vector<std::string> said_;
    qm::test::RecordingIo io_{said_, qm::test::RecordingIo::kBoxes};
    qm::SeamToken recording_ = qm::CommonioHost.Install(io_);

  private:
    std::string root_;
    TChartTradingOptions kept_;
};

TEST_F(ChartTradingSettingDialog, OkStoresCheckedValuesAndARefusalChangesNothing)
{
    ChartTrading = {};
    TfrmChartTradingSetting dialog;
    dialog.show(); // the fields show the settings in memory
    EXPECT_EQ(dialog.txtTradingQty->text(), QStringLiteral("1"));

    dialog.txtTradingQty->setText(QStringLiteral("+5"));
    dialog.txtTradingToler->setText(QStringLiteral("0"));
    dialog.chkInactive->setChecked(true);
    dialog.btnTradingOk->click();
    EXPECT_TRUE(said_.empty());
    EXPECT_EQ(ChartTrading.Qty, 5);
    EXPECT_EQ(ChartTrading.Toler, 0);
    EXPECT_TRUE(ChartTrading.ChartTradingInactive);
    EXPECT_EQ(Stored("Qty"), "5");
    EXPECT_EQ(Stored("Toler"), "0");

    dialog.txtTradingQty->setText(QStringLiteral("0"));
    dialog.txtTradingToler->setText(QStringLiteral("4"));
    dialog.btnTradingOk->click();
    ASSERT_EQ(said_.size(), 1u);
    EXPECT_NE(said_[0].find(GetLangText(txt::InvalidQtyGreaterThanZero)), std::string::npos) << said_[0];
    EXPECT_EQ(ChartTrading.Qty, 5);
    EXPECT_EQ(ChartTrading.Toler, 0);
    EXPECT_EQ(Stored("Toler"), "0");
}

// The order form before the account and product are usable: the order's
// fields show, the price and condition edits stay shut while the poll keeps
// looking, and a send is refused with the form left open. What the user
// ticked stays for the next order.
TEST_F(ChartTradingSettingDialog, TheOrderFormWaitsForAnAccountAndKeepsItsTicks)
{
    ASSERT_EQ(ClientAcc.AccNo[0], 0);
    TfrmOrderChartTradingEntry form;
    form.ShowOrder(ChartSpecialOrder('B', false, "NOSUCH", 1, 100.0));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Chart Trading - NOSUCH"));
    EXPECT_EQ(form.Condition(), kFormOco);
    EXPECT_EQ(form.btnChange->text(), QStringLiteral("BUY"));
    EXPECT_EQ(form.txtPrice->text(), QStringLiteral("100.0"));
    EXPECT_EQ(form.rgpOCOBuySell->ItemIndex(), 0);
    EXPECT_FALSE(form.Editable());
    EXPECT_FALSE(form.txtPrice->isEnabled());
    EXPECT_FALSE(form.txtOCOLevel->isEnabled());
    EXPECT_TRUE(form.txtQty->isEnabled());
    EXPECT_TRUE(form.pnlOCO->isVisible());
    EXPECT_TRUE(form.chkInactive->isHidden()) << "an OCO order is never inactive";
    EXPECT_TRUE(form.tmrPoll->isActive());

    form.btnChange->click();
    EXPECT_FALSE(said_.empty()) << "the send is refused with a message";
    EXPECT_TRUE(form.isVisible());

    form.chkInactive->setChecked(true);
    form.chkTPlus1->setChecked(true);
    form.ShowOrder(ChartSpecialOrder('S', true, "NOSUCH", 1, 99.5));
    EXPECT_EQ(form.Condition(), kFormBullBear);
    EXPECT_EQ(form.btnChange->text(), QStringLiteral("SELL"));
    EXPECT_EQ(form.txtPrice->text(), QStringLiteral("99.5"));
    EXPECT_TRUE(form.pnlHighLow->isVisible());
    EXPECT_FALSE(form.pnlOCO->isVisible());
    EXPECT_FALSE(form.chkInactive->isHidden());
    EXPECT_TRUE(form.chkInactive->isChecked());
    EXPECT_TRUE(form.chkTPlus1->isChecked());
    form.Hide();
}

// "Always on top" is the pressed caption button "T": a click lets the form
// go behind the other windows, another keeps it on top again.
TEST_F(ChartTradingSettingDialog, TheOrderFormsAlwaysOnTopButtonSwitchesItsPlace)
{
    TfrmOrderChartTradingEntry form;
    form.ShowOrder(ChartSpecialOrder('B', false, "NOSUCH", 1, 100.0));
    qm::gui::CaptionButtons& buttons = *form.captionButtons;
    int topmost = -1;
    for (int i = 0; i < buttons.Count(); ++i)
        if (buttons.Button(i)->toolTip() == QStringLiteral("Always on top"))
            topmost = i;
    ASSERT_GE(topmost, 0) << "a button the user finds";
    EXPECT_TRUE(buttons.Button(topmost)->isChecked());
    EXPECT_TRUE(form.Topmost());
    buttons.Button(topmost)->click();
    EXPECT_FALSE(form.Topmost());
    EXPECT_TRUE(form.isVisible());
    buttons.Button(topmost)->click();
    EXPECT_TRUE(form.Topmost());
    form.Hide();
}

} // namespace
