/*
 * Splits, upper-cases and trims NUL-terminated text in the caller's buffers, without allocating.
 * NextToken is called again with the pointer it returned until that is null.
 */
#include "core/Vqlib.h"

#include <cstring>

namespace {

bool IsTrailingSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

int FindCharIndex(const char* text, char ch)
{
    const char* hit = std::strchr(text, ch);
    // strchr also finds the terminator; a NUL "character" never occurs in the text.
    return hit && ch != 0 ? static_cast<int>(hit - text) : -1;
}

const char* NextToken(const char* text, char delimiter, char* buffer, size_t size)
{
    // Emptied before the null check, so missing text cannot leave an old token behind.
    if (size > 0)
        buffer[0] = 0;
    if (!text)
        return nullptr;
    const int index = FindCharIndex(text, delimiter);
    const size_t tokenLength = index >= 0 ? static_cast<size_t>(index) : std::strlen(text);
    if (size > 0) {
        // Leaves room for the terminator: "abcdef" into 4 bytes copies 3. The returned position
        // still skips the whole token.
        const size_t n = tokenLength < size - 1 ? tokenLength : size - 1;
        std::memcpy(buffer, text, n);
        buffer[n] = 0;
    }
    return index >= 0 ? text + index + 1 : nullptr;
}

void UpperCaseAscii(char* buffer, size_t length)
{
    for (size_t i = 0; i < length && buffer[i] != 0; ++i) {
        if (buffer[i] >= 'a' && buffer[i] <= 'z')
            buffer[i] = static_cast<char>(buffer[i] - 'a' + 'A');
    }
}

void TrimRightN(char* buffer, size_t length)
{
    // strnlen keeps the scan inside the length even when the buffer has no terminator.
    for (size_t n = strnlen(buffer, length); n > 0 && IsTrailingSpace(buffer[n - 1]); --n)
        buffer[n - 1] = 0;
}

void TrimRight(char* buffer)
{
    TrimRightN(buffer, std::strlen(buffer));
}
