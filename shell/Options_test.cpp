/*
 * Runs the option readers and savers against a settings store in a temporary directory, then
 * compares the process-wide variables or the stored text with what is expected. The fixture
 * selects a root and a user key, clears the rights and resets the options, because all of these
 * are globals that would carry over between tests. Tests fill the keys and set rights and hooks
 * before they call a reader or saver, since its outcome depends on that state.
 */
#include "shell/Options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/Commondata.h"
#include "core/Regini.h"
#include "links/Clicall.h"

namespace {

class OptionsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array, not a
        // pointer to a literal.
        char pattern[] = "/tmp/qm-options-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        SetRegRoot("quelmont");
        SetRegUser("alice@tradesrv");
        UserRights.Clear();
        qm::testing::ResetOptions();
    }
    void TearDown() override
    {
        // Hooks can capture locals of the test body by reference, and those no longer exist here,
        // so the hooks go before anything else runs.
        SetOptionHooks({});
        UserRights.Clear();
        ClientAtsMode = 0;
        qm::testing::ResetOptions();
        SetRegUser("");
        std::filesystem::remove_all(dir_);
    }

    // Maps a right byte, numbered from 100, and a bit within it to a flat index: (109, 6) gives 9
    // * 8 + 6 = 78.
    static void Grant(int rightByte, int bit) { UserRights.Set((rightByte - 100) * 8 + bit, true); }
    static void WriteUser(const char* section, const char* name, const std::string& value)
    {
        TRegIniPtr ini = OpenUserIni();
        ini->WriteString(section, name, value);
        CloseIni(std::move(ini));
    }
    // Reads the stored text, not the variable; the marker default tells an absent value from an
    // empty one.
    static std::string ReadUser(const char* section, const char* name)
    {
        TRegIniPtr ini = OpenUserIni();
        return ini->ReadString(section, name, "<missing>");
    }

    std::string dir_;
};

TEST_F(OptionsTest, MachineSettingsReadWithDefaultsAndFixedPages)
{
    {
        TRegIniPtr root = OpenRootIni();
        root->WriteString("General", "EnableTestMenu", "1");
        root->WriteString("General", "ClientAtsMode", "2");
        root->WriteString("General", "TradeTableUpdateInterval", "1.25");
        root->WriteString("TraderAPI", "OrderPort", "9100");
        root->WriteString("General", "GUID", std::string(80, 'g'));
        CloseIni(std::move(root));
    }
    // Changed beforehand, so that a reader that merely left the variable alone would fail the
    // check below.
    AccSrchPage = "changed.php";
    bool applied = false;
    SetOptionHooks({.applyMainTopmost = [&](bool) { applied = true; }});

    ReadGeneralSettings();
    EXPECT_TRUE(EnableTestMenu);
    EXPECT_EQ(ClientAtsMode, 2);
    EXPECT_DOUBLE_EQ(TradeTableUpdateInterval, 1.25);
    EXPECT_EQ(TraderApiOrderPort, 9100);
    EXPECT_EQ(TraderApiPricePort, 8093);
    EXPECT_EQ(std::string(GUID), std::string(64, 'g')) << "a longer text is cut to its buffer";
    EXPECT_EQ(AccSrchPage, "acc_srch.php") << "a fixed default is restored";
    EXPECT_TRUE(AutoRelogin);
    EXPECT_TRUE(applied);
}

TEST_F(OptionsTest, ASecondUserKeepsTheFirstUsersValuesWhereTheirKeyIsSilent)
{
    WriteUser("General", "ClickMethod", "1");
    WriteUser("General", "ReloginIntv", "90");
    ReadUserOptions();
    EXPECT_EQ(ClickMethod, 1);
    EXPECT_EQ(ReloginIntv, 90);

    // The options are deliberately not reset here, as in a re-login within one process.
    SetRegUser("bob@tradesrv");
    WriteUser("General", "ReloginIntv", "30");
    ReadUserOptions();
    EXPECT_EQ(ClickMethod, 1) << "missing in bob's key: alice's value stays";
    EXPECT_EQ(ReloginIntv, 30);
    EXPECT_EQ(MaxQty, 5) << "a fixed default does not carry over";
}

