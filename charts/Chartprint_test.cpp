/*
 * Checks ChartPrintRect against rectangles worked out by hand, one table row per printer
 * resolution or picture height.
 */
#include "charts/Chartprint.h"

#include <gtest/gtest.h>

namespace {

TEST(ChartPrintRectTest, PlacesThePictureFiveAndEightyMillimetresInAndStretchesIt)
{
    struct Case {
        const char* name;
        int32_t dpiX;
        int32_t dpiY;
        int32_t height;
        TChartPrintRect rect;
    };
    // At 600 dpi, left is 600 * 50 / 254 = 118 plus 15, so 133; top is 1889 + 15 = 1904; bottom
    // adds 400 * 5 / 2 = 1000, so 2904.
    const Case cases[] = {
        {"600 dpi", 600, 600, 400, {133, 1904, 2533, 2904}},
        {"300 dpi", 300, 300, 400, {74, 959, 2474, 1959}},
        {"whole millimetres land exactly", 254, 254, 400, {65, 815, 2465, 1815}},
        {"x and y read their own resolution", 1200, 600, 400, {251, 1904, 2651, 2904}},
        {"an odd height is cut", 600, 600, 401, {133, 1904, 2533, 2906}},
        {"an empty picture", 96, 96, 0, {33, 317, 2433, 317}},
    };
    for (const Case& c : cases) {
        const TChartPrintRect rect = ChartPrintRect(c.dpiX, c.dpiY, c.height);
        EXPECT_EQ(rect.left, c.rect.left) << c.name;
        EXPECT_EQ(rect.top, c.rect.top) << c.name;
        EXPECT_EQ(rect.right, c.rect.right) << c.name;
        EXPECT_EQ(rect.bottom, c.rect.bottom) << c.name;
    }
}

} // namespace
