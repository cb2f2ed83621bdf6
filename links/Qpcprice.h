// The price server's product pushes into the market-data store: static data
// (4101 in bursts with begin and end flags, 4121 singly) and price updates
// (4102) with their packed depth groups, compressed numbers, sequence rule
// and broker queues. Each decoder walks its body once (links/Qpcfields.h).
#pragma once

#include <cstdint>

// What a decoder needs to know of the server that sent the message: the
// version and release of its login reply.
struct TQpcServerGen {
    double version = 0;
    double release = 0;

    // Newer servers list products by trade class and send static data only
    // for the classes the terminal knows.
    bool UsesTradeClasses() const { return version > 1.0 || release >= 7.5; }
    // Older servers send a broker queue with each update, its absence
    // meaning an empty queue.
    bool ResetsBrokerQueues() const { return version == 1.0 && release < 8.32; }
};

// v mod 10000 times 10 to the power v div 10000; the power 6 is a million.
int32_t DecompressNumber(uint16_t value);

// 4101 (withFlags) and 4121. Returns 0, or -1 when the body names no product
// (its begin and end flags still act).
int OnProductStaticBody(const uint8_t* body, uint32_t length, uint8_t encoding, bool withFlags,
                        const TQpcServerGen& server);
// 4102. Returns 0 when applied, 1 when dropped as older than the stored
// sequence, -1 when the body names no product.
int OnPriceUpdateBody(const uint8_t* body, uint32_t length, uint8_t encoding, const TQpcServerGen& server);
