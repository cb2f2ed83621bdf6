/*
 * Checks the text helpers at their edges: absent characters, empty and cut tokens, missing text,
 * and length limits that end before the text does.
 */
#include "core/Vqlib.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(FindCharIndex, FirstOccurrence)
{
    EXPECT_EQ(FindCharIndex("a,b,c", ','), 1);
    EXPECT_EQ(FindCharIndex("abc", ','), -1);
    EXPECT_EQ(FindCharIndex("abc", '\0'), -1);
    EXPECT_EQ(FindCharIndex("", 'a'), -1);
}

TEST(NextToken, WalksTheTokens)
{
    char token[8];
    const char* rest = NextToken("a,b,c", ',', token, sizeof token);
    EXPECT_STREQ(token, "a");
    ASSERT_NE(rest, nullptr);
    EXPECT_STREQ(rest, "b,c");
    // Null means that no delimiter followed, yet the last token is still delivered. A caller must
    // use the token before testing the pointer.
    EXPECT_EQ(NextToken("c", ',', token, sizeof token), nullptr);
    EXPECT_STREQ(token, "c");
    rest = NextToken(",x", ',', token, sizeof token);
    EXPECT_STREQ(token, "");
    EXPECT_STREQ(rest, "x");
}

TEST(NextToken, CutsToTheBufferAndHandlesMissingText)
{
    char token[4] = "zzz";
    // Only the copy is cut to three characters; the rest still starts after the delimiter.
    const char* rest = NextToken("abcdef;g", ';', token, sizeof token);
    EXPECT_STREQ(token, "abc");
    EXPECT_STREQ(rest, "g");
    std::strcpy(token, "zzz");
    EXPECT_EQ(NextToken(nullptr, ';', token, sizeof token), nullptr);
    EXPECT_STREQ(token, "");
}

TEST(UpperCaseAscii, OnlyLettersWithinLengthAndText)
{
    char text[] = "ab\xe4z1-cd";
    // Six bytes reach up to the dash, so "cd" stays lower case, as does the byte above 127.
    UpperCaseAscii(text, 6);
    EXPECT_STREQ(text, "AB\xe4Z1-cd");
    char stops[] = "ab\0cd";
    // The length covers all five bytes, but the NUL at index 2 ends the work.
    UpperCaseAscii(stops, 5);
    EXPECT_EQ(std::string(stops, 5), std::string("AB\0cd", 5));
}

TEST(TrimRight, RemovesTrailingWhiteSpace)
{
    struct Case {
        const char* in;
        size_t length;
        const char* out;
    };
    // In "ab  cd" with length 4 the two blanks become NULs, which hides "cd". A vertical tab is
    // not among the trimmed characters.
    const Case cases[] = {
        {"abc \t\r\n", 100, "abc"}, {"  ", 100, ""},
        {"a b", 100, "a b"},        {"ab  cd", 4, "ab"}, // only the first four bytes are looked at
        {"ab\v", 100, "ab\v"},
    };
    for (const Case& c : cases) {
        char text[16];
        std::strcpy(text, c.in);
        TrimRightN(text, c.length);
        EXPECT_STREQ(text, c.out) << c.in;
    }
    char text[] = "value \r\n";
    TrimRight(text);
    EXPECT_STREQ(text, "value");
}

} // namespace
