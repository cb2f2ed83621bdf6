/*
 * Checks the scrambler against an inverse written here and against bytes worked out by hand,
 * including where it stops and how the seed is cut.
 */
#include "core/Xorfield.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The price server's side: the inverse, key rolled from the received bytes.
std::string Unscramble(const uint8_t* bytes, int count, int seed)
{
    std::string text;
    uint8_t key = static_cast<uint8_t>(seed);
    for (int i = 0; i < count; ++i) {
        const auto c = static_cast<char>(bytes[i] ^ key);
        // Rolls the key from the received byte, not the decoded one, exactly as the encoder does
        // from its output.
        key = static_cast<uint8_t>(bytes[i] ^ static_cast<uint8_t>(seed + i));
        if (c == 0)
            break;
        text += c;
    }
    return text;
}

TEST(XorEncodeField, WritesUpToTheScrambledTerminatorOrTheCount)
{
    const struct {
        const char* in;
        int count;
        // Counts the terminator when it fits: "ABC" gives 4. A text of 16 characters or more fills
        // the count and has no terminator.
        int written;
    } cases[] = {{"", 16, 1}, {"ABC", 16, 4}, {"ABCDEFGHIJKLMNOPQRS", 16, 16}, {"ABCDEFGHIJKLMNOP", 16, 16}};
    for (const auto& c : cases) {
        uint8_t out[32] = {};
        // Encoding with 0x1A7 and decoding with 0xA7 shows that only the seed's low byte matters.
        EXPECT_EQ(XorEncodeField(out, c.in, c.count, 0x1A7), c.written) << c.in;
        EXPECT_EQ(Unscramble(out, c.written, 0xA7), std::string(c.in).substr(0, 16)) << c.in;
    }
}

TEST(XorEncodeField, MatchesBytesWorkedByHand)
{
    // seed 0x10: 'A'^0x10 = 0x51; key 0x51^0x10 = 0x41; 'B'^0x41 = 0x03;
    // key 0x03^0x11 = 0x12; 0^0x12 = 0x12.
    uint8_t out[4] = {};
    ASSERT_EQ(XorEncodeField(out, "AB", 16, 0x10), 3);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{0x51, 0x03, 0x12}));
    uint8_t empty = 0;
    ASSERT_EQ(XorEncodeField(&empty, "", 16, 0x5C), 1);
    EXPECT_EQ(empty, 0x5C);
}

TEST(XorEncodeField, SharedBeginningsScrambleAlike)
{
    uint8_t a[16] = {};
    uint8_t b[16] = {};
    XorEncodeField(a, "USER01", 16, 7);
    XorEncodeField(b, "USER02", 16, 7);
    // "USER0" gives the same five bytes; the sixth differs because the same key meets '1' and '2'.
    EXPECT_EQ(std::memcmp(a, b, 5), 0);
    EXPECT_NE(a[5], b[5]);
}

} // namespace
