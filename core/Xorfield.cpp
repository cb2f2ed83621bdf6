/*
 * Scrambles a text field in one pass, deriving each next key byte from the scrambled byte just
 * written.
 */
#include "core/Xorfield.h"

int XorEncodeField(uint8_t* out, const char* in, int count, int seed)
{
    const auto seedByte = static_cast<uint8_t>(seed);
    uint8_t key = seedByte;
    int i = 0;
    while (i < count) {
        const auto c = static_cast<uint8_t>(in[i]);
        out[i] = static_cast<uint8_t>(c ^ key);
        key = static_cast<uint8_t>(out[i] ^ static_cast<uint8_t>(seedByte + i));
        ++i;
        // Tests the plain byte, because a scrambled byte can be zero anywhere.
        if (c == 0)
            break;
    }
    return i;
}
