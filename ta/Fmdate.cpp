/*
 * Converts between day-count doubles, calendar parts and texts. Both directions rest on
 * YearToDayCount: fmYMDtoDate adds the day of the year to it, and fmDateToYMD searches for the
 * year whose range holds the day. The date and time parsers cut their input into numbers, let
 * fmDateValidate judge them and leave the arithmetic to fmYMDtoDate, while the formatter prints
 * what fmDateToYMD returns. The two-digit year cutoff is shared state, so it has to be set before
 * the texts that depend on it are parsed.
 */
#include "ta/Fmdate.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

int32_t yearCutoff = 20;
int32_t defaultOrder = fmOrderYMD;

constexpr int32_t daysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int32_t monthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr const char* monthNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr int32_t secondsPerDay = 86400;
// 0100-01-01 .. 9999-12-31: beyond them no calendar part is meaningful and
// a year would no longer print in four characters.
constexpr double firstDate = -657434.0;
constexpr double lastDate = 2958465.0;

// The lower limit lies a day below firstDate because negative dates subtract their time:
// -657434.75 is 18:00 on the first day. NaN fails the comparison and so counts as outside.
bool InCalendar(double date)
{
    return date > firstDate - 1.0 && date < lastDate;
}

// Counts 365 days a year plus the Gregorian leap days up to and including `year`; the constant
// moves the origin to day 0. For 1899: 474 + 693135 - 18 + 4 - 693594 = 1, the day after
// 1899-12-30.
int64_t YearToDayCount(int64_t year)
{
    return year / 4 + 365 * year - year / 100 + year / 400 - 693594;
}

int32_t DaysInMonth(int32_t year, int32_t month)
{
    return monthLength[month - 1] + (month == 2 && fmIsLeapYear(year) ? 1 : 0);
}

} // namespace

// Years from 100 up pass unchanged, so the parser may expand a year that fmDateValidate and
// fmYMDtoDate expand again. With the initial cutoff of 20, 19 gives 2019 and 20 gives 1920.
int32_t fmExpandYear(int32_t year)
{
    if (year >= 100)
        return year;
    return year < yearCutoff ? year + 2000 : year + 1900;
}

void fmSet2DigitYearCutoff(int32_t cutoff)
{
    if (cutoff >= 0 && cutoff <= 99)
        yearCutoff = cutoff;
}

void fmSetDefaultDateFormat(int32_t order)
{
    if (order >= fmOrderYMD && order <= fmOrderDMY)
        defaultOrder = order;
}

int32_t fmIsLeapYear(int32_t year)
{
    return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 1 : 0;
}

double fmYearToDays(int32_t year)
{
    return double(YearToDayCount(year));
}

// Three zero date parts mean a time alone and skip the calendar check. A year of 0 with a month or
// day is expanded first, so 0/2/29 is tested as 29 February 2000 under the initial cutoff. The
// month is checked before DaysInMonth uses it as an index.
int32_t fmDateValidate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    if (year != 0 || month != 0 || day != 0) {
        if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(fmExpandYear(year), month))
            return 0;
    }
    if (hour != 0 || minute != 0 || second != 0) {
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
            return 0;
    }
    return 1;
}

double fmYMDtoDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    if (!fmDateValidate(year, month, day, hour, minute, second))
        return 0.0;
    int64_t days = 0;
    if (year != 0 || month != 0 || day != 0) {
        const int32_t expanded = fmExpandYear(year);
        // The last day of the previous year plus the day of the year. For 2000-03-01: 36525 + 59 +
        // 1 + 1 leap day = 36586.
        days = YearToDayCount(int64_t(expanded) - 1) + daysBeforeMonth[month - 1] + day +
               (fmIsLeapYear(expanded) && month > 2 ? 1 : 0);
    }
    const double time = (3600.0 * hour + 60.0 * minute + second) / secondsPerDay;
    // Noon on day -1 is stored as -1.5, not -0.5. fmDateToYMD relies on this: truncating towards
    // zero gives the day for both signs.
    return days >= 0 ? double(days) + time : double(days) - time;
}

