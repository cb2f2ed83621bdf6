// Feeds arbitrary bytes to the message decoders of both encodings, as a peer
// could send them. Every read must stay inside the message, and binary fields
// that are found must re-encode to exactly the bytes they were read from.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Msgdata.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Tags worth looking up: the first bytes of the input, so the fuzzer can aim.
std::vector<uint16_t> Tags(const uint8_t* data, size_t size)
{
    std::vector<uint16_t> tags = {0, 1, 2, 3, 65535};
    for (size_t i = 0; i + 1 < size && tags.size() < 9; i += 2)
        tags.push_back(static_cast<uint16_t>(data[i] | (data[i + 1] << 8)));
    return tags;
}

void Getters(const TMsgData& msg, uint16_t tag)
{
    uint8_t bytes[16];
    int8_t i8;
    uint8_t u8;
    int16_t i16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    int64_t i64;
    float f;
    double d;
    msg.GetBytes(tag, bytes, sizeof bytes);
    msg.GetNthBytes(tag, 1, bytes, 3);
    msg.GetInt8(tag, &i8);
    msg.GetUInt8(tag, &u8);
    msg.GetInt16(tag, &i16);
    msg.GetUInt16(tag, &u16);
    msg.GetInt32(tag, &i32);
    msg.GetULong(tag, &u32);
    msg.GetInt64(tag, &i64);
    msg.GetFloat(tag, &f);
    msg.GetDouble(tag, &d);
    msg.IntValue(tag);
    msg.Int64Value(tag);
    msg.GetNthInt64(tag, 2, &i64);
}

void Sequential(const TMsgData& msg, const std::vector<uint16_t>& tags)
{
    uint32_t position = 0;
    for (uint16_t tag : tags) {
        uint32_t length = 0;
        const uint32_t before = position;
        const uint8_t* field = msg.ReadField(tag, &length, &position);
        if (field) {
            Check(field >= msg.Buffer() && field + length <= msg.Buffer() + msg.Size());
            Check(position > before && position <= msg.Size());
        } else {
            Check(position == before);
        }
        uint8_t u8;
        uint16_t u16;
        msg.ReadUInt8(tag, &u8, &position);
        msg.ReadUInt16(tag, &u16, &position);
    }
}

void BinaryRoundTrip(const uint8_t* data, size_t size)
{
    TMsgData msg(static_cast<const void*>(data), static_cast<uint32_t>(size));
    std::vector<uint8_t> copy(size + 4);
    TMsgData writer(copy.data(), static_cast<uint32_t>(copy.size()));
    for (const uint8_t* field = msg.FirstField(); field; field = msg.NextField(field)) {
        const uint32_t fieldSize = TMsgData::FieldSize(field);
        Check(field + fieldSize <= data + size);
        Check(writer.PutBinary(static_cast<uint16_t>(field[0] | (field[1] << 8)), field + 4, fieldSize - 4) ==
              0);
    }
    Check(writer.WritePos() == 0 || std::memcmp(copy.data(), data, writer.WritePos()) == 0);
}

void TextWalk(const TMsgData& msg)
{
    const uint8_t* pos = msg.Buffer();
    uint32_t remaining = msg.Size();
    uint16_t tag = 0;
    char text[8];
    while ((pos = msg.ParseTextFieldCopy(pos, &remaining, &tag, text, sizeof text)) != nullptr)
        Check(pos + remaining == msg.Buffer() + msg.Size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 70000)
        return 0;
    // A private copy of exactly the input size, so that any read beyond the
    // message is caught.
    std::vector<uint8_t> bytes(data, data + size);
    const std::vector<uint16_t> tags = Tags(data, size);
    for (uint8_t encoding : {TMsgData::kBinary, TMsgData::kText}) {
        TMsgData msg(encoding, static_cast<const void*>(bytes.data()), static_cast<uint32_t>(size));
        for (uint16_t tag : tags)
            Getters(msg, tag);
        Sequential(msg, tags);
    }
    TMsgData framed(TMsgData::kText, static_cast<const void*>(bytes.data()), static_cast<uint32_t>(size));
    framed.SetSeparators('@', ';');
    Sequential(framed, {1, 3, 2});
    TextWalk(framed);
    BinaryRoundTrip(bytes.data(), size);
    return 0;
}
