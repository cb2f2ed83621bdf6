/*
 * Turns prices, quantities, amounts and dates into display text and reads typed prices and
 * quantities back into integers. Decimal texts go through FormatFloat, which reads a picture,
 * takes rounded digits from ScaledDigits and then places the point, the commas and the sign.
 * Reading works the other way round: the text is converted, the result is printed again, and the
 * typed text must match the start of that print. The yes/no and value-only readers call the Parse
 * functions, so the acceptance rules sit in one place. Nothing is kept between calls.
 */
#include "links/Valuetext.h"

#include "core/Kvttimer.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The latest time that still means "no date": 16:00 of 1970/01/01 in Hong Kong.
constexpr time_t kNoDateLimit = 57600;
// A price text this long is no price anyone typed.
constexpr size_t kMaxPriceText = 99;

// Limits taken from a picture. "#,##0.##" gives minInt 1, minDec 0, maxDec 2 and grouped.
struct TPicture {
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
    bool grouped = false;
    bool percent = false;
};

// Where a comma or percent sign stands in the picture is not recorded, just that it occurs. A "#"
// before the point changes nothing.
TPicture ReadPicture(const char* picture)
{
    TPicture p;
    bool afterPoint = false;
    for (const char* c = picture; *c != 0; ++c) {
        switch (*c) {
        case '.':
            afterPoint = true;
            break;
        case ',':
            p.grouped = true;
            break;
        case '%':
            p.percent = true;
            break;
        case '0':
            if (afterPoint)
                ++p.minDec;
            else
                ++p.minInt;
            // A forced decimal is also a permitted one, so it must raise maxDec too; otherwise
            // "0.00" would round to whole numbers.
            [[fallthrough]];
        case '#':
            if (afterPoint)
                ++p.maxDec;
            break;
        default:
            break;
        }
    }
    return p;
}

// |value| x 10^decimals rounded half away from zero, as a digit string,
// rounded on the value's 15-digit decimal form rather than its binary one.
std::string ScaledDigits(double magnitude, int decimals)
{
    // The same digits as printf's "%.14e", at a fraction of its cost: every
    // money text of every window passes here. The longest such text,
    // "d.dddddddddddddde+ddd", fits the buffer, so the conversion cannot fail.
    char text[40];
    // The last byte of the buffer is held back for the terminator, which to_chars does not write
    // but strchr and atoi need.
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text - 1, magnitude, std::chars_format::scientific, 14);
    *written.ptr = '\0';
    std::string digits;
    digits += text[0];
    digits.append(text + 2, 14);
    // pointAt is the number of leading digits to keep. For 1.005 with 2 decimals the exponent is
    // 0, so 0 + 1 + 2 = 3 digits stay: "100". The next digit is 5, which rounds them up to "101".
    const int pointAt = std::atoi(std::strchr(text, 'e') + 1) + 1 + decimals;
    std::string whole = pointAt <= 0 ? "0" : digits.substr(0, static_cast<size_t>(std::min(pointAt, 15)));
    // Beyond the 15 digits held, the number is filled up with zeros.
    if (pointAt > 15)
        whole.append(static_cast<size_t>(pointAt - 15), '0');
    // With pointAt 0 the first digit decides: 0.0005 with 3 decimals gives "1", 0.0004 gives "0".
    // Below 0 the value is under a tenth of the last place and cannot round up.
    const char next = pointAt < 0 ? '0' : pointAt < 15 ? digits[static_cast<size_t>(pointAt)] : '0';
    if (next >= '5') {
        size_t i = whole.size();
        // Carries through trailing nines. "999" becomes "000" and then gets a new leading 1, so
        // the result can be one digit longer than what was kept.
        while (i > 0 && whole[i - 1] == '9')
            whole[--i] = '0';
        if (i == 0)
            whole.insert(whole.begin(), '1');
        else
            ++whole[i - 1];
    }
    return whole;
}

// Expects digits without a sign: a "-" would be counted as a digit and "-123" would become
// "-,123".
std::string Group(const std::string& digits)
{
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// The typed text may be shorter than the printed one: "12.5" is the start of "12.500" and passes,
// while "12.5000" is longer and fails. An empty text matches anything.
bool PrintsBack(const std::string& text, const char* printed)
{
    return std::strncmp(printed, text.c_str(), text.size()) == 0 && std::strlen(printed) >= text.size();
}

// Drops a leading "+" and every ",".
std::string PlainNumber(const std::string& text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ',' || (i == 0 && text[i] == '+'))
            continue;
        plain += text[i];
    }
    return plain;
}

