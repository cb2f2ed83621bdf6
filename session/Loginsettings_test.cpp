/*
 * These tests drive the login settings through a store in a temporary folder and the read-outs
 * through fake hooks. Inputs go in either by setting the process-wide LoginSettings directly or by
 * writing raw values to the root key; ReadLoginSettings or WriteLoginSettings then moves them
 * across, and the test looks at the other side. Since settings, certificate hooks and secret store
 * are all shared by the process, whatever a test sets has to be put back before the next one runs.
 */
#include "session/Loginsettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/registry/Reginifile.h"
#include "session/Pswcipher.h"
#include "session/Secretstore.h"
#include "tests/support/Programstate.h"

namespace {

// Resets the shared settings and certificate hooks both before and after a test, so neither an
// earlier test nor a later one depends on the order of the run.
class LoginSettingsTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        // Process id and test name together keep test processes that run side by side out of each
        // other's folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("qm-loginsettings-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A reused process id could bring back a folder left by a run that never reached TearDown,
        // and the defaults test needs an empty store.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // Set before the test body opens its first TRegIniFile; the last argument, 1, replaces a
        // value that is already in the environment.
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        LoginSettings = TLoginSettings();
        TradeCertReader = TTradeCertReader();
    }
    void TearDown() override
    {
        LoginSettings = TLoginSettings();
        TradeCertReader = TTradeCertReader();
        std::filesystem::remove_all(folder_);
    }

    std::filesystem::path folder_;
};

TEST_F(LoginSettingsTest, DefaultPortFollowsTunnelAndPort80)
{
    struct Case {
        bool tunnel;
        const char* tunnelHost;
        bool port80;
        uint16_t port;
    };
    // A tunnel without a host outranks DefPort80, so the fourth row gives 443 and not 80. Once a
    // tunnel host is named, the choice is again between 80 and 8080, as without a tunnel.
    const Case cases[] = {
        {false, "", false, 8080},
        {false, "", true, 80},
        {true, "", false, 443},
        {true, "", true, 443},
        {true, "tunnel.test", false, 8080},
        {true, "tunnel.test", true, 80},
    };
    for (const Case& c : cases) {
        LoginSettings.useProxyTunnel = c.tunnel;
        LoginSettings.tunnelHost = c.tunnelHost;
        LoginSettings.defPort80 = c.port80;
        TServerHost bare;
        TServerHost explicitPort;
        ParseLoginHost("10.0.0.1", bare);
        ParseLoginHost("10.0.0.1:9000", explicitPort);
        EXPECT_EQ(bare.port, c.port);
        // A port typed by the user holds under all six combinations; only the bare host takes the
        // default.
        EXPECT_EQ(explicitPort.port, 9000);
    }
}

TEST_F(LoginSettingsTest, ReadsDefaultsFromAnEmptyStore)
{
    LoginSettings.defPort80 = true; // "current value" defaults keep what is in force
    // Nothing has been written here, so every value checked below is a default.
    TRegIniFile root("Software\\quelmont");
    ReadLoginSettings(root);
    EXPECT_EQ(LoginSettings.loginProfileIni, ".\\VQLogin.ini");
    EXPECT_EQ(LoginSettings.proxyHost, "YourProxyServer");
    EXPECT_EQ(LoginSettings.proxyPort, 80);
    // A fresh TLoginSettings has false here, so true can only be the value that was in force
    // before the read.
    EXPECT_TRUE(LoginSettings.defPort80);
    EXPECT_TRUE(LoginSettings.traderLink.sslEnabled);
    EXPECT_TRUE(LoginSettings.marginCheckLink.sslEnabled);
    EXPECT_FALSE(LoginSettings.priceLink.ascMode);
    // The price links carry the login key: TLS unless the settings say otherwise.
    EXPECT_TRUE(LoginSettings.priceLink.sslEnabled);
    EXPECT_TRUE(LoginSettings.longPriceLink.sslEnabled);
    EXPECT_TRUE(LoginSettings.informationLink.sslEnabled);
    EXPECT_EQ(LoginSettings.traderLink.recvBufferSize, 65536);
    EXPECT_FALSE(LoginSettings.allowUnencryptedLinks);
    EXPECT_FALSE(LoginSettings.profileBySystemId);
}

