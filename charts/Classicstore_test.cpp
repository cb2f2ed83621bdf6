// The classic chart's settings in the registry.
#include "charts/Classicstore.h"

#include "base/registry/Regtestdir.h"
#include "ta/Fmgraph.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr const char* kKey = "Desktop\\Chart1";

// The temporary directory is declared before the file so that it is built first and destroyed
// last, around the file's whole life.
class ClassicStore : public ::testing::Test {
  protected:
    qm::testing::TempSettingsDir temp;
    TRegIniFile file{"Software\\quelmont\\User\\U1"};
};

TEST_F(ClassicStore, MissingKeysTakeTheLoadDefaults)
{
    TClassicSettings s;
    // The settings are filled in first, and the code is set to "OLD", to show that a missing key
    // overwrites a field instead of leaving it alone.
    SetChartDefaults(s, false);
    s.prod_code = "OLD";
    ReadChartIni(s, file, kKey);
    LoadIndicatorSettings(s, file, kKey);
    EXPECT_EQ(s.prod_code, "");
    EXPECT_EQ(s.charttime, 60);
    EXPECT_EQ(s.chartstyle, 3);
    EXPECT_EQ(s.scalepos, 2);
    EXPECT_EQ(s.ygridweight, 1) << "a new window has 0; a load without the key 1";
    EXPECT_EQ(s.ChartCol[3][0], 0xFFFF);
    EXPECT_EQ(s.ChartCol[3][1], 255);
    EXPECT_EQ(s.WinHeight[0], 100);
    EXPECT_EQ(s.chartnum[0][0], kKindPrice);
    EXPECT_EQ(s.chartnum[0][1], kKindTradeMarks);
    EXPECT_EQ(s.chartnum[1][0], 0);
    // Sub-window 4 is not in use here, yet its parameters are loaded too; ma[1] is the WMA set and
    // period[4] its fifth line.
    EXPECT_EQ(s.ind[4].ma[1].period[4], 60);
    // An exact comparison holds because the default passes through the text "0.200000", which
    // parses to the same double as 0.2.
    EXPECT_EQ(s.ind[4].sarperiod[1], 0.2);
    EXPECT_EQ(s.ind[4].bollingerdevi, 2.0F);
}

TEST_F(ClassicStore, SettingsSurviveASaveAndLoad)
{
    TClassicSettings saved;
    SetChartDefaults(saved, false);
    saved.prod_code = "HSIZ6";
    saved.charttime = 300;
    saved.backgroundcol = 0xFFFFFF;
    saved.ChartCol[2][1] = 0xFEDCBA;
    saved.toolbarvisible = false;
    // Each changed parameter block needs its kind in that sub-window's list, otherwise
    // SaveIndicatorSettings would skip it and the checks below would see defaults.
    saved.chartnum[1][0] = kKindBollinger;
    saved.chartnum[2][0] = kKindSar;
    saved.chartnum[3][0] = kKindDpo;
    saved.ind[1].bollingerdevi = 2.125F;
    saved.ind[1].bollingercolor[2] = 0xFFFFFF;
    saved.ind[2].sarperiod[0] = 0.015;
    // The reals have at most six decimals, so "%f" loses nothing and exact comparison is fair;
    // 0.3333333 would come back as 0.333333.
    saved.ind[2].sarperiod[1] = 0.333333;
    saved.ind[3].priceitemindex[7] = 1;
    WriteChartIni(saved, file, kKey);
    SaveIndicatorSettings(saved, file, kKey);

    // No defaults are set on this one, so the values checked below can only have come through the
    // two load calls.
    TClassicSettings loaded;
    ReadChartIni(loaded, file, kKey);
    LoadIndicatorSettings(loaded, file, kKey);
    EXPECT_EQ(loaded.prod_code, "HSIZ6");
    EXPECT_EQ(loaded.charttime, 300);
    EXPECT_EQ(loaded.backgroundcol, 0xFFFFFF);
    EXPECT_EQ(loaded.ChartCol[2][1], 0xFEDCBA);
    EXPECT_FALSE(loaded.toolbarvisible);
    EXPECT_EQ(std::memcmp(loaded.chartnum, saved.chartnum, sizeof saved.chartnum), 0);
    EXPECT_EQ(loaded.ind[1].bollingerdevi, 2.125F);
    EXPECT_EQ(loaded.ind[1].bollingercolor[2], 0xFFFFFF);
    EXPECT_EQ(loaded.ind[2].sarperiod[0], 0.015);
    EXPECT_EQ(loaded.ind[2].sarperiod[1], 0.333333);
    EXPECT_EQ(loaded.ind[3].priceitemindex[7], 1);
    EXPECT_EQ(loaded.ind[3].priceitemindex[0], 3) << "DPO's price item is its own";
    // Pins the stored form itself, section, key and text, which a round trip alone would not
    // notice changing.
    EXPECT_EQ(file.ReadString(std::string(kKey) + "\\SAR", "sarperiod[2][0]", ""), "0.015000");
}

TEST_F(ClassicStore, OnlyTheKindsInTheListsAreWritten)
{
    TClassicSettings s;
    SetChartDefaults(s, false);
    // Two runs, so two writes are enough; the checks look at the last line of each kind,
    // smaperiod[1][4] and dmilinetype[1][2].
    const int32_t row[] = {kKindSma, kKindSma, kKindSma, kKindSma, kKindSma, kKindDmi, kKindDmi, kKindDmi};
    std::copy(std::begin(row), std::end(row), s.chartnum[1]);
    SaveIndicatorSettings(s, file, kKey);
    const std::string key = kKey;
    EXPECT_TRUE(file.ValueExists(key + "\\Sma", "smaperiod[1][4]"));
    EXPECT_TRUE(file.ValueExists(key + "\\Dmi", "dmilinetype[1][2]"));
    EXPECT_FALSE(file.ValueExists(key + "\\Sma", "smaperiod[0][0]"));
    EXPECT_FALSE(file.SectionExists(key + "\\Volume")) << "sub-window 1's default volume was replaced";
    EXPECT_FALSE(file.SectionExists(key + "\\Rsi"));
}

} // namespace
