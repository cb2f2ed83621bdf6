// TMsgData: the body of every message exchanged with servers, relay peers and
// local programs. A message is a flat run of tagged fields with no header and
// no end mark, in one of two encodings:
//   binary: {uint16 tag, uint16 length, length bytes}, little-endian, packed;
//   text:   marker, decimal tag, separator, decimal length, separator, bytes
//           (tag 12 with "hello" and the defaults is "&12,5,hello").
// The same tag may repeat (groups, arrays); readers find fields by tag, by
// occurrence or by walking them in order.
//
// Reading never looks past the message: a truncated or malformed field is
// simply not found. A record reads the message it holds: the bytes written
// into it, or, for a wrapped record nothing was written into, the caller's
// bytes, which change only through its puts. A record asked for several
// binary fields indexes where its fields start, so reading a whole record
// walks the message once, not once a field. A read may fill that index, so
// one thread at a time reads a record.
#pragma once

#include <cstdint>

class TMsgData {
  public:
    enum : uint8_t { kBinary = 0, kText = 1 };

    static constexpr uint32_t kDefaultCapacity = 1024;
    static constexpr uint32_t kHeaderSize = 4;        // binary field header
    static constexpr uint32_t kMaxBinaryData = 65535; // what the 16-bit length can say
    static constexpr uint32_t kMaxTextData = 5000;    // longer text data is cut
    static constexpr uint32_t kMaxStringText = 4999;  // PutString in the text encoding
    static constexpr uint32_t kMaxNumberText = 100;   // value conversions read at most this
    static constexpr char kDefaultMarker = '&';
    static constexpr char kDefaultSeparator = ',';

    // Owned 1024-byte buffer, binary encoding.
    TMsgData();
    // Owned 1024-byte buffer in the given encoding.
    explicit TMsgData(uint8_t encoding);
    // Reader or writer over caller bytes; the record never frees them.
    TMsgData(void* data, uint32_t length);
    TMsgData(uint8_t encoding, void* data, uint32_t length);
    // Reader over caller bytes that must not change: every put fails.
    TMsgData(const void* data, uint32_t length);
    TMsgData(uint8_t encoding, const void* data, uint32_t length);
    ~TMsgData();

    TMsgData(const TMsgData&) = delete;
    TMsgData& operator=(const TMsgData&) = delete;

    void InitDefaults();
    void SetSeparators(char marker, char separator);

    uint8_t* Buffer() { return buffer_; }
    const uint8_t* Buffer() const { return buffer_; }
    uint32_t Size() const { return size_; }
    uint32_t WritePos() const { return writePos_; }
    uint8_t Encoding() const { return encoding_; }
    char Marker() const { return marker_; }
    char Separator() const { return separator_; }

    // ---- Writing: 0, or -1 when the field does not fit (nothing written). ----
    int PutBinary(uint16_t tag, const void* data, uint32_t length);
    // Cuts the data to 5000 bytes and writes exactly the bytes it declares.
    int PutText(uint16_t tag, const void* data, uint32_t length);
    int PutField(uint16_t tag, const void* data, uint32_t length);

    int PutUInt8(uint16_t tag, uint8_t value);
    int PutInt8(uint16_t tag, int8_t value);
    int PutInt16(uint16_t tag, int16_t value);
    int PutUInt16(uint16_t tag, uint16_t value);
    int PutInt32(uint16_t tag, int32_t value);
    int PutUInt32(uint16_t tag, uint32_t value);
    int PutLong(uint16_t tag, int32_t value);
    int PutInt64(uint16_t tag, int64_t value);
    int PutDouble(uint16_t tag, double value);
    // Binary: the given bytes. Text: up to the first NUL within the length, at
    // most 4999 characters.
    int PutString(uint16_t tag, const char* text, uint32_t length);