double fmNumToTime(int32_t hhmmss)
{
    return fmYMDtoDate(0, 0, 0, hhmmss / 10000, hhmmss % 10000 / 100, hhmmss % 100);
}

void fmDateToYMD(double date, int32_t* year, int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                 int32_t* second)
{
    int32_t parts[6] = {0, 0, 0, 0, 0, 0};
    if (InCalendar(date)) {
        const double whole = std::trunc(date);
        // The nearest second: a time built from whole seconds carries a tiny
        // error in double precision, which rounding up would turn into one
        // more second for about half of all such times.
        int64_t seconds = std::llround(std::fabs(date - whole) * secondsPerDay);
        int64_t dayCount = int64_t(whole);
        if (seconds >= secondsPerDay) {
            seconds -= secondsPerDay; // 24:00:00 is midnight of the next day
            ++dayCount;
        }
        parts[3] = int32_t(seconds / 3600);
        parts[4] = int32_t(seconds % 3600 / 60);
        parts[5] = int32_t(seconds % 60);
        // The mean year length only estimates the year. The two loops then move y until
        // YearToDayCount(y - 1) < dayCount <= YearToDayCount(y), so that dayOfYear starts at 1.
        int64_t y = int64_t((double(dayCount) + 693594.0) / 365.2425);
        while (YearToDayCount(y) < dayCount)
            ++y;
        while (YearToDayCount(y - 1) >= dayCount)
            --y;
        const int32_t dayOfYear = int32_t(dayCount - YearToDayCount(y - 1));
        const int32_t leap = fmIsLeapYear(int32_t(y));
        // Finds the last month whose preceding days are fewer than dayOfYear. Day 45351 is day 60
        // of 2024: 31 < 60 moves on to February, 59 + 1 < 60 fails, and 60 - 31 gives 29 February.
        int32_t m = 1;
        while (m < 12 && daysBeforeMonth[m] + (m >= 2 ? leap : 0) < dayOfYear)
            ++m;
        parts[0] = int32_t(y);
        parts[1] = m;
        parts[2] = dayOfYear - daysBeforeMonth[m - 1] - (m > 2 ? leap : 0);
    }
    int32_t* targets[6] = {year, month, day, hour, minute, second};
    for (int k = 0; k < 6; ++k) {
        if (targets[k])
            *targets[k] = parts[k];
    }
}

int32_t fmDatePart(const char* part, double date)
{
    if (!part)
        return 0;
    int32_t parts[6];
    fmDateToYMD(date, &parts[0], &parts[1], &parts[2], &parts[3], &parts[4], &parts[5]);
    switch (std::toupper(static_cast<unsigned char>(part[0]))) {
    case 'Y':
        return parts[0];
    case 'M':
        return parts[1];
    case 'D':
        return parts[2];
    case 'H':
        return parts[3];
    case 'N':
        return parts[4];
    case 'S':
        return parts[5];
    default:
        return 0;
    }
}

int32_t fmDateDiff(const char* part, double date1, double date2)
{
    if (!part)
        return 0;
    const int letter = std::toupper(static_cast<unsigned char>(part[0]));
    if (letter == 'D') {
        // Compares whole day numbers and ignores the times of day. The clamp keeps the cast within
        // int32_t, and a NaN or infinite difference gives 0.
        const double days = std::trunc(date2) - std::trunc(date1);
        return std::isfinite(days) ? int32_t(std::clamp(days, -1e9, 1e9)) : 0;
    }
    // Compares the times of day alone: a date two days and 60 seconds later gives 60, and an
    // earlier time gives a negative number.
    if (letter == 'S') {
        int32_t h1, m1, s1, h2, m2, s2;
        fmDateToYMD(date1, nullptr, nullptr, nullptr, &h1, &m1, &s1);
        fmDateToYMD(date2, nullptr, nullptr, nullptr, &h2, &m2, &s2);
        return (h2 * 3600 + m2 * 60 + s2) - (h1 * 3600 + m1 * 60 + s1);
    }
    return 0;
}

