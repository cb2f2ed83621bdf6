/*
 * Checks how a host text splits into name and port, when the default port steps in, and that the
 * buffer behind a short name holds only zeros.
 */
#include "links/Serverhost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ServerHostTest, ParsesHostTexts)
{
    struct Case {
        std::string text;
        uint16_t defaultPort;
        std::string host;
        uint16_t port;
    };
    // In the last case the text is cut to 255 letters before the colon is looked for, so ":9000"
    // is lost and the default 8080 stands.
    const Case cases[] = {
        {"10.0.0.1", 8080, "10.0.0.1", 8080},
        {"10.0.0.1", 443, "10.0.0.1", 443},
        {"10.0.0.1:9000", 8080, "10.0.0.1", 9000},
        {"trade.test:65535", 80, "trade.test", 65535},
        {"", 8080, "localhost", 8080},
        {":9000", 8080, "localhost", 9000},
        // Ports that would wrap or connect nowhere take the default.
        {"host:", 8080, "host", 8080},
        {"host:0", 8080, "host", 8080},
        {"host:70000", 8080, "host", 8080},
        {"host:123456", 80, "host", 80},
        {"host:-5", 80, "host", 80},
        {"host:9x", 80, "host", 80},
        {"host:1:2", 80, "host", 80},
        {std::string(300, 'h') + ":9000", 8080, std::string(255, 'h'), 8080},
    };
    for (const Case& c : cases) {
        TServerHost entry;
        ParseServerHost(c.text.c_str(), entry, c.defaultPort);
        EXPECT_EQ(entry.host, c.host) << c.text;
        EXPECT_EQ(entry.port, c.port) << c.text;
    }
}

TEST(ServerHostTest, EntryIsZeroFilledBehindTheHost)
{
    TServerHost entry;
    // Non-zero filler makes any byte left unwritten show up; the check starts at 2, the terminator
    // behind "ab".
    std::memset(&entry, 0x55, sizeof(entry));
    ParseServerHost("ab", entry, 1);
    for (size_t i = 2; i < sizeof(entry.host); ++i)
        ASSERT_EQ(entry.host[i], 0) << i;
}

} // namespace
