/*
 * Manages the buffers of value arrays and bar sets, and condenses bars into longer periods. A bar
 * set is eight arrays that share one bar count, so the bar functions loop over the series and
 * apply the matching array function to each. Series copies and grouping allocate a target whose
 * data pointer is null; otherwise they keep to its capacity and cut off what does not fit.
 * Failures come back as negative status codes, which the error functions turn into text for an
 * installed handler or the log.
 */
#include "ta/Fmarray.h"

#include "core/Commonio.h"
#include "ta/Fmdate.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// The one piece of library-wide state: nothing reads it, it stays part of
// the interface.
int32_t maxFirstValid = 0;

// A function-local static is built on first use, so a handler can be installed even while other
// static objects are still being initialised.
qm::TaErrorHandler& ErrorHandler()
{
    static qm::TaErrorHandler handler;
    return handler;
}

// The order is the series index used by fmBarSeries, 0 date to 7 extra, and must stay in step with
// fmSeriesCount.
constexpr fmArray fmBars::*seriesMembers[fmSeriesCount] = {
    &fmBars::date,  &fmBars::open,   &fmBars::high,         &fmBars::low,
    &fmBars::close, &fmBars::volume, &fmBars::openInterest, &fmBars::extra};

// A negative request becomes 0, which AllocValues still turns into a real buffer.
int32_t CappedCount(int32_t n)
{
    return std::clamp(n, 0, fmMaxElements);
}

// Allocates at least one value so that an empty array still counts as
// allocated (null data means "not allocated").
double* AllocValues(int32_t n)
{
    return static_cast<double*>(std::calloc(std::max(n, 1), sizeof(double)));
}

char* InfoBlock(fmBars* bars)
{
    return reinterpret_cast<char*>(&bars->infoFlags);
}
const char* InfoBlock(const fmBars* bars)
{
    return reinterpret_cast<const char*>(&bars->infoFlags);
}
// Everything from infoFlags to the end of the record: 600 - 200 = 400 bytes. A field added behind
// infoFlags is therefore copied along by fmCopyBarInfo.
constexpr size_t infoBlockSize = sizeof(fmBars) - offsetof(fmBars, infoFlags);

// The count is stored nine times, in the set and in its eight series; changing it here keeps them
// equal.
void SetBarCount(fmBars* bars, int32_t n)
{
    bars->size = n;
    for (int k = 0; k < fmSeriesCount; ++k)
        fmBarSeries(bars, k)->size = n;
}

// Looking at the date series is enough, since fmAllocBars allocates all eight series or none.
bool IsAllocated(const fmBars* bars)
{
    return bars && bars->date.data;
}

} // namespace

fmArray* fmBarSeries(fmBars* bars, int k)
{
    return &(bars->*seriesMembers[k]);
}
const fmArray* fmBarSeries(const fmBars* bars, int k)
{
    return &(bars->*seriesMembers[k]);
}

// Meant for an array without a buffer: the old pointer is overwritten, not freed. The new values
// are all zero.
int32_t fmAllocArray(fmArray* array, int32_t n)
{
    if (!array)
        return fmErrInvalidParm;
    n = CappedCount(n);
    array->data = AllocValues(n);
    if (!array->data) {
        *array = fmArray{};
        return fmErrMalloc;
    }
    array->size = array->max = n;
    array->firstValid = 0;
    return fmOK;
}

int32_t fmAllocBars(fmBars* bars, int32_t n)
{
    if (!bars)
        return fmErrInvalidParm;
    n = CappedCount(n);
    for (int k = 0; k < fmSeriesCount; ++k) {
        if (fmAllocArray(fmBarSeries(bars, k), n) != fmOK) {
            // Undo the series already made, so that a failed call leaves an unallocated set and no
            // lost memory. The clearing covers the description block too, which a successful call
            // leaves alone.
            for (int made = 0; made < k; ++made)
                fmFreeArray(fmBarSeries(bars, made));
            std::memset(bars, 0, sizeof(*bars));
            return fmErrMalloc;
        }
    }
    bars->size = bars->max = n;
    return fmOK;
}

