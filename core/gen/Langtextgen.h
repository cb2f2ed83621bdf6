// Reading core/Langtext.tsv and writing the C++ source of the three text
// tables. Shared by the build-time generator and its test, so that the rules
// the build enforces (field count, escapes, UTF-8, one English text per id)
// are tested without running the build.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace qm::langtextgen {

struct Row {
    int32_t id = 0;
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

// Reads the table. On failure `error` holds "<file>:<line>: <reason>" and the
// result is false. An id may stand twice only with the same English text
// (the first row is the one the lookup finds); a different English text is
// refused, because two windows would then show different things for one id.
inline bool ParseLangText(std::istream& in, const std::string& fileName, std::vector<Row>& rows,
                          std::string& error)
{
    rows.clear();
    std::map<int32_t, size_t> firstRow;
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
        std::vector<std::string> cells;
        size_t start = 0;
        for (;;) {
            const size_t tab = line.find('\t', start);
            cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        if (cells.size() != 4)
            return fail("expected 4 tab-separated fields (id, English, Traditional, Simplified), found " +
                        std::to_string(cells.size()));
        const std::string& idText = cells[0];
        if (idText.empty() || idText.size() > 5 ||
            idText.find_first_not_of("0123456789") != std::string::npos)
            return fail("the id \"" + idText + "\" is not a number from 0 to 32767");
        Row row;
        row.id = std::stoi(idText);
        row.line = lineNo;
        if (row.id > 32767)
            return fail("the id " + idText + " is not a number from 0 to 32767");
        for (int lang = 0; lang < 3; ++lang) {
            if (!Unescape(cells[lang + 1], row.text[lang]))
                return fail("a backslash may only start \\n, \\t or \\\\");
            if (!IsValidUtf8(row.text[lang]))
                return fail("the text is not UTF-8");
        }
        if (row.text[0].empty())
            return fail("id " + idText + " has no English text (English is every id's fallback)");
        const auto [it, inserted] = firstRow.emplace(row.id, rows.size());
        if (!inserted && rows[it->second].text[0] != row.text[0])
            return fail("id " + idText + " appears again with a different English text (\"" + row.text[0] +
                        "\"; line " + std::to_string(rows[it->second].line) + " has \"" +
                        rows[it->second].text[0] + "\")");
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

// One table per language in file order (duplicates kept, so the first stays
// the one found); a row without a text for a language is not in its table.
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

} // namespace qm::langtextgen
