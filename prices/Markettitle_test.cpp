/*
 * Feeds whole titles to ParseMarketTitle and compares the kind, list name and codes that come
 * back. A table covers well-formed, partly empty and refused titles, and a separate test covers
 * the length limit.
 */
#include "prices/Markettitle.h"

#include <gtest/gtest.h>

namespace {

using Kind = TMarketTitleCommand::Kind;
using Codes = std::vector<std::string>;

// One title with the result expected of it. A refused title expects Kind::None with an empty name
// and no codes, so a half-filled result fails too.
struct TitleCase {
    const char* title;
    Kind kind;
    const char* listName;
    Codes codes;
};

class MarketTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(MarketTitle, ReadsTheCommand)
{
    const TitleCase& c = GetParam();
    const TMarketTitleCommand command = ParseMarketTitle(c.title);
    EXPECT_EQ(command.kind, c.kind);
    EXPECT_EQ(command.listName, c.listName);
    EXPECT_EQ(command.codes, c.codes);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, MarketTitle,
    testing::Values(
        TitleCase{"x:AASTOCKS:INSERT;0005,0700", Kind::Insert, "", {"0005.HK", "0700.HK"}},
        TitleCase{
            "x:VQ:REPLACE;Banks:5,0011,2388", Kind::Replace, "Banks", {"0005.HK", "0011.HK", "2388.HK"}},
        // Empty codes are skipped, other codes kept as they are.
        TitleCase{"x:VQ:INSERT;,HSIZ6,,", Kind::Insert, "", {"HSIZ6"}},
        TitleCase{"x:VQ:REPLACE;Empty:,,", Kind::Replace, "Empty", {}},
        // A code keeps its 16 characters; the 17th is cut.
        TitleCase{"x:VQ:INSERT;ABCDEFGHIJKLMNOPQ", Kind::Insert, "", {"ABCDEFGHIJKLMNOP"}},
        // Source and command compare exactly.
        TitleCase{"x:vq:INSERT;0005", Kind::None, "", {}},
        TitleCase{"x:OTHER:INSERT;0005", Kind::None, "", {}},
        TitleCase{"x:VQ:insert;0005", Kind::None, "", {}}, TitleCase{"x:VQ:DELETE;0005", Kind::None, "", {}},
        // A missing delimiter ends the text.
        TitleCase{"Market page", Kind::None, "", {}}, TitleCase{"x:VQ", Kind::None, "", {}}));

TEST(MarketTitleLength, OnlyTheFirst2000CharactersAreRead)
{
    const std::string head = "x:VQ:INSERT;";
    // The head has 12 characters and 1983 commas follow, which makes 1995. "0005" and its comma
    // fill the title up to 2000, so "0700" falls wholly outside and must not appear.
    std::string title = head + std::string(2000 - head.size() - 5, ',') + "0005,0700";
    EXPECT_EQ(ParseMarketTitle(title).codes, Codes{"0005.HK"});
}

} // namespace
