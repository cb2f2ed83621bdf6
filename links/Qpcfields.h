// Typed reads of a price-link message body in one walk over its fields. The
// price links carry their bodies in the link's frame encoding, binary or
// text; a decoder names the tags it reads in a TTagTable, the walk notes the
// first field of each such tag, and the reads then go straight to the field
// instead of searching the body again for every tag.
//
// Reading follows the message record's rules: a binary number of another
// width than its type reads as absent, a text number is its decimal text, a
// text field longer than its size is absent in binary and cut in text.
//
// An array of numbers is one field of raw entries in binary; a text body
// cannot carry raw entries (a text payload holds no NUL byte), so there the
// array is the tag repeated, one field per entry with its decimal text, in
// order, as repeated words (524) are sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "core/Msgdata.h"

namespace qm::qpc {

constexpr uint16_t kMaxIndexedTag = 767;
constexpr int kMaxIndexedFields = 127;

// Slot of each tag a decoder reads (0: not read).
struct TTagTable {
    uint8_t slot[kMaxIndexedTag + 1] = {};
    int count = 0;
};

// One tag, or a run of consecutive ones named by its first: the fields of a
// packed group, or the levels of a legacy one.
struct TTagRun {
    constexpr TTagRun(uint16_t tag, uint16_t count = 1) : first(tag), count(count) {}
    uint16_t first;
    uint16_t count;
};

constexpr TTagTable MakeTagTable(std::initializer_list<TTagRun> runs)
{
    TTagTable table;
    for (const TTagRun& run : runs) {
        for (int tag = run.first; tag < run.first + run.count; ++tag) {
            if (tag > kMaxIndexedTag || table.count >= kMaxIndexedFields || table.slot[tag] != 0)
                throw "a tag table names each tag once, below the limits";
            table.slot[tag] = static_cast<uint8_t>(++table.count);
        }
    }
    return table;
}

struct TField {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
};

class TFieldIndex {
  public:
    // Walks the body once. A malformed field ends the walk: what came before
    // it is read, nothing after it.
    TFieldIndex(const TTagTable& table, const uint8_t* body, uint32_t length, uint8_t encoding);

    uint8_t Encoding() const { return encoding_; }
    // Whether a number of the type's width is there: a binary field of
    // another width is no field at all, as the reads below take it.
    template <typename T> bool Has(uint16_t tag) const
    {
        const TField field = Field(tag);
        return field.data && (encoding_ != TMsgData::kBinary || field.length == sizeof(T));
    }
    // Whether a field `Bytes` reads into `size` bytes is there.
    bool HasBytes(uint16_t tag, uint32_t size) const
    {
        const TField field = Field(tag);
        return field.data && (encoding_ != TMsgData::kBinary || field.length <= size);
    }
    TField Field(uint16_t tag) const { return tag <= kMaxIndexedTag ? fields_[table_.slot[tag]] : TField{}; }

    // A number of the type's width; false (destination untouched) when absent.
    template <typename T> bool Get(uint16_t tag, T* value) const
    {
        const TField field = Field(tag);
        if (!field.data)
            return false;
        if (encoding_ == TMsgData::kBinary) {
            if (field.length != sizeof(T))
                return false;
            std::memcpy(value, field.data, sizeof(T));
            return true;
        }
        return TextNumber(field, value);
    }
    // The value, or `fallback` when absent.
    template <typename T> T Value(uint16_t tag, T fallback) const
    {
        T value = fallback;
        return Get(tag, &value) ? value : fallback;
    }
    // A 4-byte field sign-extended, else an 8-byte one (volume, turnover).
    bool GetWide(uint16_t tag, int64_t* value) const;
    // The field's bytes zero-padded to `size`; false when absent (or, in
    // binary, longer than `size`). A text field is cut.
    bool Bytes(uint16_t tag, void* dest, uint32_t size) const;
    // Up to `count` numbers of an array (see above), the rest zero; false
    // (destination untouched) when absent or holding more than `count`.
    template <typename T> bool Array(uint16_t tag, T* dest, int count) const
    {
        static_assert(std::is_integral_v<T>);
        if (encoding_ == TMsgData::kBinary)
            return Bytes(tag, dest, static_cast<uint32_t>(sizeof(T) * static_cast<size_t>(count)));
        int64_t values[kMaxArrayEntries];
        const int taken = TextArray(tag, values, count);
        if (taken < 0)
            return false;
        for (int i = 0; i < count; ++i)
            dest[i] = i < taken ? static_cast<T>(values[i]) : T{};
        return true;
    }
    static constexpr int kMaxArrayEntries = 64;

  private:
    template <typename T> static bool TextNumber(const TField& field, T* value);
    static bool TextInteger(const TField& field, int64_t* value);
    static bool TextReal(const TField& field, double* value);
    // The decimal values of the tag's text fields in order: their number,
    // -1 when there is none or more than `count` (at most kMaxArrayEntries).
    int TextArray(uint16_t tag, int64_t* values, int count) const;

    const TTagTable& table_;
    uint8_t encoding_;
    const uint8_t* end_ = nullptr; // behind the body
    TField fields_[kMaxIndexedFields + 1];
};

template <typename T> bool TFieldIndex::TextNumber(const TField& field, T* value)
{
    if constexpr (std::is_floating_point_v<T>) {
        double real = 0;
        if (!TextReal(field, &real))
            return false;
        *value = static_cast<T>(real);
    } else {
        int64_t integer = 0;
        if (!TextInteger(field, &integer))
            return false;
        *value = static_cast<T>(integer); // cut to the field's width, as a binary field would be
    }
    return true;
}

} // namespace qm::qpc
