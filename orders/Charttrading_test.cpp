#include "orders/Charttrading.h"

#include <gtest/gtest.h>

#include "base/registry/Regtestdir.h"
#include "core/Regini.h"
#include "orders/Install.h"

namespace {

// The order folder's install brings the section's rows: they are read with
// the user's options and saved with the chart trading settings.
TEST(ChartTradingOptions, TheOrderFolderReadsAndSavesItsSection)
{
    qm::testing::TempSettingsDir settings;
    SetRegRoot("quelmont");
    SetRegUser("alice@tradesrv");
    qm::Installation installed;
    InstallOrders(installed);
    {
        TRegIniPtr ini = OpenUserIni();
        ini->WriteString("ChartTrading", "Qty", "7");
        ini->WriteString("ChartTrading", "ChartOrderAutoFollow", "1");
        ASSERT_TRUE(CloseIni(std::move(ini)));
    }
    ReadUserOptions();
    EXPECT_EQ(ChartTrading.Qty, 7);
    EXPECT_TRUE(ChartTrading.ChartOrderAutoFollow);

    ChartTrading.Toler = 4;
    SaveChartTradingSettings();
    EXPECT_EQ(OpenUserIni()->ReadString("ChartTrading", "Toler", ""), "4");

    qm::testing::ResetOptions();
    EXPECT_EQ(ChartTrading.Qty, 1) << "a reset puts the registered rows back to their defaults";
    SetRegUser("");
}

} // namespace
