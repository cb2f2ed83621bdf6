// Reads one named entry out of a zip archive held in memory: the broker's
// data pages answer with a zipped text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The entry's text, at most `maxSize` bytes; false when the archive cannot be
// read, has no such entry, or the entry is larger, damaged or encrypted.
bool UnzipNamedEntry(std::string_view archive, const char* name, std::string& text, size_t maxSize);
