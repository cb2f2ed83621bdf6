/*
 * Checks the proxy settings' validation and the round trip through the login settings. The first
 * test changes four fields of a valid input per case and compares the message; the second stores
 * an input, looks at the settings and loads them again.
 */
#include "session/Proxysetting.h"

#include <gtest/gtest.h>

#include "session/Loginsettings.h"

namespace {

// The base input passes the check, so a case fails only through the fields it replaces.
TProxyInput Valid()
{
    TProxyInput input;
    input.proxyHost = "proxy.local";
    input.proxyPort = "3128";
    input.tunnelHost = "";
    input.tunnelPort = "443";
    return input;
}

TEST(ProxySetting, InputIsCheckedInTheDialogsOrder)
{
    struct Case {
        const char* proxyHost;
        const char* proxyPort;
        const char* tunnelHost;
        const char* tunnelPort;
        const char* message; // null: accepted
    };
    // Rows with several wrong values prove the order: with "a b", "x", "c d" and "x" all four are
    // wrong, yet only the proxy host is reported. Signs are allowed in ports, so "-0" reads as 0
    // and passes while "-1" falls below the range.
    const Case cases[] = {
        {"", "0", "", "65535", nullptr}, // empty hosts and the edge ports pass
        {"+1", "+80", "h", "-0", nullptr},
        {"a b", "x", "c d", "x", "Invalid proxy host!"},
        {"a\t", "80", "", "80", "Invalid proxy host!"},
        {"h", "", "", "80", "Invalid proxy port!"},
        {"h", "65536", "", "80", "Invalid proxy port!"},
        {"h", "-1", "", "80", "Invalid proxy port!"},
        {"h", "0000000080", "", "80", "Invalid proxy port!"}, // ten digits are no integer text
        {"h", "8 0", "", "80", "Invalid proxy port!"},
        {"h", "80", "t h", "x", "Invalid tunnel host!"},
        {"h", "80", "t", "", "Invalid tunnel port!"},
        {"h", "80", "t", "70000", "Invalid tunnel port!"},
    };
    for (const Case& c : cases) {
        TProxyInput input = Valid();
        input.proxyHost = c.proxyHost;
        input.proxyPort = c.proxyPort;
        input.tunnelHost = c.tunnelHost;
        input.tunnelPort = c.tunnelPort;
        const char* message = CheckProxyInput(input);
        // A null expectation needs its own branch, since an accepted input gives a null pointer
        // and not an empty text.
        if (c.message == nullptr)
            EXPECT_EQ(message, nullptr) << c.proxyHost << " " << c.proxyPort;
        else
            EXPECT_STREQ(message, c.message) << c.proxyHost << " " << c.proxyPort;
    }
}

TEST(ProxySetting, StoredValuesComeBackAndLongTextsAreCut)
{
    TLoginSettings settings;
    TProxyInput input = Valid();
    input.userName = std::string(120, 'u');
    input.password = "p@ss";
    input.userAgent = "Mozilla 1.4";
    input.bypassMode = 2;
    // The sign is lost on the way: "+0" is stored as the number 0 and loads as "0".
    input.proxyPort = "+0";
    StoreProxyInput(input, settings);
    EXPECT_EQ(settings.proxyHost, "proxy.local");
    EXPECT_EQ(settings.proxyPort, 0);
    EXPECT_EQ(settings.proxyUserName, std::string(100, 'u'));
    EXPECT_EQ(settings.proxyPassword, "p@ss");
    EXPECT_EQ(settings.proxyBypassMode, 2);
    EXPECT_EQ(settings.tunnelPort, 443);

    const TProxyInput loaded = LoadProxyInput(settings);
    EXPECT_EQ(loaded.proxyPort, "0");
    EXPECT_EQ(loaded.userAgent, "Mozilla 1.4");
    EXPECT_EQ(loaded.password, "p@ss");
    EXPECT_EQ(loaded.tunnelPort, "443");
}

} // namespace
