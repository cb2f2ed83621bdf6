/*
 * Feeds short tab-separated texts to the text table generator in memory and checks the rows,
 * messages and C++ source that come out. The parsing tests go through Parse, which wraps a string
 * as the input stream and passes on the rows or the error. The last two tests cover the output
 * side, where a text has to survive as a C++ literal and as a comment.
 */
#include "core/gen/Langtextgen.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using qm::langtextgen::ParseLangText;
using qm::langtextgen::Row;

bool Parse(const std::string& text, std::vector<Row>& rows, std::string& error)
{
    std::istringstream in(text);
    return ParseLangText(in, "Langtext.tsv", rows, error);
}

TEST(Langtextgen, ReadsRowsEscapesAndComments)
{
    std::vector<Row> rows;
    std::string error;
    // The comment and the blank line yield no row, so three remain. The doubled backslashes are
    // C++ escapes: the parser sees a\nb\\c and turns it into a, newline, b, backslash, c.
    ASSERT_TRUE(Parse("# comment\n\n1\tOk\tOK\t確定\t确定\r\n2\tHasBeenSent\t has been sent\t\t\n"
                      "3\tTwoLines\ta\\nb\\\\c\tx\ty\n",
                      rows, error))
        << error;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Ok");
    EXPECT_EQ(rows[0].text[1], "確定");
    EXPECT_EQ(rows[0].text[2], "确定") << "CR of a CRLF line dropped";
    EXPECT_EQ(rows[1].text[0], " has been sent");
    EXPECT_EQ(rows[1].text[1], "") << "an empty cell leaves the id to the English fallback";
    EXPECT_EQ(rows[2].text[0], "a\nb\\c");
}

TEST(Langtextgen, RefusesBadRowsWithLineAndReason)
{
    // Messages are matched as substrings, so a case may give only part of one. 40000 lies above
    // 32767, the most the int16_t id of a table entry can hold.
    struct Case {
        const char* text;
        const char* message;
    } const cases[] = {
        {"1\tOk\tOK\t確定\t确定\n1\tOkay\tOK\t確定\t确定\n",
         "Langtext.tsv:2: the id 1 stands again (line 1 has it)"},
        {"1\tOk\tOK\t確定\t确定\n2\tOk\tOkay\t\t\n",
         "Langtext.tsv:2: the name Ok is used again (line 1 uses it)"},
        {"1\tOK\t確定\t确定\n", "Langtext.tsv:1: expected 5 tab-separated fields"},
        {"x1\tOk\tOK\t\t\n", "is not a number"},
        {"40000\tOk\tOK\t\t\n", "is not a number"},
        {"0\tZero\tOK\t\t\n", "the id 0 is taken"},
        {"1\tok\tOK\t\t\n", "the name \"ok\" is not CamelCase"},
        {"1\tOk Button\tOK\t\t\n", "is not CamelCase"},
        {"1\tNoText\tOK\t\t\n", "the name NoText is taken"},
        {"1\tOk\t\t確定\t确定\n", "has no English text"},
        {"1\tOk\ta\\qb\t\t\n", "a backslash may only start"},
        {"1\tOk\tOK\t\xE7\xA2\t\n", "not UTF-8"},
    };
    for (const Case& c : cases) {
        std::vector<Row> rows;
        std::string error;
        EXPECT_FALSE(Parse(c.text, rows, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(Langtextgen, LiteralsKeepEveryByte)
{
    // An octal escape ends after three digits, so the 7 behind \272 stays a character of its own.
    // A hex escape would swallow it as one more digit, which is why the input literal is split
    // before it.
    EXPECT_EQ(qm::langtextgen::CppLiteral("a\"b\\c?\n\xE7\xA2\xBA"
                                          "7"),
              "\"a\\\"b\\\\c\\077\\012\\347\\242\\2727\"");
}

// A text ending in a backslash must not end its comment line: the compiler
// would join the next name's line to the comment and lose it.
TEST(Langtextgen, NamesHeaderKeepsEachNameOnItsLine)
{
    std::vector<Row> rows;
    std::string error;
    ASSERT_TRUE(Parse("7\tPath\tC:\\\\\t\t\n8\tTwoLines\ta\\nb\t\t\n9\tNext\tNext\t\t\n", rows, error))
        << error;
    std::ostringstream header;
    qm::langtextgen::WriteTextIdsHeader(rows, header);
    const std::string text = header.str();
    EXPECT_NE(text.find("inline constexpr TextId Path{7}; // \"C:\\\\\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("inline constexpr TextId TwoLines{8}; // \"a\\nb\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ninline constexpr TextId Next{9};"), std::string::npos) << text;
}

} // namespace
