/*
 * Checks the date functions by sending known values through them and back: parts to doubles, texts
 * to parts, and doubles to formatted text. Most cases sit in tables, and failures print the input
 * that caused them where the loop adds it. The tests share no fixture, but the expected two-digit
 * years hold only while the cutoff keeps its initial 20, which no test here changes.
 */
#include "ta/Fmdate.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace {

using Parts = std::array<int32_t, 6>;

Parts Split(double date)
{
    Parts p;
    fmDateToYMD(date, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]);
    return p;
}

// Also checks that the returned length matches the text. The buffer suits pictures of up to 63
// characters, given the two-for-one room fmFormatDate asks for.
std::string Format(double date, const char* picture)
{
    char out[128];
    const int32_t length = fmFormatDate(date, picture, out);
    EXPECT_EQ(length, int32_t(std::strlen(out)));
    return out;
}

TEST(FmDates, PartsToDateAndBack)
{
    struct Case {
        Parts parts;
        double date;
    };
    const Case cases[] = {
        {{1899, 12, 30, 0, 0, 0}, 0.0},      {{1900, 1, 1, 0, 0, 0}, 2.0},
        {{2000, 3, 1, 0, 0, 0}, 36586.0},    {{0, 0, 0, 12, 0, 0}, 0.5},
        {{2024, 2, 29, 18, 0, 0}, 45351.75}, {{1899, 12, 29, 12, 0, 0}, -1.5},
        {{1899, 12, 29, 0, 0, 0}, -1.0},
    };
    for (const Case& c : cases) {
        const Parts& p = c.parts;
        EXPECT_DOUBLE_EQ(fmYMDtoDate(p[0], p[1], p[2], p[3], p[4], p[5]), c.date);
        // The case with a time alone goes one way only: 0.5 splits into 1899-12-30 12:00, not back
        // into zero date parts.
        if (p[0] != 0) {
            EXPECT_EQ(Split(c.date), p) << c.date;
        }
    }
    EXPECT_EQ(fmYMDtoDate(2023, 2, 29, 0, 0, 0), 0.0);
    EXPECT_EQ(fmYMDtoDate(2024, 1, 1, 24, 0, 0), 0.0);
    EXPECT_EQ(fmDayOfWeek(0), 5);
    EXPECT_EQ(fmDayOfWeek(2), 0);
    EXPECT_EQ(fmExpandYear(19), 2019);
    EXPECT_EQ(fmExpandYear(20), 1920);
    EXPECT_EQ(fmIsLeapYear(1900), 0);
    EXPECT_EQ(fmIsLeapYear(2000), 1);
}

// Whole-second times split to the same second: rounding the day fraction up
// would add a second to about half of them (bar export and the live merge
// read these parts back).
TEST(FmDates, WholeSecondTimesSplitToTheirOwnSecondNotOneMore)
{
    int wrong = 0;
    // Covers each minute from 9:00 to 16:59 and counts the misses, so a rounding error shows as
    // one number instead of hundreds of failures.
    for (int minute = 0; minute < 8 * 60; ++minute) {
        const Parts p{2024, 1, 5, 9 + minute / 60, minute % 60, 0};
        if (Split(fmYMDtoDate(p[0], p[1], p[2], p[3], p[4], p[5])) != p)
            ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(Split(fmYMDtoDate(0, 0, 0, 0, 0, 13))[5], 13);
}

TEST(FmDates, TimeThatRoundsToMidnightRollsIntoTheNextDay)
{
    // 86399.7 seconds round to 86400, a full day. The dates are chosen so that the carry has to
    // cross a month end and a year end.
    EXPECT_EQ(Split(fmYMDtoDate(2024, 1, 31, 0, 0, 0) + 86399.7 / 86400), (Parts{2024, 2, 1, 0, 0, 0}));
    EXPECT_EQ(Split(fmYMDtoDate(2023, 12, 31, 0, 0, 0) + 86399.7 / 86400), (Parts{2024, 1, 1, 0, 0, 0}));
    EXPECT_EQ(Format(fmYMDtoDate(2023, 12, 31, 0, 0, 0) + 86399.7 / 86400, "yyyy/mm/dd hh:nn:ss"),
              "2024/01/01 00:00:00");
}

TEST(FmDates, PartAndDiff)
{
    const double d = fmYMDtoDate(2024, 1, 5, 9, 30, 15);
    EXPECT_EQ(fmDatePart("y", d), 2024);
    EXPECT_EQ(fmDatePart("M", d), 1);
    EXPECT_EQ(fmDatePart("n", d), 30);
    EXPECT_EQ(fmDatePart("x", d), 0);
    // The time of day is about 0.396, so adding 3.5 stays below the fourth midnight and gives 3.
    EXPECT_EQ(fmDateDiff("D", d, d + 3.5), 3);
    EXPECT_EQ(fmDateDiff("S", d, d + 2 + 60.0 / 86400), 60);
    EXPECT_EQ(fmDateDiff("Q", d, d + 1), 0);
}

TEST(FmDates, ParsingDateTexts)
{
    struct Case {
        const char* text;
        int32_t order;
        Parts parts; // all zero: the text does not validate
    };
    // With the cutoff at 20, "24" reads as 1924 and "19" as 2019. The packed texts exercise the
    // cutting by width, and the text with ten numbers shows that fields after the sixth have no
    // effect.
    const Case cases[] = {
        {"2024/01/05/09/30/15", 0, {2024, 1, 5, 9, 30, 15}},
        {"20240105 093015", 0, {2024, 1, 5, 9, 30, 15}},
        {"240105", 0, {1924, 1, 5, 0, 0, 0}},
        {"190105", 0, {2019, 1, 5, 0, 0, 0}},
        {"05-JAN-2024", 2, {2024, 1, 5, 0, 0, 0}},
        {"05-jan-24", 2, {1924, 1, 5, 0, 0, 0}},
        {"01/05/2024", 1, {2024, 1, 5, 0, 0, 0}},
        {"2024/1/5 9:30 PM", 0, {2024, 1, 5, 21, 30, 0}},
        {"2024/1/5 12:30 PM", 0, {2024, 1, 5, 12, 30, 0}},
        {"2024/1/5 12:30 AM", 0, {2024, 1, 5, 0, 30, 0}}, // midnight, not noon
        {"2024/02/29", 0, {2024, 2, 29, 0, 0, 0}},
        {"2024/1/5/9/30/15/7/8/9/10", 0, {2024, 1, 5, 9, 30, 15}},
        {"2024-01-05 09:07:03", 0, {2024, 1, 5, 9, 7, 3}},
    };
    for (const Case& c : cases) {
        Parts p{};
        EXPECT_EQ(fmDateStrToYMD(c.text, c.order, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]), 1) << c.text;
        EXPECT_EQ(p, c.parts) << c.text;
        EXPECT_EQ(fmDateStrValidate(c.text, c.order), 1);
    }
    // The last two fail in the month: an unknown name counts as 0, and a leading slash leaves the
    // first token empty, which shifts 2024 into the month's place.
    for (const char* bad : {"2024/02/30", "2023/02/29", "2024/13/01", "2024/FOO/01", "/2024/01/05"})
        EXPECT_EQ(fmDateStrToDate(bad, 0), 0.0) << bad;
    EXPECT_DOUBLE_EQ(fmDateStrToDate("2024/02/29", 0), fmYMDtoDate(2024, 2, 29, 0, 0, 0));
    EXPECT_EQ(fmDateStrToDate(nullptr, 0), 0.0);
}