// Resetting the record makes a second call harmless, but a plain copy of the record shares the
// buffer and is left pointing at freed memory.
void fmFreeArray(fmArray* array)
{
    if (!array)
        return;
    std::free(array->data);
    *array = fmArray{};
}

void fmFreeBars(fmBars* bars)
{
    if (!bars)
        return;
    for (int k = 0; k < fmSeriesCount; ++k)
        fmFreeArray(fmBarSeries(bars, k));
    std::memset(bars, 0, sizeof(*bars));
}

int32_t fmCopyArray(const fmArray* source, fmArray* target)
{
    if (!source || !target || !source->data || source == target)
        return fmErrInvalidParm;
    // A new target gets the source's capacity, not just its used size, so it can grow as far as
    // the source can.
    if (!target->data && fmAllocArray(target, source->max) != fmOK)
        return fmErrMalloc;
    // An existing target is not enlarged: 100 values copied into a capacity of 60 leave 60.
    target->size = std::min(source->size, target->max);
    target->firstValid = source->firstValid;
    // The whole overlapping capacity, not only the used part.
    std::copy_n(source->data, std::min(source->max, target->max), target->data);
    return fmOK;
}

int32_t fmCopyBarInfo(const fmBars* source, fmBars* target)
{
    if (!source || !target)
        return fmErrInvalidParm;
    // memcpy must not be given overlapping blocks, and copying a set onto itself would change
    // nothing.
    if (source != target)
        std::memcpy(InfoBlock(target), InfoBlock(source), infoBlockSize);
    return fmOK;
}

int32_t fmCopyBars(const fmBars* source, fmBars* target)
{
    if (!IsAllocated(source) || !target || source == target)
        return fmErrInvalidParm;
    if (!target->date.data && fmAllocBars(target, source->max) != fmOK)
        return fmErrMalloc;
    fmCopyBarInfo(source, target);
    target->size = std::min(source->size, target->max);
    for (int k = 0; k < fmSeriesCount; ++k) {
        int32_t status = fmCopyArray(fmBarSeries(source, k), fmBarSeries(target, k));
        if (status != fmOK)
            return status;
    }
    return fmOK;
}

// Changes only the count and never the buffer. Values above a lowered count stay in memory and
// reappear when it is raised again; asking for more than the capacity fails instead of growing.
int32_t fmReSizeArray(fmArray* array, int32_t n)
{
    if (!array || n < 0)
        return fmErrInvalidParm;
    if (n > array->max)
        return fmErrMalloc;
    array->size = n;
    return fmOK;
}

int32_t fmReSizeBars(fmBars* bars, int32_t n)
{
    if (!bars || n < 0)
        return fmErrInvalidParm;
    if (n > bars->max)
        return fmErrMalloc;
    SetBarCount(bars, n);
    return fmOK;
}

namespace {

// Grows one array to n values keeping the old ones; -3 leaves it unchanged.
int32_t GrowArray(fmArray* array, int32_t n)
{
    // The result goes into a separate pointer because a failed realloc leaves the old block alive,
    // and the array must keep pointing at it.
    auto* grown = static_cast<double*>(std::realloc(array->data, sizeof(double) * size_t(n)));
    if (!grown)
        return fmErrMalloc;
    // realloc leaves the added part undefined, so it is zeroed from the old capacity on, as a
    // fresh allocation would be.
    std::fill(grown + array->max, grown + n, 0.0);
    array->data = grown;
    array->size = array->max = n;
    return fmOK;
}

} // namespace

// Takes one of three ways: allocate when there is no buffer, adjust the count when n fits the
// capacity, otherwise grow. The buffer is not made smaller, so a later increase within the
// capacity needs no allocation.
int32_t fmReAllocArray(fmArray* array, int32_t n)
{
    if (!array || n < 0)
        return fmErrInvalidParm;
    if (!array->data)
        return fmAllocArray(array, n);
    if (n <= array->max)
        return fmReSizeArray(array, n);
    return GrowArray(array, CappedCount(n));
}

