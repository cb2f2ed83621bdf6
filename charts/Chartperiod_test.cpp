// The custom interval the other-settings dialog offers and accepts.
#include "charts/Chartperiod.h"

#include <gtest/gtest.h>

namespace {

TEST(ChartPeriod, AnIntervalIsOfferedInSecondsBelowAMinuteElseInMinutes)
{
    struct Case {
        int32_t interval;
        bool seconds;
        int32_t number;
    };
    // 59 and 60 lie on either side of the change of unit. 86400 / 60 gives 1440: the offer is not
    // held to the limit of 60 that typed numbers have.
    const Case cases[] = {
        {15, true, 15}, {59, true, 59}, {60, false, 1}, {3600, false, 60}, {86400, false, 1440}};
    for (const Case& c : cases) {
        const TChartPeriod period = PeriodOfInterval(c.interval);
        EXPECT_EQ(period.seconds, c.seconds) << c.interval;
        EXPECT_EQ(period.number, c.number) << c.interval;
    }
}

TEST(ChartPeriod, TypedNumbersFrom1To60AndSecondsInStepsOf5)
{
    struct Case {
        const char* text;
        bool seconds;
        TPeriodCheck check;
        int32_t interval;
    };
    // The text "60" passes in both units, as 60 seconds and as 60 * 60 = 3600. Blanks around a
    // number are dropped, so " 7 " in minutes gives 420.
    const Case cases[] = {
        {"15", true, TPeriodCheck::Ok, 15},
        {"60", true, TPeriodCheck::Ok, 60},
        {"12", true, TPeriodCheck::NotMultipleOf5, 0},
        {"60", false, TPeriodCheck::Ok, 3600},
        {" 7 ", false, TPeriodCheck::Ok, 420},
        {"1440", false, TPeriodCheck::OutOfRange, 0},
        {"0", false, TPeriodCheck::OutOfRange, 0},
        {"", true, TPeriodCheck::OutOfRange, 0},
        {"5x", true, TPeriodCheck::OutOfRange, 0},
        {"-5", true, TPeriodCheck::OutOfRange, 0},
    };
    for (const Case& c : cases) {
        // Set to 0 for each case, so the 0 expected with a refused text shows that the check left
        // the caller's interval alone.
        int32_t interval = 0;
        EXPECT_EQ(CheckChartPeriod(c.text, c.seconds, interval), c.check) << c.text;
        EXPECT_EQ(interval, c.interval) << c.text;
    }
}

} // namespace
