// The chart trading settings dialog: OK stores what passed its checks in
// memory and in the user's "ChartTrading" section; a refused text is told
// and changes nothing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <string>
#include <vector>

#include "charts/ui/Charttradingforms.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Textids.h"
#include "orders/Charttrading.h"
#include "orders/Install.h"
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

} // namespace
