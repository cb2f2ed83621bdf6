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

Value Value::Boolean(bool b)
{
    Value v;
    v.type_ = VarType::Boolean;
    v.b_ = b;
    return v;
}

Value Value::Integer(int32_t i)
{
    Value v;
    v.type_ = VarType::Integer;
    v.i_ = i;
    return v;
}

Value Value::Double(double d)
{
    Value v;
    v.type_ = VarType::Double;
    v.d_ = d;
    return v;
}

Value Value::String(std::string s)
{
    Value v;
    v.type_ = VarType::String;
    v.s_ = std::move(s);
    return v;
}

Value Value::Array(std::shared_ptr<ArrayData> a)
{
    Value v;
    v.type_ = VarType::Array;
    v.a_ = std::move(a);
    return v;
}

Value Value::Number(int64_t n)
{
    if (n >= INT32_MIN && n <= INT32_MAX)
        return Integer(static_cast<int32_t>(n));
    return Double(static_cast<double>(n));
}

bool Value::AsBoolean() const
{
    switch (type_) {
    case VarType::Empty:
        return false;
    case VarType::Boolean:
        return b_;
    case VarType::Integer:
        return i_ != 0;
    case VarType::Double:
        return d_ != 0;
    case VarType::String: {
        if (strcasecmp(s_.c_str(), "true") == 0)
            return true;
        if (strcasecmp(s_.c_str(), "false") == 0)
            return false;
        double number = 0;
        if (ParseNumberText(s_, &number))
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
        return i_;
    case VarType::Boolean:
        return b_ ? -1 : 0;
    case VarType::Empty:
        return 0;
    default: {
        const double rounded = RoundHalfAway(AsDouble());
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
        return b_ ? -1 : 0;
    case VarType::Integer:
        return i_;
    case VarType::Double:
        return d_;
    case VarType::String: {
        double number = 0;
        if (ParseNumberText(s_, &number))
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
        return b_ ? "True" : "False";
    case VarType::Integer:
        return std::to_string(i_);
    case VarType::Double:
        return NumberText(d_);
    case VarType::String:
        return s_;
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
    const std::string copy(text.substr(begin, end - begin));
    *value = std::strtod(copy.c_str(), nullptr);
    return std::isfinite(*value);
}

std::string NumberText(double value)
{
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
