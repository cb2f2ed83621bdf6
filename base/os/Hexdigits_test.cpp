// Hex digits of either case, and the lenient pair reading of older texts.
#include <gtest/gtest.h>

#include "base/os/Hexdigits.h"

namespace {

using qm::os::HexDigitValue;
using qm::os::HexPairOrZero;

TEST(HexDigits, ValueOfEachClassOfCharacter)
{
    const struct {
        char c;
        int value;
    } cases[] = {
        {'0', 0},
        {'7', 7},
        {'9', 9},
        {'A', 10},
        {'b', 11},
        {'F', 15},
        {'f', 15},
        // Neighbours of the digit ranges and bytes above 127 are no digits.
        {'/', -1},
        {':', -1},
        {'@', -1},
        {'G', -1},
        {'`', -1},
        {'g', -1},
        {'\0', -1},
        {'\xff', -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexDigitValue(c.c), c.value) << int(static_cast<unsigned char>(c.c));
}

TEST(HexDigits, PairReadsOtherCharactersAsZero)
{
    EXPECT_EQ(HexPairOrZero('0', 'a'), 0x0A);
    EXPECT_EQ(HexPairOrZero('F', 'f'), 0xFF);
    EXPECT_EQ(HexPairOrZero('z', '7'), 0x07);
    EXPECT_EQ(HexPairOrZero('7', 'g'), 0x70);
    EXPECT_EQ(HexPairOrZero('\xff', '\xff'), 0x00);
}

} // namespace