TEST(FmDates, ParsingTimeTexts)
{
    struct Case {
        const char* text;
        double time;
    };
    // In "9 : 30" the first space ends the hour, and the colon and second space use up the other
    // two groups, so the 30 is never read. Hour 25 fails validation and gives 0.0.
    const Case cases[] = {
        {"09:30", 9.5 / 24},
        {"9 : 30", 9.0 / 24},
        {"0930", 9.5 / 24},
        {"t=9:30:15", (9 * 3600 + 1815) / 86400.0},
        {"1:05 pm", 13.0 / 24 + 5 / 1440.0},
        {"25:00", 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(fmTimeStrToTime(c.text), c.time) << c.text;
    EXPECT_DOUBLE_EQ(fmNumToTime(93015), (9 * 3600 + 30 * 60 + 15) / 86400.0);
}

TEST(FmDates, FormattingByPicture)
{
    // Month 1, day 5, hour 9, minute 7 and second 3 all differ, so a mixed-up field shows in the
    // text.
    const double morning = fmYMDtoDate(2024, 1, 5, 9, 7, 3);
    struct Case {
        double date;
        const char* picture;
        const char* text;
    };
    const Case cases[] = {
        {morning, "yyyy/mm/dd/hh:mm:ss", "2024/01/05/09:07:03"},
        {morning, "yyyy/mm/dd/hh/nn/ss", "2024/01/05/09/07/03"},
        {morning, "d/m/yy", "5/1/24"},
        {morning, "yyy", "24"},
        {morning, "hh:nn AM/PM", "09:07 AM"},
        {fmYMDtoDate(2024, 1, 5, 0, 5, 0), "hh:nn AM/PM", "12:05 AM"},
        {fmYMDtoDate(2024, 1, 5, 13, 5, 0), "hh:nn AM/PM", "01:05 PM"},
        {fmYMDtoDate(2024, 1, 5, 13, 5, 0), "h:nn a/p", "1:05 p"},
        {morning, "hh dd mm", "09 05 07"},
        {morning, "Date: yyyy", "5ate: 2024"}, // letters are fields, also inside words
        {morning, "HH:NN A", "09:07 A"},       // an incomplete group is plain text
        {morning, "hh a/", "09 a/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.date, c.picture), c.text) << c.picture;
}

TEST(FmDates, IntervalFormattingRoundsTheSecondsDown)
{
    const double date = fmYMDtoDate(2024, 1, 5, 9, 7, 17);
    struct Case {
        int32_t interval;
        const char* text;
    };
    // Interval 0 must behave like 60 and not divide by zero; interval 1 leaves the 17 seconds as
    // they are.
    for (const Case& c :
         {Case{5, "09:07:15"}, Case{60, "09:07:00"}, Case{0, "09:07:00"}, Case{1, "09:07:17"}}) {
        char out[64];
        fmFormatDateInterval(date, "hh:nn:ss", out, c.interval);
        EXPECT_STREQ(out, c.text) << c.interval;
    }
}

TEST(FmDates, SlashTextOfAServerTimeIsLocalHongKongTime)
{
    char out[32];
    // 2024-01-05 01:30:15 UTC is 09:30:15 in Hong Kong (the tests run with TZ=Asia/Hong_Kong).
    EXPECT_EQ(TimeToSlashText(1704418215, out), 19);
    EXPECT_STREQ(out, "2024/01/05/09/30/15");
    // The slash text can be read back in YMD order, since its six fields come in the order the
    // parser expects.
    EXPECT_DOUBLE_EQ(fmDateStrToDate(out, 0), fmYMDtoDate(2024, 1, 5, 9, 30, 15));
}

} // namespace
