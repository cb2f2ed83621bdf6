// The engine's values and their conversions. Conversions that fail throw
// ScriptFault, which the interpreter turns into an error at the place of the
// expression that asked for them.
#pragma once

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

class Value {
  public:
    Value() = default;
    static Value Boolean(bool b);
    static Value Integer(int32_t i);
    static Value Double(double d);
    static Value String(std::string s);
    static Value Array(std::shared_ptr<ArrayData> a);
    // An integer when it fits 32 bits, else a double.
    static Value Number(int64_t n);

    VarType Type() const { return type_; }
    bool IsEmpty() const { return type_ == VarType::Empty; }
    bool IsNumeric() const
    {
        return type_ == VarType::Integer || type_ == VarType::Double || type_ == VarType::Boolean;
    }
    bool IsString() const { return type_ == VarType::String; }
    bool IsArray() const { return type_ == VarType::Array; }

    bool AsBoolean() const;
    // Rounded half away from zero; "Overflow" outside 32 bits.
    int32_t AsInteger() const;
    double AsDouble() const;
    std::string AsText() const;
    // The text when it is one, without a copy.
    const std::string& Text() const { return s_; }
    ArrayData& Elements() const { return *a_; }
    const std::shared_ptr<ArrayData>& ArrayPtr() const { return a_; }

    // Converted to a declared type (arrays only to Variant).
    Value ConvertTo(DeclType type) const;
    static Value DefaultOf(DeclType type);

  private:
    VarType type_ = VarType::Empty;
    union {
        bool b_;
        int32_t i_ = 0;
        double d_;
    };
    std::string s_;
    std::shared_ptr<ArrayData> a_;
};

// A text that is a whole number after spaces are trimmed (digits, one
// point, an exponent); false otherwise.
bool ParseNumberText(std::string_view text, double* value);
// The number's text as the scripts see it: integers plainly, doubles with
// at most 15 significant digits.
std::string NumberText(double value);
// Half away from zero.
double RoundHalfAway(double value);

} // namespace qm::basic
