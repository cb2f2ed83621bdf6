// The three-language text table. Every text a user sees is asked for here by
// its id in the current language (0 English, 1 Traditional Chinese,
// 2 Simplified Chinese). The tables are generated from core/Langtext.tsv
// (see the head of that file for how to add ids) and hold UTF-8; so are the
// names of the ids, in core/Textids.h: GetLangText(txt::Ok).
#pragma once

#include <cstdint>
#include <iosfwd>

#include "base/seam/Seam.h"

// A text's id. Code names it (txt::Ok, core/Textids.h) and never writes its
// number; a number becomes an id only where it comes from data.
enum class TextId : int32_t {};

namespace txt {
// No text, also what a TextId starts as: a table row that keeps a caption of
// its own. No table has it.
inline constexpr TextId NoText{0};
} // namespace txt

// "text 637" in messages and test reports.
std::ostream& operator<<(std::ostream& out, TextId id);

enum : int32_t {
    LANG_ENGLISH = 0,
    LANG_TRADITIONAL = 1, // Big5 on the wire
    LANG_SIMPLIFIED = 2,  // GB on the wire
};

struct TLangTextEntry {
    int16_t id;
    const char* text; // UTF-8, zero-terminated
};

// One language's table: entries in file order, duplicates kept (the first
// occurrence of an id is the one found).
struct TLangTable {
    const TLangTextEntry* entries;
    int32_t count;
};

// Generated from core/Langtext.tsv: English, Traditional, Simplified.
extern const TLangTable kBuiltinLangTables[3];

// The text of `id` in the current language, English when that table lacks
// it, "" when no table has it. The result is constant and stays valid.
const char* GetLangText(TextId id);
// As GetLangText for a given language; "" for a language outside 0..2.
const char* FindLangText(int32_t language, TextId id);
// The month name of month 1..12; "" for any other month.
const char* GetMonthText(int32_t month);

// Font character set of a language: 136 Big5, 134 GB2312, 1 default.
int32_t LanguageCharset(int32_t language);
int32_t CurrentCharset();

int32_t CurrentLanguage();
// The language in which the trade server sends its texts (set by the login reply).
int32_t ServerLanguage();
void SetServerLanguage(int32_t language);

// Reads the setting, then re-captions every window (once, at start-up).
void InitLanguage();
// Outside 0..2 nothing happens; otherwise makes it current, writes the
// setting and re-captions every window.
void SetLanguage(int32_t language);
void RecaptionAll();
// "Language" in section "General" of the root key (core/Regini.h); nothing
// happens while the root key cannot be opened.
void ReadLanguageSetting();
void WriteLanguageSetting();

namespace qm {

// How the text table reaches the window manager, which the shell installs
// at start. By default there are no windows to re-caption.
class TLanguageHost {
  public:
    virtual ~TLanguageHost() = default;
    // Asks the window manager to re-caption every open window.
    virtual void RecaptionAll() {}
};
inline qm::Seam<TLanguageHost> LanguageHost{"LanguageHost"};

// Replaces the three tables (tests); nullptr restores the built-in ones.
void SetLangTables(const TLangTable* tables);

namespace testing {
// Makes the language current again without writing the setting or
// re-captioning: a test putting back the language it found.
void RestoreLanguage(int32_t language);
} // namespace testing

} // namespace qm
