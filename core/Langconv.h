// Chinese text conversions: between the servers' code pages (Big5, GB) and
// the program's UTF-8, and between Traditional and Simplified characters.
//
// Records keep the bytes the servers send, in the server language's code
// page. Where such a text is shown, qm::ServerTextToUtf8 turns it into UTF-8
// in the current language's script; where the user's text is sent,
// qm::Utf8ToServerText turns it back. The remaining functions keep the
// byte-level conversions that other parts of the program call by name.
// Main thread only: results and converters are shared static state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The four converters opened by OpenIconvConverters, in their opening order.
enum TIconvConverter : int32_t {
    ICONV_BIG5_TO_UTF8 = 0, // BIG5-HKSCS -> UTF-8
    ICONV_GB_TO_UTF8 = 1,   // GB2312 -> UTF-8
    ICONV_UTF8_TO_BIG5 = 2, // UTF-8 -> BIG5-HKSCS
    ICONV_UTF8_TO_GB = 3,   // UTF-8 -> GB2312
};

// The character-set library is the C library's iconv, so it is always
// present: 0 (-1 only when a test hides it).
int32_t LoadIconv();
int32_t UnloadIconv();
// 0, or -1 when the library is not loaded or an open fails (the converters
// opened before the failure stay open).
int32_t OpenIconvConverters();
int32_t CloseIconvConverters();

// Converts a zero-terminated text, to at most 19999 bytes. An input byte
// that cannot be converted becomes one blank. A text that does not fit is
// cut at the last whole character. "" when the library is not loaded or the
// converter is not open.
std::string IconvConvert(const char* text, TIconvConverter converter);
std::string Utf8ToBig5(const char* text);
std::string Utf8ToGb(const char* text);

// Big5 <-> GB (code page 936). Traditional characters map to Simplified
// ones one by one; Simplified texts become Hong Kong Traditional by words
// (Big5-HKSCS, which holds the Hong Kong forms), character by character
// where the words would change the number of characters. A character the
// target code page lacks becomes "?".
std::string Big5ToGb(const std::string& big5);
std::string GbToBig5(const std::string& gb);
// The same, copied into `buffer` and cut to size - 1 bytes (never inside a
// character); returns `buffer`.
char* Big5ToGbBuf(const char* big5, char* buffer, int32_t size);
char* GbToBig5Buf(const char* gb, char* buffer, int32_t size);

// A UTF-8 text with its Traditional characters mapped to Simplified ones,
// cut to at most 100 bytes in GB (at a whole character); "" for "".
std::string ToSimplifiedText(const std::string& text);

// Big5 <-> GB between languages 1 and 2, cut to at most 4999 bytes (never
// inside a character); any other pair returns `text` as it stands.
std::string ConvertChineseText(int32_t fromLanguage, int32_t toLanguage, const char* text);
std::string ConvertToCurrentLanguage(int32_t fromLanguage, const char* text);
std::string ConvertServerText(const char* text);

namespace qm {

// A text in `language`'s code page (Big5-HKSCS for 1, GB for 2; for 0 the
// current language's, Windows-1252 when that is English too) as UTF-8 in the
// current language's script. Bytes that do
// not decode become "?". Pass fixed-size record fields with their length
// up to the first zero byte.
std::string ServerTextToUtf8(std::string_view bytes, int32_t language);
// As above with the server language of the login reply.
std::string ServerTextToUtf8(std::string_view bytes);
// A UTF-8 text typed by the user as bytes for a server of `language`, in that
// language's script; characters the code page lacks become "?".
std::string Utf8ToServerText(std::string_view utf8, int32_t language);

// The start of a UTF-8 text that takes at most `maxBytes` bytes in Big5 or
// GB (one per ASCII character, two per other), never cut inside a character.
// Text limits count bytes of the server encoding, not of UTF-8.
std::string CutToDbcsBytes(std::string utf8, size_t maxBytes);

// Tests: hides the character-set library so that its absence can be shown.
void SetIconvPresent(bool present);

} // namespace qm
