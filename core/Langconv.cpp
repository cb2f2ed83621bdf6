#include "core/Langconv.h"

#include "core/Langtext.h"

#include <opencc/Config.hpp>
#include <opencc/Converter.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <map>
#include <memory>
#include <utility>

#ifndef QM_OPENCC_DIR
#define QM_OPENCC_DIR "/usr/share/opencc/"
#endif

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

constexpr size_t kIconvBufferSize = 20000;
constexpr size_t kServerTextBufferSize = 5000;
constexpr size_t kSimplifiedTextMax = 100;

// Code pages of the conversions between Big5 and GB, and of the servers'
// texts (Hong Kong servers use the HKSCS additions to Big5).
constexpr const char* kCp936 = "CP936";
constexpr const char* kServerBig5 = "BIG5-HKSCS";
constexpr const char* kEnglishCodePage = "CP1252";

// The conversion library and the converters opened from it.
struct Converters {
    bool iconvPresent = true;
    bool iconvLoaded = false;
    iconv_t open[4] = {kNoConverter, kNoConverter, kNoConverter, kNoConverter};
};
Converters g_converters;
const char* const kConverterNames[4][2] = {
    {"UTF-8", "BIG5-HKSCS"}, {"UTF-8", "GB2312"}, {"BIG5-HKSCS", "UTF-8"}, {"GB2312", "UTF-8"}};

void ResetConverter(iconv_t cd)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
}

// The length of the UTF-8 character at `p`, or 1 when it is not one, so that
// an unmappable character is skipped whole and a broken byte alone.
size_t Utf8CharLength(const char* p, size_t left)
{
    const auto c = static_cast<unsigned char>(p[0]);
    const size_t length = c < 0x80             ? 1
                          : (c & 0xE0) == 0xC0 ? 2
                          : (c & 0xF0) == 0xE0 ? 3
                          : (c & 0xF8) == 0xF0 ? 4
                                               : 1;
    if (length > left)
        return 1;
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80)
            return 1;
    return length;
}

// A converter of the code-page conversions, opened once and kept until exit.
class IconvHandle {
  public:
    IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~IconvHandle()
    {
        if (cd_ != kNoConverter)
            iconv_close(cd_);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    iconv_t get() const { return cd_; }

  private:
    iconv_t cd_;
};

iconv_t CachedConverter(const char* to, const char* from)
{
    static std::map<std::pair<std::string, std::string>, IconvHandle> cache;
    return cache.try_emplace(std::make_pair(std::string(to), std::string(from)), to, from)
        .first->second.get();
}

// Converts the whole text; what cannot be converted becomes one "?" (one
// per character when the input is UTF-8, else one per byte), as the
// system's code-page conversion does.
std::string Transcode(const char* to, const char* from, std::string_view in)
{
    const iconv_t cd = CachedConverter(to, from);
    std::string out;
    if (cd == kNoConverter)
        return out;
    const bool fromUtf8 = std::strcmp(from, "UTF-8") == 0;
    ResetConverter(cd);
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char chunk[4096];
    for (;;) {
        char* outPtr = chunk;
        size_t outLeft = sizeof(chunk);
        const size_t result = inLeft > 0 ? iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft)
                                         : iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        const int error = errno;
        out.append(chunk, static_cast<size_t>(outPtr - chunk));
        if (result != static_cast<size_t>(-1)) {
            if (inLeft == 0 && outPtr == chunk)
                break; // input done and the shift state flushed
            continue;
        }
        if (error == E2BIG)
            continue;
        if (inLeft == 0)
            break;
        const size_t skip = fromUtf8 ? Utf8CharLength(inPtr, inLeft) : 1;
        inPtr += skip;
        inLeft -= skip;
        out += '?';
        ResetConverter(cd);
    }
    return out;
}

// A converter, or none when OpenCC or its data is missing: texts then keep
// their characters.
template <typename Open> opencc::ConverterPtr OpenQuietly(Open open)
{
    try {
        opencc::Config config;
        return open(config);
    } catch (...) {
        return nullptr;
    }
}

// Maps character by character with one of OpenCC's character tables.
opencc::ConverterPtr OpenCharTable(const char* dict)
{
    const std::string json =
        std::string(R"({"name":"chars","segmentation":{"type":"mmseg","dict":{"type":"ocd2","file":")") +
        dict + R"("}},"conversion_chain":[{"dict":{"type":"ocd2","file":")" + dict + R"("}}]})";
    return OpenQuietly([&](opencc::Config& config) { return config.NewFromString(json, QM_OPENCC_DIR); });
}

