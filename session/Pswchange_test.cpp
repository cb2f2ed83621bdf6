#include "session/Pswchange.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PswChange, TypedValuesAreCheckedInTheDialogsOrder)
{
    const std::string longest(16, 'a');
    const std::string tooLong(17, 'a');
    struct Case {
        std::string oldPassword;
        std::string newPassword;
        std::string confirmation;
        int32_t textId;
    };
    const Case cases[] = {
        {"old", "new", "new", 0},      {longest, longest, longest, 0},  {"", "new", "new", 1217},
        {tooLong, "new", "new", 1217}, {"old", "", "", 1218},           {"old", tooLong, tooLong, 1221},
        {"old", "new", "", 1219},      {"old", longest, tooLong, 1222}, {"old", "new", "neW", 1220},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckPswChangeInput(c.oldPassword, c.newPassword, c.confirmation), c.textId)
            << c.oldPassword << "/" << c.newPassword << "/" << c.confirmation;
}

TEST(PswChange, StateLineFollowsThePasswordFlags)
{
    EXPECT_EQ(PswStateTextId(0), 1214);
    EXPECT_EQ(PswStateTextId(2), 1215);
    EXPECT_EQ(PswStateTextId(1), 1216);
    EXPECT_EQ(PswStateTextId(3), 1216);
}

} // namespace
