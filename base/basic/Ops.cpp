// The operators of the dialect on values.
#include "base/basic/Interp.h"

#include <cmath>
#include <cstdint>

namespace qm::basic {
namespace {

// Types that take the whole-number path in Arithmetic and the unary signs.
bool IsIntegral(const Value& v)
{
    return v.Type() == VarType::Integer || v.Type() == VarType::Boolean || v.Type() == VarType::Empty;
}

Value FiniteDouble(double d)
{
    // Infinity and NaN both end here as Overflow, so callers with a better message must test
    // first.
    if (!std::isfinite(d))
        ThrowFault("Overflow");
    return Value::Double(d);
}

// An operand of \ and Mod: a whole number of 32 bits.
int64_t WholeOperand(const Value& v)
{
    return v.AsInteger();
}

Value Arithmetic(BinOp op, const Value& a, const Value& b)
{
    if (a.IsArray() || b.IsArray())
        ThrowTypeMismatch();
    // Div and Pow skip this path and work on doubles even for whole operands. IntDiv and Mod leave
    // the inner switch and meet the shared code below.
    if (IsIntegral(a) && IsIntegral(b) && op != BinOp::Div && op != BinOp::Pow) {
        // 64 bits hold any sum, difference or product of two 32-bit operands: 2147483647 + 1
        // reaches Value::Number as 2147483648, not wrapped.
        const int64_t x = a.AsInteger();
        const int64_t y = b.AsInteger();
        switch (op) {
        case BinOp::Add:
            return Value::Number(x + y);
        case BinOp::Sub:
            return Value::Number(x - y);
        case BinOp::Mul:
            return Value::Number(x * y);
        default:
            break;
        }
    }
    switch (op) {
    case BinOp::IntDiv:
    case BinOp::Mod: {
        const int64_t x = WholeOperand(a);
        const int64_t y = WholeOperand(b);
        if (y == 0)
            ThrowFault("Division by zero");
        return Value::Number(op == BinOp::IntDiv ? x / y : x % y);
    }
    default:
        break;
    }
    const double x = a.AsDouble();
    const double y = b.AsDouble();
    switch (op) {
    case BinOp::Add:
        return FiniteDouble(x + y);
    case BinOp::Sub:
        return FiniteDouble(x - y);
    case BinOp::Mul:
        return FiniteDouble(x * y);
    case BinOp::Div:
        // Tested before dividing, since the infinity would otherwise be reported as Overflow.
        if (y == 0)
            ThrowFault("Division by zero");
        return FiniteDouble(x / y);
    case BinOp::Pow: {
        // pow gives infinity for 0 ^ -1, so this case is picked out first.
        if (x == 0 && y < 0)
            ThrowFault("Division by zero");
        const double r = std::pow(x, y);
        // A negative base with a fractional exponent, such as (-8) ^ 0.5, gives NaN.
        if (std::isnan(r))
            ThrowFault("Invalid procedure call or argument");
        return FiniteDouble(r);
    }
    default:
        break;
    }
    ThrowTypeMismatch();
}

Value Logical(BinOp op, const Value& a, const Value& b)
{
    if (a.IsArray() || b.IsArray())
        ThrowTypeMismatch();
    // Two Booleans give a Boolean; any other pair is combined bit by bit into an Integer. In both
    // switches the default is Xor, so only And, Or and Xor may be passed in.
    if (a.Type() == VarType::Boolean && b.Type() == VarType::Boolean) {
        const bool x = a.AsBoolean();
        const bool y = b.AsBoolean();
        switch (op) {
        case BinOp::And:
            return Value::Boolean(x && y);
        case BinOp::Or:
            return Value::Boolean(x || y);
        default:
            return Value::Boolean(x != y);
        }
    }
    // Texts "True" and "False" take part as Booleans do in numbers.
    auto bits = [](const Value& v) -> int32_t {
        // A text that does not read as a number becomes -1 or 0. As -1 has every bit set, And with
        // it keeps the other side: 6 And -1 is 6.
        if (v.IsString() && !v.Text().empty()) {
            double number = 0;
            if (!ParseNumberText(v.Text(), &number))
                return v.AsBoolean() ? -1 : 0;
        }
        return v.AsInteger();
    };
    const int32_t x = bits(a);
    const int32_t y = bits(b);
    switch (op) {
    case BinOp::And:
        return Value::Integer(x & y);
    case BinOp::Or:
        return Value::Integer(x | y);
    default:
        return Value::Integer(x ^ y);
    }
}

} // namespace

int CompareValues(const Value& a, const Value& b)
{
    if (a.IsArray() || b.IsArray())
        ThrowTypeMismatch();
    // Empty counts as text beside a String. Two Empty values, or a text beside a number, are
    // compared as doubles.
    const bool aText = a.IsString() || (a.IsEmpty() && b.IsString());
    const bool bText = b.IsString() || (b.IsEmpty() && a.IsString());
    if (aText && bText) {
        // The order is by byte, so case matters: "B" sorts before "a".
        const int c = a.Text().compare(b.Text());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const double x = a.AsDouble();
    const double y = b.AsDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

Value ApplyBinary(BinOp op, const Value& a, const Value& b)
{
    switch (op) {
    case BinOp::Concat:
        return Value::String(a.AsText() + b.AsText());
    case BinOp::Add:
        // Only two texts are joined by +. With one text and one number it is an addition, while &
        // joins the text forms of both sides.
        if (a.IsString() && b.IsString())
            return Value::String(a.Text() + b.Text());
        return Arithmetic(op, a, b);
    case BinOp::Eq:
        return Value::Boolean(CompareValues(a, b) == 0);
    case BinOp::Ne:
        return Value::Boolean(CompareValues(a, b) != 0);
    case BinOp::Lt:
        return Value::Boolean(CompareValues(a, b) < 0);
    case BinOp::Gt:
        return Value::Boolean(CompareValues(a, b) > 0);
    case BinOp::Le:
        return Value::Boolean(CompareValues(a, b) <= 0);
    case BinOp::Ge:
        return Value::Boolean(CompareValues(a, b) >= 0);
    case BinOp::And:
    case BinOp::Or:
    case BinOp::Xor:
        return Logical(op, a, b);
    default:
        return Arithmetic(op, a, b);
    }
}

Value ApplyUnary(UnOp op, const Value& a)
{
    if (a.IsArray())
        ThrowTypeMismatch();
    switch (op) {
    case UnOp::Not:
        if (a.Type() == VarType::Boolean)
            return Value::Boolean(!a.AsBoolean());
        // Flips the bits of the whole number: Not 5 is -6.
        return Value::Integer(~a.AsInteger());
    case UnOp::Plus:
        if (IsIntegral(a))
            return Value::Integer(a.AsInteger());
        return Value::Double(a.AsDouble());
    case UnOp::Negate:
        // Widened before negating, as -(-2147483648) does not fit in 32 bits.
        if (IsIntegral(a))
            return Value::Number(-static_cast<int64_t>(a.AsInteger()));
        return Value::Double(-a.AsDouble());
    }
    ThrowTypeMismatch();
}

} // namespace qm::basic
