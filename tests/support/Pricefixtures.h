// Price-server messages written out byte by byte, field by field, from the
// wire layout: the terminal's decoders and the loopback broker's encoders
// are both held to them.
#pragma once

#include <cstdint>
#include <vector>

namespace qm::testsupport {

// 4102, packed groups, binary: HSIZ6, sequence 7; bids 20000/19999/19998
// with compressed quantities 123400, 9999, 1000000 and orders 1, 2, 30;
// asks (no base: the bids' 20000) 20001 and the at-auction mark, quantities
// 5 and 10 (as 10001); one trade 20001 x 2 at 09:30; volume 5000000000 (8 bytes),
// turnover 123456 (4 bytes), open 19950, session 5.
inline const std::vector<uint8_t> kPackedUpdate = {
    0x10, 0x00, 0x05, 0x00, 'H',  'S',  'I',  'Z',  '6',                    // 16 code
    0x43, 0x00, 0x04, 0x00, 0x07, 0x00, 0x00, 0x00,                         // 67 sequence
    0x37, 0x01, 0x02, 0x00, 0x03, 0x00,                                     // 311 bid count
    0x38, 0x01, 0x04, 0x00, 0x20, 0x4E, 0x00, 0x00,                         // 312 bid base
    0x39, 0x01, 0x06, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFE, 0xFF,             // 313 steps 0 -1 -2
    0x3A, 0x01, 0x06, 0x00, 0xF2, 0x52, 0x0F, 0x27, 0x61, 0xEA,             // 314 21234 9999 60001
    0x3B, 0x01, 0x06, 0x00, 0x01, 0x00, 0x02, 0x00, 0x13, 0x27,             // 315 1 2 10003
    0x3C, 0x01, 0x02, 0x00, 0x02, 0x00,                                     // 316 ask count
    0x3E, 0x01, 0x04, 0x00, 0x01, 0x00, 0xFF, 0x7F,                         // 318 steps 1 32767
    0x3F, 0x01, 0x04, 0x00, 0x05, 0x00, 0x11, 0x27,                         // 319 5 10001
    0x41, 0x01, 0x02, 0x00, 0x01, 0x00,                                     // 321 trade count
    0x42, 0x01, 0x04, 0x00, 0x21, 0x4E, 0x00, 0x00,                         // 322 trade base
    0x43, 0x01, 0x02, 0x00, 0x00, 0x00,                                     // 323 step 0
    0x44, 0x01, 0x02, 0x00, 0x02, 0x00,                                     // 324 quantity 2
    0x45, 0x01, 0x02, 0x00, 0xA2, 0x03,                                     // 325 930
    0x89, 0x00, 0x08, 0x00, 0x00, 0xF2, 0x05, 0x2A, 0x01, 0x00, 0x00, 0x00, // 137 volume
    0x8A, 0x00, 0x04, 0x00, 0x40, 0xE2, 0x01, 0x00,                         // 138 turnover
    0x83, 0x00, 0x04, 0x00, 0xEE, 0x4D, 0x00, 0x00,                         // 131 open
    0xBC, 0x00, 0x04, 0x00, 0x05, 0x00, 0x00, 0x00,                         // 188 session
};

// 4102, legacy form, text encoding: HSIZ6, sequence 8, bid level 1
// 20010 x 40 (3 orders), level 2 20009 x 7 without orders; no third price.
inline const std::vector<uint8_t> kLegacyTextUpdate = {
    '&', '1', '6', ',', '5', ',', 'H', 'S', 'I', 'Z', '6', '&', '6', '7', ',', '1', ',',
    '8', '&', '1', '0', '1', ',', '5', ',', '2', '0', '0', '1', '0', '&', '1', '0', '6',
    ',', '2', ',', '4', '0', '&', '2', '5', '1', ',', '1', ',', '3', '&', '1', '0', '2',
    ',', '5', ',', '2', '0', '0', '0', '9', '&', '1', '0', '7', ',', '1', ',', '7',
};

// 4101, binary, a burst of one: begin and end flags, 00005 "Demo Bank", a
// stock (type 4) of trade class HK on SEHK, 3 decimals, lot 500; no tick
// table, gateway, tick, ratio or style (their defaults apply).
inline const std::vector<uint8_t> kStaticStock = {
    0x4B, 0x00, 0x01, 0x00, 0x01,                                            // 75 begin
    0x4C, 0x00, 0x01, 0x00, 0x01,                                            // 76 end
    0x10, 0x00, 0x05, 0x00, '0',  '0',  '0',  '0',  '5',                     // 16 code
    0x8F, 0x00, 0x09, 0x00, 'D',  'e',  'm',  'o',  ' ', 'B', 'a', 'n', 'k', // 143 name
    0x90, 0x00, 0x01, 0x00, 0x04,                                            // 144 type
    0x91, 0x00, 0x02, 0x00, 'H',  'K',                                       // 145 trade class
    0x92, 0x00, 0x04, 0x00, 'S',  'E',  'H',  'K',                           // 146 market
    0x28, 0x00, 0x01, 0x00, 0x03,                                            // 40 decimals
    0xBF, 0x00, 0x04, 0x00, 0xF4, 0x01, 0x00, 0x00,                          // 191 lot
};

// 4114, binary: HSIZ6, three entries from base 10000: step -1 bid 300,
// step 0 bid 500 marked, step 1 ask 200.
inline const std::vector<uint8_t> kRelativeBook = {
    0x10, 0x00, 0x05, 0x00, 'H',  'S',  'I',  'Z',  '6', // 16 code
    0x3F, 0x00, 0x02, 0x00, 0x03, 0x00,                  // 63 entries
    0x2F, 0x01, 0x04, 0x00, 0x10, 0x27, 0x00, 0x00,      // 303 base
    0x2D, 0x01, 0x12, 0x00,                              // 301, 18 bytes
    0xFF, 0xFF, 0x2C, 0x01, 0x00, 0x00,                  //   -1, +300
    0x00, 0x00, 0xF4, 0x01, 0x01, 0x00,                  //   0, +500, marked
    0x01, 0x00, 0x38, 0xFF, 0x00, 0x00,                  //   1, -200
};

} // namespace qm::testsupport
