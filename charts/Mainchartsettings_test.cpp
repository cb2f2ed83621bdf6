// The main chart's settings pages on a chart with bars: what they read,
// that only the page showing is applied, and the period refused outside
// 1..60 with nothing changed.
#include "charts/Mainchartsettings.h"

#include "charts/Chartportkit.h"
#include "charts/Newvqchart.h"

#include <gtest/gtest.h>

namespace {

constexpr time_t kMainchartsettingsTen = 1765677600; // 2025-12-14 10:00:00 in Hong Kong

// Each test starts from a chart holding 100 one-minute bars whose closes run from 100 to 109 and
// repeat. The base chart is added after the bars, with 2 decimals and price step 5, so that
// sub-window 0 has a price chart whose settings can be read.
class MainChartSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        chart.Init();
        for (int32_t i = 0; i < 100; ++i)
            chart.Graph->SetBar(i, 100, 110, 90, 100 + (i % 10), 10 + i,
                                ChartTimeToDate(kMainchartsettingsTen + 60 * i), 0);
        chart.Graph->ResizeBars(100);
        chart.Graph->AddBaseChart(2, 5);
        chart.Graph->ApplyGridStyle();
    }
    TChartSettings Price() const
    {
        TChartSettings price;
        chart.Graph->GetChartSettings(0, 0, price);
        return price;
    }

    TNewVQChart chart{std::make_unique<qm::test::NoChartPort>()};
};

TEST_F(MainChartSettingsTest, ThePagesReadTheChartAsItStands)
{
    // An interval of 30 is read as 30 seconds, while the 300 set further down is read as 5
    // minutes, so both units are covered.
    chart.Interval = 30;
    chart.ShowUniqueNo = true;
    TMainChartSettings s = ReadMainChartSettings(chart);
    EXPECT_EQ(s.style, fmStyleCandle);
    EXPECT_EQ(s.up, 255);
    EXPECT_EQ(s.down, 65280);
    EXPECT_TRUE(s.seconds);
    EXPECT_EQ(s.number, 30);
    EXPECT_EQ(s.background, 0);
    EXPECT_EQ(s.gridColor, 128);
    EXPECT_FALSE(s.xGrid) << "the date grid starts without width";
    EXPECT_TRUE(s.yGrid);
    EXPECT_EQ(s.gridPenStyle, 2);
    EXPECT_EQ(s.gridWidth, 1) << "a dotted grid is one pixel wide";
    EXPECT_TRUE(s.showUniqueNo);

    chart.Interval = 300;
    s = ReadMainChartSettings(chart);
    EXPECT_FALSE(s.seconds);
    EXPECT_EQ(s.number, 5);
}

TEST_F(MainChartSettingsTest, OnlyThePageShowingIsApplied)
{
    TMainChartSettings s = ReadMainChartSettings(chart);
    s.style = fmStyleLine;
    s.up = 0x0000FF;
    s.width = 2;
    s.background = 0xFFFFFF;
    // Background and number are changed here although their pages are not the one applied; the
    // checks below prove that they stay in the record.
    s.number = 5;
    s.showUniqueNo = true;
    ASSERT_TRUE(ApplyMainChartSettings(chart, TMainChartPage::Chart, s));
    EXPECT_EQ(Price().style, fmStyleLine);
    EXPECT_EQ(Price().width, 2);
    EXPECT_EQ(chart.Graph->GetBackgroundColor(), 0) << "the property page was not showing";
    EXPECT_EQ(chart.ReqInterval, 0) << "nor the period page";
    EXPECT_TRUE(chart.ShowUniqueNo) << "the unique number goes with any page";

    // A style the list does not offer keeps the chart's.
    s.style = 0;
    ASSERT_TRUE(ApplyMainChartSettings(chart, TMainChartPage::Chart, s));
    EXPECT_EQ(Price().style, fmStyleLine);

    s.xGrid = true;
    s.yGrid = false;
    // Pen style 0 is the one for which a width above 1 is also read back, so the width of 3 is a
    // combination the dialog can show.
    s.gridPenStyle = 0;
    s.gridWidth = 3;
    s.gridColor = 0x00FF00;
    s.flat = false;
    ASSERT_TRUE(ApplyMainChartSettings(chart, TMainChartPage::Property, s));
    const fmGraph& g = chart.Graph->Graph;
    EXPECT_EQ(chart.Graph->GetBackgroundColor(), 0xFFFFFF);
    EXPECT_EQ(g.vGridWidth, 3);
    EXPECT_EQ(g.vGridColor, 0x00FF00);
    EXPECT_EQ(g.subwins[0].leftGridWidth, 0);
    EXPECT_EQ(g.look3D, 1);
    EXPECT_EQ(Price().style, fmStyleLine);
}

TEST_F(MainChartSettingsTest, APeriodOutsideOneToSixtyChangesNothing)
{
    // The interval is what the chart requests in seconds: 60 minutes give 3600, the longest
    // allowed. A refused number leaves the 0 set before the call.
    struct Case {
        int32_t number;
        bool seconds;
        bool applied;
        int32_t interval;
    } cases[] = {{0, true, false, 0},
                 {61, false, false, 0},
                 {30, true, true, 30},
                 {60, false, true, 3600},
                 {1, true, true, 1}};
    // Without a product code StartLoad returns before it stores the requested interval, and the
    // accepted cases would read 0.
    chart.ProdCode = "00700";
    for (const Case& c : cases) {
        // Both values are cleared for each case, since an accepted case would otherwise leave its
        // interval and caption choice for the next one to find.
        chart.ReqInterval = 0;
        chart.ShowUniqueNo = false;
        TMainChartSettings s = ReadMainChartSettings(chart);
        s.number = c.number;
        s.seconds = c.seconds;
        s.showUniqueNo = true;
        EXPECT_EQ(ApplyMainChartSettings(chart, TMainChartPage::Period, s), c.applied) << c.number;
        EXPECT_EQ(chart.ReqInterval, c.interval) << c.number;
        EXPECT_EQ(chart.ShowUniqueNo, c.applied) << c.number;
    }
}

// Reading ends at the first character that is not a digit, so a leading blank or letter gives 0
// just as empty text does.
TEST(LeadingNumber, ReadsTheLeadingDigits)
{
    struct Case {
        const char* text;
        int32_t number;
    } cases[] = {{"15", 15}, {"12abc", 12}, {"", 0}, {"x5", 0}, {" 7", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(LeadingNumber(c.text), c.number) << c.text;
}

} // namespace
