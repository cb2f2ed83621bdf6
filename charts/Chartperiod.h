// The custom bar interval of the chart's other-settings dialog: a number of
// seconds (a multiple of 5) or of minutes, from 1 to 60.
#pragma once

#include <cstdint>
#include <string_view>

struct TChartPeriod {
    bool seconds = true; // else minutes
    int32_t number = 0;
};

// How an interval is offered: below a minute in seconds, else in whole
// minutes (a daily chart offers 1440, which the check then refuses).
TChartPeriod PeriodOfInterval(int32_t interval);

enum class TPeriodCheck { Ok, OutOfRange, NotMultipleOf5 };

// Checks the typed number (a text that is no whole number reads 0); with
// Ok, `interval` takes the interval in seconds.
TPeriodCheck CheckChartPeriod(std::string_view text, bool seconds, int32_t& interval);
