/*
 * Checks Chinese text conversion at two levels: the four explicitly opened iconv converters, and
 * the code-page functions that also map between Traditional and Simplified script. The fixture
 * loads the library, opens the converters and sets English, and its helpers use those converters
 * to build the Big5 and GB bytes that the other functions are then tested with. The current and
 * server languages are shared state that decides both code page and script, so tests set them
 * before converting. Bad input is treated differently at the two levels: blanks per byte in one,
 * question marks in the other.
 */
#include "core/Langconv.h"

#include "core/Langtext.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class LangconvTest : public qm::testsupport::ProgramStateTest {
  protected:
    // The order matters: loading fails while the library is hidden, and opening fails until it is
    // loaded. The assertions stop a test whose helpers would otherwise return empty texts.
    void SetUp() override
    {
        qm::SetIconvPresent(true);
        ASSERT_EQ(LoadIconv(), 0);
        ASSERT_EQ(OpenIconvConverters(), 0);
        SetLanguage(LANG_ENGLISH);
    }
    void TearDown() override
    {
        // Closing must come before unloading: once the loaded flag is off, CloseIconvConverters
        // returns -1 and leaves the converters open.
        CloseIconvConverters();
        UnloadIconv();
        SetLanguage(LANG_ENGLISH);
    }

    static std::string ToBig5(const std::string& utf8) { return Utf8ToBig5(utf8.c_str()); }
    static std::string ToGb(const std::string& utf8) { return Utf8ToGb(utf8.c_str()); }
    static std::string FromBig5(const std::string& big5)
    {
        return IconvConvert(big5.c_str(), ICONV_BIG5_TO_UTF8);
    }
    static std::string FromGb(const std::string& gb) { return IconvConvert(gb.c_str(), ICONV_GB_TO_UTF8); }
};

// Hong Kong and mainland texts as a broker's users meet them: product and
// company names, sides, currencies, order states.
struct Pair {
    // A pair must match exactly in both directions, though Traditional is mapped by characters and
    // Simplified by words. Its texts must also exist in BIG5-HKSCS and GB2312, or the helpers
    // would put blanks in them.
    const char* traditional;
    const char* simplified;
} const kTexts[] = {
    {"國企指數期貨", "国企指数期货"},
    {"騰訊控股", "腾讯控股"},
    {"香港交易所", "香港交易所"},
    {"買入 賣出 沽空", "买入 卖出 沽空"},
    {"港元 人民幣 美元", "港元 人民币 美元"},
    {"滬深300指數", "沪深300指数"},
    {"中國平安", "中国平安"},
    {"貴州茅台", "贵州茅台"},
    {"帳户結餘", "帐户结余"}, // the Hong Kong forms
    {"訂單已成交", "订单已成交"},
    {"保證金不足!", "保证金不足!"},
    {"OK 1,000@12.5", "OK 1,000@12.5"},
};

TEST_F(LangconvTest, TextsRoundTripThroughBig5AndGb)
{
    for (const Pair& p : kTexts) {
        const std::string big5 = ToBig5(p.traditional);
        const std::string gb = ToGb(p.simplified);
        EXPECT_EQ(FromBig5(big5), p.traditional);
        EXPECT_EQ(FromGb(gb), p.simplified);
        EXPECT_EQ(Big5ToGb(big5), gb) << p.traditional;
        EXPECT_EQ(GbToBig5(gb), big5) << p.simplified;
        EXPECT_EQ(ConvertChineseText(LANG_SIMPLIFIED, LANG_TRADITIONAL, gb.c_str()), big5);
        EXPECT_EQ(ConvertChineseText(LANG_TRADITIONAL, LANG_SIMPLIFIED, big5.c_str()), gb);
    }
}

TEST_F(LangconvTest, ConvertChineseTextOnlyBetweenTheChineseLanguages)
{
    EXPECT_EQ(ToBig5("國"), "\xB0\xEA");
    EXPECT_EQ(ConvertChineseText(LANG_SIMPLIFIED, LANG_TRADITIONAL, "\xB9\xFA"), "\xB0\xEA"); // 国 -> 國
    const char* text = "\xB0\xEA";
    // The bytes must come back untouched for English (0), for equal languages and for an unknown
    // number such as 3.
    for (auto [from, to] : {std::pair{0, 1}, {1, 0}, {2, 0}, {1, 1}, {2, 2}, {3, 1}})
        EXPECT_EQ(ConvertChineseText(from, to, text), text) << from << "->" << to;
}

