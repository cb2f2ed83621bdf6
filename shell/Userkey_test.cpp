/*
 * Runs the login key functions and the data folder setup against a temporary settings folder, with
 * a host object that answers with a chosen server name. A test names the server, prepares keys
 * through the root settings, calls SetUserKey and then reads back through whichever user key is
 * current. The current user and the data folder are process-wide, so the order of the calls within
 * a test matters.
 */
#include "shell/Userkey.h"

#include "core/Commonio.h"
#include "core/Debuglines.h"
#include "core/Regini.h"

#include "base/registry/Regtestdir.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

// Names the trade server it is given.
class UserKeyIoHost final : public qm::TCommonioHost {
  public:
    std::string TradeServerName() override { return serverName; }
    std::string serverName;
};

// Members are destroyed in reverse order, so io_ goes before commonioToken_. TearDown therefore
// releases the token while the host still exists. temp_ must stay above dir_, which is initialised
// from it.
class UserKeyTest : public qm::testsupport::ProgramStateTest {
  protected:
    qm::SeamToken commonioToken_;
    void SetUp() override
    {
        SetRegRoot("quelmont");
        SetRegUser("");
    }
    void TearDown() override { commonioToken_.Release(); }
    void ServerName(std::string name)
    {
        io_.serverName = std::move(name);
        commonioToken_ = qm::CommonioHost.Install(io_);
    }
    // There is no explicit close: the tests rely on the value being stored once root goes out of
    // scope.
    static void WriteUnderRoot(const std::string& section, const std::string& value)
    {
        TRegIniPtr root = OpenRootIni();
        root->WriteString(section, "Value", value);
    }
    static std::string ReadUser(const std::string& section)
    {
        TRegIniPtr user = OpenUserIni();
        return user ? user->ReadString(section, "Value", "<none>") : "<no key>";
    }
    qm::testing::TempSettingsDir temp_;
    const std::string dir_ = temp_.Path();
    UserKeyIoHost io_;
};

// Whether the key was made new or moved from the old name, the user's
// settings end up under the same name.
TEST_F(UserKeyTest, MovedAndNewKeysHaveTheSameName)
{
    // In the third case both backslashes and the line break become "_" while the dots stay, so the
    // name cannot open a level of its own. In the last, 120 characters are cut to 100.
    struct Case {
        std::string server;
        std::string keyName;
    } cases[] = {
        {"trade.broker.test", "U1@trade.broker.test"},
        {"", "U1@"}, // a trade link without TLS
        {"evil\\..\\Login\nX", "U1@evil_.._Login_X"},
        {std::string(120, 'c'), "U1@" + std::string(100, 'c')},
    };
    for (const Case& c : cases) {
        ServerName(c.server);
        {
            // The inner block lets go of the root settings before SetUserKey opens them itself.
            TRegIniPtr root = OpenRootIni();
            root->EraseSection("User");
        }
        SetUserKey("U1");
        std::string created = GetRegUser();
        EXPECT_EQ(created, c.keyName);

        {
            TRegIniPtr root = OpenRootIni();
            root->EraseSection("User");
            root->WriteString("User\\U1\\General", "Value", "old settings");
        }
        // Cleared so that the next comparison cannot pass on the name left by the first
        // SetUserKey.
        SetRegUser("");
        SetUserKey("U1");
        EXPECT_EQ(GetRegUser(), created);
        EXPECT_EQ(ReadUser("General"), "old settings") << c.server;
        EXPECT_FALSE(OpenRootIni()->SectionExists("User\\U1"));
        TRegIniPtr root = OpenRootIni();
        // Exactly one key under "User" shows that the old key was moved, not copied.
        EXPECT_EQ(root->GetKeyNames("User"), std::vector<std::string>{created});
    }
}

TEST_F(UserKeyTest, ExistingKeyKeepsTheOldOneAlone)
{
    ServerName("srv");
    // With both keys present MigrateUserKey moves nothing, since it acts only when the new key is
    // missing.
    WriteUnderRoot("User\\U1@srv\\General", "current");
    WriteUnderRoot("User\\U1\\General", "old");
    SetUserKey("U1");
    EXPECT_EQ(ReadUser("General"), "current");
    EXPECT_TRUE(OpenRootIni()->SectionExists("User\\U1"));
}

TEST_F(UserKeyTest, UserIdIsASixteenCharacterField)
{
    ServerName("srv");
    const char field[17] = "ABCDEFGHIJKLMNOP"; // all 16 used, no terminator inside
    char unterminated[20];
    memcpy(unterminated, field, 16);
    // Four bytes bring the terminator along, so the text is 19 characters long and a read without
    // the 16-character limit would show "XYZ" in the key name.
    memcpy(unterminated + 16, "XYZ", 4);
    SetUserKey(unterminated);
    EXPECT_EQ(GetRegUser(), "ABCDEFGHIJKLMNOP@srv");
}

TEST_F(UserKeyTest, DataFolderIsMadeBelowTheUsersDataHome)
{
    // The levels "fresh" and "share" do not exist yet, so InitDataFolder has to make them as well
    // as its own folder.
    setenv("XDG_DATA_HOME", (dir_ + "/fresh/share").c_str(), 1);
    DebugLines().ShowDebug();
    InitDataFolder();
    EXPECT_EQ(GetDataFolder(), dir_ + "/fresh/share/Quelmont");
    struct stat st;
    ASSERT_EQ(stat(GetDataFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(DebugLines().Lines().back(), "PublicFolder:" + dir_ + "/fresh/share/Quelmont");

    // A plain file cannot have a folder below it, so InitDataFolder's last check fails and it
    // leaves the data folder unchanged.
    ASSERT_EQ(system(("touch " + dir_ + "/file").c_str()), 0);
    setenv("XDG_DATA_HOME", (dir_ + "/file").c_str(), 1); // cannot hold a folder
    InitDataFolder();
    EXPECT_EQ(GetDataFolder(), dir_ + "/fresh/share/Quelmont"); // keeps the folder it had
    DebugLines().HideDebug();
    SetDataFolder("");
}

TEST_F(UserKeyTest, ADemoUserLeavesNoSettingsBehind)
{
    ServerName("trade.test");
    // A second user's settings are there to show that the erasure stays within the demo user's
    // key.
    SetUserKey("OTHER");
    {
        TRegIniPtr user = OpenUserIni();
        user->WriteString("Desktop", "Value", "kept");
    }
    SetUserKey("DEMO1");
    {
        TRegIniPtr user = OpenUserIni();
        user->WriteString("Desktop", "Value", "demo");
    }
    EraseDemoUserSettings("DEMO1");
    // Erasing does not change the current user, so this still reads DEMO1's key and finds it
    // empty.
    EXPECT_EQ(ReadUser("Desktop"), "<none>");
    SetUserKey("OTHER");
    EXPECT_EQ(ReadUser("Desktop"), "kept");
}

} // namespace