// 1/32 is 0.03125 and 1/64 is 0.015625, which fit 5 and 6 decimals exactly. From 8 decimals on,
// any denominator passes.
bool AllowsDenominator(int32_t decimals, int32_t q)
{
    if (decimals < 5)
        return false;
    if (decimals == 5)
        return q == 32;
    if (decimals == 6)
        return q == 32 || q == 64;
    if (decimals == 7)
        return q == 32 || q == 64 || q == 128 || q == 256 || q == 512;
    return true;
}

// "w n/q" or "n/q": true with the value when the text is such a fraction exactly.
bool ReadFraction(const std::string& text, int32_t decimals, double* value)
{
    int w = 0, n = 0, q = 0;
    char printed[128];
    const size_t blank = text.find(' ');
    // The form with a whole part has to be told apart first, because each form is printed back in
    // its own layout.
    if (blank != std::string::npos) {
        if (text.find('/', blank) == std::string::npos ||
            std::sscanf(text.c_str(), "%d %d/%d", &w, &n, &q) != 3)
            return false;
        std::snprintf(printed, sizeof printed, "%d %d/%d", w, n, q);
    } else {
        if (text.find('/') == std::string::npos || std::sscanf(text.c_str(), "%d/%d", &n, &q) != 2)
            return false;
        std::snprintf(printed, sizeof printed, "%d/%d", n, q);
    }
    // Comparing with the reprinted text refuses double blanks, leading zeros and trailing
    // characters. The test of q must come before the division below.
    if (text != printed || q <= 0 || n >= q || !AllowsDenominator(decimals, q))
        return false;
    // The fraction follows the sign of the whole part: "-1 1/32" is -1 - 0.03125 = -1.03125. In
    // "-1/32" w stays 0 and n carries the sign.
    const double part = static_cast<double>(n) / q;
    *value = w >= 0 ? w + part : w - part;
    return true;
}

int64_t Invalid(bool* valid)
{
    *valid = false;
    return 0;
}

// The text is built before the call, so the formatter runs for a zero too and its result is
// dropped.
std::string EmptyIfZero(bool zero, std::string text)
{
    return zero ? std::string() : text;
}

} // namespace

// Works on the magnitude and adds the sign last. For 1234567.125 in "#,##0.###" the digits
// "1234567125" are split into "1234567" and "125", giving "1,234,567.125".
std::string FormatFloat(const char* picture, double value)
{
    const TPicture p = ReadPicture(picture);
    // Must come before ScaledDigits, which looks for an exponent that the text of an infinity or
    // NaN does not have.
    if (!std::isfinite(value))
        return std::isnan(value) ? "NAN" : value > 0 ? "INF" : "-INF";
    std::string digits = ScaledDigits(std::fabs(value), p.maxDec);
    // Ensures at least one digit before the point: 0.05 with 2 decimals yields "5", padded to
    // "005" and split into "0" and "05".
    if (digits.size() <= static_cast<size_t>(p.maxDec))
        digits.insert(0, static_cast<size_t>(p.maxDec) + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - static_cast<size_t>(p.maxDec));
    std::string fraction = digits.substr(whole.size());
    while (fraction.size() > static_cast<size_t>(p.minDec) && fraction.back() == '0')
        fraction.pop_back();
    // Judged after rounding, so -0.001 in "###0.00" shows "0.00" without a minus sign.
    const bool zero = whole.find_first_not_of('0') == std::string::npos &&
                      fraction.find_first_not_of('0') == std::string::npos;
    // A whole part of zeros vanishes here and the next step puts back as many as the picture
    // forces: 0.5 is ".5" in "#.##" but "0.5" in "0.##".
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.size() < static_cast<size_t>(p.minInt))
        whole.insert(0, static_cast<size_t>(p.minInt) - whole.size(), '0');
    std::string text = (value < 0 && !zero ? "-" : "") + (p.grouped ? Group(whole) : whole);
    if (!fraction.empty())
        text += "." + fraction;
    return p.percent ? text + "%" : text;
}

std::string PriceStr(int32_t price, int32_t decimals)
{
    return EmptyIfZero(price == 0, FormatPriceOrAO(price, decimals));
}

std::string PriceStrEx(int32_t price, int32_t decimals, int32_t tick)
{
    return EmptyIfZero(price == 0, FormatPriceOrAOTick(price, decimals, tick));
}

std::string PriceStrFrac(int32_t price, int32_t decimals, int32_t tick)
{
    return EmptyIfZero(price == 0, FormatPriceShortOrAO(price, decimals, tick));
}

std::string ValueShortStr(uint32_t count)
{
    return EmptyIfZero(count == 0, FormatVolume(count));
}

