// What the price links hand to modules above them or not built here: the
// window broadcasts, the ticker store, the quote requests and the product
// query window. The program installs them at start; an unset hook drops the
// call.
#pragma once

#include <cstdint>
#include <functional>

// One trade of the information server's ticker (4111).
struct TQpcTick {
    int32_t Time;
    char ProductCode[16];
    int32_t Price;
    int32_t Quantity;
    int16_t Value94;
    uint8_t Decimals;
    uint8_t TickerType;
    char Text640[16];
    char Text641[16];
};

struct TQpcHooks {
    // Product data is complete: the price and order windows may load it.
    std::function<void()> broadcastPriceReady;
    // The long-price product list is complete.
    std::function<void()> broadcastLongPriceReady;
    std::function<void(const TQpcTick& tick)> addTicker;
    // side: 'B', 'S' or 0 for both.
    std::function<void(const char* product, int32_t quantity, uint8_t side)> addQuoteRequest;
    std::function<void(const char* result, uint8_t language, int32_t returnCode)> productQueryReply;
};

// The one hook set of the price links; each folder fills its own members.
TQpcHooks& QpcHooks();