const opencc::Converter* CharMapper(bool toSimplified)
{
    static const opencc::ConverterPtr toSimplifiedChars = OpenCharTable("TSCharacters.ocd2");
    static const opencc::ConverterPtr toTraditionalChars = OpenCharTable("STCharacters.ocd2");
    return (toSimplified ? toSimplifiedChars : toTraditionalChars).get();
}

// Simplified to Hong Kong Traditional by words: one Simplified character
// stands for several Traditional ones (钟: 鐘 or 鍾), and only the word
// around it tells which.
const opencc::Converter* HongKongMapper()
{
    static const opencc::ConverterPtr mapper = OpenQuietly(
        [](opencc::Config& config) { return config.NewFromFile(std::string(QM_OPENCC_DIR) + "s2hk.json"); });
    return mapper.get();
}

std::string ConvertWhole(const opencc::Converter* converter, const std::string& utf8)
{
    if (utf8.empty())
        return utf8;
    try {
        return converter->Convert(utf8);
    } catch (...) {
        return utf8;
    }
}

// The converter steps by the length that a character's first byte announces
// and so reads past a text whose last character is cut short (texts read
// from files need not be UTF-8): it is given the runs of whole characters,
// and the bytes between them stay as they are.
std::string Convert(const opencc::Converter* converter, const std::string& utf8)
{
    if (!converter)
        return utf8;
    std::string converted;
    size_t run = 0;
    size_t at = 0;
    while (at < utf8.size()) {
        const size_t length = Utf8CharLength(utf8.data() + at, utf8.size() - at);
        if (length > 1 || static_cast<unsigned char>(utf8[at]) < 0x80) {
            at += length;
            continue;
        }
        converted += ConvertWhole(converter, utf8.substr(run, at - run));
        converted += utf8[at];
        run = ++at;
    }
    return converted + ConvertWhole(converter, utf8.substr(run));
}

size_t Utf8CharCount(const std::string& text)
{
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string MapChars(const std::string& utf8, bool toSimplified)
{
    if (toSimplified)
        return Convert(CharMapper(true), utf8);
    // Callers lay texts out by their characters (fields, columns, cuts); a
    // word that would change the count is mapped character by character.
    std::string words = Convert(HongKongMapper(), utf8);
    if (Utf8CharCount(words) == Utf8CharCount(utf8))
        return words;
    return Convert(CharMapper(false), utf8);
}

// Maps the script of `fromLanguage` to that of `toLanguage` (only between
// the two Chinese languages).
std::string MapScript(const std::string& utf8, int32_t fromLanguage, int32_t toLanguage)
{
    if (fromLanguage == LANG_TRADITIONAL && toLanguage == LANG_SIMPLIFIED)
        return MapChars(utf8, true);
    if (fromLanguage == LANG_SIMPLIFIED && toLanguage == LANG_TRADITIONAL)
        return MapChars(utf8, false);
    return utf8;
}

// Copies at most size - 1 bytes of a Big5 or GB text, never half a
// double-byte character, and terminates.
void CopyDbcs(const std::string& text, char* buffer, size_t size)
{
    size_t n = 0;
    while (n < text.size()) {
        const size_t length = static_cast<unsigned char>(text[n]) >= 0x81 && n + 1 < text.size() ? 2 : 1;
        if (n + length > size - 1)
            break;
        n += length;
    }
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

const char* CodePageOf(int32_t language)
{
    switch (language) {
    case LANG_TRADITIONAL:
        return kServerBig5;
    case LANG_SIMPLIFIED:
        return kCp936;
    default:
        return nullptr;
    }
}

// An English server's texts are shown in the code page of the language the
// user reads.
const char* ServerCodePage(int32_t language)
{
    if (const char* codePage = CodePageOf(language))
        return codePage;
    if (const char* codePage = CodePageOf(CurrentLanguage()))
        return codePage;
    return kEnglishCodePage;
}

} // namespace

int32_t LoadIconv()
{
    if (!g_converters.iconvPresent)
        return -1;
    g_converters.iconvLoaded = true;
    return 0;
}

int32_t UnloadIconv()
{
    g_converters.iconvLoaded = false;
    return 0;
}

int32_t OpenIconvConverters()
{
    if (!g_converters.iconvLoaded)
        return -1;
    for (int i = 0; i < 4; ++i) {
        if (g_converters.open[i] != kNoConverter)
            continue;
        g_converters.open[i] = iconv_open(kConverterNames[i][0], kConverterNames[i][1]);
        if (g_converters.open[i] == kNoConverter)
            return -1;
    }
    return 0;
}

int32_t CloseIconvConverters()
{
    if (!g_converters.iconvLoaded)
        return -1;
    for (const int i : {ICONV_GB_TO_UTF8, ICONV_BIG5_TO_UTF8, ICONV_UTF8_TO_BIG5, ICONV_UTF8_TO_GB}) {
        if (g_converters.open[i] != kNoConverter)
            iconv_close(g_converters.open[i]);
        g_converters.open[i] = kNoConverter;
    }
    return 0;
}

std::string IconvConvert(const char* text, TIconvConverter converter)
{
    if (!g_converters.iconvLoaded || !text || converter < ICONV_BIG5_TO_UTF8 || converter > ICONV_UTF8_TO_GB)
        return "";
    const iconv_t cd = g_converters.open[converter];
    if (cd == kNoConverter)
        return "";
    ResetConverter(cd);
    char* in = const_cast<char*>(text);
    size_t inLeft = std::strlen(text);
    std::string converted(kIconvBufferSize - 1, '\0');
    char* out = converted.data();
    size_t outLeft = converted.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1))
            break;
        // A full buffer ends the text here: writing the blank of a skipped
        // byte would run past its end.
        if (errno == E2BIG || outLeft == 0)
            break;
        ++in;
        --inLeft;
        *out++ = ' ';
        --outLeft;
        ResetConverter(cd);
    }
    iconv(cd, nullptr, nullptr, &out, &outLeft);
    converted.resize(converted.size() - outLeft);
    return converted;
}

