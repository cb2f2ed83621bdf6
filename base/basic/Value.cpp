/*
 * Implements the script's run-time value: a type tag beside a union that holds Booleans, integers
 * and doubles directly and points to a heap block for strings and arrays. The tag decides which
 * union member is read and which block type Free deletes, so the two must change together.
 * ConvertTo picks one of the As functions by declared type, and these use ParseNumberText and
 * NumberText to go between text and numbers. A value that cannot be converted throws a
 * ScriptFault.
 */
#include "base/basic/Value.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace qm::basic {

void ThrowFault(std::string message)
{
    throw ScriptFault{std::move(message)};
}

void ThrowTypeMismatch()
{
    ThrowFault("Type mismatch");
}

struct Value::SharedText : Shared {
    explicit SharedText(std::string t) : text(std::move(t)) {}
    std::string text;
};

struct Value::SharedArray : Shared {
    explicit SharedArray(ArrayData a) : data(std::move(a)) {}
    ArrayData data;
};

Value Value::String(std::string s)
{
    Value v;
    v.p_.shared = new SharedText(std::move(s));
    v.type_ = VarType::String;
    return v;
}

Value Value::Array(ArrayData a)
{
    Value v;
    v.p_.shared = new SharedArray(std::move(a));
    v.type_ = VarType::Array;
    return v;
}

// Only for a String or Array whose block nobody else uses: any other tag would fall into the else
// branch and delete something that is no pointer.
void Value::Free()
{
    if (type_ == VarType::String)
        delete static_cast<SharedText*>(p_.shared);
    else
        delete static_cast<SharedArray*>(p_.shared);
    type_ = VarType::Empty;
}

const std::string& Value::Text() const
{
    static const std::string empty;
    return type_ == VarType::String ? static_cast<const SharedText*>(p_.shared)->text : empty;
}

// The caller must have checked for an Array. Though const, it hands out the block itself, so a
// write shows in each Value that points to it.
ArrayData& Value::Elements() const
{
    return static_cast<SharedArray*>(p_.shared)->data;
}

bool Value::AsBoolean() const
{
    switch (type_) {
    case VarType::Empty:
        return false;
    case VarType::Boolean:
        return p_.b;
    case VarType::Integer:
        return p_.i != 0;
    case VarType::Double:
        return p_.d != 0;
    case VarType::String: {
        // Only the number test skips blanks at the ends: " 0 " is false, but " true " is a type
        // mismatch.
        if (strcasecmp(Text().c_str(), "true") == 0)
            return true;
        if (strcasecmp(Text().c_str(), "false") == 0)
            return false;
        double number = 0;
        if (ParseNumberText(Text(), &number))
            return number != 0;
        ThrowTypeMismatch();
    }
    case VarType::Array:
        break;
    }
    ThrowTypeMismatch();
}

int32_t Value::AsInteger() const
{
    switch (type_) {
    case VarType::Integer:
        return p_.i;
    case VarType::Boolean:
        return p_.b ? -1 : 0;
    case VarType::Empty:
        return 0;
    default: {
        const double rounded = RoundHalfAway(AsDouble());
        // Rounding comes before the range test, so 2147483647.4 still fits and 2147483647.5
        // overflows. The negated form also refuses NaN, for which both comparisons are false.
        if (!(rounded >= INT32_MIN && rounded <= INT32_MAX))
            ThrowFault("Overflow");
        return static_cast<int32_t>(rounded);
    }
    }
}

double Value::AsDouble() const
{
    switch (type_) {
    case VarType::Empty:
        return 0;
    case VarType::Boolean:
        return p_.b ? -1 : 0;
    case VarType::Integer:
        return p_.i;
    case VarType::Double:
        return p_.d;
    case VarType::String: {
        double number = 0;
        if (ParseNumberText(Text(), &number))
            return number;
        break;
    }
    case VarType::Array:
        break;
    }
    ThrowTypeMismatch();
}

std::string Value::AsText() const
{
    switch (type_) {
    case VarType::Empty:
        return {};
    case VarType::Boolean:
        return p_.b ? "True" : "False";
    case VarType::Integer:
        return std::to_string(p_.i);
    case VarType::Double:
        return NumberText(p_.d);
    case VarType::String:
        return Text();
    case VarType::Array:
        break;
    }
    ThrowTypeMismatch();
}

Value Value::ConvertTo(DeclType type) const
{
    switch (type) {
    case DeclType::Variant:
        return *this;
    case DeclType::Boolean:
        return Boolean(AsBoolean());
    case DeclType::Integer:
        return Integer(AsInteger());
    case DeclType::Double:
        return Double(AsDouble());
    case DeclType::String:
        return String(AsText());
    }
    return *this;
}

Value Value::DefaultOf(DeclType type)
{
    switch (type) {
    case DeclType::Variant:
        return {};
    case DeclType::Boolean:
        return Boolean(false);
    case DeclType::Integer:
        return Integer(0);
    case DeclType::Double:
        return Double(0);
    case DeclType::String:
        return String({});
    }
    return {};
}

// Checks the whole shape by hand before strtod sees it. " 1.5e3 " gives 1500; "1." and ".5" pass,
// while ".", "1e" and "12x" fail. *value is left alone unless the shape is valid.
bool ParseNumberText(std::string_view text, double* value)
{
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    if (begin == end || end - begin > 64)
        return false;
    // strtod alone would take hex, "inf" and "nan"; only decimal forms count.
    size_t i = begin;
    if (text[i] == '+' || text[i] == '-')
        ++i;
    bool digits = false;
    while (i < end && text[i] >= '0' && text[i] <= '9') {
        ++i;
        digits = true;
    }
    if (i < end && text[i] == '.') {
        ++i;
        while (i < end && text[i] >= '0' && text[i] <= '9') {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return false;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-'))
            ++i;
        bool exponent = false;
        while (i < end && text[i] >= '0' && text[i] <= '9') {
            ++i;
            exponent = true;
        }
        if (!exponent)
            return false;
    }
    if (i != end)
        return false;
    // The view need not end in a zero byte, which strtod relies on. Too large an exponent, as in
    // 1e999, gives infinity, which the isfinite test turns down.
    const std::string copy(text.substr(begin, end - begin));
    *value = std::strtod(copy.c_str(), nullptr);
    return std::isfinite(*value);
}

std::string NumberText(double value)
{
    // Whole numbers below 1e15 print without an exponent, and -0 prints as 0. The rest keep 15
    // significant digits, which hides binary noise: 0.1 + 0.2 prints as 0.3, and 1e15 as 1e+15.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.0f", value == 0 ? 0.0 : value);
        return buffer;
    }
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

double RoundHalfAway(double value)
{
    return std::round(value);
}

} // namespace qm::basic
