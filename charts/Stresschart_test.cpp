#include <gtest/gtest.h>

#include <algorithm>

#include "charts/Stresschart.h"
#include "ta/Recsurface.h"

namespace {

// 200 scenarios from 19000 in steps of 10, the total rising 100 a step.
TStressResult Scenarios(bool matched)
{
    TStressResult result;
    result.prices = StressPrices(20000, 5, 5);
    for (double price : result.prices)
        result.priceTexts.push_back(StressPriceText(price));
    for (int32_t i = 0; i < kStressScenarios; ++i)
        result.total.push_back(i * 100 - 10000);
    result.matched = matched;
    return result;
}

class StressChartTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        chart_.Resize(1000, 400);
        ASSERT_TRUE(chart_.SetScenarios(Scenarios(true)));
        chart_.Paint(surface_);
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const qm::SurfCall& call : surface_.Calls())
            if (call.op == qm::SurfCall::kText)
                texts.push_back(call.text);
        return texts;
    }

    TStressChart chart_;
    qm::RecordingSurface surface_{1000, 400};
};

TEST_F(StressChartTest, TheTotalIsChartedWithItsPriceLabelsAndTitleEndingAtTheLastScenario)
{
    EXPECT_TRUE(chart_.Charted());
    EXPECT_EQ(chart_.BarCount(), 200);
    EXPECT_EQ(chart_.LastBar(), 199);
    EXPECT_EQ(chart_.BarSpacing(), 9);
    const std::vector<std::string> texts = Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "PRICE/P&L"), texts.end());
    // A label every 29 bars from the first shown one.
    const int32_t first = chart_.FirstBar();
    ASSERT_GE(chart_.LastBar() - first, 80);
    const std::string firstLabel = StressPriceText(19000 + 10 * first);
    const std::string secondLabel = StressPriceText(19000 + 10 * (first + 29));
    const auto at = std::find(texts.begin(), texts.end(), firstLabel);
    ASSERT_NE(at, texts.end());
    ASSERT_NE(at + 1, texts.end());
    EXPECT_EQ(*(at + 1), secondLabel);
}

TEST_F(StressChartTest, ZoomStaysBetweenFourAndOneHundredAndOnePixelsABar)
{
    for (int i = 0; i < 200; ++i)
        chart_.ZoomIn();
    EXPECT_EQ(chart_.BarSpacing(), 101);
    for (int i = 0; i < 200; ++i)
        chart_.ZoomOut();
    EXPECT_EQ(chart_.BarSpacing(), 4);
}

TEST_F(StressChartTest, ArrowsScrollWithoutTheCrosshairAndStepItsBarWithIt)
{
    int32_t x = 0;
    int32_t y = 0;
    const TStressScroll scroll = chart_.Scroll();
    ASSERT_TRUE(scroll.shown);
    EXPECT_EQ(scroll.position, 199);
    EXPECT_EQ(scroll.maximum, 205);
    EXPECT_FALSE(chart_.KeyDown(TStressKey::Left, x, y));
    EXPECT_EQ(chart_.LastBar(), 198);
    EXPECT_FALSE(chart_.KeyDown(TStressKey::Up, x, y));
    EXPECT_EQ(chart_.BarSpacing(), 10);

    chart_.ToggleCrosshair();
    chart_.Paint(surface_);
    // From bar 0, before the first shown bar, only forward.
    EXPECT_FALSE(chart_.KeyDown(TStressKey::Left, x, y));
    ASSERT_TRUE(chart_.KeyDown(TStressKey::Right, x, y));
    EXPECT_EQ(chart_.CrossBar(), 1);
    EXPECT_EQ(chart_.CrossText(), "-9900");
    ASSERT_TRUE(chart_.KeyDown(TStressKey::Up, x, y));
    EXPECT_EQ(chart_.CrossBar(), 2);
    EXPECT_EQ(chart_.CrossText(), "-9800");
}

TEST(StressChartEmpty, WithoutAPositionThePricesStandButNoChartIsAdded)
{
    TStressChart chart;
    chart.Resize(800, 400);
    ASSERT_TRUE(chart.SetScenarios(Scenarios(false)));
    EXPECT_FALSE(chart.Charted());
    EXPECT_EQ(chart.BarCount(), 200);
    qm::RecordingSurface surface(800, 400);
    chart.Paint(surface);
    int32_t x = 0;
    int32_t y = 0;
    chart.ToggleCrosshair();
    EXPECT_FALSE(chart.MouseMove(surface, 100, 100));
    EXPECT_FALSE(chart.KeyDown(TStressKey::Right, x, y) && chart.CrossBar() > 1);
}

} // namespace
