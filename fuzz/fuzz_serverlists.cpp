// The dealer links' decoders of server input: the blotter link's packed
// records (7888, inflated and walked frame by frame) and single records
// (3291), and the margin link's account entries (5003), margin figures
// (5004, 5011) and margin-call lists (5014). The first byte picks the
// message; a packed body is either the rest as it stands (the inflate
// checks) or the rest compressed here, so that the frame walk sees every
// shape of inflated bytes.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "links/Mcclink.h"
#include "links/Tbclink.h"

namespace {

class QuietTbcLink : public TTbcLink {
  protected:
    int32_t Transmit(uint16_t, uint8_t, const void*, int32_t) override { return 0; }
};

class QuietMccLink : public TMccLink {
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

// Every account is watched, and the list loader reads all it is given.
bool InstallMarginHooks()
{
    TMccHooks& hooks = MccHooks();
    hooks.findAccount = [](const char*, TAccMgnData&) { return true; };
    hooks.mgnCallListLoad = [](uint8_t, const char* accounts, const float* fig577, const float* levels,
                               int count) {
        volatile float sum = static_cast<float>(std::strlen(accounts));
        for (int i = 0; i < count; ++i)
            sum = sum + fig577[i] + levels[i];
    };
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietTbcLink blotter;
    static QuietMccLink margin;
    static const bool installed = InstallMarginHooks();
    (void)installed;
    if (size < 1 || size > 65536)
        return 0;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    const auto length16 = static_cast<uint16_t>(length);
    switch (data[0] % 7) {
    case 0:
        FeedPacked(blotter, body, length, true);
        break;
    case 1:
        FeedPacked(blotter, body, length, false);
        break;
    case 2:
        blotter.OnMessage(kMsgBlotterRecord, 0, body, length16);
        break;
    case 3:
        margin.OnMessage(kMsgMgnAccountEntry, 0, body, length16);
        break;
    case 4:
        margin.OnMessage(kMsgMgnAccMargin, 3, body, length16);
        break;
    case 5:
        margin.OnMessage(kMsgMgnAccUpdate, 0, body, length16);
        break;
    default:
        margin.OnMessage(kMsgMgnCallList, 0, body, length16);
        break;
    }
    return 0;
}
