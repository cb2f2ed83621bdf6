/*
 * Loads a table of address ranges from a comma-separated file and tells whether an address lies in
 * one of them. LoadCnIpTable keeps the addresses as text and stores the first two octets of the
 * start beside them; IsCnIp uses the first octet as a quick filter and compares numbers from
 * IpValue only for the ranges that pass. There is no shared state: the caller holds the table and
 * passes it in.
 */
#include "session/Mainlandip.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "base/ini/Inifile.h"
#include "core/Commonio.h"

namespace qm {

namespace {

constexpr size_t kCnIpLineMax = 999;

// The field always ends with a terminator; text longer than N - 1 characters is cut.
template <size_t N> void CopyField(char (&field)[N], const std::string& text)
{
    std::snprintf(field, N, "%.*s", static_cast<int>(N - 1), text.c_str());
}

// Gives one part more than there are dots, so an empty text yields one empty part and "1..2" an
// empty middle part.
std::vector<std::string> SplitDots(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            return parts;
        start = dot + 1;
    }
}

// Octets stay text because IsCnIp compares them as written: "01" is not "1".
struct TOctets {
    bool fourParts = false;
    char first[5] = "";
    char second[5] = "";
};

// The first two parts of a four-part address; both empty otherwise.
TOctets FirstOctets(const std::string& address)
{
    TOctets octets;
    const std::vector<std::string> parts = SplitDots(address);
    octets.fourParts = parts.size() == 4;
    if (octets.fourParts) {
        CopyField(octets.first, parts[0]);
        CopyField(octets.second, parts[1]);
    }
    return octets;
}

// The C library's decimal conversion, with a value past any octet standing
// for itself instead of overflowing.
long PartValue(const std::string& part)
{
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would spoil
    // the result. The 256 returned for an overflow fails the caller's test for parts above 255.
    errno = 0;
    const long value = std::strtol(part.c_str(), nullptr, 10);
    return errno == ERANGE ? 256 : value;
}

} // namespace

std::vector<TIPListData> LoadCnIpTable(const std::string& path)
{
    std::vector<TIPListData> table;
    std::ifstream file(path);
    if (!file)
        return table;
    std::string line;
    while (std::getline(file, line)) {
        if (line.size() > kCnIpLineMax)
            line.resize(kCnIpLineMax);
        // A line of a file written with CR LF ends as the same line of one
        // written with LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Tested before blanks are trimmed, so a line holding only blanks does not end the
        // reading.
        if (line.empty())
            break;
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.pop_back();
        const std::vector<std::string> columns = SplitDelimitedText(line, ',');
        TIPListData range{};
        // Lets the loop fill the four columns in order. Missing columns stay empty through the
        // zeroed range, and those after the fourth are dropped.
        char(*fields[])[20] = {&range.startIp, &range.endIp, &range.column3, &range.column4};
        for (size_t i = 0; i < 4 && i < columns.size(); ++i)
            CopyField(*fields[i], columns[i]);
        const TOctets octets = FirstOctets(range.startIp);
        std::memcpy(range.firstOctet, octets.first, sizeof range.firstOctet);
        std::memcpy(range.secondOctet, octets.second, sizeof range.secondOctet);
        DebugPrint("%s", range.startIp);
        table.push_back(range);
    }
    return table;
}

int32_t IpValue(const std::string& address)
{
    // Summed without sign, then read as the signed value the table compares.
    uint32_t value = 0;
    const std::vector<std::string> parts = SplitDots(address);
    for (size_t k = 0; k < parts.size(); ++k) {
        const long part = PartValue(parts[k]);
        if (part > 255 || part < 0)
            return 0;
        // Parts after the fourth are checked for their range but add nothing, and missing ones
        // count as 0: "1.2" gives 0x01020000.
        if (k < 4)
            value += static_cast<uint32_t>(part) << (8 * (3 - k));
    }
    return static_cast<int32_t>(value);
}

bool IsCnIp(const std::vector<TIPListData>& table, const std::string& address)
{
    if (address.empty())
        return false;
    const TOctets octets = FirstOctets(address);
    const int32_t value = IpValue(address);
    for (const TIPListData& range : table) {
        // The filter works only when both sides have a first octet; otherwise the range goes on to
        // the numeric test.
        if (octets.fourParts && range.firstOctet[0] != '\0' &&
            strcasecmp(range.firstOctet, octets.first) != 0)
            continue;
        if (IpValue(range.startIp) <= value && value <= IpValue(range.endIp))
            return true;
    }
    return false;
}

} // namespace qm