TEST_F(LoginSettingsTest, APriceLinkTurnsTlsOffOnlyByItsOwnSetting)
{
    TRegIniFile root("Software\\quelmont");
    // Only one of the three price-side sections is written, which shows that its value does not
    // spill over to the other two.
    root.WriteBool("PriceLink", "SslEnabled", false);
    ReadLoginSettings(root);
    EXPECT_FALSE(LoginSettings.priceLink.sslEnabled);
    EXPECT_TRUE(LoginSettings.longPriceLink.sslEnabled);
    EXPECT_TRUE(LoginSettings.informationLink.sslEnabled);
}

TEST_F(LoginSettingsTest, StoredPortsOutsideTheRangeTakeTheDefault)
{
    struct Case {
        const char* stored;
        uint16_t port;
    };
    // 65535 is the highest port accepted. Merely narrowing to 16 bits would turn 70000 into 4464
    // and -1 into 65535. The "0" row follows 65535 and still expects 80, so the fallback is a
    // fixed number and not the port in force.
    const Case cases[] = {{"8080", 8080}, {"65535", 65535}, {"0", 80}, {"70000", 80}, {"-1", 80}, {"x", 80}};
    for (const Case& c : cases) {
        TRegIniFile root("Software\\quelmont");
        root.WriteString("Login", "ProxyPort", c.stored);
        root.WriteString("Login", "TunnelPort", c.stored);
        ReadLoginSettings(root);
        EXPECT_EQ(LoginSettings.proxyPort, c.port) << c.stored;
        EXPECT_EQ(LoginSettings.tunnelPort, c.port) << c.stored;
    }
}

TEST_F(LoginSettingsTest, WritesInOrderAndDropsThePlaceholderHosts)
{
    LoginSettings.userId = "USER01";
    LoginSettings.traderHost[0] = "trade.test:8443";
    // This word in a host field counts as no host: it is stored as an empty text, while the real
    // host after it stays in its own place as Host3.
    LoginSettings.traderHost[1] = "Optional";
    LoginSettings.traderHost[2] = "backup.test";
    {
        // The inner scope ends the writing object before a second one opens the key, so the checks
        // below see committed values.
        TRegIniFile root("Software\\quelmont");
        WriteLoginSettings(root, false, "SYS1");
        ASSERT_TRUE(root.Commit());
    }
    TRegIniFile root("Software\\quelmont");
    // Both the names and their order are compared. The list is complete: a normal login writes
    // neither DemoUserId nor AllowUnencryptedLinks.
    const std::vector<std::string> expected = {
        "UserId",        "LoadSaveUserId", "UseProxyTunnel",  "ProxyHost",       "ProxyPort",
        "ProxyUserName", "ProxyPassword",  "ProxyUserAgent",  "ProxyBypassMode", "TunnelHost",
        "TunnelPort",    "DefPort80",      "SaveProfileName", "SingleMode",      "ProfileSystemId"};
    EXPECT_EQ(root.ReadSection("Login"), expected);
    // saveProfileName was left empty above, so this text comes from the systemId argument.
    EXPECT_EQ(root.ReadString("Login", "SaveProfileName", "?"), "SYS1");
    EXPECT_EQ(root.ReadString("TraderLink", "Host", "?"), "trade.test:8443");
    // The default "?" tells an entry stored as empty from one that is absent.
    EXPECT_EQ(root.ReadString("TraderLink", "Host2", "?"), "");
    EXPECT_EQ(root.ReadString("TraderLink", "Host3", "?"), "backup.test");

    ReadLoginSettings(root);
    EXPECT_EQ(LoginSettings.profileSystemId, "SYS1");
    EXPECT_TRUE(LoginSettings.profileBySystemId);
}

TEST_F(LoginSettingsTest, DemoLoginWritesOnlyTheDemoUser)
{
    // Both ids are filled, so a demo login that also wrote the real user would show up in the
    // section.
    LoginSettings.demoUserId = "DEMO7";
    LoginSettings.userId = "REAL";
    {
        TRegIniFile root("Software\\quelmont");
        WriteLoginSettings(root, true, "SYS1");
        ASSERT_TRUE(root.Commit());
    }
    TRegIniFile root("Software\\quelmont");
    EXPECT_EQ(root.ReadSection("Login"), std::vector<std::string>{"DemoUserId"});
    EXPECT_FALSE(root.SectionExists("TraderLink"));
}

