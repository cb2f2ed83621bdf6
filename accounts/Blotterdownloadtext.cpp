/*
 * Turns the unzipped text of a data page into lines, fields and values. DownloadRecordLines checks
 * the header and cuts the lines, SplitDownloadFields cuts a line, and the small readers convert
 * single fields, giving 0 for what they cannot read. Lines and fields are views into the caller's
 * text, which must outlive them.
 */
#include "accounts/Blotterdownloadtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/Textfield.h"
#include "links/Clientacc.h"

bool DownloadRecordLines(std::string_view text, std::vector<std::string_view>& lines)
{
    lines.clear();
    std::string_view rest = text, length, status, unused;
    if (!qm::TakeField(rest, ':', length) || !qm::TakeField(rest, ':', status) ||
        !qm::TakeField(rest, ':', unused))
        return false;
    size_t announced = 0;
    const auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), announced);
    // The length must be digits throughout and equal the size of the whole text, header included,
    // so a truncated page is refused.
    if (error != std::errc() || end != length.data() + length.size() || announced != text.size() ||
        status != "0")
        return false;
    bool first = true;
    while (!rest.empty()) {
        const size_t newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
        // The first record also ends at a further ':'; later lines keep theirs.
        if (first)
            line = line.substr(0, line.find(':'));
        first = false;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // An empty line is kept, and as a record with too few fields it ends the reading.
        lines.push_back(line);
    }
    return true;
}

bool SplitDownloadFields(std::string_view line, std::string_view* fields, int count)
{
    for (int i = 0; i < count - 1; ++i)
        if (!qm::TakeField(line, ',', fields[i]))
            return false;
    // The last field needs no comma after it, and further fields are ignored: "a,b,c,d" with count
    // 3 gives a, b and c.
    fields[count - 1] = line.substr(0, line.find(','));
    return true;
}

int32_t DownloadInt(std::string_view field)
{
    // from_chars leaves the 0 in place for empty, non-numeric or overflowing input, and stops at
    // the first other character: "12.5" gives 12.
    int32_t value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value);
    return value;
}

double DownloadReal(std::string_view field)
{
    // strtod needs a terminator, which a view lacks; the copy keeps at most 63 characters.
    char text[64] = {};
    std::memcpy(text, field.data(), std::min(field.size(), sizeof text - 1));
    const double value = std::strtod(text, nullptr);
    return std::isfinite(value) ? value : 0;
}

int64_t DownloadWhole(std::string_view field)
{
    const double value = std::trunc(DownloadReal(field));
    // The limit lies just below 2^63, about 9.22e18, so the cast cannot overflow.
    return std::fabs(value) < 9.2e18 ? static_cast<int64_t>(value) : 0;
}

char DownloadFirstChar(std::string_view field)
{
    return field.empty() ? '\0' : field.front();
}

uint8_t DownloadByte(std::string_view field)
{
    // Keeps the low 8 bits: "300" gives 44.
    return static_cast<uint8_t>(DownloadInt(field));
}

void DownloadText(std::string_view field, char* out, size_t size)
{
    std::memcpy(out, field.data(), std::min(field.size(), size));
}

void DownloadOrderHead(const std::string_view* f, TAccOrder& order)
{
    order.OrderNo = DownloadInt(f[0]);
    order.ExtOrderNo = DownloadWhole(f[1]);
    order.BuySell = DownloadFirstChar(f[3]);
    DownloadText(f[2], order.ProdCode);
    order.Qty = DownloadInt(f[4]);
    order.Price = DownloadInt(f[5]);
}
