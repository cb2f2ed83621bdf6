// The classic chart's date and number texts.
#include "charts/Classictexts.h"

#include "charts/Newvqchartgraph.h"

#include <gtest/gtest.h>

namespace {

// Checks that the bar text keeps its seconds, while the chart minute for the same time has them
// set to 00.
TEST(ClassicTexts, BarTimeIsTheLocalSlashText)
{
    const time_t time = 1425431707; // 2015-03-04 09:15:07 in Hong Kong
    std::string text;
    ASSERT_TRUE(FormatBarTime(time, text));
    EXPECT_EQ(text, "2015/03/04/09/15/07");
    EXPECT_EQ(FormatChartMinute(time), "2015/03/04/09/15/00");
}

TEST(ClassicTexts, TrimmedRealsAreCutNeverRounded)
{
    // The last row shows the cut: 2.1F widened to double is about 2.0999999, so the text is 2.09
    // where rounding would give 2.10. With keep 0 the decimals go altogether, so 22345.6 gives
    // 22345.
    const struct {
        double value;
        int keep;
        const char* text;
    } cases[] = {
        {2.0, 3, "2"},     {2.5, 3, "2.5"},      {0.02, 4, "0.020"},
        {0.2, 3, "0.20"},  {1.23456, 3, "1.23"}, {22345.6, 0, "22345"},
        {-1.5, 3, "-1.5"}, {1e20, 0, "1e+20"},   {static_cast<double>(2.1F), 3, "2.09"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTrimmedReal(c.value, c.keep), c.text) << c.value << " keep " << c.keep;
}

} // namespace
