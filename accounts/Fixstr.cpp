#include "accounts/Fixstr.h"

#include <cstring>

namespace {

// Called for every visible row of every grid: static storage, no allocation.
char fixStr40Buffer[41];
char fixStr16Buffer[17];

template <size_t N> const char* CopyField(char (&buffer)[N + 1], const char* field)
{
    const size_t length = field == nullptr ? 0 : strnlen(field, N);
    if (length > 0)
        std::memcpy(buffer, field, length);
    buffer[length] = '\0';
    return buffer;
}

} // namespace

const char* FixStr16(const char* field16)
{
    return CopyField<16>(fixStr16Buffer, field16);
}

const char* FixStr40(const char* field40)
{
    return CopyField<40>(fixStr40Buffer, field40);
}
