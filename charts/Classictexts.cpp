/*
 * Makes the chart's date and number texts. Both date functions use the local time zone, and on
 * failure they show a message and return before touching the caller's text.
 */
#include "charts/Classictexts.h"

#include "core/Clock.h"
#include "core/Commonio.h"

#include <cstdio>

bool FormatBarTime(time_t time, std::string& text)
{
    std::tm local{};
    if (!localtime_r(&time, &local)) {
        AppMessageBox("Get date and time error", "Error", kMbOk);
        return false;
    }
    char buffer[80]; // room for any int the fields could hold
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d/%02d/%02d/%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    text = buffer;
    return true;
}

int FormatTodayYmd(std::string& text)
{
    // Today comes from the program's own clock function, not from time().
    const time_t now = static_cast<time_t>(qm::NowSeconds());
    std::tm local{};
    if (!localtime_r(&now, &local)) {
        AppMessageBox("Get date and time error", "Error", kMbOk);
        // Zero characters tells the caller that the text was not set.
        return 0;
    }
    char buffer[40];
    const int written = std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", local.tm_year + 1900,
                                      local.tm_mon + 1, local.tm_mday);
    text = buffer;
    return written;
}

std::string FormatTrimmedReal(double value, int keep)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.18g", value);
    std::string text = buffer;
    const size_t point = text.find('.');
    // A negative keep disables the cut, tested before the cast to an unsigned size. For 101.256
    // and keep 3 the point is at 3, so six characters remain: "101.25".
    if (point != std::string::npos && keep >= 0 && point + static_cast<size_t>(keep) < text.size())
        text.resize(point + static_cast<size_t>(keep));
    if (text.size() > 50)
        text.resize(50);
    return text;
}
