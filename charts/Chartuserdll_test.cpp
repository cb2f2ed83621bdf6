// User indicator plug-ins on a chart: the sample plug-in run over the bars
// and again with every live trade, libraries the chart refuses, and the
// library freed with the chart.
#include "charts/Newvqchart.h"

#include "Sampleplugins.h"
#include "charts/Chartportkit.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr time_t kChartuserdllTen = 1765677600; // 2025-12-14 10:00:00 in Hong Kong
// Bars 0 to 59 cover 10:00 to 10:59, so kBars itself is the index taken by a bar that a trade at
// 11:00 makes.
constexpr int32_t kBars = 60;

// Whether the library at the path is in the process.
bool IsMapped(const char* path)
{
    // RTLD_NOLOAD gives a handle only for a library that is already loaded and does not load it.
    // Such a handle counts as one more reference, so it must be closed again; otherwise this check
    // would itself keep the library mapped and later checks would still find it.
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// A chart of HSIZ5 with 60 one-minute bars from 10:00 (closes rising and
// falling by turns) in the default layout: the price chart and five
// averages, volume in sub-window 1, MACD in 2.
class ChartUserDllTest : public ::testing::Test {
  protected:
    ChartUserDllTest() : chart(std::make_unique<qm::test::NoChartPort>(), 20000)
    {
        chart.Init();
        // Set after Init, so a refresh made by Init itself would not count. The tests use the
        // counter to tell a run that refreshed the chart from a refusal that left it alone.
        chart.OnRefresh = [this](bool) { ++refreshes; };
        // Each bar opens at 100 with high 104 and low 96. The close is 100 on even bars and 102 on
        // odd ones, so bar 1 rises, bar 2 falls, and bar 59 closes at 102 after bar 58's 100.
        for (int32_t i = 0; i < kBars; ++i)
            chart.Graph->SetBar(i, 100, 104, 96, 100 + (i % 2) * 2, 10,
                                ChartTimeToDate(kChartuserdllTen + 60 * i), 0);
        chart.Graph->ResizeBars(kBars);
        chart.Graph->AddBaseChart(2, 1);
        chart.ProdCode = "HSIZ5";
        chart.Decimals = 2;
    }
    // The records are copies in the sub-window's own order. One taken before a trade can therefore
    // still give its ChartNo for a lookup afterwards.
    std::vector<TVQChartData> Records(int32_t type, int32_t subwin) const
    {
        std::vector<TVQChartData> found;
        for (const TVQChartData& r : chart.Graph->ChartData(subwin))
            if (r.ChartType == type)
                found.push_back(r);
        return found;
    }
    // The position is a record's ChartNo in the same sub-window and must exist there. The result
    // refers to the chart's own item, so a fresh call after a trade reads the values of the latest
    // run.
    const fmChart& LibraryChart(int32_t subwin, int32_t position) const
    {
        return chart.Graph->Graph.subwins[subwin].charts.items[position];
    }
    // Adds up the sub-windows because one plug-in run puts charts into more than one of them.
    size_t ChartCount() const
    {
        size_t n = 0;
        for (int32_t sub = 0; sub < chart.Graph->SubwinCount(); ++sub)
            n += chart.Graph->ChartData(sub).size();
        return n;
    }

    TNewVQChart chart;
    int refreshes = 0;
};

// One run adds four charts: the signals and output 0 in the price window, outputs 1 and 2 in
// sub-window 1.
TEST_F(ChartUserDllTest, ThePluginsOutputsBecomeLinesAndItsSignalsArrows)
{
    ASSERT_EQ(chart.RunUserDll(kSamplePlugin), 0);
    EXPECT_TRUE(chart.HasUserDll());
    EXPECT_EQ(chart.UserDllPath, kSamplePlugin);
    EXPECT_EQ(chart.DllInputCount, 4);
    EXPECT_EQ(chart.DllOutputCount, 3);
    EXPECT_EQ(refreshes, 1);

    const auto signals = Records(kIndTradeSignal, 0);
    ASSERT_EQ(signals.size(), 1u);
    // The last added chart is the signal chart, although the line of output 0 has the higher
    // ChartNo, as checked below.
    EXPECT_EQ(chart.GetLastAddedChart(), signals[0].ChartNo);
    const fmChart& arrows = LibraryChart(0, signals[0].ChartNo);
    EXPECT_EQ(arrows.color1, 0x0000FF);
    EXPECT_EQ(arrows.color2, 0x00FF00);
    EXPECT_EQ(arrows.color3, 0xFFFFFF);
    EXPECT_EQ(arrows.series.size, kBars);
    EXPECT_EQ(arrows.series.data[0], 0);
    EXPECT_EQ(arrows.series.data[1], 1); // the close rose
    EXPECT_EQ(arrows.series.data[2], 2); // and fell

    const auto price = Records(kIndUserDefined, 0);
    ASSERT_EQ(price.size(), 1u);
    EXPECT_STREQ(price[0].ChartName, "UserDefined_0");
    EXPECT_GT(price[0].ChartNo, signals[0].ChartNo);
    EXPECT_EQ(LibraryChart(0, price[0].ChartNo).series.data[5], 100); // (high + low) / 2
    EXPECT_EQ(LibraryChart(0, price[0].ChartNo).color1, 0x00FFFF);
    const auto sub1 = Records(kIndUserDefined, 1);
    ASSERT_EQ(sub1.size(), 2u);
    EXPECT_STREQ(sub1[0].ChartName, "UserDefined_1");
    EXPECT_STREQ(sub1[1].ChartName, "UserDefined_2");
    EXPECT_EQ(LibraryChart(1, sub1[0].ChartNo).series.data[1], 2); // close - open
    EXPECT_EQ(LibraryChart(1, sub1[1].ChartNo).series.data[1], 8); // high - low

    // Each run adds a set of its own.
    ASSERT_EQ(chart.RunUserDll(kSamplePlugin), 0);
    EXPECT_EQ(Records(kIndTradeSignal, 0).size(), 2u);
    EXPECT_EQ(Records(kIndUserDefined, 0).size(), 2u);
    EXPECT_EQ(Records(kIndUserDefined, 1).size(), 4u);
}

TEST_F(ChartUserDllTest, LiveTradesRunThePluginAgainIntoTheSameCharts)
{
    ASSERT_EQ(chart.RunUserDll(kSamplePlugin), 0);
    const size_t charts = ChartCount();
    const auto signal = Records(kIndTradeSignal, 0)[0];
    const auto body = Records(kIndUserDefined, 1)[0];
    // The baseline after the first run: an equal count after a trade shows that the repeated run
    // left no work array taken.
    const int32_t freeArrays = chart.Graph->FreeWorkArrays();

    // The last bar (10:59, close 102) trades down to 90 within its minute.
    chart.AddTicker(kChartuserdllTen + 60 * (kBars - 1) + 10, "HSIZ5", 90, 90, 90, 90, 1, 1);
    EXPECT_EQ(ChartCount(), charts);
    EXPECT_EQ(chart.Graph->FreeWorkArrays(), freeArrays);
    // The trade moves the close of bar 59 from 102 to 90. That is also below bar 58's close of
    // 100, so its signal turns from 1 to 2.
    EXPECT_EQ(LibraryChart(1, body.ChartNo).series.data[kBars - 1], 90 - 100);
    EXPECT_EQ(LibraryChart(0, signal.ChartNo).series.data[kBars - 1], 2);

    // A trade of the next minute makes a bar: every chart covers it, the
    // signals in the plug-in's colours again.
    chart.AddTicker(kChartuserdllTen + 60 * kBars + 5, "HSIZ5", 95, 95, 95, 95, 1, 1);
    ASSERT_EQ(chart.Graph->BarCount(), kBars + 1);
    EXPECT_EQ(ChartCount(), charts);
    EXPECT_EQ(LibraryChart(1, body.ChartNo).series.size, kBars + 1);
    EXPECT_EQ(LibraryChart(0, signal.ChartNo).series.size, kBars + 1);
    // Bar 60 closes at 95 after bar 59's 90, a rise.
    EXPECT_EQ(LibraryChart(0, signal.ChartNo).series.data[kBars], 1);
    EXPECT_EQ(LibraryChart(0, signal.ChartNo).color1, 0x0000FF);
}

TEST_F(ChartUserDllTest, LibrariesThatCannotServeAreRefusedAndNotKept)
{
    // In a folder of the user's own: the temporary folder itself is open
    // to everyone, and a library there is refused before it is read.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qm_userdll_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // Sets the mode outright, since the one create_directories gives depends on the process's
    // umask.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    const std::filesystem::path text = folder / "qm_not_a_library.so";
    std::ofstream(text) << "not a library\n";
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing file", "/nonexistent/qm_plugin.so"},
        {"empty path", ""},
        {"a folder", std::filesystem::temp_directory_path().string()},
        {"not a library", text.string()},
        {"no Start", kSamplePluginNoStart},
        {"no Uninit", kSamplePluginNoUninit},
        {"eleven outputs", kSamplePluginWide},
    };
    const size_t charts = ChartCount();
    for (const auto& c : cases) {
        EXPECT_EQ(chart.RunUserDll(c.path), -1) << c.name;
        EXPECT_FALSE(chart.HasUserDll()) << c.name;
        EXPECT_EQ(ChartCount(), charts) << c.name;
        EXPECT_EQ(chart.GetLastAddedChart(), -1) << c.name;
        EXPECT_EQ(refreshes, 0) << c.name;
    }
    // These two are refused for what the library holds, so the chart must have let go of them
    // again after looking.
    EXPECT_FALSE(IsMapped(kSamplePluginNoUninit));
    EXPECT_FALSE(IsMapped(kSamplePluginWide));
    std::filesystem::remove_all(folder);
}

