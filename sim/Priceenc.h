// The loopback broker's encoders of the price servers' messages, written
// from the wire layout and kept apart from the terminal's decoders. Bodies
// come out in the connection's encoding (binary or text); the packed depth
// form exists in binary only (text-framed links get the legacy form).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/Simdata.h"

namespace qm::sim {

struct SimLevel {
    int32_t price = 0;
    int32_t quantity = 0;
    int32_t third = 0; // orders; for a trade its time as hhmm
};

struct SimQuote {
    std::string code;
    int32_t sequence = 0;
    std::vector<SimLevel> bids; // at most 20 each
    std::vector<SimLevel> asks;
    std::vector<SimLevel> trades; // newest first
    int64_t volume = 0;
    int64_t turnover = 0;
    int32_t open = 0;
    int32_t high = 0;
    int32_t low = 0;
    int32_t prevClose = 0;
    int32_t session = 0;
    // Broker queues (tags 540-543): broker numbers, and -n where the orders
    // n spreads from the best price begin; at most 40 a side.
    std::vector<int16_t> bidBrokers;
    std::vector<int16_t> askBrokers;
    bool showNote = false;  // the product's note is shown
    int32_t remaining = -1; // quotes remaining of a product quoted on request; -1: not sent
};

struct SimBookEntry {
    int32_t price = 0;
    int32_t quantity = 0; // positive: a bid, negative: an ask
    bool marked = false;
};

// A quantity in the 16-bit compressed form: m + 10000 x e for m x 10^e,
// the largest exact e first (6 means a million); a value that no form holds
// exactly loses its lowest digits.
uint16_t CompressNumber(int32_t value);

// 4102, packed groups: the bid and trade groups carry their base (their
// first price); the ask group reuses the bid base when its steps fit.
std::vector<uint8_t> EncodePackedUpdate(const SimQuote& quote);
// 4102, legacy form: up to five levels a side and five trades.
std::vector<uint8_t> EncodeLegacyUpdate(const SimQuote& quote, uint8_t encoding);
// 4101 (withFlags) or 4121.
std::vector<uint8_t> EncodeStatic(const SimProduct& product, bool begin, bool end, bool withFlags,
                                  uint8_t encoding);
// 4103 (absolute prices) or 4114 (steps from `base`).
std::vector<uint8_t> EncodeBook(const std::string& code, const std::vector<SimBookEntry>& entries,
                                bool relative, int32_t base, uint8_t encoding);
std::vector<uint8_t> EncodeLongPriceProduct(const SimProduct& product, bool begin, bool end,
                                            uint8_t encoding);
std::vector<uint8_t> EncodeTick(const std::string& code, int32_t time, int32_t price, int32_t quantity,
                                uint8_t decimals, uint8_t type, uint8_t encoding);
// 4112, the price server's general message (its text 80 characters at most).
std::vector<uint8_t> EncodeServerMessage(int32_t time, int16_t type, const std::string& text,
                                         uint8_t encoding);

} // namespace qm::sim
