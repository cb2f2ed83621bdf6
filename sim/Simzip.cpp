/*
 * Builds a one-entry zip archive in memory and the length-prefixed text that goes into such an
 * archive. StoredZip writes the local header, name and data, then the central directory, then the
 * end record, and each later part needs offsets measured from the earlier ones. PutEntryFields
 * serves both headers so that their checksum, sizes and name length agree.
 */
#include "sim/Simzip.h"

#include <zlib.h>

#include <stdexcept>

namespace qm::sim {

namespace {

constexpr uint16_t kVersion10 = 10;
// The date packs years since 1980, month and day as 0 << 9 | 1 << 5 | 1, which is 0x21.
constexpr uint16_t kDate1980 = 0x21; // 1980-01-01, the earliest a zip date holds

// Zip numbers go low byte first whatever the host's order: 0x04034B50 comes out as 50 4B 03 04.
void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, static_cast<uint16_t>(value));
    Put16(out, static_cast<uint16_t>(value >> 16));
}

// The fields the local and the central header share, from "version needed".
void PutEntryFields(std::vector<uint8_t>& out, uint32_t crc, uint32_t size, uint16_t nameLength)
{
    Put16(out, kVersion10);
    Put16(out, 0); // flags
    Put16(out, 0); // stored
    Put16(out, 0); // time
    Put16(out, kDate1980);
    Put32(out, crc);
    // Compressed and uncompressed size are equal because the entry is stored.
    Put32(out, size);
    Put32(out, size);
    Put16(out, nameLength);
    Put16(out, 0); // extra length
}

} // namespace

std::vector<uint8_t> StoredZip(const std::string& name, const std::string& text)
{
    // The name length has a 16-bit field; halving the 32-bit limit for the text leaves room for
    // headers and offsets.
    if (name.size() > UINT16_MAX || text.size() > UINT32_MAX / 2)
        throw std::length_error("sim zip entry too large");
    const auto nameLength = static_cast<uint16_t>(name.size());
    const auto size = static_cast<uint32_t>(text.size());
    const auto crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    std::vector<uint8_t> out;
    Put32(out, 0x04034B50);
    PutEntryFields(out, crc, size, nameLength);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), text.begin(), text.end());
    const auto directoryOffset = static_cast<uint32_t>(out.size());
    Put32(out, 0x02014B50);
    Put16(out, kVersion10); // made by
    PutEntryFields(out, crc, size, nameLength);
    Put16(out, 0); // comment length
    Put16(out, 0); // disk
    Put16(out, 0); // internal attributes
    Put32(out, 0); // external attributes
    Put32(out, 0); // offset of the local header
    out.insert(out.end(), name.begin(), name.end());
    const auto directorySize = static_cast<uint32_t>(out.size()) - directoryOffset;
    Put32(out, 0x06054B50);
    Put32(out, 0); // disk numbers
    // Entries on this disk, then entries in total.
    Put16(out, 1);
    Put16(out, 1);
    Put32(out, directorySize);
    Put32(out, directoryOffset);
    Put16(out, 0); // comment length
    return out;
}

// Repeats until the number counts its own digits too. A tail of 9 characters goes from 9 to 10 to
// 11, where two digits plus 9 make 11.
std::string WithAnnouncedLength(const std::string& tail)
{
    size_t length = tail.size();
    while (std::to_string(length).size() + tail.size() != length)
        length = std::to_string(length).size() + tail.size();
    return std::to_string(length) + tail;
}

std::string DataPageText(const std::string& records)
{
    return WithAnnouncedLength(":0:0:" + records);
}

} // namespace qm::sim
