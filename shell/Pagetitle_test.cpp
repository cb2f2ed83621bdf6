/*
 * Runs the two title parsers over tables of titles, each with the result it must give. The tables
 * cover the exact command words, titles with parts left out and the length limits. Only parsing is
 * exercised, so no trade list has to be set up.
 */
#include "shell/Pagetitle.h"

#include <gtest/gtest.h>

namespace {

TEST(Pagetitle, WebOrderTitleCarriesItsTimeAndJson)
{
    struct Case {
        std::string title;
        bool parsed;
        int32_t time;
        std::string json;
    };
    // An empty time reads as 0 and is accepted, while absent JSON refuses the title. The word
    // before the colon must match exactly, so vq and VQX fail.
    const Case cases[] = {
        {"VQ:1700000000;{\"weborderlist\":[]}", true, 1700000000, "{\"weborderlist\":[]}"},
        {"VQ:12;{\"a\":1};trailing", true, 12, "{\"a\":1}"},
        {"VQ:;{}", true, 0, "{}"},
        {"VQ:12;", false, 0, ""},
        {"VQ:12", false, 0, ""},
        {"vq:12;{}", false, 0, ""},
        {"VQX:12;{}", false, 0, ""},
        {"Web Enter Order", false, 0, ""},
    };
    for (const Case& c : cases) {
        TWebOrderTitle command;
        EXPECT_EQ(ParseWebOrderTitle(c.title, command), c.parsed) << c.title;
        // A refused title leaves command at its defaults, so there is nothing to compare.
        if (c.parsed) {
            EXPECT_EQ(command.time, c.time) << c.title;
            EXPECT_EQ(command.json, c.json) << c.title;
        }
    }
}

TEST(Pagetitle, LongWebOrderTitleIsReadUpToItsLimit)
{
    const std::string json = "{\"weborderlist\":[" + std::string(12000, ' ') + "]}";
    TWebOrderTitle command;
    ASSERT_TRUE(ParseWebOrderTitle("VQ:1;" + json, command));
    // The limit counts the whole title: VQ:1; takes 5 of the 9999 characters, which leaves 9994
    // for the JSON and cuts off its closing brackets.
    EXPECT_EQ(command.json.size(), 9999u - 5u);
}

} // namespace

namespace {

TEST(Pagetitle, HelpWindowCommandsAreReadByTheirExactWords)
{
    struct Case {
        std::string title;
        THelpTitleCommand command;
        std::string text;
        std::string account;
        int32_t number;
    };
    // An account without a number is still a switch, with number 0, but VQ without a colon is no
    // command.
    const Case cases[] = {
        {"VQ:ACC001", THelpTitleCommand::Pick, "ACC001", "", 0},
        {"VQ:" + std::string(150, 'x'), THelpTitleCommand::Pick, std::string(99, 'x'), "", 0},
        {"VQ_SWITCH_ACC:abc1 \t;3;", THelpTitleCommand::SwitchAccount, "", "ABC1", 3},
        {"VQ_SWITCH_ACC:abc1", THelpTitleCommand::SwitchAccount, "", "ABC1", 0},
        {"vq:ACC001", THelpTitleCommand::None, "", "", 0},
        {"VQ", THelpTitleCommand::None, "", "", 0},
        {"Report page", THelpTitleCommand::None, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const THelpTitle parsed = ParseHelpTitle(c.title);
        EXPECT_EQ(parsed.command, c.command);
        EXPECT_EQ(parsed.text, c.text);
        EXPECT_EQ(parsed.account, c.account);
        EXPECT_EQ(parsed.number, c.number);
    }
}

TEST(Pagetitle, ReallocationMarksStopAtTheFirstMarkLackingAPart)
{
    struct Case {
        std::string title;
        std::vector<std::pair<int32_t, int32_t>> marks;
    };
    // 7 lacks a value and ,1 lacks a key; either ends the list but keeps the marks before it. Even
    // an empty list is still a Reallocate command.
    const Case cases[] = {
        {"REALLOCATE:5,1;7,0", {{5, 1}, {7, 0}}},
        {"REALLOCATE:5,1;7;9,1", {{5, 1}}},
        {"REALLOCATE:5,1;,1", {{5, 1}}},
        {"REALLOCATE:5,1;", {{5, 1}}},
        {"REALLOCATE:", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const THelpTitle parsed = ParseHelpTitle(c.title);
        EXPECT_EQ(parsed.command, THelpTitleCommand::Reallocate);
        std::vector<std::pair<int32_t, int32_t>> marks;
        // TTradeMark has no equality operator, so the marks become pairs, which the vectors can
        // compare in order.
        for (const TTradeMark& mark : parsed.marks)
            marks.emplace_back(mark.key, mark.mark);
        EXPECT_EQ(marks, c.marks);
    }
}

} // namespace
