/*
 * Exercises the array and bar records through their C-style functions: allocation, copying,
 * resizing, shifting, grouping into longer periods, and the status texts. Each test builds its
 * records in small owning wrappers whose destructors release them, so a failed assertion that
 * leaves the test early still frees the memory. Status codes are checked first, then the sizes,
 * values and first valid index the call left behind. The library maximum of first valid indexes
 * and the error handler are shared state, and the tests that change them set them again before
 * ending.
 */
#include "ta/Fmarray.h"

#include "ta/Fmdate.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// An array holding `values`, released with the test.
struct OwnedArray : fmArray {
    // A negative capacity means exactly as many slots as values. The size is set by hand after the
    // copy because the allocation was given the capacity, which may be larger. EXPECT is used
    // because a constructor cannot return early as ASSERT would.
    explicit OwnedArray(const std::vector<double>& values, int32_t capacity = -1) : fmArray{}
    {
        EXPECT_EQ(fmAllocArray(this, capacity < 0 ? int32_t(values.size()) : capacity), 0);
        std::copy(values.begin(), values.end(), data);
        size = int32_t(values.size());
    }
    // Leaves the record zeroed, which is the unallocated target that the copy and grouping calls
    // are tested with.
    OwnedArray() : fmArray{} {}
    ~OwnedArray() { fmFreeArray(this); }
    std::vector<double> Values() const { return std::vector<double>(data, data + size); }
};

struct OwnedBars : fmBars {
    OwnedBars() : fmBars{} {}
    ~OwnedBars() { fmFreeBars(this); }
};

