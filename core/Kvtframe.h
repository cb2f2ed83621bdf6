// Link framing: a message is fields 1 (id, 16-bit), 3 (type, 8-bit) and 2
// (payload) of a message record, in that order and nothing else, in the
// link's encoding (binary, or text with marker "@" and separator ";").
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {

struct Frame {
    uint16_t id = 0;
    uint8_t type = 0;
    const uint8_t* payload = nullptr;
    uint16_t payloadLength = 0;
    size_t size = 0; // bytes of the whole frame
};

// Appends one framed message. -1 (nothing appended) when the payload cannot
// travel whole: over 65535 bytes in binary or 5000 bytes in text, which the
// field would otherwise cut.
int AppendFrame(std::vector<uint8_t>* out, uint8_t encoding, uint16_t id, uint8_t type,
                const uint8_t* payload, int32_t length);

enum class FrameStatus {
    Complete,  // `frame` is filled
    Partial,   // the start of a frame: more bytes may complete it
    Malformed, // breaks the framing; no further bytes can make a frame of it
};

// Reads the message that starts at `data`. When Partial, `claimed` tells how
// many bytes the message needs as far as its field headers already say (0
// when they say nothing yet).
FrameStatus ParseFrame(const uint8_t* data, size_t length, uint8_t encoding, Frame* frame, uint32_t* claimed);

} // namespace qm
