/*
 * Turns a bar interval in seconds into the number and unit to show, and a typed number with its
 * unit back into seconds.
 */
#include "charts/Chartperiod.h"

#include <charconv>

namespace {

constexpr int32_t kLongest = 60;
constexpr int32_t kSecondStep = 5;

int32_t ReadNumber(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    int32_t number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole trimmed text must be the number: "5x" stops at the x and an overflow sets `ec`, so
    // both read 0 and fall below the range.
    return ec == std::errc() && end == text.data() + text.size() ? number : 0;
}

} // namespace

TChartPeriod PeriodOfInterval(int32_t interval)
{
    if (interval < 60)
        return {true, interval};
    return {false, interval / 60};
}

TPeriodCheck CheckChartPeriod(std::string_view text, bool seconds, int32_t& interval)
{
    const int32_t number = ReadNumber(text);
    if (number < 1 || number > kLongest)
        return TPeriodCheck::OutOfRange;
    if (seconds && number % kSecondStep != 0)
        return TPeriodCheck::NotMultipleOf5;
    interval = seconds ? number : number * 60;
    return TPeriodCheck::Ok;
}
