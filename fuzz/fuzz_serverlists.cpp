// The dealer links' decoders of server input: the blotter link's packed
// records (7888, inflated and walked frame by frame) and single records
// (3291). The first byte picks the message; a packed body is either the
// rest as it stands (the inflate checks) or the rest compressed here, so
// that the frame walk sees every shape of inflated bytes.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "links/Tbclink.h"

namespace {

class QuietTbcLink : public TTbcLink {
  protected:
    int32_t Transmit(uint16_t, uint8_t, const void*, int32_t) override { return 0; }
};

void FeedPacked(QuietTbcLink& link, const uint8_t* data, size_t size, bool compressHere)
{
    if (!compressHere) {
        link.OnMessage(kMsgBlotterPacked, 0, data, static_cast<uint16_t>(size));
        return;
    }
    uLongf length = compressBound(static_cast<uLong>(size));
    std::vector<uint8_t> packed(length);
    if (compress(packed.data(), &length, data, static_cast<uLong>(size)) != Z_OK || length > 65535)
        return;
    link.OnMessage(kMsgBlotterPacked, 0, packed.data(), static_cast<uint16_t>(length));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietTbcLink blotter;
    if (size < 1 || size > 65536)
        return 0;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    switch (data[0] % 3) {
    case 0:
        FeedPacked(blotter, body, length, true);
        break;
    case 1:
        FeedPacked(blotter, body, length, false);
        break;
    default:
        blotter.OnMessage(kMsgBlotterRecord, 0, body, static_cast<uint16_t>(length));
        break;
    }
    return 0;
}