// The offset makes Monday leave remainder 0: day 0, a Saturday, gives 693593 % 7 = 5. A date
// outside the calendar range also returns 0, the same value as Monday.
int32_t fmDayOfWeek(double date)
{
    if (!InCalendar(date))
        return 0;
    const int64_t days = int64_t(std::trunc(date)) + 693593;
    return int32_t(((days % 7) + 7) % 7);
}

namespace {

constexpr int maxTokens = 8;
constexpr int maxTokenLength = 8;

struct Tokens {
    char text[maxTokens][maxTokenLength + 1] = {};
    int count = 0;
};

// Letters and digits never share a token; other characters only end one. A
// text that begins with a separator leaves token 0 empty.
Tokens Tokenize(const char* text)
{
    Tokens tokens;
    tokens.count = 1;
    int current = 0;
    int length = 0;
    for (size_t p = 0; text[p]; ++p) {
        const unsigned char c = static_cast<unsigned char>(text[p]);
        if (!std::isalnum(c))
            continue;
        if (p > 0) {
            const unsigned char before = static_cast<unsigned char>(text[p - 1]);
            const bool startsToken = std::isalpha(c) ? !std::isalpha(before) : !std::isdigit(before);
            if (startsToken) {
                if (current + 1 >= maxTokens)
                    break;
                ++current;
                length = 0;
                tokens.count = current + 1;
            }
        }
        if (length < maxTokenLength)
            tokens.text[current][length++] = char(c);
    }
    return tokens;
}

// `target` needs count + 1 bytes. A source that ends early gives a short or empty piece, which
// LeadingNumber reads as 0: "0930" yields "09", "30" and "".
void CopyPiece(char* target, const char* source, size_t from, size_t count)
{
    const size_t length = std::strlen(source);
    size_t n = 0;
    for (size_t k = from; k < from + count && k < length; ++k)
        target[n++] = source[k];
    target[n] = '\0';
}

int32_t LeadingNumber(const char* token)
{
    int32_t value = 0;
    for (int k = 0; std::isdigit(static_cast<unsigned char>(token[k])); ++k)
        value = value * 10 + (token[k] - '0'); // at most 8 digits: no overflow
    return value;
}

int32_t MonthByName(const char* token)
{
    for (int m = 0; m < 12; ++m) {
        if (std::strlen(token) >= 3 && strncasecmp(token, monthNames[m], 3) == 0)
            return m + 1;
    }
    return 0;
}

} // namespace