    // ---- Binary fields (these ignore the encoding). ----
    static uint32_t FieldSize(const uint8_t* field);
    const uint8_t* FirstField() const;
    const uint8_t* NextField(const uint8_t* field) const;
    // Data of the n-th (0-based) field with the tag, or nullptr.
    const uint8_t* FindNthField(uint16_t tag, int n, uint32_t* length) const;
    const uint8_t* FindField(uint16_t tag, uint32_t* length) const { return FindNthField(tag, 0, length); }
    // Copies the field and zero-fills the rest; -1 when absent or longer than size.
    int GetBinaryBytes(uint16_t tag, void* dest, uint32_t size) const
    {
        return GetNthBytes(tag, 0, dest, size);
    }
    int GetNthBytes(uint16_t tag, int n, void* dest, uint32_t size) const;
    int GetNthField(uint16_t tag, int n, void* dest, uint32_t size) const
    {
        return GetNthBytes(tag, n, dest, size);
    }
    // Copies only a field of exactly size bytes; -1 otherwise.
    int GetBinaryExact(uint16_t tag, void* dest, uint32_t size) const;
    // Sign-extended value of a 1-, 2- or 4-byte field (and 8 for the 64-bit form); 0 otherwise.
    int32_t GetAnyInt(uint16_t tag) const;
    int64_t GetAnyInt64(uint16_t tag) const;
    // A shorter field is zero-extended; a longer one fails with -1.
    int GetNthInt8(uint16_t tag, int n, int8_t* dest) const { return GetNthBytes(tag, n, dest, 1); }
    int GetNthInt16(uint16_t tag, int n, int16_t* dest) const { return GetNthBytes(tag, n, dest, 2); }
    int GetNthInt32(uint16_t tag, int n, int32_t* dest) const { return GetNthBytes(tag, n, dest, 4); }
    int GetNthUInt32(uint16_t tag, int n, uint32_t* dest) const { return GetNthBytes(tag, n, dest, 4); }
    int GetNthInt64(uint16_t tag, int n, int64_t* dest) const { return GetNthBytes(tag, n, dest, 8); }

    // ---- Text fields. ----
    // The position after the next `ch` within *remaining bytes (reduced), or nullptr.
    static const uint8_t* SkipToChar(const uint8_t* pos, uint32_t* remaining, char ch);
    // Parses the next field from pos: its data pointer (nullptr when there is
    // no well-formed complete field), tag and length; *remaining becomes the
    // count after the second separator. The tag must be decimal and at most
    // 65535, the length decimal and at most 5000.
    const uint8_t* ParseTextField(const uint8_t* pos, uint32_t* remaining, uint16_t* tag,
                                  uint32_t* length) const;
    // Parses one field and copies it as text (see CopyText); the position after
    // the field, or nullptr.
    const uint8_t* ParseTextFieldCopy(const uint8_t* pos, uint32_t* remaining, uint16_t* tag, void* dest,
                                      uint32_t size) const;
    // Copies the first field with the tag, cut to size without error; -1 when absent.
    int GetTextBytes(uint16_t tag, void* dest, uint32_t size) const;
    int32_t GetTextInt(uint16_t tag) const;
    int64_t GetTextInt64(uint16_t tag) const;
    // Value stored in a destination of 1, 2, 4 or 8 bytes; -1 when absent.
    int GetTextIntN(uint16_t tag, void* dest, uint32_t size) const;
    int GetTextUIntN(uint16_t tag, void* dest, uint32_t size) const;
    // A float (size 4) or double (size 8); -1 when absent.
    int GetTextReal(uint16_t tag, void* dest, uint32_t size) const;

    // ---- By the encoding. ----
    int GetBytes(uint16_t tag, void* dest, uint32_t size) const;
    int GetIntN(uint16_t tag, void* dest, uint32_t size) const;
    int GetUIntN(uint16_t tag, void* dest, uint32_t size) const;
    int GetRealN(uint16_t tag, void* dest, uint32_t size) const;
    int32_t IntValue(uint16_t tag) const;
    int64_t Int64Value(uint16_t tag) const;

    // 0, or -1 when absent or (binary) of another width.
    int GetInt8(uint16_t tag, int8_t* dest) const { return GetIntN(tag, dest, 1); }
    int GetUInt8(uint16_t tag, uint8_t* dest) const { return GetUIntN(tag, dest, 1); }
    int GetInt16(uint16_t tag, int16_t* dest) const { return GetIntN(tag, dest, 2); }
    int GetUInt16(uint16_t tag, uint16_t* dest) const { return GetUIntN(tag, dest, 2); }
    int GetInt32(uint16_t tag, int32_t* dest) const { return GetIntN(tag, dest, 4); }
    int GetUInt32(uint16_t tag, uint32_t* dest) const { return GetUIntN(tag, dest, 4); }
    int GetLong(uint16_t tag, int32_t* dest) const { return GetIntN(tag, dest, 4); }
    int GetULong(uint16_t tag, uint32_t* dest) const { return GetUIntN(tag, dest, 4); }
    int GetInt64(uint16_t tag, int64_t* dest) const { return GetIntN(tag, dest, 8); }
    int GetFloat(uint16_t tag, float* dest) const { return GetRealN(tag, dest, 4); }
    int GetDouble(uint16_t tag, double* dest) const { return GetRealN(tag, dest, 8); }
    // Always 0; an absent field gives 0.
    int GetShortValue(uint16_t tag, int16_t* dest) const;
    int GetIntValue(uint16_t tag, int32_t* dest) const;
    int GetInt64Value(uint16_t tag, int64_t* dest) const;

