// Trade action (3135) and reallocation (3180) replies of the trade link
// written out byte by byte from the wire layout: the terminal's decoders and
// the loopback broker's encoders are both held to them.
#pragma once

#include <cstdint>
#include <vector>

namespace qm::testsupport {

// 3135 reply to a Change Trade (22) of ACC1's trade 5000001: a buy of 2
// HSIF6 at 20150, order id 900000001, order type 0, attributes origin 'P',
// hedge 'E', short-sell 'N' then blanks; 533 0, code 0, "Trade changed".
inline const std::vector<uint8_t> kChangeTradeReply = {
    0x03, 0x00, 0x04, 0x00, 'A',  'C',  'C',  '1',                          // 3 account
    0x02, 0x00, 0x01, 0x00, 0x16,                                           // 2 action 22
    0x11, 0x00, 0x01, 0x00, 'B',                                            // 17 side
    0x10, 0x00, 0x05, 0x00, 'H',  'S',  'I',  'F',  '6',                    // 16 product
    0x12, 0x00, 0x04, 0x00, 0x02, 0x00, 0x00, 0x00,                         // 18 quantity 2
    0x13, 0x00, 0x04, 0x00, 0xB6, 0x4E, 0x00, 0x00,                         // 19 price 20150
    0x0F, 0x00, 0x08, 0x00, 0x01, 0xE9, 0xA4, 0x35, 0x00, 0x00, 0x00, 0x00, // 15 order id 900000001
    0x19, 0x00, 0x01, 0x00, 0x00,                                           // 25 order type 0
    0x1C, 0x00, 0x0C, 0x00, 'P',  'E',  'N',  ' ',  ' ',  ' ',  ' ',  ' ',  // 28 attributes,
    ' ',  ' ',  ' ',  ' ',                                                  //    12 characters
    0x2B, 0x00, 0x08, 0x00, 0x41, 0x4B, 0x4C, 0x00, 0x00, 0x00, 0x00, 0x00, // 43 trade 5000001
    0x15, 0x02, 0x01, 0x00, 0x00,                                           // 533
    0x20, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,                         // 32 code 0
    0x2A, 0x00, 0x0D, 0x00, 'T',  'r',  'a',  'd',  'e',  ' ',  'c',  'h',  // 42 text
    'a',  'n',  'g',  'e',  'd',
};

// 3180 reply refusing to move that trade, order 1001 of ACC1 without
// references, to ACC9: code -1005, "Target account not found".
inline const std::vector<uint8_t> kReallocRefusedReply = {
    0x03, 0x00, 0x04, 0x00, 'A',  'C',  'C',  '1',                          // 3 account
    0x45, 0x02, 0x04, 0x00, 'A',  'C',  'C',  '9',                          // 581 target
    0x11, 0x00, 0x01, 0x00, 'B',                                            // 17 side
    0x10, 0x00, 0x05, 0x00, 'H',  'S',  'I',  'F',  '6',                    // 16 product
    0x12, 0x00, 0x04, 0x00, 0x02, 0x00, 0x00, 0x00,                         // 18 quantity 2
    0x13, 0x00, 0x04, 0x00, 0xB6, 0x4E, 0x00, 0x00,                         // 19 price 20150
    0x0F, 0x00, 0x08, 0x00, 0x01, 0xE9, 0xA4, 0x35, 0x00, 0x00, 0x00, 0x00, // 15 order id 900000001
    0x4D, 0x00, 0x04, 0x00, 0xE9, 0x03, 0x00, 0x00,                         // 77 order 1001
    0x1B, 0x00, 0x00, 0x00,                                                 // 27 reference, empty
    0x24, 0x02, 0x00, 0x00,                                                 // 548, empty
    0x2B, 0x00, 0x08, 0x00, 0x41, 0x4B, 0x4C, 0x00, 0x00, 0x00, 0x00, 0x00, // 43 trade 5000001
    0x20, 0x00, 0x04, 0x00, 0x13, 0xFC, 0xFF, 0xFF,                         // 32 code -1005
    0x2A, 0x00, 0x18, 0x00, 'T',  'a',  'r',  'g',  'e',  't',  ' ',  'a',  // 42 text
    'c',  'c',  'o',  'u',  'n',  't',  ' ',  'n',  'o',  't',  ' ',  'f',  'o', 'u', 'n', 'd',
};

} // namespace qm::testsupport
