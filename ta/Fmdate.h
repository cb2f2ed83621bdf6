// Library dates: a double counting days from 1899-12-30 (day 0) with the time
// of day as the fraction (subtracted for negative day counts). Conversion to
// and from calendar parts, validation, parsing of date and time texts and
// formatting by a picture. A date of 0 also means no date: the parsers return
// 0 on failure.
#pragma once

#include <cstdint>
#include <ctime>

// Order codes of date texts: the position of year, month and day among the
// first three fields.
constexpr int32_t fmOrderYMD = 0;
constexpr int32_t fmOrderMDY = 1;
constexpr int32_t fmOrderDMY = 2;

int32_t fmExpandYear(int32_t year);
void fmSet2DigitYearCutoff(int32_t cutoff);
void fmSetDefaultDateFormat(int32_t order);
int32_t fmIsLeapYear(int32_t year);
// The library date of 31 December of `year`.
double fmYearToDays(int32_t year);
double fmYMDtoDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
double fmNumToTime(int32_t hhmmss);
// Fills each non-null pointer. The time of day is taken to the nearest second.
void fmDateToYMD(double date, int32_t* year, int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                 int32_t* second);
int32_t fmDatePart(const char* part, double date);
int32_t fmDateDiff(const char* part, double date1, double date2);
// 0 Monday .. 6 Sunday.
int32_t fmDayOfWeek(double date);
int32_t fmDateValidate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                       int32_t second);
int32_t fmDateStrValidate(const char* text, int32_t order);
int32_t fmDateStrToYMD(const char* text, int32_t order, int32_t* year, int32_t* month, int32_t* day,
                       int32_t* hour, int32_t* minute, int32_t* second);
int32_t fmTimeStrToHMS(const char* text, int32_t* hour, int32_t* minute, int32_t* second);
double fmDateStrToDate(const char* text, int32_t order);
double fmTimeStrToTime(const char* text);
// Writes the text and a terminating zero into `out`, which must hold twice
// the picture's length plus one; returns the length.
int32_t fmFormatDate(double date, const char* picture, char* out);
// As fmFormatDate with the seconds rounded down to a multiple of `interval`
// (printed as 00 when the interval is a whole number of minutes).
int32_t fmFormatDateInterval(double date, const char* picture, char* out, int32_t interval);
// Local time of `time` as "yyyy/mm/dd/hh/nn/ss" into `out` (at least 20
// bytes); returns the length.
int32_t TimeToSlashText(time_t time, char* out);