TEST_F(LangconvTest, CharacterMissingInTargetSetBecomesBlankPerByte)
{
    struct Case {
        const char* utf8;
        TIconvConverter converter;
        const char* expected;
    } const cases[] = {
        {"A\xF0\x9F\x98\x80"
         "B",
         ICONV_UTF8_TO_BIG5, "A    B"}, // emoji: four bytes, four blanks
        {"A\xF0\x9F\x98\x80"
         "B",
         ICONV_UTF8_TO_GB, "A    B"},
        {"\xE5\x95\xB2", ICONV_UTF8_TO_GB, "   "}, // 啲 (HKSCS only) in GB2312
        {"x\xFFy", ICONV_UTF8_TO_BIG5, "x y"},     // a broken UTF-8 byte
        {"", ICONV_UTF8_TO_BIG5, ""},
    };
    // After a failure IconvConvert steps one byte and tries again. The rest of a broken-up
    // character fails too, so a three-byte character leaves three blanks.
    for (const Case& c : cases)
        EXPECT_EQ(IconvConvert(c.utf8, c.converter), c.expected) << c.utf8;
    EXPECT_EQ(ToBig5("\xE5\x95\xB2"), "\x9D\xF8") << "HKSCS characters stay";
}

TEST_F(LangconvTest, IconvConvertStopsAtAFullBuffer)
{
    // 10001 x 國 is 20002 Big5 bytes: only whole characters that fit are kept.
    std::string many;
    for (int i = 0; i < 10001; ++i)
        many += "國";
    // The buffer takes 19999 bytes. After 9999 characters (19998 bytes) the one byte left cannot
    // hold a pair, so conversion stops there.
    EXPECT_EQ(Utf8ToBig5(many.c_str()).size(), 19998u);

    // Unconvertible bytes past the end write no blanks beyond the buffer.
    const std::string junk(30000, '\xFF');
    EXPECT_EQ(Utf8ToBig5(junk.c_str()).size(), 19999u);
}

TEST_F(LangconvTest, MissingLibraryGivesEmptyConversions)
{
    // Closing also clears the four slots. That is why the last check below finds no converter
    // although the library is loaded again.
    CloseIconvConverters();
    UnloadIconv();
    qm::SetIconvPresent(false);
    EXPECT_EQ(LoadIconv(), -1);
    EXPECT_EQ(OpenIconvConverters(), -1);
    EXPECT_EQ(CloseIconvConverters(), -1);
    EXPECT_EQ(Utf8ToBig5("abc"), "");
    qm::SetIconvPresent(true);
    EXPECT_EQ(LoadIconv(), 0);
    EXPECT_EQ(Utf8ToBig5("abc"), "") << "converters not open yet";
}

TEST_F(LangconvTest, CodePageConversionMarksUnconvertibleWithQuestionMark)
{
    // 0x80 starts no Big5 character, so one byte is skipped for one question mark and the z after
    // it survives.
    EXPECT_EQ(Big5ToGb("a\x80z"), "a?z");
    EXPECT_EQ(GbToBig5(""), "");
}

TEST_F(LangconvTest, BufferVariantsCutAtWholeCharacters)
{
    const std::string gb = ToGb("国国");
    char buffer[8];
    // Filled with x so that a missing terminator would show in the comparisons.
    memset(buffer, 'x', sizeof(buffer));
    // Size 4 leaves three bytes for text: one character takes two, and half of the second must not
    // follow. Size 3 fits one exactly; size 2 has room for one byte and so gives an empty text.
    EXPECT_STREQ(GbToBig5Buf(gb.c_str(), buffer, 4), "\xB0\xEA");
    EXPECT_STREQ(GbToBig5Buf(gb.c_str(), buffer, 3), "\xB0\xEA");
    EXPECT_STREQ(GbToBig5Buf(gb.c_str(), buffer, 2), "");
    EXPECT_STREQ(Big5ToGbBuf(ToBig5("國國").c_str(), buffer, 8), gb.c_str());
}

TEST_F(LangconvTest, ToSimplifiedTextMapsCharactersOnlyAndCutsAt100GbBytes)
{
    EXPECT_EQ(ToSimplifiedText("恒生指數 HSI"), "恒生指数 HSI");
    EXPECT_EQ(ToSimplifiedText(""), "");
    std::string long_text;
    for (int i = 0; i < 60; ++i)
        long_text += "國";
    std::string fifty;
    for (int i = 0; i < 50; ++i)
        fifty += "国";
    EXPECT_EQ(ToSimplifiedText(long_text), fifty) << "two GB bytes a character";
    // The A takes one byte and 49 characters take 98, making 99; a fiftieth would reach 101. The
    // expected text is cut in UTF-8, where these characters take three bytes.
    EXPECT_EQ(ToSimplifiedText("A" + long_text), "A" + fifty.substr(0, 49 * 3));
}

