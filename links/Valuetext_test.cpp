/*
 * Checks the text functions mostly through tables of inputs and expected results, one loop per
 * table. The reading tests run each row through the Parse function and its shorter companions, so
 * the three cannot drift apart. The formatting and date tests use a fixture on top of the
 * program-state support class, and the date test also sets the time zone.
 */
#include "links/Valuetext.h"

#include "core/Kvttimer.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace {

// Covers both ways a price can be typed and the limits between them. Refused rows expect the price
// 0 along with a cleared flag.
TEST(PriceTextReading, DecimalsAndFractions)
{
    struct Case {
        const char* text;
        int32_t decimals;
        bool valid;
        int32_t price;
    };
    // Scaled by hand: "1 3/32" is 1.09375, which at 5 decimals is 109375. "1 5/512" is
    // 1.009765625, which at 7 decimals is 10097656.25 and ends as 10097656.
    const Case cases[] = {
        {"12.5", 3, true, 12500},
        {"12.", 3, true, 12000},
        {"12.345", 3, true, 12345},
        {"12.5000", 3, false, 0}, // more decimals than the product has
        {"+12", 3, false, 0},
        {" 12", 3, false, 0},
        {"012", 3, false, 0},
        {"1e2", 3, false, 0},
        {"", 3, false, 0},
        {"abc", 2, false, 0},
        {".5", 2, true, 50},
        {"0.505", 2, false, 0},
        {"-1.25", 2, true, -125},
        {"1 3/32", 5, true, 109375},
        {"1 3/32", 4, false, 0}, // no fractions below 5 decimals
        {"3/64", 6, true, 46875},
        {"3/64", 5, false, 0},
        {"1 32/32", 5, false, 0}, // numerator not below the denominator
        {"-1 1/32", 5, true, -103125},
        {"-1/32", 5, true, -3125},
        {"1  3/32", 5, false, 0}, // does not print back
        {"1 3/0", 5, false, 0},
        {"1 5/512", 7, true, 10097656},
        {"1 5/100", 8, true, 105000000}, // 8 decimals allow any denominator
        {"1 5/100", 7, false, 0},
        {"30000000", 2, false, 0},    // beyond the 32-bit scaled price
        {"21474836.47", 2, false, 0}, // would be the at-auction mark
        {"21474836.45", 2, true, 2147483645},
        {"nan", 2, false, 0},
        {"inf", 0, false, 0},
    };
    for (const Case& c : cases) {
        // The flag starts as the opposite of what is expected, so a parser that leaves it
        // untouched fails the row.
        bool valid = !c.valid;
        EXPECT_EQ(ParsePriceText(c.text, c.decimals, &valid), c.price)
            << '"' << c.text << "\" " << c.decimals;
        EXPECT_EQ(valid, c.valid) << '"' << c.text << "\" " << c.decimals;
        EXPECT_EQ(IsPriceText(c.text, c.decimals), c.valid) << c.text;
        EXPECT_EQ(PriceTextToInt(c.text, c.decimals), c.price) << c.text;
    }
    // One character more than the longest text the parser looks at.
    EXPECT_FALSE(IsPriceText(std::string(100, '1'), 0)); // nobody types 100 digits
}

