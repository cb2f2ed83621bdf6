/*
 * Turns a page title into a command by reading it once from left to right. NextField cuts one
 * field and moves the shared position on, so the calls in ParseMarketTitle must follow the order
 * of the fields. ReadCodes takes what is left as product codes.
 */
#include "prices/Markettitle.h"

#include "core/Codemask.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kTitleMax = 2000;
constexpr size_t kFieldMax = 99;
constexpr size_t kCodeMax = 16;

// The text up to `delimiter` (or the end), cut to `keep` characters; `at`
// moves past the delimiter.
std::string NextField(const std::string& text, size_t& at, char delimiter, size_t keep)
{
    const size_t end = std::min(text.find(delimiter, at), text.size());
    std::string field = text.substr(at, std::min(end - at, keep));
    // The position stops at the end of the text, so a further read gives an empty field and the
    // loop in ReadCodes ends.
    at = end < text.size() ? end + 1 : end;
    return field;
}

std::vector<std::string> ReadCodes(const std::string& text, size_t at)
{
    std::vector<std::string> codes;
    while (at < text.size()) {
        const std::string given = NextField(text, at, ',', kCodeMax);
        char code[kCodeMax];
        NormalizeProdCode(code, given.c_str());
        // A code of 16 characters may fill the buffer with no terminator, so the length is bounded
        // by the buffer's size.
        std::string normal(code, strnlen(code, sizeof code));
        if (!normal.empty())
            codes.push_back(std::move(normal));
    }
    return codes;
}

} // namespace

TMarketTitleCommand ParseMarketTitle(const std::string& title)
{
    const std::string text = title.substr(0, kTitleMax);
    size_t at = 0;
    NextField(text, at, ':', kFieldMax);
    const std::string source = NextField(text, at, ':', kFieldMax);
    const std::string command = NextField(text, at, ';', kFieldMax);
    TMarketTitleCommand result;
    // The kind is still None here, so a title from another source asks for nothing.
    if (source != "AASTOCKS" && source != "VQ")
        return result;
    if (command == "REPLACE") {
        result.kind = TMarketTitleCommand::Kind::Replace;
        result.listName = NextField(text, at, ':', kFieldMax);
        result.codes = ReadCodes(text, at);
    } else if (command == "INSERT") {
        result.kind = TMarketTitleCommand::Kind::Insert;
        result.codes = ReadCodes(text, at);
    }
    return result;
}