// Texts read from files need not be UTF-8: a character cut short at the end
// must not send the character tables reading past the text, and the bytes
// that make no character stay as they are while the rest is mapped.
TEST_F(LangconvTest, BytesThatMakeNoCharacterStayAsTheyAre)
{
    const std::string padding(24, 'a'); // a text the heap holds
    struct Case {
        std::string text;
        std::string simplified;
    } const cases[] = {
        {padding + "\xE7", padding + "\xE7"},
        {padding + "\xE7\xBB", padding + "\xE7\xBB"},
        {padding + "\xF0\x9F\x98", padding + "\xF0\x9F\x98"},
        {padding + "\xFC", padding + "\xFC"},
        {"國\xFF國" + padding + "\xE5", "国\xFF国" + padding + "\xE5"},
        {"\x80國\xE7\xBB", "\x80国\xE7\xBB"},
    };
    // Stray bytes split the text into runs that are mapped separately. In the fifth case the
    // characters on both sides of 0xFF are still mapped, and the 0xE5 at the end, which announces
    // three bytes, is copied alone.
    for (const Case& c : cases) {
        EXPECT_EQ(ToSimplifiedText(c.text), c.simplified) << c.text;
        // The word tables of the other direction, read under the sanitizers.
        SetLanguage(LANG_SIMPLIFIED);
        (void)qm::Utf8ToServerText(c.text, LANG_TRADITIONAL);
        SetLanguage(LANG_ENGLISH);
    }
}

// One Simplified character can stand for several Traditional ones; the word
// decides, as a Hong Kong reader writes it.
TEST_F(LangconvTest, SimplifiedBecomesHongKongTraditionalByWords)
{
    struct Case {
        const char* simplified;
        const char* traditional;
    } const cases[] = {
        {"电脑时钟", "電腦時鐘"}, {"杠杆", "槓桿"},         {"钟先生", "鍾先生"},
        {"只有一只", "只有一隻"}, {"账户余额", "賬户餘額"},
    };
    // GbToBig5 ignores the current language, but ServerTextToUtf8 maps to Traditional only when
    // that is the language being read.
    SetLanguage(LANG_TRADITIONAL);
    for (const Case& c : cases) {
        EXPECT_EQ(GbToBig5(ToGb(c.simplified)), ToBig5(c.traditional)) << c.simplified;
        EXPECT_EQ(qm::ServerTextToUtf8(ToGb(c.simplified), LANG_SIMPLIFIED), c.traditional) << c.simplified;
    }
}

TEST_F(LangconvTest, ServerTextsShownInTheReadersScript)
{
    struct Case {
        int32_t current;
        int32_t server;
        std::string bytes;
        const char* shown;
    } const cases[] = {
        {LANG_SIMPLIFIED, LANG_TRADITIONAL, ToBig5("買入成功"), "买入成功"},
        {LANG_TRADITIONAL, LANG_SIMPLIFIED, ToGb("买入成功"), "買入成功"},
        {LANG_TRADITIONAL, LANG_TRADITIONAL, ToBig5("啲嘢"), "啲嘢"}, // HKSCS kept
        {LANG_ENGLISH, LANG_SIMPLIFIED, ToGb("买入"), "买入"},
        {LANG_TRADITIONAL, LANG_ENGLISH, ToBig5("匯豐"), "匯豐"},
        {LANG_ENGLISH, LANG_ENGLISH, "Order accepted", "Order accepted"},
        {LANG_SIMPLIFIED, LANG_SIMPLIFIED, std::string("a\xFF"), "a?"},
    };
    // For an English server the reader's language picks the code page, so Big5 bytes decode for a
    // Traditional reader. An English reader of a Simplified server gets the characters unmapped.
    for (const Case& c : cases) {
        SetLanguage(c.current);
        EXPECT_EQ(qm::ServerTextToUtf8(c.bytes, c.server), c.shown) << c.current << "/" << c.server;
    }
    SetLanguage(LANG_SIMPLIFIED);
    SetServerLanguage(LANG_TRADITIONAL);
    EXPECT_EQ(qm::ServerTextToUtf8(ToBig5("賣出")), "卖出");
    // TearDown resets the current language but not the server language, so it is put back here.
    SetServerLanguage(LANG_ENGLISH);
}

TEST_F(LangconvTest, UserTextsSentInTheServersScript)
{
    SetLanguage(LANG_SIMPLIFIED);
    EXPECT_EQ(qm::Utf8ToServerText("请确认", LANG_TRADITIONAL), ToBig5("請確認"));
    EXPECT_EQ(qm::Utf8ToServerText("请确认", LANG_SIMPLIFIED), ToGb("请确认"));
    // The input is UTF-8, so the four-byte emoji is skipped whole and gives one question mark,
    // where IconvConvert gives four blanks.
    EXPECT_EQ(qm::Utf8ToServerText("x\xF0\x9F\x98\x80y", LANG_SIMPLIFIED), "x?y");
    SetLanguage(LANG_ENGLISH);
    EXPECT_EQ(qm::Utf8ToServerText("hello", LANG_ENGLISH), "hello");
}

} // namespace
