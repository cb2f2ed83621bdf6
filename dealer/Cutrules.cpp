/*
 * Moves the cut-margin mode, rules and class names between the shared CutMargin() state and the
 * settings, and turns typed input into rule records and records into grid text. Rules are numbered
 * from 1 in the settings and from 0 in the list, and their order is the list order. The lists must
 * exist before the load and save functions can use them, and a load replaces what a list held.
 * Text fields in a record have a fixed width and may fill it without a terminator, so they go
 * through CutCopy16 and CutText. Levels are held and saved as fractions, while the user types and
 * sees percent.
 */
#include "dealer/Cutrules.h"

#include "core/Regini.h"
#include "dealer/Cutmargin.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kCutSection = "CutMargin";
constexpr const char* kClassSection = "CutMarginClass";

// Rule 3 gives "CutMargin\Rule3", a sub-section of the one that holds the mode and the count.
std::string CutRuleSection(int32_t number)
{
    return std::string(kCutSection) + "\\Rule" + std::to_string(number);
}

// Zeroes the field first so that a short text leaves no old bytes behind it, and cuts a long one
// at Size. A text of Size characters or more leaves no terminating zero, so the field must not be
// read as a plain C string.
template <size_t Size> void CutCopy16(char (&field)[Size], const std::string& text)
{
    std::memset(field, 0, Size);
    std::memcpy(field, text.data(), std::min(text.size(), Size));
}

// Stops at the first zero or at the end of the field, whichever comes first, which makes a
// completely filled field readable.
template <size_t Size> std::string CutText(const char (&field)[Size])
{
    return std::string(field, strnlen(field, Size));
}

std::string CutNumberText(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The time is one integer, hours times 100 plus minutes: 2300 gives 23 and 0, shown as "23:00",
// and 600 gives "06:00".
std::string CutTimeText(int32_t hhmm)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", hhmm / 100, hhmm % 100);
    return text;
}

} // namespace

int CutMarginLoadMode(const TRegIniFile* settings)
{
    if (!settings)
        return -1;
    // The current value is the fallback, so a key that is absent from the settings leaves the mode
    // as it was; the next line treats the cut-to choice likewise.
    CutMargin().mode = settings->ReadInteger(kCutSection, "CutMarginMode", CutMargin().mode);
    CutMargin().toLevel = settings->ReadInteger(kCutSection, "CutToLevel", CutMargin().toLevel);
    return 0;
}

int CutMarginSaveMode(TRegIniFile* settings)
{
    if (!settings)
        return -1;
    settings->WriteInteger(kCutSection, "CutMarginMode", CutMargin().mode);
    settings->WriteInteger(kCutSection, "CutToLevel", CutMargin().toLevel);
    return 0;
}

int CutMarginLoadRules(const TRegIniFile* settings)
{
    if (!settings || !CutMargin().rules)
        return -1;
    // A missing count reads as 0, which leaves an empty list after the clear below.
    const int32_t count = settings->ReadInteger(kCutSection, "RuleCount", 0);
    (void)CutMargin().rules->ClearList();
    for (int32_t i = 1; i <= count; ++i) {
        const std::string section = CutRuleSection(i);
        TCutMarginRule rule{};
        CutCopy16(rule.MarginClass, settings->ReadString(section, "MarginClass", ""));
        CutCopy16(rule.InstCode, settings->ReadString(section, "InstCode", ""));
        rule.PeriodFrom = settings->ReadInteger(section, "PeriodFrom", 0);
        rule.PeriodTo = settings->ReadInteger(section, "PeriodTo", 0);
        // The level is stored as text with a fraction, such as "0.5" for 50 percent, so it is
        // parsed here and not read as an integer.
        rule.CutLevel = std::strtod(settings->ReadString(section, "CutLevel", "0").c_str(), nullptr);
        rule.MarginValue = std::strtod(settings->ReadString(section, "MarginValue", "0").c_str(), nullptr);
        if (CutMargin().rules->AddRecord(rule) != 0)
            break; // the list is full
    }
    return 0;
}

int CutMarginSaveRules(TRegIniFile* settings)
{
    if (!settings || !CutMargin().rules)
        return -1;
    // The mode and the cut-to choice live in this same section, so erasing it removes them too;
    // that is why they are written again straight after. Without the erase, a list shortened from
    // three rules to two would leave its old Rule3 section in place.
    settings->EraseSection(kCutSection);
    (void)CutMarginSaveMode(settings);
    const int32_t count = CutMargin().rules->Count();
    settings->WriteInteger(kCutSection, "RuleCount", count);
    for (int32_t i = 0; i < count; ++i) {
        const TCutMarginRule& rule = *CutMargin().rules->At(i);
        const std::string section = CutRuleSection(i + 1);
        settings->WriteString(section, "MarginClass", CutText(rule.MarginClass));
        settings->WriteString(section, "InstCode", CutText(rule.InstCode));
        settings->WriteInteger(section, "PeriodFrom", rule.PeriodFrom);
        settings->WriteInteger(section, "PeriodTo", rule.PeriodTo);
        settings->WriteString(section, "CutLevel", CutNumberText("%g", rule.CutLevel));
        settings->WriteString(section, "MarginValue", CutNumberText("%g", rule.MarginValue));
    }
    return 0;
}