TEST(FmArrayRecords, AllocCopyResizeAndFree)
{
    OwnedArray a({1, 2, 3}, 5);
    EXPECT_EQ(a.max, 5);
    EXPECT_EQ(a.data[4], 0.0);
    a.firstValid = 1;

    OwnedArray copy;
    ASSERT_EQ(fmCopyArray(&a, &copy), 0);
    EXPECT_EQ(copy.max, 5) << "an unallocated target takes the source's capacity";
    EXPECT_EQ(copy.Values(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(copy.firstValid, 1);

    // Resizing works within the capacity: 6 exceeds the 5 slots, so the call fails and the size
    // stays 3. Re-allocation may grow the buffer, yet a smaller request such as 4 lowers the size
    // and keeps all 8 slots.
    EXPECT_EQ(fmReSizeArray(&a, 6), fmErrMalloc);
    EXPECT_EQ(a.size, 3);
    EXPECT_EQ(fmReAllocArray(&a, 8), 0);
    EXPECT_EQ(a.max, 8);
    EXPECT_EQ(a.size, 8);
    EXPECT_EQ(a.data[2], 3.0) << "re-allocation keeps the old values";
    EXPECT_EQ(fmReAllocArray(&a, 4), 0);
    EXPECT_EQ(a.max, 8);
    EXPECT_EQ(a.size, 4);

    EXPECT_EQ(fmGetArrayItem(&a, 4), 0.0);
    EXPECT_EQ(fmGetArrayItem(&a, -1), 0.0);
    // Index 4 lies inside the capacity of 8 but outside the size of 4, so this shows that the size
    // is the limit that counts.
    fmSetArrayItem(&a, 4, 9.0);
    EXPECT_EQ(a.data[4], 0.0) << "index outside the size is ignored";

    fmFreeArray(&a);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.max, 0);
    fmFreeArray(&a); // freeing a zeroed record is harmless
    fmFreeArray(nullptr);
}

TEST(FmArrayRecords, BarSetsKeepTheirEightSeriesTogether)
{
    OwnedBars bars;
    ASSERT_EQ(fmAllocBars(&bars, 4), 0);
    std::strcpy(bars.description, "HSI");
    bars.infoValues[3] = 7;
    // Gives every series its own value, k + 1, so a mix-up between series would show: the checks
    // below expect 5 in close and 8 in extra.
    for (int k = 0; k < fmSeriesCount; ++k)
        fmBarSeries(&bars, k)->data[3] = k + 1.0;

    EXPECT_EQ(fmReSizeBars(&bars, 5), fmErrMalloc);
    ASSERT_EQ(fmReSizeBars(&bars, 0), 0);
    for (int k = 0; k < fmSeriesCount; ++k)
        EXPECT_EQ(fmBarSeries(&bars, k)->size, 0);
    // The size was just set to 0, yet slot 3 must survive the growth, so the old contents have to
    // be carried over regardless of the size.
    ASSERT_EQ(fmReAllocBars(&bars, 10), 0);
    EXPECT_EQ(bars.size, 10);
    EXPECT_EQ(bars.extra.max, 10);
    EXPECT_EQ(bars.extra.data[3], 8.0);

    OwnedBars copy;
    ASSERT_EQ(fmCopyBars(&bars, &copy), 0);
    EXPECT_STREQ(copy.description, "HSI");
    EXPECT_EQ(copy.infoValues[3], 7);
    EXPECT_EQ(copy.size, 10);
    // Different pointers prove a deep copy; with a shared buffer both destructors would free the
    // same memory.
    EXPECT_NE(copy.close.data, bars.close.data);
    EXPECT_EQ(copy.close.data[3], 5.0);

    fmFreeBars(&copy);
    EXPECT_EQ(copy.date.data, nullptr);
    EXPECT_EQ(copy.description[0], '\0');
}

TEST(FmArrayRecords, FirstValidIsStoredUnlimitedAndRaisesTheLibraryMaximum)
{
    OwnedArray a({1, 2});
    fmSetMaxFirstValid(3);
    // The index may lie far past the two stored values. The return value is the library maximum,
    // not the index just stored, which is why setting 1 below still answers 500.
    EXPECT_EQ(fmSetFirstValid(&a, 500), 500);
    EXPECT_EQ(a.firstValid, 500);
    EXPECT_EQ(fmSetFirstValid(&a, 1), 500);
    EXPECT_EQ(fmSetMaxFirstValid(0), 0);
}

TEST(FmArrayUtilities, ShiftMovesValuesAndFirstValid)
{
    struct Case {
        int32_t shift;
        std::vector<double> values;
        int32_t firstValid;
    };
    // With capacity 6 and firstValid 1, a shift of 3 wants size 7 and gets 6, and firstValid
    // becomes 1 + 3 = 4. A shift of -4 would give -3 and stops at 0; a shift of 9 would give 10
    // and stops at 6.
    const Case cases[] = {
        {3, {0, 0, 0, 1, 2, 3}, 4}, // size grows to the capacity, the last value drops
        {-1, {2, 3, 4}, 0},         // the first value is dropped
        {-4, {}, 0},                // dropping all
        {9, {0, 0, 0, 0, 0, 0}, 6}, // beyond the capacity: all zero, firstValid at max
        {0, {1, 2, 3, 4}, 1},
    };
    for (const Case& c : cases) {
        OwnedArray a({1, 2, 3, 4}, 6);
        a.firstValid = 1;
        ASSERT_EQ(fmShiftArray(&a, c.shift), 0);
        EXPECT_EQ(a.Values(), c.values) << "shift " << c.shift;
        EXPECT_EQ(a.firstValid, c.firstValid) << "shift " << c.shift;
    }
}

TEST(FmArrayUtilities, DecimalsAndSingleToMicrosoftBinary)
{
    // The digits are cut, not rounded: 0.375 * 100 = 37.5 gives 37. The sign is dropped too, so
    // -1.25 with one digit gives 2.
    EXPECT_EQ(fmDecimals(2.375, 2), 37);
    EXPECT_EQ(fmDecimals(3.0, 2), 0);
    EXPECT_EQ(fmDecimals(-1.25, 1), 2);

    struct Case {
        float value;
        uint8_t expected[4];
    };
    const Case cases[] = {{1.0f, {0, 0, 0x00, 0x81}},
                          {-1.0f, {0, 0, 0x80, 0x81}},
                          {10.0f, {0, 0, 0x20, 0x84}},
                          {0.0f, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        uint8_t out[4];
        ASSERT_EQ(fmIEEEtoMS(&c.value, out), 0);
        EXPECT_EQ(std::memcmp(out, c.expected, 4), 0) << c.value;
    }
}

TEST(FmStatus, TextsAndTheErrorBox)
{
    char text[32];
    // The return value is the length of the text written. Codes without a text, whether positive
    // or too far below zero, give "Unknown".
    EXPECT_EQ(fmErrDesc(0, text), 10);
    EXPECT_STREQ(text, "Sucessfull");
    EXPECT_EQ(fmErrDesc(-9, text), 16);
    EXPECT_STREQ(text, "Record Not Found");
    EXPECT_EQ(fmErrDesc(5, text), 7);
    EXPECT_STREQ(text, "Unknown");
    EXPECT_EQ(fmErrDesc(-11, text), 7);

    std::string shown, caption;
    int32_t style = 0;
    auto previous = qm::SetTaErrorHandler([&](const char* t, const char* c, int32_t s) {
        shown = t;
        caption = c;
        style = s;
        return 1;
    });
    // The box hands back whatever the handler returns, and joins the status text and the caller's
    // message with a space.
    EXPECT_EQ(fmErrMessageBox(-1, "Error in fmRSI"), 1);
    EXPECT_EQ(shown, "Invalid Parm Error in fmRSI");
    EXPECT_EQ(caption, "Error");
    EXPECT_EQ(style, 16);
    // An overlong message is cut to 1023 characters rather than refused.
    const std::string longText(3000, 'x');
    fmErrMessageBox(-3, longText.c_str());
    EXPECT_EQ(shown.size(), 1023u);
    // The handler captures locals of this test by reference, so it must be replaced before they go
    // out of scope.
    qm::SetTaErrorHandler(previous);
}

TEST(FmArrayUtilities, GrowItemsZeroFillsTheAddedItems)
{
    struct Item {
        int32_t a, b;
    };
    void* items = nullptr;
    int32_t capacity = 0;
    ASSERT_EQ(fmGrowItems(&items, 0, &capacity, 4, 0, sizeof(Item)), 0);
    EXPECT_EQ(capacity, 4);
    // Marks the last item of the first block, to see that it survives the move to 8 items.
    static_cast<Item*>(items)[3].a = 7;
    EXPECT_EQ(fmGrowItems(&items, 3, &capacity, 4, 0, sizeof(Item)), 0);
    EXPECT_EQ(capacity, 4) << "room already there";
    ASSERT_EQ(fmGrowItems(&items, 4, &capacity, 4, 0, sizeof(Item)), 0);
    EXPECT_EQ(capacity, 8);
    EXPECT_EQ(static_cast<Item*>(items)[3].a, 7);
    EXPECT_EQ(static_cast<Item*>(items)[7].b, 0);
    // 268435455 items plus 4 more at 8 bytes each come to 2147483672 bytes, just above INT32_MAX,
    // so the request must fail. The old block stays valid and is freed below.
    EXPECT_EQ(fmGrowItems(&items, INT32_MAX / 8, &capacity, 4, 0, sizeof(Item)), fmErrMalloc);
    std::free(items);
}

// Daily bars from (year, month, day, close) rows; open/high/low around the close.
void FillDaily(fmBars* bars, const std::vector<std::array<int, 4>>& rows)
{
    // A failed ASSERT here leaves this helper but not the calling test, which would go on with the
    // bars as they are.
    ASSERT_EQ(fmAllocBars(bars, int32_t(rows.size())), 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        bars->date.data[i] = fmYMDtoDate(r[0], r[1], r[2], 16, 0, 0);
        bars->open.data[i] = r[3] - 1;
        bars->high.data[i] = r[3] + 2;
        bars->low.data[i] = r[3] - 2;
        bars->close.data[i] = r[3];
        bars->volume.data[i] = 100;
        bars->openInterest.data[i] = 1;
    }
}

TEST(FmGrouping, PeriodBoundaries)
{
    // Thu 2024-03-28 .. Tue 2024-04-09 with a gap over the weekend and Easter.
    OwnedBars bars;
    FillDaily(&bars, {{2024, 3, 28, 10},
                      {2024, 3, 29, 11},
                      {2024, 4, 2, 12},
                      {2024, 4, 3, 9},
                      {2024, 4, 8, 13},
                      {2024, 4, 9, 14}});
    struct Case {
        int32_t period;
        int32_t groups;
    };
    // The weeks hold 03-28 and 03-29, 04-02 and 04-03, 04-08 and 04-09. The step from March to
    // April also changes the quarter, hence two groups for both month and quarter.
    const Case cases[] = {
        {fmPeriodDay, 6}, {fmPeriodWeek, 3}, {fmPeriodMonth, 2}, {fmPeriodQuarter, 2}, {fmPeriodYear, 1}};
    for (const Case& c : cases) {
        OwnedBars grouped;
        ASSERT_EQ(fmGroupBarsDate(&bars, &grouped, c.period, 0, 0), 0);
        EXPECT_EQ(grouped.size, c.groups) << "period " << c.period;
        EXPECT_EQ(grouped.infoValues[5], c.period);
    }
    OwnedBars weeks;
    ASSERT_EQ(fmGroupBarsDate(&bars, &weeks, fmPeriodWeek, 0, 0), 0);
    // Week of 2024-04-01: bars of 04-02 and 04-03.
    EXPECT_EQ(weeks.open.data[1], 11.0);
    // The high is the larger of 12 + 2 and 9 + 2, the low the smaller of 12 - 2 and 9 - 2. The
    // group carries the date of its last bar.
    EXPECT_EQ(weeks.high.data[1], 14.0);
    EXPECT_EQ(weeks.low.data[1], 7.0);
    EXPECT_EQ(weeks.close.data[1], 9.0);
    EXPECT_EQ(weeks.volume.data[1], 200.0);
    EXPECT_EQ(weeks.date.data[1], bars.date.data[3]);

    OwnedBars none;
    EXPECT_EQ(fmGroupBarsDate(&bars, &none, 7, 0, 0), fmErrInvalidParm);
}

TEST(FmGrouping, FromAndToLimitTheBarsAndGroupingInPlaceWorks)
{
    OwnedBars bars;
    FillDaily(&bars,
              {{2024, 1, 30, 10}, {2024, 1, 31, 11}, {2024, 2, 1, 12}, {2024, 2, 2, 13}, {2024, 3, 1, 14}});
    // The bars are stamped 16:00, so a lower limit at midnight of 01-31 keeps that day's bar while
    // 01-30 and 03-01 fall out. January is left with one bar and February with two.
    ASSERT_EQ(fmGroupBarsDate(&bars, &bars, fmPeriodMonth, fmYMDtoDate(2024, 1, 31, 0, 0, 0),
                              fmYMDtoDate(2024, 2, 29, 0, 0, 0)),
              0);
    ASSERT_EQ(bars.size, 2);
    EXPECT_EQ(bars.close.data[0], 11.0);
    EXPECT_EQ(bars.open.data[1], 11.0);
    EXPECT_EQ(bars.close.data[1], 13.0);
}

TEST(FmGrouping, IntradayBarsAndArraySums)
{
    OwnedBars bars;
    ASSERT_EQ(fmAllocBars(&bars, 5), 0);
    // In groups of 300 seconds, 9:30, 9:31 and 9:34 fall together (volume 1 + 2 + 3 = 6), 9:35
    // stands alone and 9:42 falls in the group from 9:40. The empty stretch makes no extra group.
    const int minutes[] = {0, 1, 4, 5, 12};
    for (int i = 0; i < 5; ++i) {
        bars.date.data[i] = fmYMDtoDate(2024, 1, 5, 9, 30 + minutes[i], 0);
        bars.close.data[i] = bars.high.data[i] = bars.low.data[i] = bars.open.data[i] = 10 + i;
        bars.volume.data[i] = i + 1;
    }
    OwnedBars fives;
    ASSERT_EQ(fmGroupBarsTime(&bars, &fives, 300, 0, 0), 0);
    ASSERT_EQ(fives.size, 3);
    EXPECT_EQ(fives.volume.data[0], 6.0);
    EXPECT_EQ(fives.volume.data[1], 4.0);
    EXPECT_EQ(fives.close.data[2], 14.0);

    OwnedArray input({1, 2, 3, 4, 5});
    // All five bars share one day, so the single sum is 2 + 3 + 4 + 5 = 14, without the value at
    // index 0.
    input.firstValid = 1;
    OwnedArray sums;
    ASSERT_EQ(fmGroupArray(&bars, &input, &sums, fmPeriodDay), 0);
    EXPECT_EQ(sums.Values(), std::vector<double>{14.0}) << "values below firstValid are skipped";
    EXPECT_EQ(sums.firstValid, 0);
}

} // namespace
