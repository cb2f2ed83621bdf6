// The price-link login's field scrambler: a short text field XORed byte by
// byte with a key that rolls with every scrambled byte and its position, so
// each output byte depends on all the bytes before it. The price server
// undoes it with the same seed (core/Proofconst.h).
#pragma once

#include <cstdint>

// Scrambles at most `count` bytes of `in` into `out`, stopping after the
// input's terminating zero (which is written scrambled). Only the low 8 bits
// of `seed` count. Returns the number of bytes written.
int XorEncodeField(uint8_t* out, const char* in, int count, int seed);
