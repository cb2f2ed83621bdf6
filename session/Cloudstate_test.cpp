#include "session/Cloudstate.h"

#include <gtest/gtest.h>

#include <string>

#include "session/Cloudprofile.h"

namespace {

TEST(CloudStateTest, CloudBasesAreAlwaysHttps)
{
    struct Case {
        const char* link;
        bool slash;
        const char* base;
    };
    const Case cases[] = {
        {"http://profile1.test", true, "https://profile1.test/"},
        {"HTTP://profile1.test/", true, "https://profile1.test/"},
        {"https://profile1.test/", true, "https://profile1.test/"},
        {"profile1.test", false, "https://profile1.test"},
        {"https://p.test/http/x", false, "https://p.test/http/x"}, // only the scheme changes
    };
    for (const Case& c : cases)
        EXPECT_EQ(qm::CloudHttpsBase(c.link, c.slash), c.base) << c.link;
}

TEST(CloudStateTest, OutsideTextsCannotNameAPathOrAddALine)
{
    EXPECT_EQ(qm::SafeSystemId("SYS-1_a"), "SYS-1_a");
    EXPECT_EQ(qm::SafeSystemId("../../etc/x"), "______etc_x");
    EXPECT_EQ(qm::SafeSystemId("A\\B C"), "A_B_C");
    EXPECT_EQ(qm::SafeSystemId(std::string(300, 'a')).size(), 100u);
    EXPECT_EQ(qm::CleanProfileValue("https://h/\r\nCLOUD1=https://evil"), "https://h/");
    EXPECT_EQ(qm::CleanProfileValue(std::string("a\0b", 3)), "a");
}

TEST(CloudStateTest, UserIdListKeepsTheTenLatestIds)
{
    EXPECT_EQ(AddToUserIdList("", "U1"), "U1");
    EXPECT_EQ(AddToUserIdList("U1;U2", "U2"), "U1;U2");
    EXPECT_EQ(AddToUserIdList("U1;U2", "U3"), "U1;U2;U3");
    const std::string ten = "U0;U1;U2;U3;U4;U5;U6;U7;U8;U9";
    EXPECT_EQ(AddToUserIdList(ten, "UA"), "U1;U2;U3;U4;U5;U6;U7;U8;U9;UA");
}

TEST(CloudStateTest, EspHostListTakesTheHostQuotedOnce)
{
    EXPECT_EQ(AddToEspHostList("", "h1"), "[\"h1\" ]");
    EXPECT_EQ(AddToEspHostList("[\"h1\" ]", "h2"), "[\"h1\" ,\"h2\"]");
    EXPECT_EQ(AddToEspHostList("[\"h1\"]", "h1"), "[\"h1\"]");
}

} // namespace
