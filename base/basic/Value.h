// The engine's values and their conversions. Conversions that fail throw
// ScriptFault, which the interpreter turns into an error at the place of the
// expression that asked for them.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm::basic {

// A script error on its way to the place that knows its row and column
// (row 0: not known yet).
struct ScriptFault {
    std::string message;
    int row = 0;
    int col = 0;
};

[[noreturn]] void ThrowFault(std::string message);
[[noreturn]] void ThrowTypeMismatch();

enum class VarType : uint8_t { Empty, Boolean, Integer, Double, String, Array };

// The declared type of a variable; Variant takes any value.
enum class DeclType : uint8_t { Variant, Boolean, Integer, Double, String };

class Value;
struct ArrayData {
    DeclType elementType = DeclType::Variant;
    std::vector<Value> items;
};

// Sixteen bytes: the type and either the number itself or a counted
// reference to a text or an array, so that the numbers a script computes
// with are copied without touching the heap. Texts never change once made;
// an array is shared by the values that copy it (assignment copies arrays
// explicitly). The counts are not atomic: one engine's values stay on its
// thread.
class Value {
  public:
    Value() noexcept { p_.shared = nullptr; }
    Value(const Value& other) noexcept : type_(other.type_), p_(other.p_) { Retain(); }
    Value(Value&& other) noexcept : type_(other.type_), p_(other.p_) { other.type_ = VarType::Empty; }
    // The other value is read first: it may live in the array that the
    // release of this one frees.
    Value& operator=(const Value& other) noexcept
    {
        const VarType type = other.type_;
        const Payload payload = other.p_;
        other.Retain();
        Release();
        type_ = type;
        p_ = payload;
        return *this;
    }
    Value& operator=(Value&& other) noexcept
    {
        const VarType type = other.type_;
        const Payload payload = other.p_;
        other.type_ = VarType::Empty;
        Release();
        type_ = type;
        p_ = payload;
        return *this;
    }
    ~Value() { Release(); }

    static Value Boolean(bool b)
    {
        Value v;
        v.type_ = VarType::Boolean;
        v.p_.b = b;
        return v;
    }
    static Value Integer(int32_t i)
    {
        Value v;
        v.type_ = VarType::Integer;
        v.p_.i = i;
        return v;
    }
    static Value Double(double d)
    {
        Value v;
        v.type_ = VarType::Double;
        v.p_.d = d;
        return v;
    }
    static Value String(std::string s);
    static Value Array(ArrayData a);
    // An integer when it fits 32 bits, else a double.
    static Value Number(int64_t n)
    {
        if (n >= INT32_MIN && n <= INT32_MAX)
            return Integer(static_cast<int32_t>(n));
        return Double(static_cast<double>(n));
    }

    VarType Type() const { return type_; }
    bool IsEmpty() const { return type_ == VarType::Empty; }
    bool IsNumeric() const
    {
        return type_ == VarType::Integer || type_ == VarType::Double || type_ == VarType::Boolean;
    }
    bool IsInteger() const { return type_ == VarType::Integer; }
    bool IsDouble() const { return type_ == VarType::Double; }
    bool IsString() const { return type_ == VarType::String; }
    bool IsArray() const { return type_ == VarType::Array; }
    // The number of an Integer or a Double value, unchecked.
    int32_t IntegerValue() const { return p_.i; }
    double DoubleValue() const { return p_.d; }

    bool AsBoolean() const;
    // Rounded half away from zero; "Overflow" outside 32 bits.
    int32_t AsInteger() const;
    double AsDouble() const;
    std::string AsText() const;
    // The text when it is one (else an empty text), without a copy.
    const std::string& Text() const;
    // The elements of an array value.
    ArrayData& Elements() const;

    // Converted to a declared type (arrays only to Variant).
    Value ConvertTo(DeclType type) const;
    static Value DefaultOf(DeclType type);

  private:
    struct Shared {
        int64_t refs = 1;
    };
    struct SharedText;
    struct SharedArray;
    union Payload {
        bool b;
        int32_t i;
        double d;
        Shared* shared;
    };
    bool OnHeap() const { return type_ == VarType::String || type_ == VarType::Array; }
    void Retain() const
    {
        if (OnHeap())
            ++p_.shared->refs;
    }
    void Release()
    {
        if (OnHeap() && --p_.shared->refs == 0)
            Free();
    }
    void Free();

    VarType type_ = VarType::Empty;
    Payload p_;
};
static_assert(sizeof(Value) == 16);

// A text that is a whole number after spaces are trimmed (digits, one
// point, an exponent); false otherwise.
bool ParseNumberText(std::string_view text, double* value);
// The number's text as the scripts see it: integers plainly, doubles with
// at most 15 significant digits.
std::string NumberText(double value);
// Half away from zero.
double RoundHalfAway(double value);

} // namespace qm::basic
