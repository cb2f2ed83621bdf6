/*
 * Feeds small tab-separated tables to ParseNamedTable and checks both ends of the path: good text
 * becomes rows from which the two header writers produce C++ lines, and bad text is refused with a
 * message that gives the reason. Both tests go through the Parse helper, so the file name in the
 * messages is the same throughout. Expectations look for substrings, so the wording around them in
 * a header or message can change without failing a test.
 */
#include "core/gen/Namedtablegen.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using qm::namedtablegen::ParseNamedTable;
using qm::namedtablegen::Row;
using qm::namedtablegen::TableKind;

// Reads the text under the fixed name Table.tsv, which some of the expected messages repeat as
// their prefix; another name here breaks those cases.
bool Parse(const std::string& text, TableKind kind, std::vector<Row>& rows, std::string& error)
{
    std::istringstream in(text);
    return ParseNamedTable(in, "Table.tsv", kind, rows, error);
}

TEST(Namedtablegen, ReadsRowsAndWritesHeaders)
{
    std::vector<Row> rows;
    std::string error;
    // The comment and the blank line must yield no row, which leaves two. Bit 255 is the highest
    // one accepted, as 256 is refused in the other test.
    ASSERT_TRUE(Parse("# comment\n\n2\tAdministrator\tworks on any account\r\n255\tLast\tthe last bit\n",
                      TableKind::Rights, rows, error))
        << error;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].meaning, "works on any account") << "CR of a CRLF line dropped";
    std::ostringstream rights;
    qm::namedtablegen::WriteRightsHeader(rows, rights);
    EXPECT_NE(rights.str().find("    Administrator = 2, // works on any account\n"), std::string::npos)
        << rights.str();
    EXPECT_NE(rights.str().find("inline bool HasRight(Right right)"), std::string::npos);

    ASSERT_TRUE(Parse("527\tAccessFlag\tuint8\tthe access flag\n", TableKind::WireTags, rows, error))
        << error;
    std::ostringstream tags;
    qm::namedtablegen::WriteWireTagsHeader(rows, tags);
    EXPECT_NE(tags.str().find("inline constexpr uint16_t AccessFlag = 527; // uint8: the access flag\n"),
              std::string::npos)
        << tags.str();
}

TEST(Namedtablegen, RefusesBadRowsWithLineAndReason)
{
    struct Case {
        TableKind kind;
        const char* text;
        const char* message;
    } const cases[] = {
        {TableKind::Rights, "2\tAdministrator\n", "Table.tsv:1: expected 3 tab-separated fields"},
        {TableKind::Rights, "2\tAdministrator\tx\textra\n", "expected 3 tab-separated fields"},
        {TableKind::WireTags, "527\tAccessFlag\tthe flag\n", "expected 4 tab-separated fields"},
        {TableKind::Rights, "x2\tAdministrator\tx\n", "the bit \"x2\" is not a number from 0 to 255"},
        {TableKind::Rights, "256\tTooHigh\tx\n", "is not a number from 0 to 255"},
        {TableKind::Rights, "-1\tNegative\tx\n", "is not a number"},
        {TableKind::WireTags, "65536\tTooHigh\tint8\tx\n",
         "the tag \"65536\" is not a number from 0 to 65535"},
        {TableKind::Rights, "2\tadministrator\tx\n", "is not CamelCase"},
        {TableKind::Rights, "2\tAdmin-Role\tx\n", "is not CamelCase"},
        {TableKind::Rights, "2\t\tx\n", "is not CamelCase"},
        {TableKind::Rights, "2\tAdministrator\t\n", "Administrator has no meaning"},
        {TableKind::WireTags, "527\tAccessFlag\tbyte\tx\n", "the type \"byte\" is not one of"},
        {TableKind::Rights, "2\tAdministrator\tx\n\n2\tDealer\ty\n",
         "Table.tsv:3: the bit 2 is named again (line 1 names it)"},
        {TableKind::WireTags, "1\tCount\tint8\tx\n1\tOther\tint8\ty\n",
         "Table.tsv:2: the tag 1 is named again"},
        {TableKind::Rights, "2\tAdministrator\tx\n3\tAdministrator\ty\n",
         "Table.tsv:2: the name Administrator is used again (line 1 uses it)"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so that no message left by an earlier case can satisfy this one.
        std::vector<Row> rows;
        std::string error;
        EXPECT_FALSE(Parse(c.text, c.kind, rows, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
    }
}

} // namespace
