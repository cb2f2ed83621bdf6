// Whether an IPv4 address belongs to mainland China, by the table of address
// ranges in "cn.csv" beside the program: one range a line, its first two
// columns the dotted start and end address.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

constexpr const char* kCnIpFileName = "cn.csv";

// One range of the table, as read from the file (each field cut to fit).
struct TIPListData {
    char startIp[20];
    char endIp[20];
    char column3[20]; // kept, not used
    char column4[20]; // kept, not used
    // The first two parts of the start address; empty when it is not four
    // dot-separated parts.
    char firstOctet[5];
    char secondOctet[5];
};
static_assert(sizeof(TIPListData) == 90);

// The ranges of the file in file order; reading stops at the first empty
// line. A file that cannot be opened gives no ranges.
std::vector<TIPListData> LoadCnIpTable(const std::string& path);

// The dotted address as a number: part k times 256^(3-k), a part above 255
// or below 0 making the whole 0; from 128.0.0.0 up the value is negative.
int32_t IpValue(const std::string& address);

// Whether a range holds the address. A range is tested only when its first
// octet is the address's (as text), unless either is not four parts.
bool IsCnIp(const std::vector<TIPListData>& table, const std::string& address);

} // namespace qm
