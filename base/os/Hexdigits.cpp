/*
 * Reads hex digits singly or in pairs, without regard to locale.
 */
#include "base/os/Hexdigits.h"

#include <algorithm>

namespace qm::os {

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

uint8_t HexPairOrZero(char high, char low)
{
    // The -1 for a bad digit is raised to 0 before the shift, so "z7" gives 0x07.
    return static_cast<uint8_t>(std::max(HexDigitValue(high), 0) << 4 | std::max(HexDigitValue(low), 0));
}

} // namespace qm::os
