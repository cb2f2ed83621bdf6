// One line of the Trader API's text protocol: comma-separated fields ending
// in CR LF (a bare LF ends a line too), no quoting. `TTextAPIMsg` is a cursor
// over a caller-owned buffer: writers append fields to a zero-terminated text,
// readers walk the received bytes field by field. It owns nothing.
#pragma once

#include <cstdint>

class TTextAPIMsg {
  public:
    // The buffer that senders fill, one message at a time.
    static constexpr int32_t kWriteBufferSize = 10000;
    // A field read as a number is at most this long.
    static constexpr int32_t kNumberScratch = 10000;

    // A writer (and reader) over `size` bytes of `buffer`.
    TTextAPIMsg(char* buffer, int32_t size) : in_(buffer), out_(buffer), size_(size) {}
    // A reader over `length` received bytes.
    TTextAPIMsg(const char* received, int32_t length) : in_(received), size_(length) {}

    // Writer. The text never runs past the buffer: what does not fit is cut.
    void Clear();
    void AddField(const char* text);
    void AddInt(int32_t value);
    void AddInt64(int64_t value);
    void AddDouble(double value);
    // A zero character gives an empty field.
    void AddChar(char value);
    // At most `maxLength` characters, up to the first zero byte.
    void AddText(const char* text, int32_t maxLength);
    // A free text of a reply: "," and line breaks become spaces, so the text
    // stays one field of one line.
    void AddFreeText(const char* text, int32_t maxLength);
    // The scaled integer as value / 10^decimals.
    void AddPrice(int32_t value, int8_t decimals);
    void EndLine();
    const char* Text() const { return in_; }
    // Bytes of the text written so far.
    int32_t TextLength() const;

    // Reader. Results: 0, or -1 when the field runs into the end of the
    // received bytes (the line is not complete yet).
    // Puts the cursor behind the n-th "," of the line; -1 when the line has fewer.
    int SeekField(int n);
    // The field at the cursor, cut to size-1 characters and zero-terminated.
    // The cursor moves behind its ","; at the end of the line it stays on the
    // CR or LF, so that every later field reads empty.
    int ReadField(char* out, int32_t size);
    // Leading blanks, a sign and digits; a field that is no number, or one
    // beyond 32 bits, reads as 0.
    int GetInt(int32_t& out);
    int GetByte(uint8_t& out);
    // The first character; 0 for an empty field.
    int GetChar(char& out);
    // A fixed-size character field of n: zero-filled behind the text, and
    // without a terminator when the text fills it.
    int GetText(char* out, int32_t n);
    // Through the first LF (complete), or every received byte when none came yet.
    int32_t LineLength(bool* complete) const;
    int32_t Cursor() const { return cursor_; }

  private:
    void Append(const char* text, int32_t length);

    const char* in_;
    char* out_ = nullptr;
    int32_t size_;
    int32_t cursor_ = 0;
};

// The decimal value of a number field as GetInt reads it.
int32_t ParseApiInt(const char* text);