    // ---- Sequential reading: each read consumes one field that must carry the
    // tag; on a mismatch or an incomplete field the position stays. ----
    const uint8_t* ReadBinaryField(uint16_t tag, uint32_t* length, uint32_t* position) const;
    const uint8_t* ReadTextField(uint16_t tag, uint32_t* length, uint32_t* position) const;
    const uint8_t* ReadField(uint16_t tag, uint32_t* length, uint32_t* position) const;
    int ReadBinaryUInt8(uint16_t tag, uint8_t* dest, uint32_t* position) const;
    int ReadBinaryUInt16(uint16_t tag, uint16_t* dest, uint32_t* position) const;
    // -1 when missing, -2 when the text has 100 characters or more.
    int ReadTextUInt8(uint16_t tag, uint8_t* dest, uint32_t* position) const;
    int ReadTextUInt16(uint16_t tag, uint16_t* dest, uint32_t* position) const;
    int ReadUInt8(uint16_t tag, uint8_t* dest, uint32_t* position) const;
    int ReadUInt16(uint16_t tag, uint16_t* dest, uint32_t* position) const;

  private:
    void InitOwned(uint8_t encoding);
    void InitWrapped(uint8_t encoding, uint8_t* data, uint32_t length, bool writable);
    // The message a reader sees: what was written, else the wrapped bytes.
    uint32_t ReadEnd() const { return (writePos_ > 0 || ownsBuffer_) ? writePos_ : size_; }
    bool Fits(uint64_t bytes) const { return writable_ && writePos_ + bytes <= size_; }
    template <typename T> int PutNumber(uint16_t tag, T value);
    // The field's text, at most 100 characters, NUL-terminated; false when absent.
    bool TextNumber(uint16_t tag, char (&text)[kMaxNumberText + 1]) const;
    // A field of exactly `width` bytes at the position, which then moves behind it.
    const uint8_t* ReadBinaryExact(uint16_t tag, uint32_t width, uint32_t* position) const;
    int ReadTextNumber(uint16_t tag, uint32_t* value, uint32_t* position) const;
    // Where the fields of a message start, by tag: a table of first fields by
    // tag (open addressing) and a chain of the later fields of each tag. It
    // lives in the record, filled only when used: a message of more fields
    // than it holds is scanned instead.
    struct FieldIndex {
        static constexpr uint32_t kMaxFields = 64;
        static constexpr uint32_t kSlots = 128; // at most half full
        static constexpr uint8_t kNone = 0xFF;

        bool built = false;
        bool complete = false;
        uint32_t end = 0; // the message's read end when it was built
        // First field of a tag, kNone for an empty slot (not named `slots`:
        // the window units' Qt headers make that word a keyword).
        uint8_t firstOfTag[kSlots];
        uint8_t next[kMaxFields]; // next field of the same tag, or kNone
        uint16_t tags[kMaxFields];
        uint32_t starts[kMaxFields]; // offset of the field's header

        void Build(const uint8_t* buffer, uint32_t messageEnd);
        // The offset of the n-th field with the tag, or -1.
        int64_t Find(uint16_t tag, int n) const;
    };
    // The index of the message up to `end`, once enough look-ups asked for
    // one; nullptr while the fields are scanned.
    const FieldIndex* IndexFor(uint32_t end) const;
    const uint8_t* ScanNthField(uint16_t tag, int n, uint32_t end, uint32_t* length) const;

    uint8_t* buffer_ = nullptr;
    uint32_t size_ = 0;
    uint32_t writePos_ = 0;
    uint8_t ownsBuffer_ = 0;
    uint8_t encoding_ = kBinary;
    char marker_ = kDefaultMarker;
    char separator_ = kDefaultSeparator;
    bool writable_ = true;
    mutable uint8_t lookups_ = 0; // binary look-ups since the message last grew
    mutable FieldIndex index_;
};
