// Arrays, bar sets and status codes of the technical-analysis library: the
// records every indicator, the candlestick code and the graph stand on, the
// functions that allocate, copy, resize and free them, the status texts and
// the error box through which the chart code reports a failed library call.
//
// Records are plain and created zeroed by their owner; a null `data` means
// not allocated. Copying a record shares its buffers: only fmCopyArray and
// fmCopyBars duplicate them.
#pragma once

#include <cstdint>
#include <functional>

struct fmArray {
    double* data;
    int32_t size;       // values in use, 0 .. max
    int32_t max;        // capacity in values
    int32_t firstValid; // values below it are not valid output
};
static_assert(sizeof(fmArray) == 24);

struct fmBars {
    fmArray date; // days since 1899-12-30 plus the fraction of the day
    fmArray open;
    fmArray high;
    fmArray low;
    fmArray close;
    fmArray volume;
    fmArray openInterest;
    fmArray extra; // carried with the others, never read by the library
    int32_t size;  // bars in use
    int32_t max;   // capacity in bars
    // The description block, copied whole by fmCopyBarInfo and otherwise
    // never interpreted here.
    int32_t infoFlags;
    char description[256];
    char infoText1[16];
    char infoText2[48];
    char infoText3[16];
    char infoText4[12];
    int32_t infoValues[12];
};
static_assert(sizeof(fmBars) == 600);

constexpr int32_t fmSeriesCount = 8;
// Series k of the set in record order (0 date .. 7 extra).
fmArray* fmBarSeries(fmBars* bars, int k);
const fmArray* fmBarSeries(const fmBars* bars, int k);

// Status codes returned by every library function.
constexpr int32_t fmOK = 0;
constexpr int32_t fmErrInvalidParm = -1;
constexpr int32_t fmErrFileOpen = -2;
constexpr int32_t fmErrMalloc = -3;
constexpr int32_t fmErrFileRead = -4;
constexpr int32_t fmErrFileWrite = -5;
constexpr int32_t fmErrFileSeek = -6;
constexpr int32_t fmErrFileExists = -7;
constexpr int32_t fmErrFileNotFound = -8;
constexpr int32_t fmErrRecordNotFound = -9;
constexpr int32_t fmErrUnknown = -10;

// Period codes of the grouping functions.
constexpr int32_t fmPeriodDay = 2;
constexpr int32_t fmPeriodWeek = 3;
constexpr int32_t fmPeriodMonth = 4;
constexpr int32_t fmPeriodQuarter = 5;
constexpr int32_t fmPeriodYear = 6;

// Largest element count the allocators accept; larger requests are capped.
constexpr int32_t fmMaxElements = 0x40000000;

int32_t fmAllocArray(fmArray* array, int32_t n);
int32_t fmAllocBars(fmBars* bars, int32_t n);
void fmFreeArray(fmArray* array);
void fmFreeBars(fmBars* bars);
int32_t fmCopyArray(const fmArray* source, fmArray* target);
int32_t fmCopyBarInfo(const fmBars* source, fmBars* target);
int32_t fmCopyBars(const fmBars* source, fmBars* target);
int32_t fmReSizeArray(fmArray* array, int32_t n);
int32_t fmReSizeBars(fmBars* bars, int32_t n);
int32_t fmReAllocArray(fmArray* array, int32_t n);
int32_t fmReAllocBars(fmBars* bars, int32_t n);
double fmGetArrayItem(const fmArray* array, int32_t index);
void fmSetArrayItem(fmArray* array, int32_t index, double value);
// Stores i unchanged (not limited to `size`) and returns the library-wide
// maximum first valid index, raised to i when i is larger.
int32_t fmSetFirstValid(fmArray* array, int32_t i);
int32_t fmSetMaxFirstValid(int32_t i);
int32_t fmShiftArray(fmArray* array, int32_t n);
int32_t fmDecimals(double value, int32_t digits);
// The 4-byte IEEE single at `in` written to `out` in the 4-byte Microsoft
// binary format.
int32_t fmIEEEtoMS(const void* in, void* out);
// Copies the status text into `text` (at least 16 bytes); returns its length.
int32_t fmErrDesc(int32_t code, char* text);
// Reports a failed library call: the status text, a blank and `text`, at most
// 1023 characters, through the program's error handler. Returns its answer.
int32_t fmErrMessageBox(int32_t code, const char* text);
// Makes room for the item at `index` in a buffer of fixed-size items grown by
// `step` items at a time; `maxCount` 0 means no limit. 0 or -3.
int32_t fmGrowItems(void** items, int32_t index, int32_t* capacity, int32_t step, int32_t maxCount,
                    int32_t itemSize);
int32_t fmGroupArray(const fmBars* bars, const fmArray* input, fmArray* output, int32_t period);
int32_t fmGroupBarsDate(const fmBars* source, fmBars* target, int32_t period, double from, double to);
int32_t fmGroupBarsTime(const fmBars* source, fmBars* target, int32_t seconds, double from, double to);

namespace qm {

// Where fmErrMessageBox sends its text: the program installs its message box
// (caption "Error", error icon, OK only: style 16); the default writes the
// text to the program log and answers 1 (OK). Returns the handler it replaced;
// an empty handler restores the default.
using TaErrorHandler = std::function<int32_t(const char* text, const char* caption, int32_t style)>;
TaErrorHandler SetTaErrorHandler(TaErrorHandler handler);

} // namespace qm
