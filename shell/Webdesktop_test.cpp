/*
 * Checks the parts of the web desktop that need no request and no windows: the posted form, the
 * reply's framing and the page address.
 */
#include "shell/Webdesktop.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The length counts its own digits, so it is raised until it fits. For ":0::" it starts at 4,
// becomes 5 and yields "5:0::", which is five characters long.
std::string Answer(const std::string& tail)
{
    size_t length = tail.size();
    while (std::to_string(length).size() + tail.size() != length)
        length = std::to_string(length).size() + tail.size();
    return std::to_string(length) + tail;
}

TEST(WebDesktop, TheFormCarriesEveryLineCutAndTrimmedAndEncoded)
{
    const std::string longLine(1200, 'x');
    EXPECT_EQ(WebDesktopForm("!DesktopForms  \r\n@Page\n#https://a.example/p?x=1&y=2\t\n" + longLine),
              "desktop=%21DesktopForms%20%0D%0A%40Page%20%0D%0A%23https%3A%2F%2Fa.example%2Fp%3Fx%3D1%26y%"
              "3D2%20%0D%0A" +
                  std::string(1000, 'x') + "%20%0D%0A");
    // An empty file has no lines, so not even a line end is sent.
    EXPECT_EQ(WebDesktopForm(""), "desktop=");
}

TEST(WebDesktop, AnAnswerIsTakenOnlyWithItsLengthAndStatusZero)
{
    std::string text;
    ASSERT_TRUE(ParseWebDesktopReply(Answer(":0:!DesktopForms\n@Page\n#https://a.example:8443/p:"), text));
    EXPECT_EQ(text, "!DesktopForms\n@Page\n#https://a.example:8443/p") << "the desktop's own colons stay";
    ASSERT_TRUE(ParseWebDesktopReply(Answer(":0::"), text));
    EXPECT_EQ(text, "");

    // "9" put before "6:0:x:" claims 96 characters where there are 7. "4:0:" has the right length
    // and status, and is refused for its missing third colon.
    const struct {
        const char* name;
        std::string body;
    } refused[] = {
        {"access denied", "Access Denied"},
        {"status not 0", Answer(":1:x:")},
        {"length off", "9" + Answer(":0:x:")},
        {"no third field", Answer(":0:")},
        {"empty", ""},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(ParseWebDesktopReply(c.body, text)) << c.name;
}

TEST(WebDesktop, TheAddressNamesTheActionAndTheAccount)
{
    EXPECT_EQ(WebDesktopUrl("", "save", "ACC1", "U1"), "");
    const std::string url = WebDesktopUrl("https://web.example", "load", "AC 1", "U1");
    EXPECT_EQ(url.rfind("https://web.example/desktop.php?action=load&acc_no=AC%201&lang=", 0), 0u) << url;
    // The test asks for the key's presence and leaves its value open.
    EXPECT_NE(url.find("&key="), std::string::npos) << url;
}

} // namespace
