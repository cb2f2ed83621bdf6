// Reading core/Langtext.tsv and writing the C++ source of the three text
// tables and the header that names every id (txt::Ok). Shared by the
// build-time generator and its test, so that the rules the build enforces
// (field count, escapes, UTF-8, one row per id, one id per name) are tested
// without running the build.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/gen/Namedtablegen.h"

namespace qm::langtextgen {

struct Row {
    int32_t id = 0;
    std::string name;    // the id's name in code: txt::<name>
    std::string text[3]; // English, Traditional Chinese, Simplified Chinese; empty = not in that table
    int32_t line = 0;
};

inline bool IsValidUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values above U+10FFFF are not UTF-8.
        static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// Undoes the escapes \n, \t and \\ (the only ones a cell may hold, so that a
// cell never spans lines or columns). False for any other backslash.
inline bool Unescape(const std::string& cell, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] != '\\') {
            out += cell[i];
            continue;
        }
        if (++i == cell.size())
            return false;
        switch (cell[i]) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            return false;
        }
    }
    return true;
}

// The name of "no text" (core/Langtext.h), which no row may take.
inline constexpr const char* kNoTextName = "NoText";

// Reads the table. On failure `error` holds "<file>:<line>: <reason>" and the
// result is false. An id stands once and a name stands once: two rows for one
// id would show two windows different texts, two names for one id would let
// two call sites disagree on which text they mean.
inline bool ParseLangText(std::istream& in, const std::string& fileName, std::vector<Row>& rows,
                          std::string& error)
{
    rows.clear();
    std::map<int32_t, int32_t> idLine;
    std::map<std::string, int32_t> nameLine;
    std::string line;
    int32_t lineNo = 0;
    auto fail = [&](const std::string& reason) {
        error = fileName + ":" + std::to_string(lineNo) + ": " + reason;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> cells = qm::namedtablegen::SplitTabs(line);
        if (cells.size() != 5)
            return fail(
                "expected 5 tab-separated fields (id, name, English, Traditional, Simplified), found " +
                std::to_string(cells.size()));
        const std::string& idText = cells[0];
        if (idText.empty() || idText.size() > 5 ||
            idText.find_first_not_of("0123456789") != std::string::npos)
            return fail("the id \"" + idText + "\" is not a number from 1 to 32767");
        Row row;
        row.id = std::stoi(idText);
        row.name = cells[1];
        row.line = lineNo;
        if (row.id > 32767)
            return fail("the id " + idText + " is not a number from 1 to 32767");
        if (row.id == 0)
            return fail("the id 0 is taken: it means no text at all");
        if (!qm::namedtablegen::IsCamelCaseName(row.name))
            return fail("the name \"" + row.name +
                        "\" is not CamelCase (a capital, then letters and digits)");
        if (row.name == kNoTextName)
            return fail(std::string("the name ") + kNoTextName + " is taken: it means no text at all");
        for (int lang = 0; lang < 3; ++lang) {
            if (!Unescape(cells[lang + 2], row.text[lang]))
                return fail("a backslash may only start \\n, \\t or \\\\");
            if (!IsValidUtf8(row.text[lang]))
                return fail("the text is not UTF-8");
        }
        if (row.text[0].empty())
            return fail("id " + idText + " has no English text (English is every id's fallback)");
        const auto [idIt, newId] = idLine.emplace(row.id, lineNo);
        if (!newId)
            return fail("the id " + idText + " stands again (line " + std::to_string(idIt->second) +
                        " has it)");
        const auto [nameIt, newName] = nameLine.emplace(row.name, lineNo);
        if (!newName)
            return fail("the name " + row.name + " is used again (line " + std::to_string(nameIt->second) +
                        " uses it)");
        rows.push_back(std::move(row));
    }
    return true;
}

// A C++ string literal holding exactly `text`: printable ASCII as it stands,
// everything else as three-digit octal escapes (which, unlike \x, never run
// into a following digit).
inline std::string CppLiteral(const std::string& text)
{
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c >= 0x20 && c < 0x7F && c != '?') {
            out += ch;
        } else {
            char esc[5];
            esc[0] = '\\';
            esc[1] = static_cast<char>('0' + ((c >> 6) & 7));
            esc[2] = static_cast<char>('0' + ((c >> 3) & 7));
            esc[3] = static_cast<char>('0' + (c & 7));
            esc[4] = 0;
            out += esc;
        }
    }
    return out + "\"";
}

// One table per language in file order; a row without a text for a
// language is not in its table.
inline void WriteLangTextSource(const std::vector<Row>& rows, std::ostream& out)
{
    static const char* const kNames[3] = {"kEnglish", "kTraditional", "kSimplified"};
    out << "// Generated from core/Langtext.tsv by core/gen/Langtextgen. Do not edit.\n"
           "#include \"core/Langtext.h\"\n\nnamespace {\n";
    for (int lang = 0; lang < 3; ++lang) {
        out << "const TLangTextEntry " << kNames[lang] << "[] = {\n";
        for (const Row& row : rows)
            if (!row.text[lang].empty())
                out << "    {" << row.id << ", " << CppLiteral(row.text[lang]) << "},\n";
        out << "    {-1, nullptr}};\n";
    }
    out << "}  // namespace\n\nconst TLangTable kBuiltinLangTables[3] = {\n";
    for (int lang = 0; lang < 3; ++lang)
        out << "    {" << kNames[lang] << ", static_cast<int32_t>(sizeof(" << kNames[lang] << ") / sizeof("
            << kNames[lang] << "[0])) - 1},\n";
    out << "};\n";
}

// A text as a one-line comment: in quotes, with its new lines, tabs and
// backslashes escaped, so that no comment line ends in a backslash and
// swallows the next line.
inline std::string QuotedForComment(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out + "\"";
}

// The ids by name, each with its English text as a comment.
inline void WriteTextIdsHeader(const std::vector<Row>& rows, std::ostream& out)
{
    out << "// Generated from core/Langtext.tsv by core/gen/Langtextgen. Do not edit.\n"
           "#pragma once\n\n#include \"core/Langtext.h\"\n\n"
           "// The text ids by name: GetLangText(txt::Ok).\nnamespace txt {\n";
    for (const Row& row : rows)
        out << "inline constexpr TextId " << row.name << "{" << row.id << "}; // "
            << QuotedForComment(row.text[0]) << "\n";
    out << "} // namespace txt\n";
}

} // namespace qm::langtextgen