std::string Int64ShortStr(int64_t count)
{
    return EmptyIfZero(count == 0, FormatVolume64(count));
}

std::string ScaledValueStr(int32_t amount, double divisor)
{
    return EmptyIfZero(amount == 0, FormatTurnover(amount, divisor));
}

std::string ScaledInt64Str(int64_t amount, double divisor)
{
    return EmptyIfZero(amount == 0, FormatTurnover64(amount, divisor));
}

// Just an exact zero is blank; 0.0004 rounds to zero but still shows "0".
std::string QtyStrDec3(double value)
{
    return EmptyIfZero(value == 0, FormatFloat("0.###", value));
}

std::string QtyStrComma3(double value)
{
    return EmptyIfZero(value == 0, FormatFloat("#,##0.###", value));
}

std::string QtyStr(int64_t quantity)
{
    // Grouped on the integer itself: a double would lose digits above 2^53.
    char digits[24];
    // The negation is done unsigned, because the magnitude of INT64_MIN does not fit a signed
    // 64-bit integer.
    std::snprintf(digits, sizeof digits, "%" PRIu64,
                  quantity < 0 ? 0 - static_cast<uint64_t>(quantity) : static_cast<uint64_t>(quantity));
    return (quantity < 0 ? "-" : "") + Group(digits);
}

std::string ScaledQtyStr(int64_t quantity, double scale)
{
    return scale == 0 ? QtyStr(quantity) : FormatFloat("#,##0.######", static_cast<double>(quantity) / scale);
}

std::string AmountStr(double value)
{
    return FormatFloat("###0.00", value);
}

std::string AmountStrComma(double value)
{
    return FormatFloat("#,##0.00", value);
}

std::string AmountStr2(double value)
{
    return FormatFloat("#,##0.##", value);
}

// RoundTo sends halves upward before the formatting, so -1.125 shows "-1.12", where FormatFloat
// alone would give "-1.13". At most four characters of the currency are read, so ccy4 needs no
// terminator after four.
std::string AmountCcyStr(double value, const char* ccy4)
{
    return FormatFloat("#,##0.00", RoundTo(value, 2)) + " " + std::string(ccy4, strnlen(ccy4, 4));
}

// The percent sign in a picture does not scale the value, hence the factor 100: 0.1234 shows
// "12.3%".
std::string PercentStr1(double ratio)
{
    return FormatFloat("0.0%", ratio * 100);
}

std::string PercentStr2(double ratio)
{
    return FormatFloat("0.00%", ratio * 100);
}

std::string DateStr(time_t t)
{
    char text[kTimeTextSize];
    return t >= 0 && t <= kNoDateLimit ? std::string() : FormatDate(t, text, sizeof text);
}

std::string IntDateStr(int32_t date)
{
    char text[kTimeTextSize];
    return date == 0 ? std::string() : FormatIntDate(date, text, sizeof text);
}

// Halves go up, not away from zero: -1.5 with 0 decimals gives floor(-1.0) = -1.
double RoundTo(double value, int32_t decimals)
{
    const double scale = static_cast<double>(Pow10(decimals));
    return std::floor(value * scale + 0.5) / scale;
}

int32_t ParsePriceText(const std::string& typed, int32_t decimals, bool* valid)
{
    *valid = false;
    if (typed.empty() || typed.size() > kMaxPriceText)
        return 0;
    // The printed form has a digit before the point, so ".5" must become "0.5" to match "0.50".
    const std::string text = typed[0] == '.' ? "0" + typed.substr(0, kMaxPriceText - 1) : typed;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    char printed[400];
    std::snprintf(printed, sizeof printed, "%.*f", std::clamp(decimals, 0, 18), value);
    // strtod also accepts "1e2" and "nan"; these fail here. It reads "3/64" as 3, which does not
    // print back either, so the text gets its second chance as a fraction.
    if (!std::isfinite(value) || !PrintsBack(text, printed)) {
        if (!ReadFraction(text, decimals, &value))
            return 0;
    }
    // A price must fit the 32-bit scaled field without landing on the
    // at-auction marks.
    const long double scaled = value * Pow10(decimals);
    // The upper bound is 2147483645.5, so 2147483645 is the highest scaled price let through.
    if (!(scaled > INT32_MIN + 1.5L && scaled < INT32_MAX - 1.5L))
        return 0;
    *valid = true;
    return PriceToInt(value, decimals);
}

bool IsPriceText(const std::string& text, int32_t decimals)
{
    bool valid = false;
    ParsePriceText(text, decimals, &valid);
    return valid;
}

// A typed zero and a refused text both give 0; ParsePriceText tells them apart.
int32_t PriceTextToInt(const std::string& text, int32_t decimals)
{
    bool valid = false;
    return ParsePriceText(text, decimals, &valid);
}

