// The text the broker's data pages zip: a first line "length:status:x:"
// whose length counts the whole text and whose status is 0, then one record
// of comma-separated fields per line, the first right after the header. The
// trade blotter and the clear-trade downloads read their records with these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct TAccOrder;

// Bounds of a page: some hundred thousand records.
constexpr size_t kMaxDataPageZipped = 64 * 1024 * 1024;
constexpr size_t kMaxDataPageText = 256 * 1024 * 1024;

// The record lines after an accepted header; false when the header is refused.
bool DownloadRecordLines(std::string_view text, std::vector<std::string_view>& lines);

// The first `count` comma-separated fields of `line`; false when it has fewer.
bool SplitDownloadFields(std::string_view line, std::string_view* fields, int count);

int32_t DownloadInt(std::string_view field);
// A finite decimal number; anything else reads as 0.
double DownloadReal(std::string_view field);
// A decimal number truncated to a 64-bit int; out of range reads as 0.
int64_t DownloadWhole(std::string_view field);
char DownloadFirstChar(std::string_view field);
uint8_t DownloadByte(std::string_view field);
// Copies at most `size` characters; the rest of `out` stays as it was.
void DownloadText(std::string_view field, char* out, size_t size);

template <size_t N> void DownloadText(std::string_view field, char (&out)[N])
{
    DownloadText(field, out, N);
}

// An order's number, outside number, product, side, quantity and price, in
// this order in the six fields from `f` on both pages.
void DownloadOrderHead(const std::string_view* f, TAccOrder& order);

// The page's records, each made by make(fields) from the first kFields
// fields of its line; the records end at a line with fewer. False when the
// header is refused.
template <int kFields, typename Record, typename Make>
bool ParseDownloadRecords(std::string_view text, std::vector<Record>& records, Make make)
{
    records.clear();
    std::vector<std::string_view> lines;
    if (!DownloadRecordLines(text, lines))
        return false;
    for (std::string_view line : lines) {
        std::string_view fields[kFields];
        if (!SplitDownloadFields(line, fields, kFields))
            break;
        records.push_back(make(fields));
    }
    return true;
}
