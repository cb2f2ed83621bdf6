/*
 * Runs the profile functions against a temporary settings folder. Most tests write a section with
 * WriteProfile or set ProfileLinks directly, call the function and compare the links or its
 * result. ProfileLinks is global, so the fixture empties it before and after each test. Pane
 * refreshes are counted by a host that stands in for the windows.
 */
#include "services/Profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/registry/Regtestdir.h"
#include "core/Commondata.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "session/Sessionreset.h"
#include "tests/support/Programstate.h"

namespace {

// Counts the web pane refreshes reading a profile asks for.
class PaneCounter : public TProfileSettingsHost {
  public:
    void RefreshWebPanes() override { ++refreshed; }
    int refreshed = 0;
};

// Gives each test a reset session, its own registry root name and empty links, and cleans up the
// shared state afterwards so that the order of the tests does not matter.
class ProfileTest : public qm::testsupport::ProgramStateTest {
  protected:
    qm::SeamToken profileSettingsToken_;
    void SetUp() override
    {
        qm::testing::ResetSession();
        SetRegRoot("quelmont");
        ProfileLinks = {};
    }
    void TearDown() override
    {
        ProfileLinks = {};
        profileSettingsToken_.Release();
        qm::testing::ResetSession();
    }
    static void WriteProfile(const std::string& section,
                             std::initializer_list<std::pair<const char*, const char*>> values)
    {
        TRegIniPtr root = OpenRootIni();
        for (const auto& [name, value] : values)
            root->WriteString(section, name, value);
        // ASSERT_TRUE can stand here because the function returns void; a failure leaves this
        // helper, not the calling test.
        ASSERT_TRUE(CloseIni(std::move(root)));
    }
    qm::testing::TempSettingsDir temp_;
    PaneCounter panes_;
};

TEST_F(ProfileTest, ProfileValuesFillTheLinksAndTheirFlags)
{
    EXPECT_EQ(ReadProfileSettings("", false), -1);
    // The root opens but holds no such section yet, hence -2 and not -1.
    EXPECT_EQ(ReadProfileSettings("BROKER1", false), -2);

    WriteProfile("Profile\\BROKER1", {{"2008", "https://admin"},
                                      {"2025", "https://logo"},
                                      {"3003", "https://menu"},
                                      {"3006", "https://tools"},
                                      {"UpdateVersion", "8.81"}});
    qm::SeamToken profileSettingsToken = ProfileSettingsHost.Install(panes_);
    EXPECT_EQ(ReadProfileSettings("BROKER1", true), 0);
    EXPECT_EQ(ProfileLinks.adminBase, "https://admin");
    EXPECT_EQ(ProfileLinks.logoPage, "https://logo");
    EXPECT_EQ(panes_.refreshed, 1);
    EXPECT_TRUE(ProfileLinks.optionMenuPresent);
    // The profile has no "3001", so nothing is wanted even though missing links were asked for.
    EXPECT_FALSE(ProfileLinks.catalogueWanted);
    EXPECT_EQ(ProfileLinks.toolKitBase, "https://tools");

    // A profile without an option menu clears what an earlier one had set,
    // and an empty logo keeps the one shown.
    WriteProfile("Profile\\BROKER2", {{"2008", ""}});
    EXPECT_EQ(ReadProfileSettings("BROKER2", true), 0);
    EXPECT_FALSE(ProfileLinks.optionMenuPresent);
    EXPECT_TRUE(ProfileLinks.optionMenuMissing);
    EXPECT_TRUE(ProfileLinks.logoLinkMissing);
    EXPECT_EQ(ProfileLinks.logoPage, "https://logo");
    // "3006" is absent from the second profile, and a plain link is overwritten with the empty
    // value, unlike the logo above.
    EXPECT_EQ(ProfileLinks.toolKitBase, "");
}

TEST_F(ProfileTest, ASystemIdCannotReachAnotherKey)
{
    // Written under the cleaned name, which is where the id "A\B" has to arrive.
    WriteProfile("Profile\\A_B", {{"8841", "token"}});
    WriteProfile("Secret", {{"8841", "other"}});
    ReadProfileToken("A\\B");
    EXPECT_EQ(ProfileLinks.loginToken, "token");
    // The cleaned id names no existing section, so the token read before is cleared and "other" is
    // not picked up.
    ReadProfileToken("..\\..\\Secret");
    EXPECT_EQ(ProfileLinks.loginToken, "");
}

TEST_F(ProfileTest, VersionsAreComparedPartByPartInBase36)
{
    ProfileLinks.updateLink = "https://upgrade";
    EXPECT_EQ(ProgramVersionText(), "8.80.6");
    // The program is 8.80.6. In base 36 "a" is 10, above 6, and "x" is 33, above 8, so both are
    // newer. "8.79.9" loses at its second part, 261 against 288, before the 9 counts.
    struct Case {
        const char* candidate;
        bool newer;
    } cases[] = {
        {"8.80.7", true},  {"8.81", true},  {"8.80.6.1", true}, {"8.80.a", true}, {"9", true},
        {"8.80.6", false}, {"8.80", false}, {"8.79.9", false},  {"7.99", false},  {"x", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNewerVersion(c.candidate), c.newer) << c.candidate;
    ProfileLinks.updateLink.clear();
    // The version is higher, but without an upgrade link the answer is false.
    EXPECT_FALSE(IsNewerVersion("9.0"));
}

TEST_F(ProfileTest, TheUpgradeIsOfferedOnlyWhenAskedForAndNotPostponedToday)
{
    ProfileLinks.updateLink = "https://upgrade";
    ProfileLinks.updateVersion = "8.81";
    ProfileLinks.updateAction = "A";
    const int64_t today = 1767196800;
    // The remind date is still 0 here, so any day is late enough.
    EXPECT_TRUE(UpgradeDue(today));
    ProfileLinks.updateActionTime = today;
    EXPECT_FALSE(UpgradeDue(today));
    // 86400 seconds make one day: the offer returns on the day after the remind date.
    EXPECT_TRUE(UpgradeDue(today + 86400));
    // The action is compared exactly, so a small letter does not ask for the upgrade.
    ProfileLinks.updateAction = "a";
    EXPECT_FALSE(UpgradeDue(today + 86400));
}

TEST_F(ProfileTest, APostponedOfferIsRememberedInTheSystemsProfile)
{
    const int64_t today = 1767196800;
    EXPECT_EQ(SaveUpgradeRemindDate("", today), -1);
    WriteProfile("Profile\\BROKER1", {{"UpdateLink", "https://upgrade"}});
    ASSERT_EQ(SaveUpgradeRemindDate("BROKER1", today), 0);
    // Emptied so that the date checked below can come only from the settings, not from the copy in
    // memory.
    ProfileLinks = {};
    ASSERT_EQ(ReadProfileSettings("BROKER1", false), 0);
    EXPECT_EQ(ProfileLinks.updateActionTime, today);
}

TEST_F(ProfileTest, PresetDesktopFilesFollowTheRoleAndTheScreen)
{
    const auto folder = std::filesystem::path(temp_.Path());
    const auto previous = std::filesystem::current_path();
    // The preset names are relative, so existence is checked in the current folder; it is switched
    // to the empty temporary one and put back at the end.
    std::filesystem::current_path(folder);
    EXPECT_EQ(DefaultDesktopFileName("f", false, 1080), "vqclient-f1080.sdt");
    EXPECT_EQ(DefaultDesktopFileName("f", false, 1024), "vqclient-f.sdt");
    // Neither the .sdt nor the .vq2 file exists, so the last extension is returned without a
    // check.
    EXPECT_EQ(DefaultDesktopFileName("o", true, 1024), "vqclient-o.vq");
    std::ofstream("vqclient-o.vq2") << "x";
    EXPECT_EQ(DefaultDesktopFileName("o", true, 1024), "vqclient-o.vq2");
    SetRight(Right::Administrator, true); // administrator
    // The 1080 suffix belongs to the client name; the administrator's name ignores the height.
    EXPECT_EQ(DefaultDesktopFileName("f", false, 1080), "vqadmin-f.sdt");
    std::filesystem::current_path(previous);
}

} // namespace
