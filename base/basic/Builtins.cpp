// The built-in functions of the dialect. Texts are byte strings; positions
// in them count bytes from 1.
#include "base/basic/Interp.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qm::basic {
namespace {

[[noreturn]] void InvalidCall()
{
    ThrowFault("Invalid procedure call or argument");
}

// The value as a number; a text must be a number.
double Number(const Value& v)
{
    return v.AsDouble();
}

// A count or position argument: a whole number that is not negative.
int64_t Count(const Value& v)
{
    // Refused here so that callers can cast the result to size_t; a negative number would wrap to
    // a huge length.
    const int32_t n = v.AsInteger();
    if (n < 0)
        InvalidCall();
    return n;
}

// Gives a result the numeric kind of the argument it came from. Integer, Boolean and Empty yield
// an Integer while the result fits 32 bits, and anything else yields a Double. The absolute value
// of -2147483648 is 2147483648, one past the range, so it comes back as a Double.
Value SameKind(const Value& v, double result)
{
    if ((v.Type() == VarType::Integer || v.Type() == VarType::Boolean || v.Type() == VarType::Empty) &&
        result >= INT32_MIN && result <= INT32_MAX)
        return Value::Integer(static_cast<int32_t>(result));
    if (!std::isfinite(result))
        ThrowFault("Overflow");
    return Value::Double(result);
}

// For results that are Doubles whatever the argument was. NaN is tested first because it is not
// finite either and would otherwise be reported as an overflow: the sine of infinity is an invalid
// call, while exp(1000) overflows.
Value Checked(double result)
{
    if (std::isnan(result))
        InvalidCall();
    if (!std::isfinite(result))
        ThrowFault("Overflow");
    return Value::Double(result);
}

// --- Numbers -------------------------------------------------------------
Value Abs(std::vector<Value>& a)
{
    return SameKind(a[0], std::fabs(Number(a[0])));
}
// Rounds towards minus infinity, where Fix drops the fraction: -2.5 gives -3 here and -2 there.
Value Int(std::vector<Value>& a)
{
    return SameKind(a[0], std::floor(Number(a[0])));
}
Value Fix(std::vector<Value>& a)
{
    return SameKind(a[0], std::trunc(Number(a[0])));
}
Value Round(std::vector<Value>& a)
{
    const double x = Number(a[0]);
    // Without a second argument the value is rounded to a whole number.
    const int32_t digits = a.size() > 1 ? a[1].AsInteger() : 0;
    if (digits < 0 || digits > 15)
        InvalidCall();
    const double scale = std::pow(10.0, digits);
    const double scaled = x * scale;
    // Doubles this large are more than 1 apart, so there is no fraction left to round. Returning x
    // itself also covers a product that overflowed, as 1e300 with 15 digits does.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 1e17)
        return SameKind(a[0], x);
    // 0.125 with two digits scales to 12.5, rounds to 13 and returns as 0.13.
    return SameKind(a[0], RoundHalfAway(scaled) / scale);
}
Value Sqr(std::vector<Value>& a)
{
    const double x = Number(a[0]);
    if (x < 0)
        InvalidCall();
    return Value::Double(std::sqrt(x));
}
Value Exp(std::vector<Value>& a)
{
    return Checked(std::exp(Number(a[0])));
}
Value Log(std::vector<Value>& a)
{
    const double x = Number(a[0]);
    // Zero is refused as well, since its logarithm would be minus infinity and this result does
    // not pass through Checked.
    if (x <= 0)
        InvalidCall();
    return Value::Double(std::log(x));
}
Value Sgn(std::vector<Value>& a)
{
    const double x = Number(a[0]);
    return Value::Integer(x > 0 ? 1 : (x < 0 ? -1 : 0));
}
Value Sin(std::vector<Value>& a)
{
    return Checked(std::sin(Number(a[0])));
}
Value Cos(std::vector<Value>& a)
{
    return Checked(std::cos(Number(a[0])));
}
Value Tan(std::vector<Value>& a)
{
    return Checked(std::tan(Number(a[0])));
}
Value Atn(std::vector<Value>& a)
{
    // The arc tangent stays within half of pi on either side of zero, so it cannot overflow.
    return Value::Double(std::atan(Number(a[0])));
}

// --- Texts ---------------------------------------------------------------
Value Len(std::vector<Value>& a)
{
    return Value::Number(static_cast<int64_t>(a[0].AsText().size()));
}
Value Left(std::vector<Value>& a)
{
    std::string s = a[0].AsText();
    const int64_t n = Count(a[1]);
    // Only ever shortens: resizing to a larger n would pad the text with zero bytes.
    if (n < static_cast<int64_t>(s.size()))
        s.resize(static_cast<size_t>(n));
    return Value::String(std::move(s));
}
Value Right(std::vector<Value>& a)
{
    const std::string s = a[0].AsText();
    const size_t n = static_cast<size_t>(Count(a[1]));
    // The comparison comes first because s.size() - n would wrap for a longer n.
    return Value::String(n >= s.size() ? s : s.substr(s.size() - n));
}
Value Mid(std::vector<Value>& a)
{
    const std::string s = a[0].AsText();
    const int64_t start = a[1].AsInteger();
    if (start < 1)
        InvalidCall();
    // A start past the end is an empty text and not a fault; substr would throw for positions
    // beyond the size.
    if (static_cast<size_t>(start) > s.size())
        return Value::String({});
    const size_t from = static_cast<size_t>(start - 1);
    // Without a length the rest of the text is taken, and substr cuts a length that runs past the
    // end. Mid("hello", 2, 3) takes 3 bytes from offset 1, "ell".
    const size_t length = a.size() > 2 ? static_cast<size_t>(Count(a[2])) : std::string::npos;
    return Value::String(s.substr(from, length));
}
// With three arguments the start position comes first, so the two texts are taken from the end of
// the list. The search from 3 for "a" in "abcabc" begins at offset 2, finds offset 3 and returns
// 4. Zero means not found, and an empty search text matches at the start position.
Value InStr(std::vector<Value>& a)
{
    size_t first = 0;
    if (a.size() == 3) {
        const int32_t start = a[0].AsInteger();
        if (start < 1)
            InvalidCall();
        first = static_cast<size_t>(start - 1);
    }
    const std::string s = a[a.size() - 2].AsText();
    const std::string find = a[a.size() - 1].AsText();
    if (first > s.size())
        return Value::Integer(0);
    const size_t at = s.find(find, first);
    return Value::Number(at == std::string::npos ? 0 : static_cast<int64_t>(at) + 1);
}
Value Case(std::vector<Value>& a, int (*convert)(int))
{
    std::string s = a[0].AsText();
    // The cast to unsigned char is required: the C conversion functions are undefined for negative
    // values other than EOF, which bytes above 127 become where char is signed.
    for (char& c : s)
        c = static_cast<char>(convert(static_cast<unsigned char>(c)));
    return Value::String(std::move(s));
}
Value UCase(std::vector<Value>& a)
{
    return Case(a, ::toupper);
}
Value LCase(std::vector<Value>& a)
{
    return Case(a, ::tolower);
}
// Removes spaces only; tabs and line ends stay. Both loops stop where begin meets end, so a text
// of nothing but spaces becomes empty.
Value Strip(std::vector<Value>& a, bool left, bool right)
{
    const std::string s = a[0].AsText();
    size_t begin = 0, end = s.size();
    while (left && begin < end && s[begin] == ' ')
        ++begin;
    while (right && end > begin && s[end - 1] == ' ')
        --end;
    return Value::String(s.substr(begin, end - begin));
}
Value Trim(std::vector<Value>& a)
{
    return Strip(a, true, true);
}
Value LTrim(std::vector<Value>& a)
{
    return Strip(a, true, false);
}
Value RTrim(std::vector<Value>& a)
{
    return Strip(a, false, true);
}
Value Chr(std::vector<Value>& a)
{
    const int32_t code = a[0].AsInteger();
    if (code < 0 || code > 255)
        InvalidCall();
    // The count constructor keeps code 0 as a text of one zero byte.
    return Value::String(std::string(1, static_cast<char>(code)));
}
Value Asc(std::vector<Value>& a)
{
    const std::string s = a[0].AsText();
    if (s.empty())
        InvalidCall();
    // Read as unsigned so that byte 200 gives 200 and not -56, which makes this the inverse of
    // Chr.
    return Value::Integer(static_cast<unsigned char>(s[0]));
}

// --- Conversions ---------------------------------------------------------
Value CStr(std::vector<Value>& a)
{
    return Value::String(a[0].AsText());
}
Value Str(std::vector<Value>& a)
{
    const double x = Number(a[0]);
    // SameKind turns a Boolean or Empty into an Integer first, so the text shows a number.
    const std::string text = SameKind(a[0], x).AsText();
    // The leading space holds the place of the minus sign: 5 becomes " 5" and -5 stays "-5".
    return Value::String(x >= 0 ? " " + text : text);
}
Value Val(std::vector<Value>& a)
{
    const std::string s = a[0].AsText();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    // The longest number at the start of the text.
    size_t best = 0;
    double value = 0;
    // Tries every prefix up to 64 bytes and keeps the last one that parses. It can't stop at the
    // first failure: in "-5kg" the prefix "-" is no number, but "-5" is.
    for (size_t end = i + 1; end <= s.size() && end - i <= 64; ++end) {
        double parsed = 0;
        if (ParseNumberText(std::string_view(s).substr(i, end - i), &parsed)) {
            best = end;
            value = parsed;
        }
    }
    // A text that starts with no number gives 0 and not a fault, unlike CDbl.
    return Value::Double(best == 0 ? 0 : value);
}
Value CInt(std::vector<Value>& a)
{
    return Value::Integer(a[0].AsInteger());
}
Value CDbl(std::vector<Value>& a)
{
    return Value::Double(Number(a[0]));
}
Value CBool(std::vector<Value>& a)
{
    return Value::Boolean(a[0].AsBoolean());
}
Value IsNumeric(std::vector<Value>& a)
{
    double unused = 0;
    // Empty counts as a number, and a text counts when all of it parses; nothing here raises a
    // fault for a text that doesn't.
    return Value::Boolean(a[0].IsNumeric() || a[0].IsEmpty() ||
                          (a[0].IsString() && ParseNumberText(a[0].Text(), &unused)));
}

// Pictures of 0 (a digit always shown), # (a digit shown when there is
// one), "," (thousands separators) and one "." before the decimals.
Value Format(std::vector<Value>& a)
{
    if (a.size() == 1)
        return Value::String(a[0].AsText());
    const std::string picture = a[1].AsText();
    if (picture.empty())
        return Value::String(a[0].AsText());
    // The least whole digits, and the least and most decimals. "#,##0.00" gives 1, 2 and 2, with
    // grouping on.
    int minInt = 0, minDec = 0, maxDec = 0;
    bool grouping = false, afterPoint = false;
    for (char c : picture) {
        if (c == '.') {
            if (afterPoint)
                InvalidCall();
            afterPoint = true;
        } else if (c == '0') {
            (afterPoint ? minDec : minInt) += 1;
            if (afterPoint)
                ++maxDec;
        } else if (c == '#') {
            // A # before the point changes nothing, because whole digits are never cut off.
            if (afterPoint)
                ++maxDec;
        } else if (c == ',') {
            // A comma after the point is accepted but has no effect.
            grouping = grouping || !afterPoint;
        } else {
            InvalidCall();
        }
    }
    const double x = Number(a[0]);
    // These limits also keep the output within the buffer below: at most 300 whole digits, the
    // point and 15 decimals.
    if (std::fabs(x) >= 1e300 || maxDec > 15 || minInt > 30)
        InvalidCall();
    // Rounded half away from zero here: printf would round half to even.
    const double scale = std::pow(10.0, maxDec);
    // Works on the absolute value; the sign is put back at the end, once it is known whether any
    // digit other than zero remains.
    const double rounded =
        std::fabs(x) * scale < 1e17 ? RoundHalfAway(std::fabs(x) * scale) / scale : std::fabs(x);
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", maxDec, rounded);
    std::string digits = buffer;
    const size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string decimals = point == std::string::npos ? "" : digits.substr(point + 1);
    // Drops trailing zeros that only a # asked for: 2.5 under "0.0#" is printed as "2.50" and
    // becomes "2.5".
    while (static_cast<int>(decimals.size()) > minDec && decimals.back() == '0')
        decimals.pop_back();
    // Without a 0 before the point a lone zero is left out, so 0.5 under "#.00" is ".50".
    if (whole == "0" && minInt == 0)
        whole.clear();
    while (static_cast<int>(whole.size()) < minInt)
        whole.insert(whole.begin(), '0');
    // Runs after the padding, so filled zeros are grouped too. Going from right to left keeps the
    // remaining positions valid: "1234567" gets commas at 4 and then 1, giving "1,234,567".
    if (grouping)
        for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(static_cast<size_t>(i), ",");
    std::string out = whole;
    if (!decimals.empty())
        out += "." + decimals;
    // Zero under a picture of only # signs has lost all its digits by now.
    if (out.empty())
        out = "0";
    // A value that rounded to zero takes no minus sign: -0.001 under "0.00" is "0.00".
    const bool zero = out.find_first_of("123456789") == std::string::npos;
    return Value::String(x < 0 && !zero ? "-" + out : out);
}

// --- Dates ---------------------------------------------------------------
// Calendar parts of a day serial (days since 1899-12-30).
struct DateParts {
    int64_t year, month, day, hour, minute, second, weekday;
};

// Splits a serial into its whole days and its time of day, then turns the days into a date with
// integer arithmetic. Serial 45000 has z 738899, era 5, doe 8414, yoe 23, doy 14 and mp 0, which
// is 2023-03-15.
DateParts Split(const Value& v)
{
    const double serial = Number(v);
    // Written as a negated comparison so that NaN is refused too.
    if (!(std::fabs(serial) < 3e6))
        InvalidCall();
    int64_t days = static_cast<int64_t>(std::trunc(serial));
    // The fraction counts forward as a time even for negative serials: -1.25 is day -1 at 06:00.
    int64_t seconds = static_cast<int64_t>(std::llround(std::fabs(serial - std::trunc(serial)) * 86400.0));
    // Rounding to whole seconds can reach a full day: 0.999999 gives 86400, which becomes midnight
    // of day 1. Negative serials carry away from zero, as their day part does.
    if (seconds >= 86400) {
        seconds -= 86400;
        days += serial < 0 ? -1 : 1;
    }
    DateParts p{};
    p.hour = seconds / 3600;
    p.minute = seconds / 60 % 60;
    p.second = seconds % 60;
    // Sunday is 1 and Saturday is 7; day 0 was a Saturday. The second remainder keeps days before
    // it in range, since % can be negative in C++.
    p.weekday = ((days + 6) % 7 + 7) % 7 + 1;
    // Days from 1970-01-01, then the civil date (proleptic Gregorian).
    const int64_t z = days - 25569 + 719468;
    // A cycle of 400 years has 146097 days. The adjustment makes the division round down for
    // negative z, so that doe stays between 0 and 146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    p.day = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March as 0, so 10 and 11 are January and February, which belong to the
    // next calendar year.
    p.month = mp < 10 ? mp + 3 : mp - 9;
    p.year = yoe + era * 400 + (p.month <= 2 ? 1 : 0);
    return p;
}

Value Year(std::vector<Value>& a)
{
    return Value::Number(Split(a[0]).year);
}
Value Month(std::vector<Value>& a)
{
    return Value::Number(Split(a[0]).month);
}
Value Day(std::vector<Value>& a)
{
    return Value::Number(Split(a[0]).day);
}
Value Hour(std::vector<Value>& a)
{
    return Value::Number(Split(a[0]).hour);
}
Value Minute(std::vector<Value>& a)
{
    return Value::Number(Split(a[0]).minute);
}
Value Second(std::vector<Value>& a)
{
    return Value::Number(Split(a[0]).second);
}
Value Weekday(std::vector<Value>& a)
{
    return Value::Number(Split(a[0]).weekday);
}

// Each row has the lower-case name, the fewest and most arguments, and the function. The functions
// index their arguments without checking that required ones exist, so a call must be held to these
// counts first. The row's position is the index that BuiltinIndex gives out, so inserting a row
// shifts the later ones. "clng" shares CInt and also yields a 32-bit Integer.
const std::array<BuiltinInfo, 40> kBuiltins = {{
    {"abs", 1, 1, Abs},       {"int", 1, 1, Int},
    {"fix", 1, 1, Fix},       {"round", 1, 2, Round},
    {"sqr", 1, 1, Sqr},       {"exp", 1, 1, Exp},
    {"log", 1, 1, Log},       {"sgn", 1, 1, Sgn},
    {"sin", 1, 1, Sin},       {"cos", 1, 1, Cos},
    {"tan", 1, 1, Tan},       {"atn", 1, 1, Atn},
    {"len", 1, 1, Len},       {"left", 2, 2, Left},
    {"right", 2, 2, Right},   {"mid", 2, 3, Mid},
    {"instr", 2, 3, InStr},   {"ucase", 1, 1, UCase},
    {"lcase", 1, 1, LCase},   {"trim", 1, 1, Trim},
    {"ltrim", 1, 1, LTrim},   {"rtrim", 1, 1, RTrim},
    {"chr", 1, 1, Chr},       {"asc", 1, 1, Asc},
    {"cstr", 1, 1, CStr},     {"str", 1, 1, Str},
    {"val", 1, 1, Val},       {"cint", 1, 1, CInt},
    {"clng", 1, 1, CInt},     {"cdbl", 1, 1, CDbl},
    {"cbool", 1, 1, CBool},   {"isnumeric", 1, 1, IsNumeric},
    {"format", 1, 2, Format}, {"year", 1, 1, Year},
    {"month", 1, 1, Month},   {"day", 1, 1, Day},
    {"hour", 1, 1, Hour},     {"minute", 1, 1, Minute},
    {"second", 1, 1, Second}, {"weekday", 1, 1, Weekday},
}};

} // namespace

// The comparison is exact, so the name must already be in lower case. Returns null for an unknown
// name; otherwise the pointer leads into the constant table and must not be freed.
const BuiltinInfo* FindBuiltin(const std::string& lower)
{
    for (const BuiltinInfo& info : kBuiltins)
        if (lower == info.name)
            return &info;
    return nullptr;
}

// The index is not checked: it must come from BuiltinIndex.
const BuiltinInfo& BuiltinAt(int index)
{
    return kBuiltins[static_cast<size_t>(index)];
}

// Derived from the address, so info must be the table's own element, as FindBuiltin returns it,
// and not a copy.
int BuiltinIndex(const BuiltinInfo& info)
{
    return static_cast<int>(&info - kBuiltins.data());
}

} // namespace qm::basic