TEST_F(OptionsTest, MaxOrderValueNeedsItsRightAndSavingWithoutItKeepsTheStoredLimit)
{
    WriteUser("OrderRequest", "MaxOrderValue", "250000");
    ReadUserOptions();
    EXPECT_EQ(MaxOrderValue, 0);
    // The variable is 0 at this point, so writing it would destroy the stored 250000.
    SaveUserOptions();
    EXPECT_EQ(ReadUser("OrderRequest", "MaxOrderValue"), "250000");

    Grant(109, 6);
    ReadUserOptions();
    EXPECT_EQ(MaxOrderValue, 250000);
}

TEST_F(OptionsTest, MarginAlertsAreForAdministratorsOnly)
{
    WriteUser("MarginAlert", "Level1", "0.4");
    ReadUserOptions();
    EXPECT_DOUBLE_EQ(MarginAlert.Level1, 0.5);
    SaveUserOptions();
    // Level2 was never written by the test, so its absence shows that the save skipped the
    // section.
    EXPECT_EQ(ReadUser("MarginAlert", "Level2"), "<missing>");

    Grant(100, 2);
    ReadUserOptions();
    EXPECT_DOUBLE_EQ(MarginAlert.Level1, 0.4);
    SaveUserOptions();
    EXPECT_EQ(ReadUser("MarginAlert", "Level2"), "0.3");
}

TEST_F(OptionsTest, SingleWindowLayoutForcesOneKeyCloseOffAndSavesNeither)
{
    // With the right granted, the layout alone accounts for the option being off.
    Grant(127, 5);
    WriteUser("General", "NewOneKeyClose", "1");
    SetOptionHooks({.isSingleWindow = [] { return true; }});
    ReadUserOptions();
    EXPECT_FALSE(NewOneKeyClose);
    SaveUserOptions();
    EXPECT_EQ(ReadUser("General", "NewOneKeyTicks"), "<missing>");
    EXPECT_EQ(ReadUser("General", "NewOneKeyClose"), "1");

    SetOptionHooks({});
    ReadUserOptions();
    EXPECT_TRUE(NewOneKeyClose);
}

TEST_F(OptionsTest, ValuesAsStoredByOlderOrDamagedSettings)
{
    WriteUser("LongPriceQueue", "Level1", "7");
    WriteUser("LongPriceQueue", "Level2", "70");
    // Level2 now stands in both sections and Level1 only in LongPriceQueue, so 60 wins over 70
    // while 7 is still picked up.
    WriteUser("LongPriceDepth", "Level2", "60");
    WriteUser("OrderRequest", "PriceDev", "abc");
    WriteUser("General", "AccNoLookupFile", std::string(400, 'a'));
    WriteUser("General", "CataMenuLastUpdate", "1700000000");
    // Only this switch is stored; the AE and initiator sounds take their value from it.
    WriteUser("General", "TradeSound", "1");
    ReadUserOptions();
    EXPECT_EQ(LongPriceDepth.Level1, 7);
    EXPECT_EQ(LongPriceDepth.Level2, 60);
    EXPECT_EQ(PriceDev, 0) << "a damaged number reads as 0";
    EXPECT_EQ(std::string(AccNoLookupFile).size(), sizeof AccNoLookupFile - 1);
    EXPECT_EQ(CataMenuLastUpdate, 0) << "no cloud profile: the stamps start afresh";
    EXPECT_TRUE(AETradeSound);
    EXPECT_TRUE(SoundSettings[sndInitiatorTrade].enabled);
    EXPECT_EQ(SoundSettings[sndMgnAlert2].fileName, "watchdog2.wav");

    SetOptionHooks({.hasProfile = [] { return true; }});
    ReadUserOptions();
    EXPECT_EQ(CataMenuLastUpdate, 1700000000);
}

TEST_F(OptionsTest, LogoutSettingsNeedAUserKey)
{
    int saves = 0;
    // Nonzero, because 0 means that no postponement is set.
    UpdateActionTime = 1234;
    SetOptionHooks(
        {.profileSystemId = [] { return std::string("sys\\1"); }, .fiAlertSave = [&] { ++saves; }});
    SetRegUser("");
    SaveLogoutSettings();
    EXPECT_EQ(saves, 0);

    SetRegUser("alice@tradesrv");
    SaveLogoutSettings();
    EXPECT_EQ(saves, 1);
    TRegIniPtr root = OpenRootIni();
    EXPECT_EQ(root->GetKeyNames("Profile").size(), 1u) << "the system id stays one key name";
}

} // namespace
