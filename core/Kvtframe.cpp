#include "core/Kvtframe.h"

#include <cstring>

#include "core/Msgdata.h"

namespace qm {

namespace {

constexpr char kMarker = '@';
constexpr char kSeparator = ';';
constexpr uint16_t kTagId = 1;
constexpr uint16_t kTagPayload = 2;
constexpr uint16_t kTagType = 3;
// Room for the three text field headers and the id and type texts.
constexpr size_t kFrameOverhead = 48;

uint16_t GetLe16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// A field's rules: its tag, and the data length the message reader takes.
struct FieldRule {
    uint16_t tag;
    uint32_t binaryLength; // exact length in binary; 0 for any
    uint32_t textLimit;    // longest text data
};

constexpr FieldRule kFields[] = {
    {kTagId, 2, TMsgData::kMaxNumberText - 1},
    {kTagType, 1, TMsgData::kMaxNumberText - 1},
    {kTagPayload, 0, TMsgData::kMaxTextData},
};

// Reads a decimal text field header's number up to the separator, as the
// message reader takes it: digits only, at most `limit`. Partial while the
// separator has not arrived and the digits so far can still make one.
FrameStatus TextHeaderNumber(const uint8_t* data, size_t length, size_t* pos, uint32_t limit, uint32_t* value)
{
    *value = 0;
    size_t end = *pos;
    for (; end < length && data[end] != kSeparator; ++end) {
        if (data[end] < '0' || data[end] > '9')
            return FrameStatus::Malformed;
        *value = *value * 10 + (data[end] - '0');
        if (*value > limit)
            return FrameStatus::Malformed;
    }
    if (end == length)
        return FrameStatus::Partial;
    if (end == *pos)
        return FrameStatus::Malformed;
    *pos = end + 1;
    return FrameStatus::Complete;
}

// Reads the header of the field at *pos; when Complete, *pos is at its data.
FrameStatus FieldHeader(const uint8_t* data, size_t length, uint8_t encoding, const FieldRule& rule,
                        size_t* pos, uint32_t* dataLength)
{
    if (encoding == TMsgData::kBinary) {
        if (length - *pos < TMsgData::kHeaderSize)
            return FrameStatus::Partial;
        *dataLength = GetLe16(data + *pos + 2);
        if (GetLe16(data + *pos) != rule.tag || (rule.binaryLength != 0 && *dataLength != rule.binaryLength))
            return FrameStatus::Malformed;
        *pos += TMsgData::kHeaderSize;
        return FrameStatus::Complete;
    }
    // The message reader skips whatever comes before a field's marker.
    const void* marker = memchr(data + *pos, kMarker, length - *pos);
    if (marker == nullptr)
        return FrameStatus::Partial;
    *pos = static_cast<const uint8_t*>(marker) - data + 1;
    uint32_t tag = 0;
    FrameStatus status = TextHeaderNumber(data, length, pos, rule.tag, &tag);
    if (status != FrameStatus::Complete)
        return status;
    if (tag != rule.tag)
        return FrameStatus::Malformed;
    return TextHeaderNumber(data, length, pos, rule.textLimit, dataLength);
}

// What bytes that the message reader did not take as a whole frame are: the
// start of one (Partial; `claimed` is how many bytes it needs as far as the
// field headers that have arrived tell), or bytes that no further bytes can
// make a frame of (Malformed).
FrameStatus InspectIncompleteFrame(const uint8_t* data, size_t length, uint8_t encoding, uint32_t* claimed)
{
    size_t pos = 0;
    for (const FieldRule& rule : kFields) {
        uint32_t dataLength = 0;
        FrameStatus status = FieldHeader(data, length, encoding, rule, &pos, &dataLength);
        if (status != FrameStatus::Complete)
            return status;
        const uint64_t end = static_cast<uint64_t>(pos) + dataLength;
        *claimed = end > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(end);
        if (end > length)
            return FrameStatus::Partial;
        pos = static_cast<size_t>(end);
    }
    // Every field is there, and still the reader did not take them.
    return FrameStatus::Malformed;
}

} // namespace

int AppendFrame(std::vector<uint8_t>* out, uint8_t encoding, uint16_t id, uint8_t type,
                const uint8_t* payload, int32_t length)
{
    const uint32_t limit = encoding == TMsgData::kBinary ? TMsgData::kMaxBinaryData : TMsgData::kMaxTextData;
    if (length < 0 || static_cast<uint32_t>(length) > limit || (length > 0 && payload == nullptr))
        return -1;
    const size_t start = out->size();
    const size_t room = kFrameOverhead + static_cast<size_t>(length);
    out->resize(start + room);
    TMsgData msg(encoding, out->data() + start, static_cast<uint32_t>(room));
    msg.SetSeparators(kMarker, kSeparator);
    bool ok = msg.PutUInt16(kTagId, id) == 0 && msg.PutInt8(kTagType, static_cast<int8_t>(type)) == 0 &&
              msg.PutField(kTagPayload, payload, static_cast<uint32_t>(length)) == 0;
    out->resize(ok ? start + msg.WritePos() : start);
    return ok ? 0 : -1;
}

FrameStatus ParseFrame(const uint8_t* data, size_t length, uint8_t encoding, Frame* frame, uint32_t* claimed)
{
    *claimed = 0;
    const uint32_t size = length > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(length);
    TMsgData msg(encoding, static_cast<const void*>(data), size);
    msg.SetSeparators(kMarker, kSeparator);
    uint32_t pos = 0;
    uint32_t payloadLength = 0;
    const uint8_t* payload = nullptr;
    if (msg.ReadUInt16(kTagId, &frame->id, &pos) != 0 || msg.ReadUInt8(kTagType, &frame->type, &pos) != 0 ||
        (payload = msg.ReadField(kTagPayload, &payloadLength, &pos)) == nullptr) {
        return InspectIncompleteFrame(data, length, encoding, claimed);
    }
    frame->payload = payload;
    frame->payloadLength = static_cast<uint16_t>(payloadLength);
    frame->size = pos;
    return FrameStatus::Complete;
}

} // namespace qm
