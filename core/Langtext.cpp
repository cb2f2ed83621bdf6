#include "core/Langtext.h"

#include "core/Regini.h"
#include "core/Textids.h"

#include <ostream>
#include <utility>

namespace {

constexpr int32_t kLanguageCount = 3;
constexpr const char* kSettingSection = "General";
constexpr const char* kSettingName = "Language";

// The text tables in use and the languages chosen.
struct Languages {
    const TLangTable* tables = kBuiltinLangTables;
    int32_t user = LANG_ENGLISH;
    int32_t server = LANG_ENGLISH;
};
Languages g_language;

bool IsLanguage(int32_t language)
{
    return language >= 0 && language < kLanguageCount;
}

// A linear walk so that the first of two rows with one id wins in a table
// that has one id twice (a test's).
const char* FindInTable(const TLangTable& table, int32_t id)
{
    for (int32_t i = 0; i < table.count; ++i)
        if (table.entries[i].id == id)
            return table.entries[i].text;
    return nullptr;
}

const char* FindText(int32_t language, int32_t id)
{
    if (!IsLanguage(language))
        return "";
    if (const char* text = FindInTable(g_language.tables[language], id))
        return text;
    if (language != LANG_ENGLISH)
        if (const char* text = FindInTable(g_language.tables[LANG_ENGLISH], id))
            return text;
    return "";
}

} // namespace

std::ostream& operator<<(std::ostream& out, TextId id)
{
    return out << "text " << static_cast<int32_t>(id);
}

const char* FindLangText(int32_t language, TextId id)
{
    return FindText(language, static_cast<int32_t>(id));
}

const char* GetLangText(TextId id)
{
    return FindText(g_language.user, static_cast<int32_t>(id));
}

const char* GetMonthText(int32_t month)
{
    static constexpr TextId kMonths[12] = {txt::Jan, txt::Feb, txt::Mar, txt::Apr, txt::May, txt::Jun,
                                           txt::Jul, txt::Aug, txt::Sep, txt::Oct, txt::Nov, txt::Dec};
    if (month < 1 || month > 12)
        return "";
    return GetLangText(kMonths[month - 1]);
}

int32_t LanguageCharset(int32_t language)
{
    switch (language) {
    case LANG_TRADITIONAL:
        return 136;
    case LANG_SIMPLIFIED:
        return 134;
    default:
        return 1;
    }
}

int32_t CurrentCharset()
{
    return LanguageCharset(g_language.user);
}

int32_t CurrentLanguage()
{
    return g_language.user;
}

int32_t ServerLanguage()
{
    return g_language.server;
}

void SetServerLanguage(int32_t language)
{
    // A server that names a language we have no tables for sends English texts.
    g_language.server = IsLanguage(language) ? language : LANG_ENGLISH;
}

void ReadLanguageSetting()
{
    TRegIniPtr root = OpenRootIni();
    if (!root)
        return;
    const int32_t value = root->ReadInteger(kSettingSection, kSettingName, g_language.user);
    (void)CloseIni(std::move(root)); // only read: nothing to save
    // A damaged setting must not leave every caption blank.
    if (IsLanguage(value))
        g_language.user = value;
}

void WriteLanguageSetting()
{
    TRegIniPtr root = OpenRootIni();
    if (!root)
        return;
    root->WriteInteger(kSettingSection, kSettingName, g_language.user);
    (void)CloseIni(std::move(root)); // a failed save is in the program log
}

void RecaptionAll()
{
    qm::LanguageHost->RecaptionAll();
}

void InitLanguage()
{
    ReadLanguageSetting();
    RecaptionAll();
}

void SetLanguage(int32_t language)
{
    if (!IsLanguage(language))
        return;
    g_language.user = language;
    WriteLanguageSetting();
    RecaptionAll();
}

namespace qm {

void SetLangTables(const TLangTable* tables)
{
    g_language.tables = tables ? tables : kBuiltinLangTables;
}

namespace testing {

void RestoreLanguage(int32_t language)
{
    if (IsLanguage(language))
        g_language.user = language;
}

} // namespace testing
} // namespace qm