int64_t ParseQtyText(const std::string& text, bool* valid)
{
    *valid = false;
    if (text.empty())
        return 0;
    const std::string plain = PlainNumber(text);
    // On overflow strtoll returns the nearest limit, so "9223372036854775808" prints back ending
    // in 807 and is refused.
    const long long quantity = std::strtoll(plain.c_str(), nullptr, 10);
    char printed[32];
    std::snprintf(printed, sizeof printed, "%lld", quantity);
    if (!PrintsBack(plain, printed))
        return 0;
    *valid = true;
    return quantity;
}

bool IsQtyText(const std::string& text)
{
    bool valid = false;
    ParseQtyText(text, &valid);
    return valid;
}

int64_t QtyTextToInt64(const std::string& text)
{
    bool valid = false;
    return ParseQtyText(text, &valid);
}

int64_t ParseScaledQtyText(const std::string& text, double scale, bool* valid)
{
    // Without a scale the full 64-bit range is open; the 32-bit limit below holds for scaled
    // quantities.
    if (scale == 0)
        return ParseQtyText(text, valid);
    *valid = false;
    if (text.empty())
        return 0;
    const std::string plain = PlainNumber(text);
    const size_t point = plain.find('.');
    // Printing with as many decimals as were typed lets "1.50" match. "1." has none, prints as "1"
    // and is refused.
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(plain.size() - point - 1);
    const double value = std::strtod(plain.c_str(), nullptr);
    char printed[400];
    std::snprintf(printed, sizeof printed, "%.*f", std::min(decimals, 60), value);
    if (!std::isfinite(value) || !PrintsBack(plain, printed))
        return 0;
    const double scaled = value * scale;
    // Adding or taking a half before cutting rounds away from zero: "-0.0005" at scale 1000 is
    // -0.5, then -1.
    const double rounded = std::trunc(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
    // Out of range is no quantity, not a valid 0.
    if (!(rounded >= INT32_MIN && rounded <= INT32_MAX))
        return Invalid(valid);
    *valid = true;
    return static_cast<int64_t>(rounded);
}

bool IsScaledQtyText(const std::string& text, double scale)
{
    bool valid = false;
    ParseScaledQtyText(text, scale, &valid);
    return valid;
}

int64_t ScaledQtyTextToInt64(const std::string& text, double scale)
{
    bool valid = false;
    return ParseScaledQtyText(text, scale, &valid);
}

double ParseDecimalText(const std::string& text, int32_t* decimals)
{
    if (text.empty())
        return 0;
    // Tells an unfinished number by its ending: "1,234." gives 0, "1.0" gives 1, "1.00" gives 2,
    // and "1.25" or "7" gives -1.
    const auto endsWith = [&text](const char* tail) {
        const size_t n = std::strlen(tail);
        return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
    };
    *decimals = endsWith(".") ? 0 : endsWith(".0") ? 1 : endsWith(".00") ? 2 : -1;
    std::string plain;
    for (char c : text) {
        if (c != ',')
            plain += c;
    }
    return std::strtod(plain.c_str(), nullptr);
}

// Counts what follows the first point, digits or not: "1.2.3" gives 3.
int32_t DecimalsOfText(const std::string& text)
{
    const size_t point = text.find('.');
    return point == std::string::npos ? 0 : static_cast<int32_t>(text.size() - point - 1);
}

namespace {

// Optional sign, digits and at most `points` points; the digit count.
bool CountDigits(const std::string& text, int points, int* digits)
{
    *digits = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 0 && (c == '+' || c == '-'))
            continue;
        // The first permitted point uses up the allowance, so a second one falls through to the
        // digit test and fails.
        if (c == '.' && points-- > 0)
            continue;
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        ++*digits;
    }
    return true;
}

} // namespace

// Nine digits at most, so the number fits a 32-bit integer. Leading zeros count as digits.
bool IsIntegerText(const std::string& text)
{
    int digits = 0;
    return CountDigits(text, 0, &digits) && digits > 0 && digits < 10;
}

// Up to 15 digits, as many as a double carries without loss. "12." passes.
bool IsNumberText(const std::string& text)
{
    int digits = 0;
    return CountDigits(text, 1, &digits) && digits > 0 && digits < 16;
}

// A negative limit accepts any number of decimals.
bool IsNumberTextDec(const std::string& text, int32_t decimals)
{
    if (!IsNumberText(text))
        return false;
    return decimals < 0 || DecimalsOfText(text) <= decimals;
}

bool HasNoSpace(const std::string& text)
{
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}