// Cuts the text into tokens, reshapes packed digits into the same slots, picks year, month and day
// by `order` and applies AM or PM. The targets are filled even when validation fails, so check the
// return value before using them.
int32_t fmDateStrToYMD(const char* text, int32_t order, int32_t* year, int32_t* month, int32_t* day,
                       int32_t* hour, int32_t* minute, int32_t* second)
{
    int32_t parts[6] = {0, 0, 0, 0, 0, 0};
    Tokens tokens = Tokenize(text ? text : "");
    const char lastInitial = char(std::toupper(static_cast<unsigned char>(tokens.text[tokens.count - 1][0])));
    int fields = tokens.count;
    if (tokens.count <= 2) {
        char packedDate[maxTokenLength + 1];
        // The copy is needed because the pieces are written over token 0 while the date is still
        // being cut.
        std::memcpy(packedDate, tokens.text[0], sizeof(packedDate));
        if (tokens.count == 2) {
            char packedTime[maxTokenLength + 1];
            std::memcpy(packedTime, tokens.text[1], sizeof(packedTime));
            for (int k = 0; k < 3; ++k)
                CopyPiece(tokens.text[3 + k], packedTime, size_t(2 * k), 2);
            fields = 6;
        }
        // Only YMD order with more than six characters has a four-digit year in front: "20240105"
        // is cut 4-2-2. Otherwise the cut is 2-2-4, where the last piece may be shorter, so
        // "240105" gives 24, 01, 05.
        const bool fourDigitYear = std::strlen(packedDate) > 6 && order == fmOrderYMD;
        const size_t widths[3] = {fourDigitYear ? 4u : 2u, 2, fourDigitYear ? 2u : 4u};
        for (size_t k = 0, from = 0; k < 3; from += widths[k], ++k)
            CopyPiece(tokens.text[k], packedDate, from, widths[k]);
    }
    static constexpr int positions[3][3] = {{0, 1, 2}, {2, 0, 1}, {2, 1, 0}}; // year, month, day token
    const int* pick = positions[std::clamp(order, 0, 2)];
    // Expansion makes a missing year nonzero, so an empty text reaches validation as a year with
    // month 0 and is rejected instead of passing as no date.
    parts[0] = fmExpandYear(LeadingNumber(tokens.text[pick[0]]));
    parts[1] = LeadingNumber(tokens.text[pick[1]]);
    parts[2] = LeadingNumber(tokens.text[pick[2]]);
    if (parts[1] == 0)
        parts[1] = MonthByName(tokens.text[pick[1]]);
    for (int k = 3; k < 6 && k < fields; ++k)
        parts[k] = LeadingNumber(tokens.text[k]);
    if (fields > 3) {
        if (lastInitial == 'P' && parts[3] < 12)
            parts[3] += 12;
        else if (lastInitial == 'A' && parts[3] == 12)
            parts[3] = 0; // 12 AM is midnight
    }
    int32_t* targets[6] = {year, month, day, hour, minute, second};
    for (int k = 0; k < 6; ++k) {
        if (targets[k])
            *targets[k] = parts[k];
    }
    return fmDateValidate(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
}

int32_t fmDateStrValidate(const char* text, int32_t order)
{
    return fmDateStrToYMD(text, order, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

double fmDateStrToDate(const char* text, int32_t order)
{
    int32_t p[6];
    if (!fmDateStrToYMD(text, order, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]))
        return 0.0;
    return fmYMDtoDate(p[0], p[1], p[2], p[3], p[4], p[5]);
}

// Skips to the first digit, then fills up to three groups, each closed by its second digit or by a
// separator, so "0930" needs no colon. A text without digits gives 0:00:00 and validates.
int32_t fmTimeStrToHMS(const char* text, int32_t* hour, int32_t* minute, int32_t* second)
{
    int32_t groups[3] = {0, 0, 0};
    if (!text)
        text = "";
    const char* p = text;
    while (*p && !std::isdigit(static_cast<unsigned char>(*p)))
        ++p;
    int group = 0;
    int digits = 0;
    // A separator right after a group closed by its second digit belongs to
    // that group: "09:30" is 9:30, "9 : 30" is 9:00.
    bool closedByDigits = false;
    for (; *p && group < 3; ++p) {
        if (std::isdigit(static_cast<unsigned char>(*p))) {
            groups[group] = groups[group] * 10 + (*p - '0');
            closedByDigits = false;
            if (++digits == 2) {
                ++group;
                digits = 0;
                closedByDigits = true;
            }
        } else if (closedByDigits) {
            closedByDigits = false;
        } else {
            ++group;
            digits = 0;
        }
    }
    // A P anywhere in the text marks the afternoon: "1:05 pm" becomes 13:05, while 12 stays 12.
    if ((std::strchr(text, 'P') || std::strchr(text, 'p')) && groups[0] < 12)
        groups[0] += 12;
    if (hour)
        *hour = groups[0];
    if (minute)
        *minute = groups[1];
    if (second)
        *second = groups[2];
    return fmDateValidate(0, 0, 0, groups[0], groups[1], groups[2]);
}

double fmTimeStrToTime(const char* text)
{
    int32_t h, m, s;
    if (!fmTimeStrToHMS(text, &h, &m, &s))
        return 0.0;
    return fmYMDtoDate(0, 0, 0, h, m, s);
}

namespace {

// Appends a number with two digits, or without a leading zero when the run
// has one letter.
char* PutNumber(char* out, int32_t value, int run)
{
    return out + std::sprintf(out, run >= 2 ? "%02d" : "%d", value);
}

// Walks the picture once, handling A groups first, then plain characters, then runs of one field
// letter. A single "d" or "y" can print two characters, hence the room `out` needs. A date outside
// the calendar range prints its date parts as zeros.
int32_t FormatDate(double date, const char* picture, char* out, int32_t interval, bool useInterval)
{
    if (!out)
        return 0;
    if (!picture)
        picture = "";
    int32_t year, month, day, hour, minute, second;
    fmDateToYMD(date, &year, &month, &day, &hour, &minute, &second);
    if (useInterval) {
        // A zero interval also takes this branch, which keeps it out of the remainder below.
        // There, 17 seconds with interval 5 lose 17 % 5 = 2 and show 15.
        if (interval % 60 == 0)
            second = 0;
        else
            second -= second % interval;
    }
    // An A anywhere in the picture, even as plain text, selects the 12-hour clock, so this must be
    // known before the first hour field is printed.
    const bool twelveHour = std::strpbrk(picture, "Aa") != nullptr;
    bool hourFlag = false;
    char* put = out;
    const size_t length = std::strlen(picture);
    for (size_t i = 0; i < length;) {
        const char c = picture[i];
        const int letter = std::toupper(static_cast<unsigned char>(c));
        if (letter == 'A') {
            // An incomplete group is plain text: the picture may come from a script.
            if (i + 2 < length && picture[i + 1] == '/') {
                *put++ = hour <= 11 ? c : picture[i + 2];
                i += 3;
            } else if (i + 4 < length && picture[i + 2] == '/') {
                const char* half = hour <= 11 ? picture + i : picture + i + 3;
                *put++ = half[0];
                *put++ = half[1];
                i += 5;
            } else {
                *put++ = c;
                ++i;
            }
            continue;
        }
        if (!std::strchr("DHMNSY", letter)) {
            *put++ = c;
            ++i;
            continue;
        }
        int run = 1;
        while (i + run < length && std::toupper(static_cast<unsigned char>(picture[i + run])) == letter)
            ++run;
        i += size_t(run);
        switch (letter) {
        case 'D':
            put = PutNumber(put, day, run);
            break;
        case 'H': {
            int32_t shown = hour;
            if (twelveHour)
                shown = hour > 12 ? hour - 12 : (hour == 0 ? 12 : hour);
            put = PutNumber(put, shown, run);
            hourFlag = true;
            break;
        }
        case 'M':
            // M means minutes once an hour field has been printed, even with a day in between, as
            // in "hh dd mm". Clearing the flag makes the next M the month again.
            put = PutNumber(put, hourFlag ? minute : month, run);
            hourFlag = false;
            break;
        case 'N':
            put = PutNumber(put, minute, run);
            hourFlag = false;
            break;
        case 'S':
            put = PutNumber(put, second, run);
            break;
        case 'Y':
            // Any run other than four letters prints two digits, so "yyy" gives 24 for 2024.
            if (run == 4)
                put += std::sprintf(put, "%04d", year);
            else
                put += std::sprintf(put, "%02d", ((year % 100) + 100) % 100);
            break;
        }
    }
    *put = '\0';
    return int32_t(put - out);
}

} // namespace

int32_t fmFormatDate(double date, const char* picture, char* out)
{
    return FormatDate(date, picture, out, 0, false);
}

int32_t fmFormatDateInterval(double date, const char* picture, char* out, int32_t interval)
{
    return FormatDate(date, picture, out, interval, true);
}

// A four-digit year makes 19 characters, which with the terminator fill the 20 bytes. A time that
// cannot be converted leaves an empty text and returns 0.
int32_t TimeToSlashText(time_t time, char* out)
{
    struct tm local {};
    if (!out)
        return 0;
    if (!localtime_r(&time, &local)) {
        out[0] = '\0';
        return 0;
    }
    return std::snprintf(out, 20, "%04d/%02d/%02d/%02d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1,
                         local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}
