#include "charts/Chartprint.h"

namespace {

constexpr int64_t kPrintTenthsMmPerInch = 254;
constexpr int64_t kPrintLeftTenthsMm = 50;
constexpr int64_t kPrintTopTenthsMm = 800;
constexpr int32_t kPrintMarginDots = 15;
constexpr int32_t kPrintWidthDots = 2400;

// Whole dots in a length of tenths of a millimetre, counted in integers so
// that a resolution in whole millimetres lands exactly (254 dpi: 5 mm is 50 dots).
int32_t PrintDotsOf(int32_t dpi, int64_t tenthsMm)
{
    return static_cast<int32_t>(int64_t{dpi} * tenthsMm / kPrintTenthsMmPerInch);
}

} // namespace

TChartPrintRect ChartPrintRect(int32_t dpiX, int32_t dpiY, int32_t imageHeight)
{
    TChartPrintRect rect;
    rect.left = PrintDotsOf(dpiX, kPrintLeftTenthsMm) + kPrintMarginDots;
    rect.top = PrintDotsOf(dpiY, kPrintTopTenthsMm) + kPrintMarginDots;
    rect.right = rect.left + kPrintWidthDots;
    rect.bottom = rect.top + static_cast<int32_t>(int64_t{imageHeight} * 5 / 2);
    return rect;
}
