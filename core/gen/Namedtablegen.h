// Reading the tables that name numbers (core/Rights.tsv: the user's right
// bits; core/Wiretags.tsv: the message codec's tags) and writing the C++
// header of each. Shared by the build-time generator and its test, so that
// the rules the build enforces (field count, number range, names, no number
// or name twice) are tested without running the build.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace qm::namedtablegen {

enum class TableKind { Rights, WireTags };

struct Row {
    int32_t number = 0;
    std::string name;
    std::string type; // wire tags only: the value type the codec puts and gets
    std::string meaning;
    int32_t line = 0;
};

// The value types a tag may carry, as the codec's Put/Get calls name them.
inline bool IsWireType(const std::string& type)
{
    static const char* const kTypes[] = {"int8",  "uint8", "int16",  "uint16", "int32", "uint32",
                                         "int64", "float", "double", "text",   "binary"};
    for (const char* known : kTypes)
        if (type == known)
            return true;
    return false;
}

// CamelCase: an upper-case letter, then letters and digits.
inline bool IsCamelCaseName(const std::string& name)
{
    if (name.empty() || name[0] < 'A' || name[0] > 'Z')
        return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

inline std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> cells;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return cells;
        start = tab + 1;
    }
}

// Reads the table. On failure `error` holds "<file>:<line>: <reason>" and the
// result is false. A number or a name may stand only once: two names for one
// bit or tag would let two call sites disagree on what they test or send.
inline bool ParseNamedTable(std::istream& in, const std::string& fileName, TableKind kind,
                            std::vector<Row>& rows, std::string& error)
{
    const bool rights = kind == TableKind::Rights;
    const size_t fieldCount = rights ? 3 : 4;
    const int32_t maxNumber = rights ? 255 : 65535;
    const char* const numberWord = rights ? "bit" : "tag";
    rows.clear();
    std::map<int32_t, int32_t> numberLine;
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
        const std::vector<std::string> cells = SplitTabs(line);
        if (cells.size() != fieldCount)
            return fail("expected " + std::to_string(fieldCount) + " tab-separated fields (" +
                        (rights ? "bit, name, meaning" : "tag, name, type, meaning") + "), found " +
                        std::to_string(cells.size()));
        const std::string& numberText = cells[0];
        const std::string range = std::string("a number from 0 to ") + std::to_string(maxNumber);
        if (numberText.empty() || numberText.size() > 5 ||
            numberText.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(numberText) > maxNumber)
            return fail(std::string("the ") + numberWord + " \"" + numberText + "\" is not " + range);
        Row row;
        row.number = std::stoi(numberText);
        row.name = cells[1];
        row.line = lineNo;
        if (!IsCamelCaseName(row.name))
            return fail("the name \"" + row.name +
                        "\" is not CamelCase (a capital, then letters and digits)");
        if (!rights) {
            row.type = cells[2];
            if (!IsWireType(row.type))
                return fail(
                    "the type \"" + row.type +
                    "\" is not one of int8, uint8, int16, uint16, int32, uint32, int64, float, double, "
                    "text, binary");
        }
        row.meaning = cells.back();
        if (row.meaning.empty())
            return fail(row.name + " has no meaning");
        const auto [numberIt, newNumber] = numberLine.emplace(row.number, lineNo);
        if (!newNumber)
            return fail(std::string("the ") + numberWord + " " + numberText + " is named again (line " +
                        std::to_string(numberIt->second) + " names it)");
        const auto [nameIt, newName] = nameLine.emplace(row.name, lineNo);
        if (!newName)
            return fail("the name " + row.name + " is used again (line " + std::to_string(nameIt->second) +
                        " uses it)");
        rows.push_back(std::move(row));
    }
    return true;
}

// A meaning as a one-line C++ comment.
inline std::string CommentText(const std::string& meaning)
{
    std::string out;
    for (const char c : meaning)
        out += c == '\n' || c == '\r' ? ' ' : c;
    return out;
}

// The right bits as an enum, with the tests and the setter that take it.
inline void WriteRightsHeader(const std::vector<Row>& rows, std::ostream& out)
{
    out << "// Generated from core/Rights.tsv by core/gen/Namedtablegen. Do not edit.\n"
           "#pragma once\n\n#include \"core/Commondata.h\"\n\n"
           "// The user's right bits by what each allows.\nenum class Right : int {\n";
    for (const Row& row : rows)
        out << "    " << row.name << " = " << row.number << ", // " << CommentText(row.meaning) << "\n";
    out << "};\n\n"
           "inline bool HasRight(Right right)\n{\n    return HasRight(static_cast<int>(right));\n}\n\n"
           "inline void SetRight(Right right, bool on)\n{\n    UserRights.Set(static_cast<int>(right), "
           "on);\n}\n";
}

// The wire tags as constants of namespace tag (the codec takes them as numbers).
inline void WriteWireTagsHeader(const std::vector<Row>& rows, std::ostream& out)
{
    out << "// Generated from core/Wiretags.tsv by core/gen/Namedtablegen. Do not edit.\n"
           "#pragma once\n\n#include <cstdint>\n\n"
           "// The message codec's tags by what they carry.\nnamespace tag {\n";
    for (const Row& row : rows)
        out << "inline constexpr uint16_t " << row.name << " = " << row.number << "; // " << row.type << ": "
            << CommentText(row.meaning) << "\n";
    out << "} // namespace tag\n";
}

} // namespace qm::namedtablegen