// A refusal over permissions returns -2 and leaves the earlier plug-in, its path and its charts as
// they were.
TEST_F(ChartUserDllTest, ALibraryOthersCanChangeIsRefusedAndThePluginBeforeStays)
{
    namespace fs = std::filesystem;
    ASSERT_EQ(chart.RunUserDll(kSamplePlugin), 0);
    const size_t charts = ChartCount();
    const fs::path folder = fs::temp_directory_path() / ("qm_userdll_open_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path copy = folder / "libind.so";
    fs::copy_file(kSamplePlugin, copy, fs::copy_options::overwrite_existing);
    struct Case {
        const char* what;
        fs::perms folderPerms;
        fs::perms filePerms;
    };
    const fs::perms owner = fs::perms::owner_all;
    // Each case opens one place to others and keeps the other place to the owner, so either one
    // alone must be enough for a refusal.
    const Case cases[] = {
        {"folder others may write", fs::perms::all, owner},
        {"file others may write", owner, owner | fs::perms::others_write},
    };
    for (const Case& c : cases) {
        fs::permissions(copy, c.filePerms);
        fs::permissions(folder, c.folderPerms);
        EXPECT_EQ(chart.RunUserDll(copy.string()), -2) << c.what;
        EXPECT_NE(chart.UserDllRefusal.find("group or others may write it"), std::string::npos) << c.what;
        EXPECT_FALSE(IsMapped(copy.c_str())) << c.what;
        EXPECT_TRUE(chart.HasUserDll()) << c.what;
        EXPECT_EQ(chart.UserDllPath, kSamplePlugin) << c.what;
        EXPECT_EQ(ChartCount(), charts) << c.what;
    }
    fs::permissions(folder, owner);
    fs::permissions(copy, owner);
    // The same file loads once both modes are closed, so the permissions alone caused the
    // refusals. A successful run also clears the refusal text.
    EXPECT_EQ(chart.RunUserDll(copy.string()), 0);
    EXPECT_TRUE(chart.UserDllRefusal.empty());
    fs::remove_all(folder);
}

// Two failures with the same result of -1 differ in effect: a missing file leaves the loaded
// plug-in running, while a library that lacks Start ends it.
TEST_F(ChartUserDllTest, AMissingFileKeepsThePluginAndAnotherLibraryReplacesIt)
{
    ASSERT_EQ(chart.RunUserDll(kSamplePlugin), 0);
    EXPECT_EQ(chart.RunUserDll("/nonexistent/qm_plugin.so"), -1);
    EXPECT_TRUE(chart.HasUserDll());
    EXPECT_EQ(chart.RerunUserDll(), 0);

    EXPECT_EQ(chart.RunUserDll(kSamplePluginNoStart), -1);
    EXPECT_FALSE(chart.HasUserDll());
    EXPECT_FALSE(IsMapped(kSamplePlugin));
    EXPECT_EQ(chart.RerunUserDll(), -1);
    // The charts of the freed plug-in stay and live trades leave them be.
    const size_t charts = ChartCount();
    chart.AddTicker(kChartuserdllTen + 60 * kBars + 5, "HSIZ5", 95, 95, 95, 95, 1, 1);
    EXPECT_EQ(ChartCount(), charts);
}

// Has no fixture, because the fixture's chart would outlive the test body. The inner block
// destroys the chart before the last check, and LoadUserDll loads the library without a run.
TEST(ChartUserDllLife, TheLibraryIsFreedWithTheChart)
{
    {
        TNewVQChart chart(std::make_unique<qm::test::NoChartPort>(), 20000);
        chart.Init();
        ASSERT_EQ(chart.LoadUserDll(kSamplePlugin), 0);
        EXPECT_TRUE(IsMapped(kSamplePlugin));
    }
    EXPECT_FALSE(IsMapped(kSamplePlugin));
}

} // namespace