int32_t fmReAllocBars(fmBars* bars, int32_t n)
{
    if (!bars || n < 0)
        return fmErrInvalidParm;
    if (!bars->date.data)
        return fmAllocBars(bars, n);
    if (n <= bars->max)
        return fmReSizeBars(bars, n);
    // Each series is grown by itself; the set's own size and capacity follow only after all eight
    // have succeeded.
    n = CappedCount(n);
    for (int k = 0; k < fmSeriesCount; ++k) {
        if (GrowArray(fmBarSeries(bars, k), n) != fmOK)
            return fmErrMalloc;
    }
    bars->size = bars->max = n;
    return fmOK;
}

// An index outside the used part yields 0.0, which a caller cannot tell from a stored zero.
double fmGetArrayItem(const fmArray* array, int32_t index)
{
    if (!array || !array->data || index < 0 || index >= array->size)
        return 0.0;
    return array->data[index];
}

void fmSetArrayItem(fmArray* array, int32_t index, double value)
{
    if (array && array->data && index >= 0 && index < array->size)
        array->data[index] = value;
}

// A null array is allowed and still raises the library-wide maximum.
int32_t fmSetFirstValid(fmArray* array, int32_t i)
{
    if (array)
        array->firstValid = i;
    maxFirstValid = std::max(maxFirstValid, i);
    return maxFirstValid;
}

// Unlike fmSetFirstValid this can also lower the maximum, for example back to 0.
int32_t fmSetMaxFirstValid(int32_t i)
{
    maxFirstValid = i;
    return i;
}

// A positive n moves the values to higher indexes and puts zeros in front; a negative n drops
// values from the front. The capacity stays the same and firstValid moves along, held within 0 to
// max.
int32_t fmShiftArray(fmArray* array, int32_t n)
{
    if (!array || !array->data)
        return fmErrInvalidParm;
    if (n == 0)
        return fmOK;
    // 64 bits keep the sums below from overflowing and allow the smallest int32 to be negated.
    const int64_t shift = n;
    array->firstValid = int32_t(std::clamp<int64_t>(int64_t(array->firstValid) + shift, 0, array->max));
    double* values = array->data;
    if (shift > 0) {
        if (shift < array->max) {
            const int32_t newSize = std::min<int64_t>(int64_t(array->size) + shift, array->max);
            // Copying runs from the back because the ranges overlap and the target lies higher.
            // With size 5, max 8 and n 5 the new size is 8: the first three values move to 5..7
            // and the last two fall off the end.
            std::copy_backward(values, values + (newSize - n), values + newSize);
            std::fill(values, values + n, 0.0);
            array->size = newSize;
        } else {
            // The shift reaches past the whole capacity, so no old value survives and the array is
            // full of zeros.
            std::fill(values, values + array->max, 0.0);
            array->size = array->max;
        }
        return fmOK;
    }
    const int64_t drop = -shift;
    if (drop < array->size) {
        // Here the target lies lower, so copying forward is right. Size 5 with n -2 keeps the last
        // three values; the slots behind them are not cleared.
        std::copy(values + drop, values + array->size, values);
        array->size -= int32_t(drop);
    } else {
        array->size = 0;
    }
    return fmOK;
}

// Returns the first digits after the decimal point as a whole number, without sign: 3.25 with 2
// digits gives 25. Digits are cut, not rounded, and leading zeros are lost, so 3.05 with 2 digits
// is a one-digit number.
int32_t fmDecimals(double value, int32_t digits)
{
    const double magnitude = std::fabs(value);
    const double fraction = magnitude - std::trunc(magnitude);
    // Written as a negated comparison so that NaN also ends here; infinity does too, because its
    // fraction computes to NaN.
    if (!(fraction > 2.220446e-16))
        return 0;
    const double scaled = std::trunc(std::pow(10.0, digits) * fraction);
    // Beyond int32 the digits are meaningless; keep the conversion defined.
    return int32_t(std::clamp(scaled, double(INT32_MIN), double(INT32_MAX)));
}

