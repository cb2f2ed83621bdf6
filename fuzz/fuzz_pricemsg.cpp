// The price servers' pushes into the market-data and long-price stores: the
// first byte picks the message and its encoding, the rest is the body.
#include <cstddef>
#include <cstdint>

#include "core/Msgdata.h"
#include "links/Longpricedata.h"
#include "links/Pricedata.h"
#include "links/Qpcprice.h"

namespace {

bool Started()
{
    InitPriceData();
    InitLongPriceData();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = Started();
    (void)started;
    if (size < 1)
        return 0;
    const uint8_t choice = data[0];
    const uint8_t encoding = (choice & 0x80) ? TMsgData::kText : TMsgData::kBinary;
    const uint8_t* body = data + 1;
    const auto length = static_cast<uint32_t>(size - 1);
    // Old and new servers take different paths through static data and queues.
    const TQpcServerGen server = (choice & 0x40) ? TQpcServerGen{1.0, 8.8} : TQpcServerGen{1.0, 7.0};
    switch (choice & 0x07) {
    case 0:
        OnProductStaticBody(body, length, encoding, true, server);
        break;
    case 1:
        OnProductStaticBody(body, length, encoding, false, server);
        break;
    case 2:
        OnPriceUpdateBody(body, length, encoding, server);
        break;
    case 3:
        OnOrderbookBody(body, length, encoding, false);
        break;
    case 4:
        OnOrderbookBody(body, length, encoding, true);
        break;
    default:
        OnLongPriceProductBody(body, length, encoding);
        break;
    }
    // Distinct codes pile up: start again before the store grows large.
    if (PriceList->Count() > 2000) {
        FreePriceData();
        InitPriceData();
    }
    return 0;
}
