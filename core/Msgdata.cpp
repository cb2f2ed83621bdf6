/*
 * Writes and reads messages of tagged fields in one byte buffer, either binary (16-bit tag, 16-bit
 * length, data) or text (marker, decimal tag, separator, decimal length, separator, data). The
 * buffer is the object's own or the caller's, and encoding_ picks the branch in methods that serve
 * both forms. Put calls append at writePos_ and leave the message unchanged when they fail. Get
 * calls search for a tag from the start, the binary ones through an index after a few scans. Read
 * calls expect the tag next at a position the caller holds, which moves only on success.
 */
#include "core/Msgdata.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <type_traits>

// PutNumber, SignExtended and StoreWidth copy whole integers with memcpy; on a big-endian host
// their byte order would disagree with StoreU16 and LoadU16.
static_assert(std::endian::native == std::endian::little, "binary fields are copied as little-endian values");

namespace {

// Put together byte by byte, so the field may start at any address; 0x34 0x12 gives 0x1234.
uint16_t LoadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void StoreU16(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Decimal text as the C library's atol reads it (white space, one sign,
// digits up to the first other character, 0 without digits), except that it
// wraps around in the unsigned type instead of overflowing: the text of an
// unsigned value above the signed range reads back to the same bits.
template <typename Unsigned> Unsigned WrappingDecimal(const char* text)
{
    while (IsSpace(*text))
        ++text;
    // The sign is applied at the end: "-5" becomes 0 - 5 in the unsigned type, 4294967291 in 32
    // bits, which casts back to -5.
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    Unsigned value = 0;
    // Digits beyond the range wrap: "4294967295" read in 32 bits is -1 once cast to a signed
    // value.
    for (; *text >= '0' && *text <= '9'; ++text)
        value = static_cast<Unsigned>(value * 10u + static_cast<Unsigned>(*text - '0'));
    return negative ? static_cast<Unsigned>(0u - value) : value;
}

double RealFromText(const char* text)
{
    while (IsSpace(*text))
        ++text;
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped first. It
    // ignores the locale and stops at the first character that does not fit: "1.5x" gives 1.5.
    if (*text == '+')
        ++text;
    double value = 0.0;
    std::from_chars(text, text + std::strlen(text), value); // 0 when there is no number
    return value;
}

// A field's tag or length: plain decimal digits only, at most `limit`. Signs,
// blanks and overlong numbers are what a damaged or hostile peer sends, and
// taking them at face value would make a reader copy outside the message.
bool StrictDecimal(const uint8_t* text, const uint8_t* end, uint32_t limit, uint32_t* value)
{
    // No digits at all means a damaged field, not a zero.
    if (text == end)
        return false;
    uint32_t result = 0;
    for (; text < end; ++text) {
        if (*text < '0' || *text > '9')
            return false;
        result = result * 10 + (*text - '0');
        // Tested after each digit, so result is at most limit before the next multiplication,
        // which cannot overflow while limit * 10 + 9 fits in 32 bits. With a limit of 99, "100"
        // fails at its third digit.
        if (result > limit)
            return false;
    }
    *value = result;
    return true;
}

// Copies field data as text: at most `size` bytes, stopping at a NUL, then
// zero-fills the rest of the destination.
void CopyFieldText(const uint8_t* data, uint32_t length, void* dest, uint32_t size)
{
    auto* out = static_cast<uint8_t*>(dest);
    uint32_t n = 0;
    // Data of size bytes or more fills dest without a closing NUL; a caller that needs one keeps
    // an extra byte for it.
    for (; n < length && n < size && data[n] != 0; ++n)
        out[n] = data[n];
    if (size > n)
        std::memset(out + n, 0, size - n);
}

// size must not exceed 8. 300 (0x12C) stored in one byte leaves 0x2C, which is 44.
void StoreWidth(uint64_t bits, void* dest, uint32_t size)
{
    // Little-endian: the low `size` bytes are the value cut to that width.
    std::memcpy(dest, &bits, size);
}

// A 1-, 2-, 4- or 8-byte field as a signed value; 0 for other lengths.
int64_t SignExtended(const uint8_t* data, uint32_t length)
{
    // The top bit of the field's own width is taken as the sign, whatever type was written: an
    // unsigned 200 in one byte comes back as -56.
    switch (length) {
    case 1:
        return static_cast<int8_t>(data[0]);
    case 2:
        return static_cast<int16_t>(LoadU16(data));
    case 4: {
        int32_t value;
        std::memcpy(&value, data, 4);
        return value;
    }
    case 8: {
        int64_t value;
        std::memcpy(&value, data, 8);
        return value;
    }
    default:
        return 0;
    }
}

bool IsIntWidth(uint32_t size)
{
    return size == 1 || size == 2 || size == 4 || size == 8;
}

} // namespace

TMsgData::TMsgData()
{
    InitOwned(kBinary);
}

TMsgData::TMsgData(uint8_t encoding)
{
    InitOwned(encoding);
}

TMsgData::TMsgData(void* data, uint32_t length)
{
    InitWrapped(kBinary, static_cast<uint8_t*>(data), length, true);
}

TMsgData::TMsgData(uint8_t encoding, void* data, uint32_t length)
{
    InitWrapped(encoding, static_cast<uint8_t*>(data), length, true);
}

// The bytes are only ever read through a read-only record (writable_ false).
TMsgData::TMsgData(const void* data, uint32_t length)
{
    InitWrapped(kBinary, static_cast<uint8_t*>(const_cast<void*>(data)), length, false);
}

TMsgData::TMsgData(uint8_t encoding, const void* data, uint32_t length)
{
    InitWrapped(encoding, static_cast<uint8_t*>(const_cast<void*>(data)), length, false);
}

TMsgData::~TMsgData()
{
    // A wrapped buffer stays the caller's and has to live as long as this object uses it.
    if (ownsBuffer_)
        delete[] buffer_;
}

void TMsgData::InitOwned(uint8_t encoding)
{
    InitDefaults();
    buffer_ = new uint8_t[kDefaultCapacity]();
    size_ = kDefaultCapacity;
    ownsBuffer_ = 1;
    // Set after InitDefaults, which puts the encoding back to binary.
    encoding_ = encoding;
}

void TMsgData::InitWrapped(uint8_t encoding, uint8_t* data, uint32_t length, bool writable)
{
    InitDefaults();
    buffer_ = data;
    // A null buffer counts as empty, whatever length came with it.
    size_ = data ? length : 0;
    writable_ = writable;
    encoding_ = encoding;
}

void TMsgData::InitDefaults()
{
    writePos_ = 0;
    encoding_ = kBinary;
    marker_ = kDefaultMarker;
    separator_ = kDefaultSeparator;
}

// Fields already in the buffer keep the characters they were written with, while ParseTextField
// looks for the current pair, so set it before the first text field is written or read.
void TMsgData::SetSeparators(char marker, char separator)
{
    marker_ = marker;
    separator_ = separator;
}

// ---------------------------------------------------------------- writing

int TMsgData::PutBinary(uint16_t tag, const void* data, uint32_t length)
{
    // All checks come before the first byte is written, so a refused field leaves no trace. An
    // overlong field is refused here, whereas PutText cuts it.
    if (length > kMaxBinaryData || (length > 0 && !data) || !Fits(uint64_t{kHeaderSize} + length))
        return -1;
    uint8_t* field = buffer_ + writePos_;
    StoreU16(field, tag);
    StoreU16(field + 2, static_cast<uint16_t>(length));
    if (length > 0)
        std::memcpy(field + kHeaderSize, data, length);
    writePos_ += kHeaderSize + length;
    // The message has changed, so the count of look-ups scanned before indexing starts again.
    lookups_ = 0;
    return 0;
}

int TMsgData::PutText(uint16_t tag, const void* data, uint32_t length)
{
    // Overlong text is cut and the call still succeeds; the header then carries the cut length.
    if (length > kMaxTextData)
        length = kMaxTextData;
    if (length > 0 && !data)
        return -1;
    // Tag 35 with "ABC" becomes marker, 35, separator, 3, separator, ABC. The longest header has
    // 18 characters: three marks, five digits of tag and ten of length.
    char header[32];
    const int headerLength =
        std::snprintf(header, sizeof header, "%c%u%c%u%c", marker_, static_cast<unsigned>(tag), separator_,
                      static_cast<unsigned>(length), separator_);
    if (headerLength <= 0 || static_cast<size_t>(headerLength) >= sizeof header)
        return -1;
    if (!Fits(uint64_t(headerLength) + length))
        return -1;
    // Exactly the declared bytes follow the header, NULs included: a reader
    // that trusts the length must land on the next field.
    std::memcpy(buffer_ + writePos_, header, headerLength);
    if (length > 0)
        std::memcpy(buffer_ + writePos_ + headerLength, data, length);
    writePos_ += headerLength + length;
    lookups_ = 0;
    return 0;
}

int TMsgData::PutField(uint16_t tag, const void* data, uint32_t length)
{
    return encoding_ == kText ? PutText(tag, data, length) : PutBinary(tag, data, length);
}

// The C++ type fixes the width of a binary field: PutInt16 writes two bytes, PutDouble eight.
// GetBinaryExact and ReadBinaryExact find the field only when asked for that same width.
template <typename T> int TMsgData::PutNumber(uint16_t tag, T value)
{
    if (encoding_ != kText)
        return PutBinary(tag, &value, sizeof value);
    // Decimal text as "%d", "%u" and "%.15g" give it, without the locale's
    // decimal point.
    char text[64];
    std::to_chars_result result;
    // Fifteen significant digits turn 1.0/3 into 0.333333333333333, so a double sent as text may
    // not read back to the same bits.
    if constexpr (std::is_floating_point_v<T>)
        result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    else
        result = std::to_chars(text, text + sizeof text, value);
    if (result.ec != std::errc())
        return -1;
    return PutText(tag, text, static_cast<uint32_t>(result.ptr - text));
}

int TMsgData::PutUInt8(uint16_t tag, uint8_t value)
{
    return PutNumber(tag, value);
}
int TMsgData::PutInt8(uint16_t tag, int8_t value)
{
    return PutNumber(tag, value);
}
int TMsgData::PutInt16(uint16_t tag, int16_t value)
{
    return PutNumber(tag, value);
}
int TMsgData::PutUInt16(uint16_t tag, uint16_t value)
{
    return PutNumber(tag, value);
}
int TMsgData::PutInt32(uint16_t tag, int32_t value)
{
    return PutNumber(tag, value);
}
int TMsgData::PutUInt32(uint16_t tag, uint32_t value)
{
    return PutNumber(tag, value);
}
int TMsgData::PutLong(uint16_t tag, int32_t value)
{
    return PutNumber(tag, value);
}
int TMsgData::PutInt64(uint16_t tag, int64_t value)
{
    return PutNumber(tag, value);
}
int TMsgData::PutDouble(uint16_t tag, double value)
{
    return PutNumber(tag, value);
}

int TMsgData::PutString(uint16_t tag, const char* text, uint32_t length)
{
    // Binary keeps the full length, bytes after a NUL included, while text ends at the first NUL:
    // a char[8] holding "AB" gives 8 bytes of binary data but 2 of text.
    if (encoding_ != kText)
        return PutBinary(tag, text, length);
    // Never look beyond the caller's length for the NUL: fixed text fields
    // are often full and unterminated.
    const uint32_t limit = length < kMaxStringText ? length : kMaxStringText;
    // Null text is written as an empty field; the binary branch refuses it when length is above 0.
    const uint32_t n = text ? static_cast<uint32_t>(strnlen(text, limit)) : 0;
    return PutText(tag, text, n);
}

// ---------------------------------------------------------------- binary fields

uint32_t TMsgData::FieldSize(const uint8_t* field)
{
    // Reads the length from the header, so the caller must first know that the header lies inside
    // the message.
    return LoadU16(field + 2) + kHeaderSize;
}

const uint8_t* TMsgData::FirstField() const
{
    const uint32_t end = ReadEnd();
    if (end < kHeaderSize || FieldSize(buffer_) > end)
        return nullptr;
    return buffer_;
}

// `field` must come from FirstField or an earlier NextField, which have checked that all of it
// fits.
const uint8_t* TMsgData::NextField(const uint8_t* field) const
{
    const uint32_t next = static_cast<uint32_t>(field - buffer_) + FieldSize(field);
    const uint32_t end = ReadEnd();
    // The order of the tests matters: the next header has to fit before FieldSize may read it.
    if (uint64_t{next} + kHeaderSize > end || uint64_t{next} + FieldSize(buffer_ + next) > end)
        return nullptr;
    return buffer_ + next;
}

namespace {

// slotCount must be a power of two for the mask to work. Before masking, tag 1 gives 40503 >> 8 =
// 158 and tag 2 gives 316, so neighbouring tags land apart. The product of a 16-bit tag stays
// within 32 bits.
uint32_t SlotOf(uint16_t tag, uint32_t slotCount)
{
    return (tag * 40503u >> 8) & (slotCount - 1);
}

// The look-ups of one message that are scanned before it is indexed: a
// message read for a field or two never pays for an index.
constexpr uint8_t kScannedLookups = 3;

} // namespace

// Indexes the fields up to the first that does not fit, where a scan stops too.
void TMsgData::FieldIndex::Build(const uint8_t* buffer, uint32_t messageEnd)
{
    // Set even if the build gives up below, so that a message with too many fields is not indexed
    // again at each look-up; `complete` tells whether Find may be used.
    built = true;
    complete = false;
    end = messageEnd;
    std::memset(firstOfTag, kNone, sizeof firstOfTag);
    uint8_t last[kSlots]; // the last field of the tag of each used slot
    uint32_t count = 0;
    // `at` never passes messageEnd, so neither subtraction can wrap.
    for (uint32_t at = 0; messageEnd - at >= kHeaderSize;) {
        const uint32_t fieldLength = LoadU16(buffer + at + 2);
        if (fieldLength > messageEnd - at - kHeaderSize)
            break;
        // `complete` stays false here, and FindNthField goes on scanning this message.
        if (count == kMaxFields)
            return;
        const uint16_t tag = LoadU16(buffer + at);
        tags[count] = tag;
        starts[count] = at;
        next[count] = kNone;
        uint32_t slot = SlotOf(tag, kSlots);
        // Steps on from a slot taken by another tag until it meets this tag or a free slot. The
        // table needs more slots than there are distinct tags, or a search for an absent tag would
        // not end.
        while (firstOfTag[slot] != kNone && tags[firstOfTag[slot]] != tag)
            slot = (slot + 1) & (kSlots - 1);
        // Fields of one tag are chained in message order: if fields 0, 2 and 5 share a tag,
        // firstOfTag holds 0, next[0] is 2, next[2] is 5 and next[5] is kNone.
        if (firstOfTag[slot] == kNone)
            firstOfTag[slot] = static_cast<uint8_t>(count);
        else
            next[last[slot]] = static_cast<uint8_t>(count);
        last[slot] = static_cast<uint8_t>(count);
        ++count;
        at += kHeaderSize + fieldLength;
    }
    complete = true;
}

int64_t TMsgData::FieldIndex::Find(uint16_t tag, int n) const
{
    uint32_t slot = SlotOf(tag, kSlots);
    while (firstOfTag[slot] != kNone && tags[firstOfTag[slot]] != tag)
        slot = (slot + 1) & (kSlots - 1);
    // n counts repeats from 0: in a chain of fields 0, 2 and 5, n = 1 passes field 0 and returns
    // the start of field 2. An absent tag ends on a free slot, so the loop does not run.
    for (uint8_t field = firstOfTag[slot]; field != kNone; field = next[field])
        if (n-- == 0)
            return starts[field];
    return -1;
}

const TMsgData::FieldIndex* TMsgData::IndexFor(uint32_t end) const
{
    // An index serves only the message end it was built for, since appended fields would be
    // missing from it.
    if (index_.built && index_.end == end)
        return index_.complete ? &index_ : nullptr;
    // Null sends the caller to the scan. The first three look-ups go that way and the fourth
    // builds the index.
    if (lookups_ < kScannedLookups) {
        ++lookups_;
        return nullptr;
    }
    index_.Build(buffer_, end);
    return index_.complete ? &index_ : nullptr;
}

const uint8_t* TMsgData::FindNthField(uint16_t tag, int n, uint32_t* length) const
{
    if (n < 0)
        return nullptr;
    const uint32_t end = ReadEnd();
    // Index and scan stop at the same damaged field and so agree; a tag the index lacks needs no
    // scan.
    if (const FieldIndex* index = IndexFor(end)) {
        const int64_t at = index->Find(tag, n);
        if (at < 0)
            return nullptr;
        const uint8_t* field = buffer_ + at;
        *length = LoadU16(field + 2);
        return field + kHeaderSize;
    }
    return ScanNthField(tag, n, end, length);
}

// The walk of FirstField/NextField in one tight loop.
const uint8_t* TMsgData::ScanNthField(uint16_t tag, int n, uint32_t end, uint32_t* length) const
{
    for (uint32_t at = 0; end - at >= kHeaderSize;) {
        const uint8_t* field = buffer_ + at;
        const uint32_t fieldLength = LoadU16(field + 2);
        if (fieldLength > end - at - kHeaderSize)
            break;
        // n goes down only on a matching tag, because && skips the decrement for the others.
        if (LoadU16(field) == tag && n-- == 0) {
            *length = fieldLength;
            return field + kHeaderSize;
        }
        at += kHeaderSize + fieldLength;
    }
    return nullptr;
}

int TMsgData::GetNthBytes(uint16_t tag, int n, void* dest, uint32_t size) const
{
    uint32_t length = 0;
    const uint8_t* data = FindNthField(tag, n, &length);
    // A field longer than dest is an error here, not cut as in the text form, and dest stays
    // untouched; a shorter one is padded with zeros.
    if (!data || length > size)
        return -1;
    if (length > 0)
        std::memcpy(dest, data, length);
    if (size > length)
        std::memset(static_cast<uint8_t*>(dest) + length, 0, size - length);
    return 0;
}

int TMsgData::GetBinaryExact(uint16_t tag, void* dest, uint32_t size) const
{
    uint32_t length = 0;
    const uint8_t* data = FindField(tag, &length);
    if (!data || length != size)
        return -1;
    std::memcpy(dest, data, size);
    return 0;
}

int64_t TMsgData::GetAnyInt64(uint16_t tag) const
{
    uint32_t length = 0;
    const uint8_t* data = FindField(tag, &length);
    // A missing field, an unsupported length and a real zero all give 0.
    return data ? SignExtended(data, length) : 0;
}

int32_t TMsgData::GetAnyInt(uint16_t tag) const
{
    uint32_t length = 0;
    const uint8_t* data = FindField(tag, &length);
    // An 8-byte field gives 0 rather than its low half; GetAnyInt64 reads such a field.
    return data && length != 8 ? static_cast<int32_t>(SignExtended(data, length)) : 0;
}

// ---------------------------------------------------------------- text fields

const uint8_t* TMsgData::SkipToChar(const uint8_t* pos, uint32_t* remaining, char ch)
{
    if (*remaining == 0)
        return nullptr;
    const void* hit = std::memchr(pos, static_cast<unsigned char>(ch), *remaining);
    if (!hit)
        return nullptr;
    // The count drops by everything up to and including the hit: looking for '#' in "xx#5", 4
    // becomes 1.
    const auto* after = static_cast<const uint8_t*>(hit) + 1;
    *remaining -= static_cast<uint32_t>(after - pos);
    return after;
}

const uint8_t* TMsgData::ParseTextField(const uint8_t* pos, uint32_t* remaining, uint16_t* tag,
                                        uint32_t* length) const
{
    // A copy, so a failed parse leaves the caller's count alone. On success *remaining counts from
    // the start of the data, and the caller still has to take off the data's length.
    uint32_t left = *remaining;
    // Bytes before the marker are passed over. For tag 35 with "ABC", 9 bytes in all, `left` is 8
    // after the marker, 5 after the tag and 3 after the length, just enough for the data.
    const uint8_t* tagText = SkipToChar(pos, &left, marker_);
    if (!tagText)
        return nullptr;
    const uint8_t* lengthText = SkipToChar(tagText, &left, separator_);
    if (!lengthText)
        return nullptr;
    const uint8_t* data = SkipToChar(lengthText, &left, separator_);
    if (!data)
        return nullptr;
    uint32_t tagValue = 0;
    uint32_t lengthValue = 0;
    // The minus 1 keeps the separator out of the number. A bad number, or a length beyond the
    // message, ends the parse; no later marker is tried.
    if (!StrictDecimal(tagText, lengthText - 1, kMaxBinaryData, &tagValue) ||
        !StrictDecimal(lengthText, data - 1, kMaxTextData, &lengthValue) || left < lengthValue)
        return nullptr;
    *tag = static_cast<uint16_t>(tagValue);
    *length = lengthValue;
    *remaining = left;
    return data;
}

const uint8_t* TMsgData::ParseTextFieldCopy(const uint8_t* pos, uint32_t* remaining, uint16_t* tag,
                                            void* dest, uint32_t size) const
{
    uint32_t length = 0;
    const uint8_t* data = ParseTextField(pos, remaining, tag, &length);
    if (!data)
        return nullptr;
    // dest may receive a cut copy, but the returned pointer steps over the whole field.
    CopyFieldText(data, length, dest, size);
    *remaining -= length;
    return data + length;
}

int TMsgData::GetTextBytes(uint16_t tag, void* dest, uint32_t size) const
{
    const uint8_t* pos = buffer_;
    uint32_t remaining = ReadEnd();
    uint16_t fieldTag = 0;
    uint32_t length = 0;
    // The walk goes by declared lengths, so a marker character inside a field's data is not taken
    // for a new field.
    while (const uint8_t* data = ParseTextField(pos, &remaining, &fieldTag, &length)) {
        if (fieldTag == tag) {
            CopyFieldText(data, length, dest, size);
            return 0;
        }
        pos = data + length;
        remaining -= length;
    }
    return -1;
}

bool TMsgData::TextNumber(uint16_t tag, char (&text)[kMaxNumberText + 1]) const
{
    // The copy may fill all kMaxNumberText characters, and longer text is cut there, so the
    // closing NUL has its own place.
    text[kMaxNumberText] = 0;
    return GetTextBytes(tag, text, kMaxNumberText) == 0;
}

int32_t TMsgData::GetTextInt(uint16_t tag) const
{
    char text[kMaxNumberText + 1];
    return TextNumber(tag, text) ? static_cast<int32_t>(WrappingDecimal<uint32_t>(text)) : 0;
}

int64_t TMsgData::GetTextInt64(uint16_t tag) const
{
    char text[kMaxNumberText + 1];
    return TextNumber(tag, text) ? static_cast<int64_t>(WrappingDecimal<uint64_t>(text)) : 0;
}

// Signed and unsigned destinations read the same wrapped bits, so one
// conversion serves both.
int TMsgData::GetTextIntN(uint16_t tag, void* dest, uint32_t size) const
{
    char text[kMaxNumberText + 1];
    if (!IsIntWidth(size) || !TextNumber(tag, text))
        return -1;
    // Widths below 8 are read in 32 bits and cut by StoreWidth: "-1" in two bytes is 0xFFFF, which
    // the caller's type makes -1 or 65535.
    const uint64_t bits = size == 8 ? WrappingDecimal<uint64_t>(text) : WrappingDecimal<uint32_t>(text);
    StoreWidth(bits, dest, size);
    return 0;
}

int TMsgData::GetTextUIntN(uint16_t tag, void* dest, uint32_t size) const
{
    return GetTextIntN(tag, dest, size);
}

int TMsgData::GetTextReal(uint16_t tag, void* dest, uint32_t size) const
{
    char text[kMaxNumberText + 1];
    // Only float and double widths are accepted; dest is not written on failure.
    if ((size != 4 && size != 8) || !TextNumber(tag, text))
        return -1;
    const double value = RealFromText(text);
    if (size == 8) {
        std::memcpy(dest, &value, 8);
    } else {
        const float f = static_cast<float>(value);
        std::memcpy(dest, &f, 4);
    }
    return 0;
}

// ---------------------------------------------------------------- by the encoding

int TMsgData::GetBytes(uint16_t tag, void* dest, uint32_t size) const
{
    return encoding_ == kText ? GetTextBytes(tag, dest, size) : GetBinaryBytes(tag, dest, size);
}

int TMsgData::GetIntN(uint16_t tag, void* dest, uint32_t size) const
{
    // Binary needs a field of exactly `size` bytes, while text converts to each integer width, so
    // the same call can fail in one encoding and succeed in the other.
    return encoding_ == kText ? GetTextIntN(tag, dest, size) : GetBinaryExact(tag, dest, size);
}

int TMsgData::GetUIntN(uint16_t tag, void* dest, uint32_t size) const
{
    return encoding_ == kText ? GetTextUIntN(tag, dest, size) : GetBinaryExact(tag, dest, size);
}

int TMsgData::GetRealN(uint16_t tag, void* dest, uint32_t size) const
{
    return encoding_ == kText ? GetTextReal(tag, dest, size) : GetBinaryExact(tag, dest, size);
}

int32_t TMsgData::IntValue(uint16_t tag) const
{
    return encoding_ == kText ? GetTextInt(tag) : GetAnyInt(tag);
}

int64_t TMsgData::Int64Value(uint16_t tag) const
{
    return encoding_ == kText ? GetTextInt64(tag) : GetAnyInt64(tag);
}

// Returns 0 even without the field, with 0 in *dest. The value is cut to 16 bits: 70000 becomes
// 4464.
int TMsgData::GetShortValue(uint16_t tag, int16_t* dest) const
{
    *dest = static_cast<int16_t>(IntValue(tag));
    return 0;
}

int TMsgData::GetIntValue(uint16_t tag, int32_t* dest) const
{
    *dest = IntValue(tag);
    return 0;
}

int TMsgData::GetInt64Value(uint16_t tag, int64_t* dest) const
{
    *dest = Int64Value(tag);
    return 0;
}

// ---------------------------------------------------------------- sequential reading

const uint8_t* TMsgData::ReadBinaryField(uint16_t tag, uint32_t* length, uint32_t* position) const
{
    const uint32_t end = ReadEnd();
    const uint32_t at = *position;
    // The position is the caller's, so it is compared with the end first; beyond it the
    // subtraction would wrap to a huge count.
    if (at > end || end - at < kHeaderSize)
        return nullptr;
    const uint8_t* field = buffer_ + at;
    // Another tag gives null with *position unmoved, so a caller can try for an optional field and
    // then ask for a different tag at the same place.
    if (LoadU16(field) != tag || FieldSize(field) > end - at)
        return nullptr;
    *length = LoadU16(field + 2);
    *position = at + FieldSize(field);
    return field + kHeaderSize;
}

const uint8_t* TMsgData::ReadTextField(uint16_t tag, uint32_t* length, uint32_t* position) const
{
    const uint32_t end = ReadEnd();
    if (*position >= end)
        return nullptr;
    uint32_t remaining = end - *position;
    uint16_t fieldTag = 0;
    uint32_t fieldLength = 0;
    // Bytes before the next marker are skipped, and on a match the new position lies just after
    // the data, counted from the start of the buffer.
    const uint8_t* data = ParseTextField(buffer_ + *position, &remaining, &fieldTag, &fieldLength);
    if (!data || fieldTag != tag)
        return nullptr;
    *length = fieldLength;
    *position = static_cast<uint32_t>(data + fieldLength - buffer_);
    return data;
}

const uint8_t* TMsgData::ReadField(uint16_t tag, uint32_t* length, uint32_t* position) const
{
    return encoding_ == kText ? ReadTextField(tag, length, position) : ReadBinaryField(tag, length, position);
}

const uint8_t* TMsgData::ReadBinaryExact(uint16_t tag, uint32_t width, uint32_t* position) const
{
    // A copy, because ReadBinaryField also moves on past a matching tag of the wrong width; the
    // caller's position changes only when the width fits.
    uint32_t at = *position;
    uint32_t length = 0;
    const uint8_t* data = ReadBinaryField(tag, &length, &at);
    if (!data || length != width)
        return nullptr;
    *position = at;
    return data;
}

int TMsgData::ReadBinaryUInt8(uint16_t tag, uint8_t* dest, uint32_t* position) const
{
    const uint8_t* data = ReadBinaryExact(tag, 1, position);
    if (!data)
        return -1;
    *dest = data[0];
    return 0;
}

int TMsgData::ReadBinaryUInt16(uint16_t tag, uint16_t* dest, uint32_t* position) const
{
    const uint8_t* data = ReadBinaryExact(tag, 2, position);
    if (!data)
        return -1;
    *dest = LoadU16(data);
    return 0;
}

// Returns -1 when this tag does not come next and -2 when its text is too long for a number;
// neither moves *position nor sets *value.
int TMsgData::ReadTextNumber(uint16_t tag, uint32_t* value, uint32_t* position) const
{
    uint32_t at = *position;
    uint32_t length = 0;
    const uint8_t* data = ReadTextField(tag, &length, &at);
    if (!data)
        return -1;
    // Overlong text is an error here, while TextNumber cuts it. Below this limit the copy always
    // has room for its NUL.
    if (length >= kMaxNumberText)
        return -2;
    char text[kMaxNumberText + 1];
    CopyFieldText(data, length, text, sizeof text);
    *value = WrappingDecimal<uint32_t>(text);
    *position = at;
    return 0;
}

int TMsgData::ReadTextUInt8(uint16_t tag, uint8_t* dest, uint32_t* position) const
{
    uint32_t value = 0;
    const int result = ReadTextNumber(tag, &value, position);
    // Only the low 8 bits are kept: "256" gives 0.
    if (result == 0)
        *dest = static_cast<uint8_t>(value);
    return result;
}

int TMsgData::ReadTextUInt16(uint16_t tag, uint16_t* dest, uint32_t* position) const
{
    uint32_t value = 0;
    const int result = ReadTextNumber(tag, &value, position);
    // Cut to 16 bits: "65537" gives 1.
    if (result == 0)
        *dest = static_cast<uint16_t>(value);
    return result;
}

int TMsgData::ReadUInt8(uint16_t tag, uint8_t* dest, uint32_t* position) const
{
    // Only the text branch can return -2, so a caller that serves both encodings should test for a
    // non-zero result, not for -1.
    return encoding_ == kText ? ReadTextUInt8(tag, dest, position) : ReadBinaryUInt8(tag, dest, position);
}

int TMsgData::ReadUInt16(uint16_t tag, uint16_t* dest, uint32_t* position) const
{
    return encoding_ == kText ? ReadTextUInt16(tag, dest, position) : ReadBinaryUInt16(tag, dest, position);
}