int32_t fmIEEEtoMS(const void* in, void* out)
{
    uint8_t bytes[4];
    // Going through local bytes avoids any alignment demand on the pointers and lets both name the
    // same memory.
    std::memcpy(bytes, in, 4);
    float value;
    std::memcpy(&value, bytes, 4);
    uint8_t result[4] = {0, 0, 0, 0};
    // Zero, negative zero included, becomes four zero bytes; in the Microsoft format a zero
    // exponent byte means the value 0.
    if (value != 0.0f) {
        const uint8_t sign = bytes[3] & 0x80;
        const uint8_t exponent = uint8_t((bytes[3] << 1) | (bytes[2] >> 7));
        result[0] = bytes[0];
        result[1] = bytes[1];
        // The sign moves from the top byte to the top bit of the third byte, where IEEE keeps the
        // lowest exponent bit. The exponent then fills the last byte alone.
        result[2] = uint8_t((bytes[2] & 0x7F) | sign);
        // The two formats place the exponent bias and the binary point differently, which adds up
        // to 2. For 1.0 the IEEE exponent 127 becomes 129, so the bytes are 00 00 00 81.
        result[3] = uint8_t(exponent + 2);
    }
    std::memcpy(out, result, 4);
    return fmOK;
}

namespace {

const char* StatusText(int32_t code)
{
    static const char* const texts[] = {"Sucessfull",     "Invalid Parm",     "File Open", "Malloc",
                                        "File Read",      "File Write",       "File Seek", "File Exists",
                                        "File Not Found", "Record Not Found", "Unknown"};
    // The table is indexed by the negated code, so its order must follow the status constants.
    // Codes outside it, such as 5 or -11, end at the last entry.
    if (code > 0 || code < fmErrUnknown)
        code = fmErrUnknown;
    return texts[-code];
}

} // namespace

int32_t fmErrDesc(int32_t code, char* text)
{
    const char* status = StatusText(code);
    const size_t length = std::strlen(status);
    // With a null text the call only tells the length, which does not count the terminating zero.
    if (text)
        std::memcpy(text, status, length + 1);
    return int32_t(length);
}

int32_t fmErrMessageBox(int32_t code, const char* text)
{
    char message[1024];
    // snprintf cuts a long text to fit and always terminates it.
    std::snprintf(message, sizeof(message), "%s %s", StatusText(code), text ? text : "");
    constexpr int32_t errorIconOkOnly = 16;
    const auto& handler = ErrorHandler();
    if (handler)
        return handler(message, "Error", errorIconOkOnly);
    WriteLog("%s: %s", "Error", message);
    return 1;
}

qm::TaErrorHandler qm::SetTaErrorHandler(TaErrorHandler handler)
{
    // The caller receives the previous handler and can put it back later.
    return std::exchange(ErrorHandler(), handler);
}

// Meant for appending in order: a call adds one step of capacity, however far the index lies
// ahead. With capacity 10 and step 10, index 10 leads to capacity 20. On failure the buffer and
// the capacity are unchanged.
int32_t fmGrowItems(void** items, int32_t index, int32_t* capacity, int32_t step, int32_t maxCount,
                    int32_t itemSize)
{
    if (!items || !capacity || itemSize <= 0 || step <= 0)
        return fmErrMalloc;
    if (index < *capacity)
        return fmOK;
    // maxCount limits the index, not the capacity, which may end above it because it grows in
    // whole steps.
    if (index >= INT32_MAX / itemSize || (maxCount > 0 && index >= maxCount))
        return fmErrMalloc;
    const int64_t newCapacity = int64_t(*capacity) + step;
    if (newCapacity * itemSize > INT32_MAX)
        return fmErrMalloc;
    // A null buffer with capacity 0 works as the start, since realloc then allocates anew.
    void* grown = std::realloc(*items, size_t(newCapacity) * size_t(itemSize));
    if (!grown)
        return fmErrMalloc;
    // New items start as zero bytes, which callers can rely on for unused entries.
    std::memset(static_cast<char*>(grown) + size_t(*capacity) * size_t(itemSize), 0,
                size_t(step) * size_t(itemSize));
    *items = grown;
    *capacity = int32_t(newCapacity);
    return fmOK;
}

