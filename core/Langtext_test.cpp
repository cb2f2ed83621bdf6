/*
 * Checks text lookup, language switching and the stored setting, first with small fixture tables
 * and then with the built-in ones. The fixture tests share the process-wide language state, so
 * each starts in English with no stored setting and a re-caption count of zero. A change goes
 * through SetLanguage to the settings file and the installed host, and the tests read both ends
 * back. The plain tests at the end rely on the built-in tables being in place.
 */
#include "core/Langtext.h"

#include "core/Regini.h"
#include "core/Textids.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Small tables shaped like the shipped ones: ids out of order, 2971 and 2972
// twice in every table, 954 once more in the Simplified one, and id 7 in
// English only.
const TLangTextEntry kEn[] = {{6, "EN"},        {1, "OK"},           {954, "Sell Short"}, {2971, "first"},
                              {2972, "first2"}, {7, "English only"}, {2971, "second"},    {2972, "second2"},
                              {-3, "negative"}, {135, "Jun"},        {141, "Dec"},        {130, "Jan"}};
const TLangTextEntry kTc[] = {{6, "TC"},       {1, "確定"},    {954, "沽空"},   {2971, "第一"},
                              {2972, "第一2"}, {2971, "第二"}, {2972, "第二2"}, {141, "十二月"}};
const TLangTextEntry kSc[] = {{6, "SC"},       {954, "卖空"}, {1, "确定"},    {2971, "第一"},
                              {2972, "第一2"}, {954, "沽空"}, {2971, "第二"}, {2972, "第二2"}};
// Indexed by language number. The counts are written by hand and must match the rows above: one
// too many reads past the array, one too few hides the last row, which in English is January.
const TLangTable kFixture[3] = {{kEn, 12}, {kTc, 8}, {kSc, 8}};

// Counts the re-captions asked for.
class CountingLanguageHost final : public qm::TLanguageHost {
  public:
    void RecaptionAll() override { ++recaptions; }
    int recaptions = 0;
};

// Fixture tables, a settings file of its own and a counted re-caption host.
class LangtextTest : public qm::testsupport::ProgramStateTest {
  protected:
    qm::SeamToken languageToken_;
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/qm-langtext-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        SetRegRoot("quelmont");
        qm::SetLangTables(kFixture);
        languageToken_ = qm::LanguageHost.Install(host_);
        // This call itself writes the setting and asks for a re-caption; the next two lines wipe
        // both traces, so a test sees only what it caused.
        SetLanguage(LANG_ENGLISH);
        StoreSetting(nullptr);
        host_.recaptions = 0;
    }
    void TearDown() override
    {
        // Goes first because it still writes the setting and calls the host: the root key, the
        // directory and the installed host must last until it returns.
        SetLanguage(LANG_ENGLISH);
        languageToken_.Release();
        qm::SetLangTables(nullptr);
        SetRegRoot("");
        ASSERT_EQ(system(("rm -rf " + dir_).c_str()), 0);
    }

    static std::string StoredSetting() { return OpenRootIni()->ReadString("General", "Language", "(none)"); }
    static void StoreSetting(const char* value)
    {
        TRegIniPtr root = OpenRootIni();
        if (value)
            root->WriteString("General", "Language", value);
        else
            root->DeleteKey("General", "Language");
        EXPECT_TRUE(CloseIni(std::move(root)));
    }

    std::string dir_;
    CountingLanguageHost host_;
};

