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
    ASSERT_TRUE(
        Parse("# comment\n\n1\tOK\t確定\t确定\r\n2\t has been sent\t\t\n3\ta\\nb\\\\c\tx\ty\n", rows, error))
        << error;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text[1], "確定");
    EXPECT_EQ(rows[0].text[2], "确定") << "CR of a CRLF line dropped";
    EXPECT_EQ(rows[1].text[0], " has been sent");
    EXPECT_EQ(rows[1].text[1], "") << "an empty cell leaves the id to the English fallback";
    EXPECT_EQ(rows[2].text[0], "a\nb\\c");
}

TEST(Langtextgen, SameIdTwiceKeepsBothRowsWhenEnglishAgrees)
{
    std::vector<Row> rows;
    std::string error;
    ASSERT_TRUE(Parse("2971\tSame\t甲\t甲\n2971\tSame\t乙\t乙\n", rows, error)) << error;
    EXPECT_EQ(rows.size(), 2u);
}

TEST(Langtextgen, RefusesBadRowsWithLineAndReason)
{
    struct Case {
        const char* text;
        const char* message;
    } const cases[] = {
        {"1\tOK\t確定\t确定\n1\tOkay\t確定\t确定\n",
         "Langtext.tsv:2: id 1 appears again with a different English text"},
        {"1\tOK\t確定\n", "Langtext.tsv:1: expected 4 tab-separated fields"},
        {"x1\tOK\t\t\n", "is not a number"},
        {"40000\tOK\t\t\n", "is not a number"},
        {"1\t\t確定\t确定\n", "has no English text"},
        {"1\ta\\qb\t\t\n", "a backslash may only start"},
        {"1\tOK\t\xE7\xA2\t\n", "not UTF-8"},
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
    EXPECT_EQ(qm::langtextgen::CppLiteral("a\"b\\c?\n\xE7\xA2\xBA"
                                          "7"),
              "\"a\\\"b\\\\c\\077\\012\\347\\242\\2727\"");
}

} // namespace
