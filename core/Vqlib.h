// Text helpers for the fixed-size, NUL-terminated buffers that records and
// wire fields use.
#pragma once

#include <cstddef>

// Index of the first `ch` in the text, -1 when it does not occur.
int FindCharIndex(const char* text, char ch);

// Copies the text up to the first delimiter (or all of it) into the buffer,
// cut to size - 1 characters and terminated. Returns the position after the
// delimiter, or nullptr when the text held none (or is missing: then the
// buffer is empty).
const char* NextToken(const char* text, char delimiter, char* buffer, size_t size);

// Upper-cases a to z in place, within the length and up to the first NUL;
// other bytes, those above 127 included, stay as they are.
void UpperCaseAscii(char* buffer, size_t length);

// Replaces trailing blanks, tabs, CRs and LFs with NUL, looking at no more
// than the first `length` bytes.
void TrimRightN(char* buffer, size_t length);
void TrimRight(char* buffer);