int CutMarginLoadClasses(const TRegIniFile* settings)
{
    if (!settings || !CutMargin().classes)
        return -1;
    // The count and the names share one section, where the names have the keys "1", "2" and so on
    // up to the count.
    const int32_t count = settings->ReadInteger(kClassSection, "Count", 0);
    (void)CutMargin().classes->ClearList();
    for (int32_t i = 1; i <= count; ++i) {
        TCMClassName name{};
        CutCopy16(name.Name, settings->ReadString(kClassSection, std::to_string(i), ""));
        (void)CutMargin().classes->AddRecord(name); // a repeated name is kept once
    }
    return 0;
}

int CutMarginLoadAll()
{
    TRegIniPtr settings = OpenUserIni();
    if (!settings)
        return -1;
    // The single | makes all three loads run even when one fails, where || would stop early. Each
    // yields 0 or -1, so one failure makes the whole result -1. The operands may run in any order,
    // which is fine because they fill separate parts of the state.
    const int result = CutMarginLoadMode(settings.get()) | CutMarginLoadClasses(settings.get()) |
                       CutMarginLoadRules(settings.get());
    return result == 0 ? 0 : -1;
}

// The level is turned back into percent for display, so a stored 0.5 becomes "50%", and the margin
// is shown with two decimals.
std::array<std::string, 6> CutRuleCells(const TCutMarginRule& rule)
{
    return {CutText(rule.MarginClass),
            CutText(rule.InstCode),
            CutTimeText(rule.PeriodFrom),
            CutTimeText(rule.PeriodTo),
            CutNumberText("%g%%", rule.CutLevel * 100),
            CutNumberText("%.2f", rule.MarginValue)};
}

// Stricter than strtod, which would also take leading spaces, exponents, hexadecimal, "inf" or
// trailing text. At least one digit is needed, so "." and "+" fail while "5." and ".5" pass. A
// second point falls through to the last branch and is refused.
bool IsCutRuleNumber(const std::string& text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] == '.' && !point)
            point = true;
        else if (text[i] >= '0' && text[i] <= '9')
            ++digits;
        else
            return false;
    }
    return digits > 0 && digits < 16;
}

bool MakeCutRule(const TCutRuleInput& input, TCutMarginRule& rule)
{
    if (input.marginClass.empty() || input.instCode.empty() || !IsCutRuleNumber(input.levelText) ||
        !IsCutRuleNumber(input.marginText))
        return false;
    // Typed percent becomes a fraction: "12.5" is kept as 0.125.
    const double level = std::strtod(input.levelText.c_str(), nullptr) / 100;
    const double margin = std::strtod(input.marginText.c_str(), nullptr);
    // The number check lets signs and zeros through, so "-10" and "0" are refused here.
    if (!(level > 0) || !(margin > 0))
        return false;
    // The caller's rule is untouched until every check has passed; then it is reset so that no
    // field keeps an earlier value.
    rule = TCutMarginRule{};
    CutCopy16(rule.MarginClass, input.marginClass);
    CutCopy16(rule.InstCode, input.instCode);
    rule.PeriodFrom = input.fromHour * 100 + input.fromMinute;
    rule.PeriodTo = input.toHour * 100 + input.toMinute;
    rule.CutLevel = level;
    rule.MarginValue = margin;
    return true;
}

int32_t MoveCutRule(int32_t index, int32_t delta)
{
    if (!CutMargin().rules || index < 0 || index >= CutMargin().rules->Count())
        return -1;
    const int32_t target = index + delta;
    if (target < 0 || target >= CutMargin().rules->Count() || delta == 0)
        return -1;
    // A copy is taken because the record is deleted before it is inserted again. The target is an
    // index in the shortened list: moving C up in A, B, C deletes index 2 and inserts at 1, giving
    // A, C, B; moving A down inserts it at 1 in B, C, giving B, A, C.
    const TCutMarginRule rule = *CutMargin().rules->At(index);
    if (CutMargin().rules->Delete(index) != 0 || CutMargin().rules->InsertAt(target, rule) != 0)
        return -1;
    return target;
}
