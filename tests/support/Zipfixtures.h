// A zip archive written out by hand, byte by byte: one stored (uncompressed)
// entry "traderblotter" holding the six characters "6:0:x:", an empty answer
// of the blotter page. The sim's zip writer must produce exactly these bytes,
// and the terminal's reader must find the entry in them.
#pragma once

#include <cstdint>
#include <vector>

namespace qm::testsupport {

inline const std::vector<uint8_t> kBlotterZip = {
    // Local file header.
    0x50, 0x4B, 0x03, 0x04, // signature
    0x0A, 0x00,             // version needed: 1.0
    0x00, 0x00,             // flags
    0x00, 0x00,             // method: stored
    0x00, 0x00, 0x21, 0x00, // time 00:00:00, date 1980-01-01
    0x9F, 0x57, 0x4D, 0x70, // CRC-32 of "6:0:x:"
    0x06, 0x00, 0x00, 0x00, // compressed size
    0x06, 0x00, 0x00, 0x00, // size
    0x0D, 0x00,             // name length
    0x00, 0x00,             // extra length
    't', 'r', 'a', 'd', 'e', 'r', 'b', 'l', 'o', 't', 't', 'e', 'r', '6', ':', '0', ':', 'x', ':',
    // Central directory header.
    0x50, 0x4B, 0x01, 0x02, // signature
    0x0A, 0x00,             // made by: 1.0
    0x0A, 0x00,             // version needed
    0x00, 0x00, 0x00, 0x00, // flags, method
    0x00, 0x00, 0x21, 0x00, // time, date
    0x9F, 0x57, 0x4D, 0x70, // CRC-32
    0x06, 0x00, 0x00, 0x00, // compressed size
    0x06, 0x00, 0x00, 0x00, // size
    0x0D, 0x00,             // name length
    0x00, 0x00, 0x00, 0x00, // extra and comment lengths
    0x00, 0x00, 0x00, 0x00, // disk, internal attributes
    0x00, 0x00, 0x00, 0x00, // external attributes
    0x00, 0x00, 0x00, 0x00, // offset of the local header
    't', 'r', 'a', 'd', 'e', 'r', 'b', 'l', 'o', 't', 't', 'e', 'r',
    // End of central directory.
    0x50, 0x4B, 0x05, 0x06, // signature
    0x00, 0x00, 0x00, 0x00, // disk numbers
    0x01, 0x00, 0x01, 0x00, // entries on this disk, in all
    0x3B, 0x00, 0x00, 0x00, // central directory size: 46 + 13
    0x31, 0x00, 0x00, 0x00, // its offset: 30 + 13 + 6
    0x00, 0x00,             // comment length
};

} // namespace qm::testsupport