std::string Utf8ToBig5(const char* text)
{
    return IconvConvert(text, ICONV_UTF8_TO_BIG5);
}

std::string Utf8ToGb(const char* text)
{
    return IconvConvert(text, ICONV_UTF8_TO_GB);
}

std::string Big5ToGb(const std::string& big5)
{
    return Transcode(kCp936, "UTF-8", MapChars(Transcode("UTF-8", kServerBig5, big5), true));
}

std::string GbToBig5(const std::string& gb)
{
    return Transcode(kServerBig5, "UTF-8", MapChars(Transcode("UTF-8", kCp936, gb), false));
}

char* Big5ToGbBuf(const char* big5, char* buffer, int32_t size)
{
    if (size > 0)
        CopyDbcs(Big5ToGb(big5 ? big5 : ""), buffer, static_cast<size_t>(size));
    return buffer;
}

char* GbToBig5Buf(const char* gb, char* buffer, int32_t size)
{
    if (size > 0)
        CopyDbcs(GbToBig5(gb ? gb : ""), buffer, static_cast<size_t>(size));
    return buffer;
}

std::string ToSimplifiedText(const std::string& text)
{
    return qm::CutToDbcsBytes(MapChars(text, true), kSimplifiedTextMax);
}

std::string ConvertChineseText(int32_t fromLanguage, int32_t toLanguage, const char* text)
{
    if (!text)
        return "";
    char converted[kServerTextBufferSize];
    if (fromLanguage == LANG_SIMPLIFIED && toLanguage == LANG_TRADITIONAL) {
        CopyDbcs(GbToBig5(text), converted, sizeof converted);
        return converted;
    }
    if (fromLanguage == LANG_TRADITIONAL && toLanguage == LANG_SIMPLIFIED) {
        CopyDbcs(Big5ToGb(text), converted, sizeof converted);
        return converted;
    }
    return text;
}

std::string ConvertToCurrentLanguage(int32_t fromLanguage, const char* text)
{
    return ConvertChineseText(fromLanguage, CurrentLanguage(), text);
}

std::string ConvertServerText(const char* text)
{
    return ConvertToCurrentLanguage(ServerLanguage(), text);
}

namespace qm {

std::string ServerTextToUtf8(std::string_view bytes, int32_t language)
{
    return MapScript(Transcode("UTF-8", ServerCodePage(language), bytes), language, CurrentLanguage());
}

std::string ServerTextToUtf8(std::string_view bytes)
{
    return ServerTextToUtf8(bytes, ServerLanguage());
}

std::string Utf8ToServerText(std::string_view utf8, int32_t language)
{
    return Transcode(ServerCodePage(language), "UTF-8",
                     MapScript(std::string(utf8), CurrentLanguage(), language));
}

std::string CutToDbcsBytes(std::string utf8, size_t maxBytes)
{
    size_t bytes = 0;
    size_t at = 0;
    while (at < utf8.size()) {
        const size_t length = Utf8CharLength(utf8.data() + at, utf8.size() - at);
        const size_t encoded = static_cast<unsigned char>(utf8[at]) < 0x80 ? 1 : 2;
        if (bytes + encoded > maxBytes)
            break;
        bytes += encoded;
        at += length;
    }
    utf8.resize(at);
    return utf8;
}

void SetIconvPresent(bool present)
{
    g_converters.iconvPresent = present;
    if (!present)
        g_converters.iconvLoaded = false;
}

} // namespace qm