namespace {

bool IsPeriodCode(int32_t period)
{
    return period >= fmPeriodDay && period <= fmPeriodYear;
}

struct Ymd {
    int32_t year, month;
};

Ymd SplitDate(double date)
{
    Ymd parts{};
    fmDateToYMD(date, &parts.year, &parts.month, nullptr, nullptr, nullptr, nullptr);
    return parts;
}

// Tests whether a boundary lies between two months of one year: 3 to 4 crosses 4, while 4 to 6
// crosses nothing.
bool CrossesUp(int32_t before, int32_t after, int32_t boundary)
{
    return before < boundary && after >= boundary;
}

// Whether bar dates `earlier` and `later` fall into different periods.
bool StartsNewPeriod(double earlier, double later, int32_t period)
{
    switch (period) {
    case fmPeriodDay:
        return std::trunc(earlier) != std::trunc(later);
    case fmPeriodWeek:
        // A falling weekday number shows that a week has ended. The distance catches gaps where it
        // does not fall, such as a Tuesday followed by the Wednesday of the next week, 8 days
        // later.
        return fmDayOfWeek(later) < fmDayOfWeek(earlier) || later - earlier >= 7.0;
    default:
        break;
    }
    const Ymd a = SplitDate(earlier);
    const Ymd b = SplitDate(later);
    // A different year ends a month, a quarter and a year alike. Past this line the years are
    // equal, so the period year falls through to false.
    if (a.year != b.year)
        return true;
    if (period == fmPeriodMonth)
        return a.month != b.month;
    if (period == fmPeriodQuarter)
        return CrossesUp(a.month, b.month, 4) || CrossesUp(a.month, b.month, 7) ||
               CrossesUp(a.month, b.month, 10);
    return false;
}

// To the nearest second, as fmDateToYMD: rounding down would put a bar of
// 09:35:00 (stored a hair below) into the group of 09:30.
int32_t SecondOfDay(double date)
{
    return int32_t(std::llround(std::fabs(date - std::trunc(date)) * 86400.0));
}

// Builds period bars from `source` into `target` (which may be the source
// itself: a group is written only once its last bar has been read, and never
// ahead of it). `newGroup` tells whether a bar opens a group after the group's
// first and the previous bar.
template <typename NewGroup>
int32_t GroupBars(const fmBars* source, fmBars* target, double from, double to, NewGroup newGroup)
{
    if (!IsAllocated(source) || !target)
        return fmErrInvalidParm;
    if (!target->date.data && fmAllocBars(target, source->max) != fmOK)
        return fmErrMalloc;
    const int32_t count = source->size;
    // An end of 0 means up to the last bar. It is read before the loop because grouping in place
    // overwrites the dates.
    if (to == 0.0 && count > 0)
        to = source->date.data[count - 1];
    int32_t groups = 0;
    double date = 0, open = 0, high = 0, low = 0, close = 0, volume = 0, interest = 0;
    int32_t first = -1;
    auto flush = [&] {
        target->date.data[groups] = date;
        target->open.data[groups] = open;
        target->high.data[groups] = high;
        target->low.data[groups] = low;
        target->close.data[groups] = close;
        target->volume.data[groups] = volume;
        target->openInterest.data[groups] = interest;
        ++groups;
    };
    for (int32_t i = 0; i < count; ++i) {
        const double barDate = source->date.data[i];
        if (barDate < from)
            continue;
        if (barDate > to)
            break;
        // The finished group must be written before the new bar replaces the running values.
        if (first >= 0 && newGroup(source->date.data[first], source->date.data[i - 1], barDate)) {
            flush();
            first = -1;
        }
        // The target is full, so the remaining bars are dropped; first is -1 here, and nothing
        // more is written after the loop.
        if (first < 0 && groups >= target->max)
            break;
        // The first bar seeds open, high and low, so nothing carries over from the group before.
        // The sums start at 0 because the lines below add this bar as well.
        if (first < 0) {
            first = i;
            open = source->open.data[i];
            high = source->high.data[i];
            low = source->low.data[i];
            volume = interest = 0;
        }
        high = std::max(high, source->high.data[i]);
        low = std::min(low, source->low.data[i]);
        close = source->close.data[i];
        volume += source->volume.data[i];
        interest += source->openInterest.data[i];
        // A group ends up with the date of its last bar.
        date = barDate;
    }
    if (first >= 0)
        flush();
    // Set only now, since in place this is also the source's count, which the loop took
    // beforehand.
    SetBarCount(target, groups);
    return fmOK;
}

} // namespace

