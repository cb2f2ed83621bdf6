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

// Reads a decimal text field header's number up to the separator; false
// while the separator has not arrived or when the text is not a number.
bool TextHeaderNumber(const uint8_t* data, size_t length, size_t* pos, uint64_t* value)
{
    const void* separator = memchr(data + *pos, kSeparator, length - *pos);
    if (separator == nullptr)
        return false;
    size_t end = static_cast<const uint8_t*>(separator) - data;
    if (end == *pos || end - *pos > 10)
        return false;
    *value = 0;
    for (size_t i = *pos; i < end; ++i) {
        if (data[i] < '0' || data[i] > '9')
            return false;
        *value = *value * 10 + (data[i] - '0');
    }
    *pos = end + 1;
    return true;
}

// How many bytes the frame at `data` needs, as far as the field headers that
// have arrived tell; 0 when not even the first header is there.
uint32_t ClaimedFrameSize(const uint8_t* data, size_t length, uint8_t encoding)
{
    uint64_t claimed = 0;
    size_t pos = 0;
    for (int field = 0; field < 3; ++field) {
        uint64_t dataLength = 0;
        if (encoding == TMsgData::kBinary) {
            if (length - pos < TMsgData::kHeaderSize)
                break;
            dataLength = GetLe16(data + pos + 2);
            pos += TMsgData::kHeaderSize;
        } else {
            const void* marker = memchr(data + pos, kMarker, length - pos);
            uint64_t tag = 0;
            if (marker == nullptr)
                break;
            pos = static_cast<const uint8_t*>(marker) - data + 1;
            if (!TextHeaderNumber(data, length, &pos, &tag) ||
                !TextHeaderNumber(data, length, &pos, &dataLength))
                break;
        }
        claimed = pos + dataLength;
        if (claimed > length)
            break;
        pos = static_cast<size_t>(claimed);
    }
    return claimed > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(claimed);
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

bool ParseFrame(const uint8_t* data, size_t length, uint8_t encoding, Frame* frame, uint32_t* claimed)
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
        *claimed = ClaimedFrameSize(data, length, encoding);
        return false;
    }
    frame->payload = payload;
    frame->payloadLength = static_cast<uint16_t>(payloadLength);
    frame->size = pos;
    return true;
}

} // namespace qm