TEST_F(LoginSettingsTest, ProxyPasswordIsKeptSealed)
{
    {
        TRegIniFile root("Software\\quelmont");
        root.WriteString("Login", "ProxyPassword", "older-plain");
        ASSERT_TRUE(root.Commit());
    }
    TRegIniFile root("Software\\quelmont");
    ReadLoginSettings(root);
    EXPECT_EQ(LoginSettings.proxyPassword, "older-plain"); // read once as it was

    // Without a secret store nothing is written in the clear.
    LoginSettings.proxyPassword = "proxy-secret";
    WriteLoginSettings(root, false, "SYS1");
    // The write leaves out the password entry instead of emptying it, so the earlier value stays.
    EXPECT_EQ(root.ReadString("Login", "ProxyPassword", ""), "older-plain");

    qm::SecretStore store;
    std::string error;
    ASSERT_TRUE(store.Open((folder_ / "secret.key").string(), &error)) << error;
    // The process-wide pointer now refers to a local object. Only EXPECT checks follow, which do
    // not leave the test, so the reset at the end is reached before the store is destroyed.
    qm::SetPasswordSecretStore(&store);
    WriteLoginSettings(root, false, "SYS1");
    const std::string stored = root.ReadString("Login", "ProxyPassword", "");
    EXPECT_TRUE(qm::SecretStore::IsSealed(stored));
    EXPECT_EQ(stored.find("proxy-secret"), std::string::npos);
    // Cleared first, so that the text found after the read must have been unsealed from the stored
    // value.
    LoginSettings.proxyPassword.clear();
    ReadLoginSettings(root);
    EXPECT_EQ(LoginSettings.proxyPassword, "proxy-secret");
    qm::SetPasswordSecretStore(nullptr);
}

// The hooks are plain function pointers and cannot capture anything, so the unit name of the
// current case reaches the fake through this variable.
const char* gUnitName = "";
int FakeUnitName(char* buffer, int size)
{
    std::snprintf(buffer, static_cast<size_t>(size), "%s", gUnitName);
    return 0;
}
int FakeCommonName(char* buffer, int size)
{
    std::snprintf(buffer, static_cast<size_t>(size), "trade.test");
    return 0;
}

TEST_F(LoginSettingsTest, CertificateTextsFollowTheLanguage)
{
    char text[64];
    EXPECT_EQ(GetTradeLinkCertField(text, sizeof(text)), -1); // no trade link

    TradeCertReader.unitName = FakeUnitName;
    TradeCertReader.commonName = FakeCommonName;
    struct Case {
        const char* unit;
        int result;
        const char* text;
    };
    // The rows expect the EN item wherever it stands in the list. The key must match in full, so
    // "ENX" does not count, and an item with nothing after "=" is a success with an empty text.
    const Case cases[] = {
        {"EN=Test Server,TC=TS,SC=SS", 0, "Test Server"},
        {"TC=TS,EN=Second", 0, "Second"},
        {"EN=", 0, ""},
        {"ENX=Nope,TC=TS", -1, ""},
        {"", -1, ""},
    };
    for (const Case& c : cases) {
        gUnitName = c.unit;
        std::strcpy(text, "");
        EXPECT_EQ(GetTradeLinkCertField(text, sizeof(text)), c.result) << c.unit;
        EXPECT_STREQ(text, c.text) << c.unit;
    }

    gUnitName = "EN=Test Server";
    GetConnectionText("USER01", false, text, sizeof(text));
    EXPECT_STREQ(text, "USER01@trade.test Test Server");
    GetConnectionText("USER01", true, text, sizeof(text));
    EXPECT_STREQ(text, "USER01");
    // A length of 8 leaves room for seven characters and the terminator, which is exactly
    // "USER01@".
    GetConnectionText("USER01", false, text, 8);
    EXPECT_STREQ(text, "USER01@");
}

TEST_F(LoginSettingsTest, PinningTokenIsTheFirstElementThatHasOne)
{
    const std::string longToken(250, 'A');
    struct Case {
        std::string json;
        std::string token;
    };
    // An element without a token is passed over and the search stops at the first hit, so "EF" is
    // not reached. A token of 250 characters is cut to 200. An object outside an array and a token
    // that is a number both give an empty text.
    const Case cases[] = {
        {R"([{"x":1},{"token":"AB:CD"},{"token":"EF"}])", "AB:CD"},
        {R"([{"token":")" + longToken + R"("}])", longToken.substr(0, 200)},
        {R"({"token":"AB"})", ""},
        {R"([{"token":5}])", ""},
        {"not json", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoginTokenFromProfileValue(c.json), c.token) << c.json;
}

} // namespace
