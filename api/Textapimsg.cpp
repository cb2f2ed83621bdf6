/*
 * Writes and reads comma-separated text lines in a buffer that the caller owns. Each writer turns
 * its value into text and passes it on to Append, which finds the end of the text by its zero byte
 * and cuts what does not fit, so Clear comes before the first field. The readers share one cursor:
 * SeekField sets it from the start of the line, ReadField copies a field and moves it on, and the
 * Get methods convert that copy.
 */
#include "api/Textapimsg.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool EndsLine(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

void TTextAPIMsg::Clear()
{
    // A reader has no output buffer, so the writer methods do nothing on it.
    if (out_ != nullptr && size_ > 0)
        std::memset(out_, 0, static_cast<size_t>(size_));
}

int32_t TTextAPIMsg::TextLength() const
{
    if (out_ == nullptr || size_ <= 0)
        return 0;
    return static_cast<int32_t>(strnlen(out_, static_cast<size_t>(size_)));
}

void TTextAPIMsg::Append(const char* text, int32_t length)
{
    if (out_ == nullptr || size_ <= 0)
        return;
    int32_t used = TextLength();
    // One byte stays reserved for the terminator: a buffer of 8 holding 5 characters has room for
    // 2 more.
    int32_t room = size_ - 1 - used;
    int32_t count = std::clamp(length, 0, std::max(room, 0));
    std::memcpy(out_ + used, text, static_cast<size_t>(count));
    out_[used + count] = '\0';
}

void TTextAPIMsg::AddField(const char* text)
{
    // The comma depends only on text being there already, so a new message needs Clear first;
    // after EndLine the next field would begin with a comma.
    if (TextLength() > 0)
        Append(",", 1);
    Append(text, static_cast<int32_t>(std::strlen(text)));
}

void TTextAPIMsg::AddInt(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%" PRId32, value);
    AddField(text);
}

void TTextAPIMsg::AddInt64(int64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    AddField(text);
}

void TTextAPIMsg::AddDouble(double value)
{
    char text[40];
    // 15 significant digits keep binary rounding noise out of the text: 0.1 is written as 0.1.
    std::snprintf(text, sizeof text, "%.15g", value);
    AddField(text);
}

void TTextAPIMsg::AddChar(char value)
{
    const char text[2] = {value, '\0'};
    AddField(text);
}

void TTextAPIMsg::AddText(const char* text, int32_t maxLength)
{
    // A null text or a negative width gives an empty field.
    std::string_view field(text, text ? strnlen(text, static_cast<size_t>(std::max(maxLength, 0))) : 0);
    if (TextLength() > 0)
        Append(",", 1);
    Append(field.data(), static_cast<int32_t>(field.size()));
}

void TTextAPIMsg::AddFreeText(const char* text, int32_t maxLength)
{
    std::string field(text, text ? strnlen(text, static_cast<size_t>(std::max(maxLength, 0))) : 0);
    std::replace_if(
        field.begin(), field.end(), [](char c) { return c == ',' || EndsLine(c); }, ' ');
    AddText(field.c_str(), static_cast<int32_t>(field.size()));
}

void TTextAPIMsg::AddPrice(int32_t value, int8_t decimals)
{
    AddDouble(static_cast<double>(value) / std::pow(10.0, decimals));
}

void TTextAPIMsg::EndLine()
{
    Append("\r\n", 2);
}

int TTextAPIMsg::SeekField(int n)
{
    if (n <= 0) {
        cursor_ = 0;
        return 0;
    }
    // Counts commas: SeekField(2) on "3121,0,ACC2" puts the cursor at index 7, the "A". On failure
    // the cursor stays where it was.
    int found = 0;
    for (int32_t i = 0; i < size_ && !EndsLine(in_[i]); ++i) {
        if (in_[i] != ',')
            continue;
        if (++found == n) {
            cursor_ = i + 1;
            return 0;
        }
    }
    return -1;
}

int TTextAPIMsg::ReadField(char* out, int32_t size)
{
    int32_t end = cursor_;
    while (end < size_ && in_[end] != ',' && !EndsLine(in_[end]))
        ++end;
    // Without a separator the field may still grow ("DEM" of "DEMO1"), so the cursor stays and the
    // field can be read again later.
    if (end >= size_)
        return -1;
    if (size > 0) {
        int32_t count = std::min(end - cursor_, size - 1);
        std::memcpy(out, in_ + cursor_, static_cast<size_t>(count));
        out[count] = '\0';
    }
    cursor_ = in_[end] == ',' ? end + 1 : end;
    return 0;
}

int32_t ParseApiInt(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Stops long digit runs before they overflow 64 bits, yet lets 2147483648 through, because
        // with a minus sign it is the smallest 32-bit value. Without the sign it is refused below.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            return 0;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(value);
}

int TTextAPIMsg::GetInt(int32_t& out)
{
    char field[kNumberScratch];
    if (ReadField(field, sizeof field) != 0)
        return -1;
    out = ParseApiInt(field);
    return 0;
}

int TTextAPIMsg::GetByte(uint8_t& out)
{
    int32_t value = 0;
    if (GetInt(value) != 0)
        return -1;
    // Keeps the low eight bits only: 300 becomes 44.
    out = static_cast<uint8_t>(value);
    return 0;
}

int TTextAPIMsg::GetChar(char& out)
{
    char field[2];
    if (ReadField(field, sizeof field) != 0)
        return -1;
    out = field[0];
    return 0;
}

int TTextAPIMsg::GetText(char* out, int32_t n)
{
    // One byte more than n, so that the terminator ReadField writes does not cost the last
    // character of a full field.
    std::vector<char> field(static_cast<size_t>(std::max(n, 0)) + 1);
    if (ReadField(field.data(), n + 1) != 0)
        return -1;
    std::memset(out, 0, static_cast<size_t>(n));
    std::memcpy(out, field.data(), strnlen(field.data(), static_cast<size_t>(n)));
    return 0;
}

int32_t TTextAPIMsg::LineLength(bool* complete) const
{
    const void* lf = std::memchr(in_, '\n', static_cast<size_t>(std::max(size_, 0)));
    *complete = lf != nullptr;
    return lf ? static_cast<int32_t>(static_cast<const char*>(lf) - in_) + 1 : size_;
}