// A scale of 0 stands for a plain quantity, so one table serves both parsers.
TEST(QuantityTextReading, PlainAndScaled)
{
    struct Case {
        const char* text;
        double scale;
        bool valid;
        int64_t quantity;
    };
    // The plain rows reach the 64-bit maximum and one above it. The scaled rows stop at 32 bits:
    // "3000000" at scale 1000 is 3,000,000,000 and is refused, while "-2147483.648" lands exactly
    // on INT32_MIN and passes.
    const Case cases[] = {
        {"1,000", 0, true, 1000},
        {"+5", 0, true, 5},
        {"05", 0, false, 0},
        {"-3", 0, true, -3},
        {"1.5", 0, false, 0},
        {"1 000", 0, false, 0},
        {"", 0, false, 0},
        {"+,", 0, true, 0}, // only a sign and commas: an empty number
        {"9223372036854775807", 0, true, INT64_MAX},
        {"9223372036854775808", 0, false, 0},
        {"1.5", 1000, true, 1500},
        {"1.50", 1000, true, 1500},
        {"1,234.5", 1000, true, 1234500},
        {"-0.0005", 1000, true, -1}, // half away from zero
        {"1.", 1000, false, 0},      // no digits behind the point: does not print back
        {"01.5", 1000, false, 0},
        {"x", 1000, false, 0},
        {"3000000", 1000, false, 0}, // beyond the 32-bit range: no quantity
        {"-2147483.648", 1000, true, INT32_MIN},
    };
    for (const Case& c : cases) {
        bool valid = !c.valid;
        EXPECT_EQ(ParseScaledQtyText(c.text, c.scale, &valid), c.quantity)
            << '"' << c.text << "\" " << c.scale;
        EXPECT_EQ(valid, c.valid) << '"' << c.text << "\" " << c.scale;
        EXPECT_EQ(IsScaledQtyText(c.text, c.scale), c.valid) << c.text;
        EXPECT_EQ(ScaledQtyTextToInt64(c.text, c.scale), c.quantity) << c.text;
        // With scale 0 the scaled parser hands over to the plain one, so the plain functions must
        // give the same answers.
        if (c.scale == 0) {
            EXPECT_EQ(IsQtyText(c.text), c.valid) << c.text;
            EXPECT_EQ(QtyTextToInt64(c.text), c.quantity) << c.text;
        }
    }
}

// These functions judge the shape of a text while it is being typed, which is why "12." counts as
// a number.
TEST(NumberTexts, ShapesOfTypedNumbers)
{
    struct Case {
        const char* text;
        bool integer, number;
        int32_t decimals;
    };
    // The long rows sit on both sides of the limits: 9 and 10 digits for an integer, 15 and 16 for
    // a number. The decimals are checked for refused texts as well, since DecimalsOfText does no
    // validation.
    const Case cases[] = {
        {"123", true, true, 0},
        {"-123", true, true, 0},
        {"+1", true, true, 0},
        {"", false, false, 0},
        {"+", false, false, 0},
        {"123456789", true, true, 0},
        {"1234567890", false, true, 0},
        {"1.5", false, true, 1},
        {"1.2.3", false, false, 3},
        {"1-2", false, false, 0},
        {"123456789012345", false, true, 0},
        {"1234567890123456", false, false, 0},
        {"12.", false, true, 0},
        {" 1", false, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsIntegerText(c.text), c.integer) << '"' << c.text << '"';
        EXPECT_EQ(IsNumberText(c.text), c.number) << '"' << c.text << '"';
        EXPECT_EQ(DecimalsOfText(c.text), c.decimals) << '"' << c.text << '"';
    }
    EXPECT_TRUE(IsNumberTextDec("1.25", 2));
    EXPECT_FALSE(IsNumberTextDec("1.255", 2));
    // A negative limit switches the check of the decimals off.
    EXPECT_TRUE(IsNumberTextDec("1.255", -1));
    EXPECT_TRUE(HasNoSpace("0700.HK"));
    EXPECT_FALSE(HasNoSpace("07 00"));
    EXPECT_FALSE(HasNoSpace("0700\t"));

    struct Typed {
        const char* text;
        double value;
        int32_t decimals;
    };
    const Typed typed[] = {
        {"1,234.", 1234, 0}, {"1.0", 1, 1}, {"1.00", 1, 2}, {"1.25", 1.25, -1}, {"7", 7, -1}};
    for (const Typed& t : typed) {
        // 99 is a value the function does not set itself, so a missing assignment would show.
        int32_t decimals = 99;
        EXPECT_EQ(ParseDecimalText(t.text, &decimals), t.value) << t.text;
        EXPECT_EQ(decimals, t.decimals) << t.text;
    }
    // An empty text must leave the caller's decimals as they were.
    int32_t untouched = 99;
    EXPECT_EQ(ParseDecimalText("", &untouched), 0);
    EXPECT_EQ(untouched, 99);
}

// Adds nothing to its base; it gives the tests that need the program state a common name.
class ValueTexts : public qm::testsupport::ProgramStateTest {};