// Covers the order of the search: the language's own table, then English, then the empty text. -3
// and 65533 share the same 16 bits, but the entry's int16_t widens to -3, so 65533 matches no row.
TEST_F(LangtextTest, FindsTextsWithEnglishFallback)
{
    struct Case {
        int32_t language;
        int32_t id;
        const char* text;
    } const cases[] = {
        {0, 6, "EN"},
        {1, 6, "TC"},
        {2, 6, "SC"},
        {0, 1, "OK"},
        {1, 1, "確定"},
        {2, 1, "确定"},
        // The first of two rows wins in every table.
        {0, 2971, "first"},
        {1, 2971, "第一"},
        {2, 2971, "第一"},
        {2, 2972, "第一2"},
        {2, 954, "卖空"},
        // Missing in a Chinese table: English. Missing everywhere: empty.
        {1, 7, "English only"},
        {2, 7, "English only"},
        {1, 8, ""},
        // The 16-bit id is compared sign-widened.
        {0, -3, "negative"},
        {0, 65533, ""},
        // A language outside 0..2 finds nothing.
        {3, 1, ""},
        {-1, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FindLangText(c.language, TextId{c.id}), c.text)
            << "language " << c.language << " id " << c.id;
}

TEST_F(LangtextTest, MonthTexts)
{
    EXPECT_STREQ(GetMonthText(1), "Jan");
    EXPECT_STREQ(GetMonthText(12), "Dec");
    EXPECT_STREQ(GetMonthText(0), "");
    EXPECT_STREQ(GetMonthText(13), "");
    SetLanguage(LANG_TRADITIONAL);
    EXPECT_STREQ(GetMonthText(12), "十二月");
    EXPECT_STREQ(GetMonthText(6), "Jun"); // missing in Traditional: English
}

TEST_F(LangtextTest, SetLanguageStoresWritesAndRecaptions)
{
    SetLanguage(LANG_SIMPLIFIED);
    EXPECT_EQ(CurrentLanguage(), LANG_SIMPLIFIED);
    EXPECT_STREQ(GetLangText(txt::LanguageCode), "SC");
    EXPECT_EQ(CurrentCharset(), 134);
    EXPECT_EQ(StoredSetting(), "2");
    EXPECT_EQ(host_.recaptions, 1);

    // With the value deleted, a refused language that still got written would show up below as
    // something other than (none).
    StoreSetting(nullptr);
    for (int32_t bad : {3, -1, 100}) {
        SetLanguage(bad);
        EXPECT_EQ(CurrentLanguage(), LANG_SIMPLIFIED);
    }
    EXPECT_EQ(StoredSetting(), "(none)");
    EXPECT_EQ(host_.recaptions, 1);
}

TEST_F(LangtextTest, InitLanguageReadsSettingAndRecaptions)
{
    StoreSetting("1");
    InitLanguage();
    EXPECT_EQ(CurrentLanguage(), LANG_TRADITIONAL);
    EXPECT_EQ(host_.recaptions, 1);

    // No setting: the current value stays.
    StoreSetting(nullptr);
    InitLanguage();
    EXPECT_EQ(CurrentLanguage(), LANG_TRADITIONAL);

    // A damaged value is ignored rather than blanking every caption.
    for (const char* damaged : {"7", "-1", "x"}) {
        // 7 and -1 read as numbers and fail the range check. For x the read has to give back its
        // default, the current language, since a 0 would pass the check and switch to English.
        StoreSetting(damaged);
        ReadLanguageSetting();
        EXPECT_EQ(CurrentLanguage(), LANG_TRADITIONAL) << damaged;
    }
}

TEST_F(LangtextTest, NoRootKeyReadsAndWritesNothing)
{
    SetRegRoot("");
    // The language changes in memory before the write is tried, so it holds although there is no
    // root key to write to.
    SetLanguage(LANG_SIMPLIFIED);
    EXPECT_EQ(CurrentLanguage(), LANG_SIMPLIFIED);
    SetRegRoot("quelmont");
    EXPECT_EQ(StoredSetting(), "(none)");
}

TEST(LanguageCharset, ByLanguage)
{
    EXPECT_EQ(LanguageCharset(0), 1);
    EXPECT_EQ(LanguageCharset(1), 136);
    EXPECT_EQ(LanguageCharset(2), 134);
    EXPECT_EQ(LanguageCharset(9), 1);
}

TEST(BuiltinLangTable, EveryIdResolvesInAllLanguages)
{
    const TLangTable& english = kBuiltinLangTables[LANG_ENGLISH];
    ASSERT_GT(english.count, 0);
    // The English fallback works here too, so an id missing from a Chinese table passes. What
    // fails is a row that is there with an empty text, because the lookup stops at it.
    for (int32_t language = 0; language < 3; ++language)
        for (int32_t i = 0; i < english.count; ++i)
            EXPECT_STRNE(FindLangText(language, TextId{english.entries[i].id}), "")
                << "language " << language << " id " << english.entries[i].id;
}

TEST(BuiltinLangTable, ShippedTexts)
{
    EXPECT_STREQ(FindLangText(0, txt::LanguageCode), "EN");
    EXPECT_STREQ(FindLangText(1, txt::LanguageCode), "TC");
    EXPECT_STREQ(FindLangText(2, txt::LanguageCode), "SC");
    EXPECT_STREQ(FindLangText(0, txt::Ok), "OK");
    EXPECT_STREQ(FindLangText(0, txt::Dec), "Dec");
    EXPECT_STREQ(FindLangText(0, txt::NoText), "");
    // The language names read the same in every language.
    for (TextId id : {txt::EnglishMenu, txt::TraditionalChineseMenu, txt::SimplifiedChineseMenu})
        EXPECT_STREQ(FindLangText(1, id), FindLangText(0, id));
}

} // namespace
