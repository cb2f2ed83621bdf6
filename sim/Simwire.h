// Message bodies as the simulated servers write and read them: a body
// builder for replies and pushes, and readers of the terminal's fixed-width
// fields. Written apart from the terminal's own codec users, so that the
// two sides pin each other.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/Msgdata.h"

namespace qm::sim {

struct SimFrame {
    uint16_t id = 0;
    uint8_t msgClass = 0;
    std::vector<uint8_t> body;
};

constexpr uint8_t kSimPush = 0;
constexpr uint8_t kSimReply = 3;

// A reply or push body under construction.
class Body {
  public:
    Body() : msg_(buffer_, sizeof(buffer_)) {}

    Body& Int8(uint16_t tag, int8_t value) { return Check(msg_.PutInt8(tag, value)); }
    Body& UInt8(uint16_t tag, uint8_t value) { return Check(msg_.PutUInt8(tag, value)); }
    Body& Int16(uint16_t tag, int16_t value) { return Check(msg_.PutInt16(tag, value)); }
    Body& UInt16(uint16_t tag, uint16_t value) { return Check(msg_.PutUInt16(tag, value)); }
    Body& Int32(uint16_t tag, int32_t value) { return Check(msg_.PutInt32(tag, value)); }
    Body& UInt32(uint16_t tag, uint32_t value) { return Check(msg_.PutUInt32(tag, value)); }
    Body& Int64(uint16_t tag, int64_t value) { return Check(msg_.PutInt64(tag, value)); }
    Body& Float(uint16_t tag, float value) { return Check(msg_.PutBinary(tag, &value, sizeof(value))); }
    Body& Double(uint16_t tag, double value) { return Check(msg_.PutDouble(tag, value)); }
    Body& Bytes(uint16_t tag, const void* data, size_t length)
    {
        return Check(msg_.PutBinary(tag, data, static_cast<uint32_t>(length)));
    }
    Body& Text(uint16_t tag, const std::string& text)
    {
        return Check(msg_.PutString(tag, text.data(), static_cast<uint32_t>(text.size())));
    }

    SimFrame Frame(uint16_t id, uint8_t msgClass = kSimReply) const
    {
        SimFrame frame{id, msgClass, {}};
        frame.body.assign(buffer_, buffer_ + msg_.WritePos());
        return frame;
    }
    SimFrame Push(uint16_t id) const { return Frame(id, kSimPush); }

  private:
    // Bodies are built from the simulator's own data, which always fits.
    Body& Check(int result)
    {
        if (result != 0)
            std::fprintf(stderr, "quelmont-sim: reply field does not fit\n");
        return *this;
    }

    uint8_t buffer_[8192];
    TMsgData msg_;
};

// A received fixed-16 or text field as a string (up to its first NUL);
// false when it is missing or wider than `width`.
inline bool GetText(const TMsgData& body, uint16_t tag, size_t width, std::string& out)
{
    uint32_t length = 0;
    const uint8_t* data = body.FindField(tag, &length);
    if (!data || length > width)
        return false;
    out.assign(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), length));
    return true;
}

// The terminal writes its fields with exact widths; anything else is a
// malformed request, not something to guess at.
inline bool HasWidth(const TMsgData& body, uint16_t tag, uint32_t width)
{
    uint32_t length = 0;
    return body.FindField(tag, &length) && length == width;
}

} // namespace qm::sim
