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
    EXPECT_EQ(command.json.size(), 9999u - 5u);
}

} // namespace
