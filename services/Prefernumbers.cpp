/*
 * Turns preference numbers into edit texts and back, and checks typed texts. The readers accept a
 * leading number and ignore what follows, so "12abc" reads as 12, while the checks judge the whole
 * text. A page that must refuse such input therefore has to check before it reads.
 */
#include "services/Prefernumbers.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "core/Codemask.h"

namespace {

const char* SkipLeadingBlanks(const char* text)
{
    while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    return text;
}

// A number text: optional sign, digits with at most one decimal point
// (at least one digit), blanks around allowed.
bool IsPreferNumberText(const std::string& text)
{
    const char* p = SkipLeadingBlanks(text.c_str());
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0;
    bool point = false;
    for (; *p != '\0' && !std::isspace(static_cast<unsigned char>(*p)); ++p) {
        if (std::isdigit(static_cast<unsigned char>(*p)))
            ++digits;
        else if (*p == '.' && !point)
            point = true;
        else
            return false;
    }
    // Refuses a lone sign or point, and "1 2", where text follows the blank.
    return digits > 0 && *SkipLeadingBlanks(p) == '\0';
}

} // namespace

std::string PreferIntText(int32_t value)
{
    return std::to_string(value);
}

std::string PreferDoubleText(double value)
{
    char text[64];
    // Fifteen significant digits, as the class library shows a double: the
    // stored 0.3 is shown as 30 percent, not 30.000000000000004.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    // to_chars writes no terminating zero, so the end comes from result.ptr.
    return std::string(text, result.ptr);
}

int32_t PreferTextToInt(const std::string& text)
{
    return std::atoi(text.c_str());
}

double PreferTextToDouble(const std::string& text)
{
    const char* p = SkipLeadingBlanks(text.c_str());
    // from_chars accepts neither leading blanks nor a plus sign, so both are consumed first;
    // "-0.5" is read as 0.5 and negated at the end.
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    double value = 0;
    const auto result = std::from_chars(p, p + std::strlen(p), value, std::chars_format::general);
    if (result.ec != std::errc())
        return 0;
    return negative ? -value : value;
}

bool IsNonNegativePreferNumber(const std::string& text)
{
    // The form is checked first because "abc" reads as 0 and would pass the comparison.
    return IsPreferNumberText(text) && PreferTextToDouble(text) >= 0;
}

bool IsNonNegativePreferInteger(const std::string& text)
{
    return IsPreferInteger(text) && PreferTextToInt(text) >= 0;
}

bool IsPreferInteger(const std::string& text)
{
    return IsIntegerText(text.c_str());
}
