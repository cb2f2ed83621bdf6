// Bar files: the text form of the chart's bar export, and its reading back
// into a bar set. One bar a line (lines ended by CR LF, LF or CR), six fields
// separated by ";": "yyyy/mm/dd/hh/nn/ss" time, open, high, low, close,
// volume. The export also writes a comma-separated form, which is not read.
#pragma once

#include "ta/Fmarray.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Export formats, as the save dialog's filters number them.
enum : int32_t { kBarFormatText = 1, kBarFormatCsv = 2 };

// Characters of a line that are read; the rest of a longer line is ignored.
constexpr int32_t kBarFileLineChars = 2000;
// A file of this many lines or more is read from its last kBarFileTailLines.
constexpr int32_t kBarFileMaxLines = 200000;
constexpr int32_t kBarFileTailLines = 3000;

struct TBarLine {
    double date = 0; // 0 when the time is not a valid date
    double open = 0, high = 0, low = 0, close = 0;
    double volume = 0;
};

// One line; false when it holds fewer than six fields. Fields are the runs
// between ";" (several in a row count as one); bad numbers and times read 0.
bool ParseBarLine(std::string_view line, TBarLine& bar);

// Reads the file into `bars` (a new set the caller frees with fmFreeBars):
// its lines up to the first with fewer than six fields, and the first and
// last bar's dates in the description's infoValues 0-1 and 2-3. 0, or a
// negative status with `error` set when the file cannot be opened or read
// (`bars` is then left empty).
int32_t ReadBarFile(const std::filesystem::path& path, fmBars& bars, std::string& error);

// One exported line without its end: the time, the four prices with
// `decimals` decimals and the whole volume, joined by "; " (text) or ", "
// (CSV). Empty for an unknown format.
std::string FormatBarLine(const TBarLine& bar, int32_t decimals, int32_t format);

// Writes every bar of the set, oldest first, one line each ended by CR LF,
// replacing the file. 0, or a negative status with `error` set for an
// unknown format or a file that cannot be written.
int32_t WriteBarFile(const std::filesystem::path& path, const fmBars& bars, int32_t decimals, int32_t format,
                     std::string& error);
