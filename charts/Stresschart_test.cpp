#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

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

// A price label or the title as drawn: where it starts and ends.
struct TextSpan {
    std::string text;
    int32_t left;
    int32_t right;
};

// The price labels along the top never run into each other nor into the
// title, whatever the width, the zoom and the prices' lengths ("22034.736"),
// and some stand; each shows whole inside the plot, the first shown bar's
// label shifted in from the plot's left edge, and the title inside the picture.
TEST(StressChartLabels, NeverRunIntoEachOtherNorIntoTheTitleNorPastThePlot)
{
    TStressResult result;
    result.prices = StressPrices(19959, 20, 20);
    for (double price : result.prices)
        result.priceTexts.push_back(StressPriceText(price));
    result.total.assign(result.prices.size(), 1000);
    result.matched = true;
    struct Case {
        int32_t width;
        int32_t zoomIns;  // negative: zoom outs
        int32_t dpi = 96; // a larger screen scale draws larger texts
    };
    const Case cases[] = {{550, 0},  {550, 3},  {1000, 0},     {1000, 8},
                          {400, 20}, {800, -3}, {550, 0, 144}, {1000, 8, 144}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " zoom " + std::to_string(c.zoomIns) + " dpi " +
                     std::to_string(c.dpi));
        TStressChart chart;
        chart.Resize(c.width, 400);
        ASSERT_TRUE(chart.SetScenarios(result));
        for (int32_t i = 0; i < c.zoomIns; ++i)
            chart.ZoomIn();
        for (int32_t i = 0; i > c.zoomIns; --i)
            chart.ZoomOut();
        qm::RecordingSurface surface(c.width, 400, c.dpi);
        chart.Paint(surface);
        std::vector<TextSpan> spans;
        qm::RecordingSurface measure(c.width, 400, c.dpi);
        for (const qm::SurfCall& call : surface.Calls()) {
            const bool label = std::find(result.priceTexts.begin(), result.priceTexts.end(), call.text) !=
                               result.priceTexts.end();
            if (call.op != qm::SurfCall::kText || (!label && call.text != "PRICE/P&L"))
                continue;
            measure.SetFont(call.font);
            const int32_t left = call.points.at(0).x;
            spans.push_back({call.text, left, left + measure.TextWidth(call.text)});
        }
        ASSERT_TRUE(std::any_of(spans.begin(), spans.end(), [](const TextSpan& span) {
            return span.text != "PRICE/P&L";
        })) << "no label stands";
        std::sort(spans.begin(), spans.end(),
                  [](const TextSpan& a, const TextSpan& b) { return a.left < b.left; });
        for (size_t i = 1; i < spans.size(); ++i)
            EXPECT_LT(spans[i - 1].right, spans[i].left)
                << "'" << spans[i - 1].text << "' runs into '" << spans[i].text << "'";
        const fmRect& plot = chart.PlotArea();
        for (const TextSpan& span : spans) {
            const bool title = span.text == "PRICE/P&L";
            const int32_t from = title ? 0 : plot.left;
            const int32_t to = title ? c.width - 1 : plot.right;
            EXPECT_TRUE(span.left >= from && span.right <= to)
                << "'" << span.text << "' at " << span.left << "-" << span.right << " in " << from << "-"
                << to;
        }
        EXPECT_EQ(spans.front().text, result.priceTexts.at(static_cast<size_t>(chart.FirstBar())))
            << "the first shown bar has its label";
    }
}

// The cross-hair's readings, the price under its vertical line and the
// total beside its horizontal one, stand whole inside the plot and clear of
// the lines wherever the cross is: by the value axis at the last bar, at the
// first bar, at the plot's top and foot, at a larger screen scale too.
TEST(StressChartCrosshair, ItsReadingsStandWholeInsideThePlot)
{
    struct Case {
        bool lastBar;
        bool foot;
        int32_t dpi;
    };
    const Case cases[] = {{true, true, 96}, {false, false, 96}, {true, false, 144}, {false, true, 144}};
    const TStressResult result = Scenarios(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lastBar ? "last" : "first") + " bar, " + (c.foot ? "foot" : "top") +
                     ", dpi " + std::to_string(c.dpi));
        TStressChart chart;
        chart.Resize(550, 400);
        ASSERT_TRUE(chart.SetScenarios(result));
        qm::RecordingSurface surface(550, 400, c.dpi);
        chart.Paint(surface);
        const fmRect plot = chart.PlotArea();
        chart.ToggleCrosshair();
        // At the foot, the mouse where the price reading stands.
        const int32_t y = c.foot ? plot.bottom - 12 : plot.top + 2;
        // The bars end a few short of the plot's right edge: the mouse at the last one.
        int32_t x = c.lastBar ? plot.right - 1 : plot.left + 2;
        while (x > plot.left && !chart.MouseMove(surface, x, y))
            --x;
        ASSERT_EQ(chart.CrossBar(), c.lastBar ? chart.BarCount() - 1 : chart.FirstBar());
        qm::RecordingSurface painted(550, 400, c.dpi);
        chart.Paint(painted);
        // The horizontal line at the mouse: the price is the text before it,
        // the total the text after it.
        const std::vector<qm::SurfCall>& calls = painted.Calls();
        const auto across = std::find_if(calls.begin(), calls.end(), [y](const qm::SurfCall& call) {
            return call.op == qm::SurfCall::kLine && call.points.at(0).y == y && call.points.at(1).y == y;
        });
        ASSERT_NE(across, calls.end());
        const auto isText = [](const qm::SurfCall& call) { return call.op == qm::SurfCall::kText; };
        const auto price = std::find_if(std::make_reverse_iterator(across), calls.rend(), isText);
        const auto total = std::find_if(across, calls.end(), isText);
        ASSERT_TRUE(price != calls.rend() && total != calls.end());
        EXPECT_EQ(price->text, result.priceTexts.at(static_cast<size_t>(chart.CrossBar())));
        EXPECT_EQ(total->text, chart.CrossText());
        qm::RecordingSurface measure(550, 400, c.dpi);
        struct Box {
            std::string text;
            int32_t left, right, top, bottom;
        };
        std::vector<Box> spans;
        for (const qm::SurfCall* text : {&*price, &*total}) {
            measure.SetFont(text->font);
            const int32_t left = text->points.at(0).x;
            const int32_t top = text->points.at(0).y;
            const int32_t right = left + measure.TextWidth(text->text);
            const int32_t bottom = top + measure.Metrics().height;
            EXPECT_TRUE(left >= plot.left && right <= plot.right)
                << "'" << text->text << "' at " << left << "-" << right << " in " << plot.left << "-"
                << plot.right;
            if (text == &*total)
                EXPECT_TRUE(top >= plot.top && bottom <= plot.bottom)
                    << "'" << text->text << "' at " << top << "-" << bottom << " in " << plot.top << "-"
                    << plot.bottom;
            EXPECT_FALSE(top <= y && y < bottom)
                << "the horizontal line strikes '" << text->text << "' through";
            spans.push_back({text->text, left, right, top, bottom});
        }
        EXPECT_FALSE(spans[0].left < spans[1].right && spans[1].left < spans[0].right &&
                     spans[0].top < spans[1].bottom && spans[1].top < spans[0].bottom)
            << "'" << spans[0].text << "' and '" << spans[1].text << "' run into each other";
    }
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
