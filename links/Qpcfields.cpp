#include "links/Qpcfields.h"

#include <algorithm>
#include <cstdlib>

namespace qm::qpc {

namespace {

uint16_t LoadFieldU16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

using TNumberText = char[TMsgData::kMaxNumberText + 1];

// A text field as a terminated number text; false when it is too long to be
// one (an empty one has no digits and reads 0).
bool ReadNumberText(const TField& field, TNumberText& text)
{
    if (field.length > TMsgData::kMaxNumberText)
        return false;
    std::memcpy(text, field.data, field.length);
    text[field.length] = '\0';
    return true;
}

} // namespace

TFieldIndex::TFieldIndex(const TTagTable& table, const uint8_t* body, uint32_t length, uint8_t encoding)
    : table_(table), encoding_(encoding)
{
    for (int i = 0; i <= table.count; ++i)
        fields_[i] = {};
    auto note = [this](uint16_t tag, const uint8_t* data, uint32_t size) {
        if (tag > kMaxIndexedTag)
            return;
        TField& field = fields_[table_.slot[tag]];
        if (!field.data) // the first field of a tag counts; slot 0 takes the rest
            field = {data, size};
    };
    if (!body)
        return;
    end_ = body + length;
    if (encoding == TMsgData::kBinary) {
        for (uint32_t at = 0; length - at >= TMsgData::kHeaderSize;) {
            const uint32_t size = LoadFieldU16(body + at + 2);
            if (size > length - at - TMsgData::kHeaderSize)
                break;
            note(LoadFieldU16(body + at), body + at + TMsgData::kHeaderSize, size);
            at += TMsgData::kHeaderSize + size;
        }
        fields_[0] = {};
        return;
    }
    const TMsgData reader(TMsgData::kText, static_cast<const void*>(body), length);
    const uint8_t* at = body;
    uint32_t remaining = length;
    uint16_t tag = 0;
    uint32_t size = 0;
    while (const uint8_t* data = reader.ParseTextField(at, &remaining, &tag, &size)) {
        note(tag, data, size); // an empty field still says the tag is there
        at = data + size;
        remaining -= size;
    }
    fields_[0] = {};
}

bool TFieldIndex::GetWide(uint16_t tag, int64_t* value) const
{
    const TField field = Field(tag);
    if (!field.data)
        return false;
    if (encoding_ != TMsgData::kBinary)
        return TextInteger(field, value);
    if (field.length == 4) {
        int32_t narrow = 0;
        std::memcpy(&narrow, field.data, 4);
        *value = narrow;
        return true;
    }
    if (field.length == 8) {
        std::memcpy(value, field.data, 8);
        return true;
    }
    return false;
}

bool TFieldIndex::Bytes(uint16_t tag, void* dest, uint32_t size) const
{
    if (!HasBytes(tag, size))
        return false;
    const TField field = Field(tag);
    const uint32_t copy = std::min(field.length, size); // a longer text field is cut
    std::memcpy(dest, field.data, copy);
    std::memset(static_cast<uint8_t*>(dest) + copy, 0, size - copy);
    return true;
}

int TFieldIndex::TextArray(uint16_t tag, int64_t* values, int count) const
{
    const TField first = Field(tag);
    if (!first.data || count <= 0 || count > kMaxArrayEntries)
        return -1;
    if (!TextInteger(first, &values[0]))
        return -1;
    // The walk goes on behind the first entry: the others follow it.
    const TMsgData reader(TMsgData::kText, static_cast<const void*>(first.data), 0);
    const uint8_t* at = first.data + first.length;
    uint32_t remaining = static_cast<uint32_t>(end_ - at);
    uint16_t fieldTag = 0;
    uint32_t size = 0;
    int taken = 1;
    while (const uint8_t* data = reader.ParseTextField(at, &remaining, &fieldTag, &size)) {
        if (fieldTag == tag) {
            if (taken == count || !TextInteger({data, size}, &values[taken]))
                return -1; // more entries than the array holds, or one that is no number
            ++taken;
        }
        at = data + size;
        remaining -= size;
    }
    return taken;
}

bool TFieldIndex::TextInteger(const TField& field, int64_t* value)
{
    TNumberText text;
    if (!ReadNumberText(field, text))
        return false;
    *value = std::strtoll(text, nullptr, 10);
    return true;
}

bool TFieldIndex::TextReal(const TField& field, double* value)
{
    TNumberText text;
    if (!ReadNumberText(field, text))
        return false;
    *value = std::strtod(text, nullptr);
    return true;
}

} // namespace qm::qpc