TEST_F(ValueTexts, PicturesAndEmptyZeros)
{
    struct Case {
        const char* picture;
        double value;
        const char* text;
    };
    // 1.005 and 2.675 are stored in binary slightly below their decimal value. They come out as
    // "1.01" and "2.68" because the rounding works on 15 decimal digits.
    const Case cases[] = {
        {"0.###", 1.5, "1.5"},
        {"0.###", 0.0004, "0"},
        {"0.###", 0.0005, "0.001"},
        {"#,##0.###", 1234567.125, "1,234,567.125"},
        {"#,##0", 999.5, "1,000"},
        {"#,##0", -1234, "-1,234"},
        {"###0.00", 1.005, "1.01"},
        {"###0.00", 2.675, "2.68"},
        {"###0.00", -0.001, "0.00"},
        {"#,##0.00", 1e9, "1,000,000,000.00"},
        {"#,##0.##", 12.1, "12.1"},
        {"#,##0.##", 12, "12"},
        {"#.##", 0.5, ".5"},
        {"0.0%", 12.34, "12.3%"},
        {"#,##0.######", 0.0000015, "0.000002"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(c.picture, c.value), c.text) << c.picture << " " << c.value;

    EXPECT_EQ(PriceStr(0, 2), "");
    EXPECT_EQ(PriceStr(12345, 3), "12.345");
    EXPECT_EQ(PriceStr(INT32_MAX, 3), "AO");
    // 103125 at 5 decimals is 1.03125, and the tick 3125 is 1/32, so the price shows as a
    // fraction.
    EXPECT_EQ(PriceStrEx(103125, 5, 3125), "1 1/32");
    // 1 1/256 is 1.00390625, cut here to 7 decimals; the short form leaves the denominator out.
    EXPECT_EQ(PriceStrFrac(10039062, 7, 39062), "1 1/");
    EXPECT_EQ(ValueShortStr(0), "");
    EXPECT_EQ(ValueShortStr(1234567), "1.234M");
    EXPECT_EQ(Int64ShortStr(0), "");
    EXPECT_EQ(ScaledValueStr(0, 10), "");
    EXPECT_EQ(ScaledInt64Str(50000, 0), "50K");
    EXPECT_EQ(QtyStrDec3(0), "");
    EXPECT_EQ(QtyStrDec3(2.5), "2.5");
    EXPECT_EQ(QtyStrComma3(1234.5), "1,234.5");
    EXPECT_EQ(QtyStr(0), "0");
    // The one value whose magnitude does not fit a signed 64-bit integer.
    EXPECT_EQ(QtyStr(INT64_MIN), "-9,223,372,036,854,775,808");
    EXPECT_EQ(ScaledQtyStr(1500, 1000), "1.5");
    EXPECT_EQ(ScaledQtyStr(1500, 0), "1,500");
    EXPECT_EQ(AmountStr(1234.5), "1234.50");
    EXPECT_EQ(AmountStrComma(1234.5), "1,234.50");
    EXPECT_EQ(AmountStr2(1234.5), "1,234.5");
    EXPECT_EQ(AmountCcyStr(1234.567, "HKD"), "1,234.57 HKD");
    // A currency longer than four characters is cut.
    EXPECT_EQ(AmountCcyStr(1, "USDXX"), "1.00 USDX");
    EXPECT_EQ(PercentStr1(0.1234), "12.3%");
    EXPECT_EQ(PercentStr2(0.1234), "12.34%");
    // 1.2345 x 100 + 0.5 is 123.95, whose floor 123 gives 1.23.
    EXPECT_DOUBLE_EQ(RoundTo(1.2345, 2), 1.23);
    EXPECT_DOUBLE_EQ(RoundTo(-1.5, 0), -1); // halves go up, also below zero
}

TEST_F(ValueTexts, DatesBeforeTheFirstDayAreEmpty)
{
    // The expected dates hold for this zone, and tzset makes the C library take up the new
    // setting. Hong Kong is eight hours ahead of UTC, so 57601 is one second past midnight on
    // 1970/01/02 there.
    setenv("TZ", "Asia/Hong_Kong", 1);
    tzset();
    EXPECT_EQ(DateStr(0), "");
    EXPECT_EQ(DateStr(57600), "");
    EXPECT_EQ(DateStr(57601), "1970/01/02");
    EXPECT_EQ(DateStr(MakeDate(2026, 12, 13)), "2026/12/13");
    EXPECT_EQ(IntDateStr(0), "");
    EXPECT_EQ(IntDateStr(20261213), "2026/12/13");
}

} // namespace