int32_t fmGroupArray(const fmBars* bars, const fmArray* input, fmArray* output, int32_t period)
{
    if (!IsPeriodCode(period) || !IsAllocated(bars) || !input || !input->data || !output)
        return fmErrInvalidParm;
    if (!output->data && fmAllocArray(output, input->size) != fmOK)
        return fmErrMalloc;
    int32_t group = -1;
    int32_t firstGroup = -1;
    for (int32_t i = 0; i < bars->size && i < input->size; ++i) {
        // Groups are opened by the bar dates even while the input is not valid yet, so group
        // numbers match those of fmGroupBarsDate over the full range.
        if (i == 0 || StartsNewPeriod(bars->date.data[i - 1], bars->date.data[i], period)) {
            if (group + 1 >= output->max)
                break;
            output->data[++group] = 0.0;
        }
        if (i < input->firstValid)
            continue;
        output->data[group] += input->data[i];
        // The first group with a valid value becomes firstValid, even if only part of it was
        // valid. With firstValid 3 and a first group of bars 0 to 4, the group sums bars 3 and 4
        // and the result is 0.
        if (firstGroup < 0)
            firstGroup = group;
    }
    output->size = group + 1;
    fmSetFirstValid(output, std::max(firstGroup, 0));
    return fmOK;
}

int32_t fmGroupBarsDate(const fmBars* source, fmBars* target, int32_t period, double from, double to)
{
    if (!IsPeriodCode(period) || !IsAllocated(source) || !target)
        return fmErrInvalidParm;
    if (!target->date.data && fmAllocBars(target, source->max) != fmOK)
        return fmErrMalloc;
    fmCopyBarInfo(source, target);
    // Must follow the copy, which would overwrite it. When source and target are the same set, the
    // source's entry changes too.
    target->infoValues[5] = period;
    return GroupBars(source, target, from, to, [period](double, double previous, double date) {
        return StartsNewPeriod(previous, date, period);
    });
}

int32_t fmGroupBarsTime(const fmBars* source, fmBars* target, int32_t seconds, double from, double to)
{
    if (!IsAllocated(source) || !target)
        return fmErrInvalidParm;
    if (!target->date.data && fmAllocBars(target, source->max) != fmOK)
        return fmErrMalloc;
    fmCopyBarInfo(source, target);
    // Groups are measured from their own first bar, not from the full hour, and end with the day.
    // With 300 seconds, bars at 09:31 and 09:33 form one group and 09:36 opens the next.
    return GroupBars(source, target, from, to, [seconds](double groupStart, double previous, double date) {
        return std::trunc(previous) != std::trunc(date) ||
               int64_t(SecondOfDay(date)) - SecondOfDay(groupStart) >= seconds;
    });
}
