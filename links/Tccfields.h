// Field helpers shared by the trade link's message handlers.
#pragma once

#include <openssl/crypto.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/Msgdata.h"

namespace qm::tcc {

// A text field of a received body into a zeroed buffer of N + 1 bytes: at
// most N bytes, always terminated; a missing or longer field leaves it empty.
template <size_t Size> void GetText(const TMsgData& body, uint16_t tag, char (&text)[Size])
{
    std::memset(text, 0, Size);
    if (body.GetBytes(tag, text, Size - 1) != 0)
        std::memset(text, 0, Size);
}

// A text field into a record's fixed field of N bytes: zero-padded, not
// terminated when full; a missing or longer field leaves it empty.
template <size_t Size> void GetFixed(const TMsgData& body, uint16_t tag, char (&field)[Size])
{
    std::memset(field, 0, Size);
    if (body.GetBytes(tag, field, Size) != 0)
        std::memset(field, 0, Size);
}

// A time the server sends as a double (seconds, with fractions) in whole
// seconds; 0 for a value no 32-bit time holds (out of range or not a number).
inline int32_t WholeSeconds(double seconds)
{
    if (!(seconds > INT32_MIN - 1.0 && seconds < INT32_MAX + 1.0))
        return 0;
    return static_cast<int32_t>(seconds);
}

template <size_t Size> void Wipe(char (&text)[Size])
{
    OPENSSL_cleanse(text, Size);
}

} // namespace qm::tcc
