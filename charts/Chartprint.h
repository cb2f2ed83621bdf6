// Where a chart picture lands on a printed page: 5 mm from the left edge and
// 80 mm from the top, each plus 15 dots, 2400 dots wide, and two and a half
// times the picture's height tall.
#pragma once

#include <cstdint>

struct TChartPrintRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// `dpiX` and `dpiY` are the printer's dots per inch; the offsets are cut to
// whole dots, as is the height.
TChartPrintRect ChartPrintRect(int32_t dpiX, int32_t dpiY, int32_t imageHeight);
