/*
 * Checks the profile rules against real INI files in a temporary settings folder. Most tests write
 * a short file through the fixture, read it back with the functions under test and compare the
 * JSON texts or names exactly. The tests on host choices and display names work on plain strings
 * and need no file. Tables of cases keep input and expected result side by side, and the failure
 * message names the case.
 */
#include "session/ui/Loginprofile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/ini/Inifile.h"
#include "base/registry/Regtestdir.h"
#include "core/Options.h"

namespace {

class LoginProfileTest : public ::testing::Test {
  protected:
    LoginProfileTest() : folder_(dir_.Path()), path_((folder_ / "VQLogin.ini").string()) {}

    // Each call overwrites the same file. The temporary stream is closed at the end of its
    // statement, so the text is on disk before TIniFile opens it.
    TIniFile Write(const std::string& text)
    {
        std::ofstream(path_) << text;
        return TIniFile(path_);
    }

    // Members are initialised in the order declared here: folder_ is taken from dir_, and path_
    // from folder_, so this order must stay.
    qm::testing::TempSettingsDir dir_;
    std::filesystem::path folder_;
    std::string path_;
};

TEST_F(LoginProfileTest, ProfilePathIsInTheSettingsFolderUnlessAbsolute)
{
    // The doubled backslash is C++ escaping; the setting holds a single one. The "./" left after
    // conversion must be gone from the result.
    EXPECT_EQ(LoginProfilePath(".\\VQLogin.ini"), folder_.string() + "/quelmont/VQLogin.ini");
    EXPECT_EQ(LoginProfilePath("profiles\\broker.ini"), folder_.string() + "/quelmont/profiles/broker.ini");
    EXPECT_EQ(LoginProfilePath("/srv/broker.ini"), "/srv/broker.ini");
}

TEST_F(LoginProfileTest, NamesFollowTheLanguageAndFallBackToTheSection)
{
    // Only the first section has a Traditional name, and two sections share the name Alpha, which
    // must still be listed separately.
    const TIniFile ini = Write("[SYS1 Alpha]\nName=Alpha\nTChineseName=甲\n"
                               "[SYS2]\nName=Beta\n"
                               "[SYS3]\nName=Alpha\nLoginSysName=S3\n");
    const std::vector<TLoginProfileName> english = ReadProfileNames(ini, 0);
    ASSERT_EQ(english.size(), 3u);
    EXPECT_EQ(english[0].displayName, "Alpha");
    EXPECT_EQ(english[1].displayName, "Beta");
    const std::vector<TLoginProfileName> traditional = ReadProfileNames(ini, 1);
    EXPECT_EQ(traditional[0].displayName, "甲");
    // A missing Traditional name falls back to the section name, not to the English "Beta".
    EXPECT_EQ(traditional[1].displayName, "SYS2");

    // The first section in file order with that name; no match: the text.
    const TIniFile withSystem = Write("[A]\nName=Alpha\nLoginSysName=SA\n[B]\nSChineseName=Alpha\n");
    // Section B matches as well, through "SChineseName", but A comes earlier in the file.
    EXPECT_EQ(FindProfileSection(withSystem, "Alpha").section, "A");
    EXPECT_EQ(FindProfileSection(withSystem, "Alpha").systemId, "SA");
    EXPECT_EQ(FindProfileSection(withSystem, "SYS2").section, "SYS2");
    EXPECT_EQ(FindProfileSection(withSystem, "SYS2").systemId, "");
}

TEST_F(LoginProfileTest, HostListsArePutTogetherFromTheProfile)
{
    // Each row names a section of the file below and the two texts expected from it. "Nothing"
    // expects empty texts, not "[]".
    const struct {
        const char* section;
        const char* hostList;
        const char* nameList;
    } cases[] = {
        {"Lists", R"(["a:1","b:2"])", R"(["Main","Backup"])"},
        {"Three", R"(["h1","h2","h3"])", R"(["h1","h2","h3"])"},
        {"Joined", R"(["a:1","e:9"])", R"(["Main","e:9"])"},
        {"ExtraOnly", R"(["e:9"])", R"(["e:9"])"},
        {"Nothing", "", ""},
    };
    // "Lists" also has a "Host2" and "ExtraOnly" a "Host"; neither may show up in the result,
    // because a list key has text.
    const TIniFile ini =
        Write("[Lists]\nHost=b:2\nHostList=[\"a:1\",\"b:2\"]\nHostNameList=[\"Main\",\"Backup\"]\n"
              "Host2=ignored\n"
              "[Three]\nHost=h1\nHost2=h2\nHost3=h3\n"
              "[Joined]\nHostList=[\"a:1\"]\nHostNameList=[\"Main\"]\nEspHostList=[\"e:9\"]\n"
              "[ExtraOnly]\nHost=h1\nEspHostList=[\"e:9\"]\n"
              "[Nothing]\nUserId=U\n");
    for (const auto& c : cases) {
        const TProfileHosts hosts = ReadProfileHosts(ini, c.section);
        EXPECT_EQ(hosts.hostList, c.hostList) << c.section;
        EXPECT_EQ(hosts.nameList, c.nameList) << c.section;
    }
}

TEST_F(LoginProfileTest, CloudLinksComeFromTheProfileOrTheBrokersOwn)
{
    const TIniFile ini =
        Write("[Demo]\nCLOUD1=https://127.0.0.1:18771\nCLOUD3=https://c3.example\n[Bare]\nHost=h1\n");
    // "CLOUD1" and "CLOUD3" land at indexes 0 and 2; the gaps between and after them take the
    // built-in links of the same index.
    const std::array<std::string, 5> named = ReadProfileCloudLinks(ini, "Demo");
    EXPECT_EQ(named[0], "https://127.0.0.1:18771");
    EXPECT_EQ(named[2], "https://c3.example");
    EXPECT_EQ(named[1], kCloudProfileServers[1]);
    EXPECT_EQ(named[4], kCloudProfileServers[4]);
    const std::array<std::string, 5> bare = ReadProfileCloudLinks(ini, "Bare");
    for (size_t i = 0; i < bare.size(); ++i)
        EXPECT_EQ(bare[i], kCloudProfileServers[i]) << i;
}

TEST_F(LoginProfileTest, ChoicesFollowTheLastUsedHost)
{
    // Three hosts face two names, so "c.example" has no partner and must not be offered or
    // counted.
    const std::string hosts = R"(["a.example:1","b.example:2","c.example"])";
    const std::string names = R"(["Main","Backup"])";
    const struct {
        const char* host;
        std::vector<std::string> names;
        int32_t chosen;
    } cases[] = {
        {"b.example:2", {"Main", "Backup"}, 1},
        {"", {"Main", "Backup"}, 0},
        // A host that contains an entry's host picks it, the last such wins.
        {"xa.example:1b.example:2", {"Main", "Backup"}, 1},
        // Not in the list: offered at the end and chosen.
        {"z.example:7", {"Main", "Backup", "z.example:7"}, 2},
    };
    for (const auto& c : cases) {
        const THostChoices choices = ProfileHostChoices(c.host, hosts, names, 0);
        EXPECT_EQ(choices.names, c.names) << c.host;
        EXPECT_EQ(choices.chosen, c.chosen) << c.host;
    }
    // An empty host list gives no entries even though names are there and a last host is known.
    EXPECT_TRUE(ProfileHostChoices("a", "", names, 0).names.empty());
    EXPECT_EQ(ProfileHostCount(hosts, names), 2);
    EXPECT_EQ(HostOfName("Backup", hosts, names, 0), "b.example:2");
    // A text that matches no display name comes back unchanged, as a host typed by hand.
    EXPECT_EQ(HostOfName("typed.example:5", hosts, names, 0), "typed.example:5");
    EXPECT_EQ(HostOfName("", hosts, names, 0), "");
}

TEST_F(LoginProfileTest, SimplifiedNamesAreShownAndFoundInLanguageTwo)
{
    const std::string hosts = R"(["a:1"])";
    const std::string names = R"(["主機甲"])";
    // The stored name is Traditional; the listing must show it converted, and the lookup below
    // must find it by that converted form.
    const THostChoices choices = ProfileHostChoices("", hosts, names, 2);
    ASSERT_EQ(choices.names.size(), 1u);
    EXPECT_EQ(choices.names[0], "主机甲");
    EXPECT_EQ(HostOfName("主机甲", hosts, names, 2), "a:1");
}

// The limit counts bytes as the servers' Big5 and GB take them: two a Chinese character.
TEST_F(LoginProfileTest, DisplayNamesAreCutAtNinetyNineServerBytes)
{
    std::string traditional;
    std::string simplified;
    // Thirty rounds of two characters make 60 characters or 120 server bytes, well over the limit
    // of 99.
    for (int i = 0; i < 30; ++i) {
        traditional += "主機";
        simplified += "主机";
    }
    const size_t chineseBytes = 3; // one character in UTF-8
    // 49 characters take 98 bytes and a 50th would need 100, so it is left out whole. One leading
    // "x" fills the limit exactly, 1 + 98; two leave room for only 48 characters, 2 + 96.
    struct Case {
        std::string name;
        int32_t language;
        std::string shown;
    } const cases[] = {
        {traditional, 1, traditional.substr(0, 49 * chineseBytes)},
        {traditional, 2, simplified.substr(0, 49 * chineseBytes)},
        {"x" + traditional, 0, "x" + traditional.substr(0, 49 * chineseBytes)},
        {"xx" + traditional, 1, "xx" + traditional.substr(0, 48 * chineseBytes)},
        {std::string(120, 'x'), 1, std::string(99, 'x')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostDisplayName(c.name, c.language), c.shown) << c.language << " " << c.name.size();
}

TEST_F(LoginProfileTest, DeletingHostsRewritesTheLists)
{
    TIniFile ini = Write("[P]\nHost=b:2\nHostList=[\"a:1\",\"b:2\"]\nHostNameList=[\"Main\",\"Backup\"]\n"
                         "EspHostList=[\"e:9\"]\n");
    // "Backup" stands for b:2, which is also the last host, so "Host" has to be emptied along with
    // both list entries.
    ASSERT_TRUE(DeleteProfileHost(ini, "P", "Backup", 0));
    EXPECT_EQ(ini.ReadString("P", "HostList", "-"), R"(["a:1"])");
    EXPECT_EQ(ini.ReadString("P", "HostNameList", "-"), R"(["Main"])");
    EXPECT_EQ(ini.ReadString("P", "Host", "-"), "");
    // This name is in neither main list, so the deletion must go on to "EspHostList".
    ASSERT_TRUE(DeleteProfileHost(ini, "P", "e:9", 0));
    EXPECT_EQ(ini.ReadString("P", "EspHostList", "-"), "");
    ASSERT_TRUE(DeleteProfileHost(ini, "P", "Main", 0));
    // Removing the last entry leaves an empty value instead of "[]". The default "-" would show up
    // if the key itself were gone.
    EXPECT_EQ(ini.ReadString("P", "HostList", "-"), "");
    EXPECT_EQ(ini.ReadString("P", "HostNameList", "-"), "");
}

} // namespace
