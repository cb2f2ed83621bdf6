// Hex digits as the stored registrations, encrypted device texts, escaped
// settings and percent-encoded addresses spell their bytes.
#pragma once

#include <cstdint>

namespace qm::os {

// The value 0-15 of a hex digit of either case; -1 for any other character.
int HexDigitValue(char c);

// The byte two hex digits spell; a character that is no hex digit counts as
// 0, as the older terminals' scrambled and encrypted texts were read.
uint8_t HexPairOrZero(char high, char low);

} // namespace qm::os
