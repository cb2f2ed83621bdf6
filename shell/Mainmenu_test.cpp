/*
 * These tests set user rights and a menu state, run the visibility rules, and compare the names of
 * the shown items with fixed lists. Each test starts from a reset session, because the rules read
 * global rights and account data that would otherwise carry over. The fixture's helpers hold the
 * common path: set the right bits, apply the rules in order, then collect the shown children of
 * one menu. The expected lists are in table order, so moving an item in the menu table can fail a
 * test even when its visibility is unchanged.
 */
#include "shell/Mainmenu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/Commondata.h"
#include "core/Langtext.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "session/Sessionreset.h"

namespace {

class MainMenuTest : public ::testing::Test {
  protected:
    // Resetting on both sides keeps this test clear of earlier state and leaves none of its rights
    // or account fields to tests in other files.
    void SetUp() override { qm::testing::ResetSession(); }
    void TearDown() override { qm::testing::ResetSession(); }
    // Replaces all rights with the given pairs of right byte and bit. Byte numbers start at 100
    // and each holds eight bits, so {100, 2} sets index 2 and {109, 7} sets 9 * 8 + 7 = 79.
    static void Rights(std::initializer_list<std::pair<int, int>> bits)
    {
        UserRights.Clear();
        for (auto [rightByte, bit] : bits)
            UserRights.Set((rightByte - 100) * 8 + bit, true);
    }
    // Runs one full pass from the start values: the top menus first, then the items. Starting
    // afresh matters because an item without a rule keeps the visibility it already has.
    static TMenuVisibility Apply(const TMenuState& state)
    {
        TMenuVisibility visibility = InitialMenuVisibility();
        ApplyTopMenuRules(state, visibility);
        ApplyItemRules(state, visibility);
        return visibility;
    }
    static std::vector<std::string> ShownOf(const TMenuVisibility& visibility, const char* parent)
    {
        std::vector<std::string> shown;
        // A table item missing from the map makes at() throw, so an incomplete visibility map
        // fails the test instead of reading as hidden.
        for (const TMenuItem& item : MainMenuItems())
            if (item.parent && std::string(item.parent) == parent && visibility.at(item.name))
                shown.push_back(item.name);
        return shown;
    }
};

TEST_F(MainMenuTest, EveryItemHasAUniqueNameAParentBeforeItAndATextThatExists)
{
    // Names go into the set in table order, so finding the parent there proves that it comes
    // before its child as well as that it exists.
    std::set<std::string> seen;
    for (const TMenuItem& item : MainMenuItems()) {
        EXPECT_TRUE(seen.insert(item.name).second) << item.name;
        if (item.parent) {
            EXPECT_TRUE(seen.count(item.parent)) << item.name << " under " << item.parent;
        }
        // Items with text id 0 keep their form caption and are skipped; the others need a
        // non-empty text in languages 0, 1 and 2.
        for (int32_t language = 0; language < 3 && item.textId != 0; ++language)
            EXPECT_STRNE(FindLangText(language, item.textId), "") << item.name << " " << item.textId;
    }
}

TEST_F(MainMenuTest, TopMenusFollowTheLoginAndTheSingleWindowMode)
{
    struct Case {
        bool logged;
        bool single;
        std::vector<std::pair<int, int>> rights;
        std::vector<std::string> shown;
    } cases[] = {
        {false, false, {{100, 2}}, {"mnuFile", "mnuHelpMain"}},
        {true,
         false,
         {},
         {"mnuFile", "mnuMarket", "mnuOrder", "mnuTrade", "mnuAccount", "mnuTools", "mnuStatus",
          "mnuPreference", "mnuDesktop", "mnuHelpMain"}},
        {true,
         false,
         {{100, 2}},
         {"mnuFile", "mnuMarket", "mnuOrder", "mnuTrade", "mnuAccount", "mnuTools", "mnuAdmin", "mnuStatus",
          "mnuPreference", "mnuDesktop", "mnuHelpMain"}},
        {true, true, {{100, 2}}, {"mnuFile", "mnuPreference", "mnuHelpMain"}},
    };
    for (const Case& c : cases) {
        Rights({});
        for (auto [rightByte, bit] : c.rights)
            UserRights.Set((rightByte - 100) * 8 + bit, true);
        const TMenuVisibility visibility = Apply({.logged = c.logged, .single = c.single});
        std::vector<std::string> shown;
        // Only submenus without a parent count here, which leaves out other items of the menu bar.
        for (const TMenuItem& item : MainMenuItems())
            if (!item.parent && item.kind == TMenuItem::Submenu && visibility.at(item.name))
                shown.push_back(item.name);
        EXPECT_EQ(shown, c.shown) << c.logged << c.single;
    }
}

TEST_F(MainMenuTest, AnAdministratorWithoutOtherRightsSeesOnlyTheUnconditionedAdminItems)
{
    Rights({{100, 2}});
    EXPECT_EQ(ShownOf(Apply({.logged = true}), "mnuAdmin"),
              (std::vector<std::string>{"mnuMarginCheck", "mnuAdminSplit1", "N2", "mnuAdminSplit2",
                                        "mnuAccControl"}));
}

TEST_F(MainMenuTest, TheSingleEntryRightHidesTheOtherEntryItems)
{
    // {109, 7} is the single-entry right. With it, even ten rights together show nothing under the
    // order menu until {102, 0} or {105, 0} brings back the plain entry item; the other entry
    // windows stay hidden.
    struct Case {
        std::vector<std::pair<int, int>> rights;
        std::vector<std::string> shown;
    } cases[] = {
        {{{109, 7}, {104, 6}, {109, 0}, {110, 5}, {125, 4}, {120, 3}, {100, 2}, {124, 2}, {122, 2}, {120, 5}},
         {}},
        {{{109, 7}, {102, 0}}, {"mnuEnterOrder"}},
        {{{109, 7}, {105, 0}}, {"mnuEnterOrder"}},
        {{}, {"mnuEnterOrder", "mnuEasyOrderEntry", "mnuCtpArbOrderEntry2"}},
        {{{101, 4}},
         {"mnuEnterOrder", "mnuEasyOrderEntry", "mnuCtpArbOrderEntry2", "mnuOrderLogSplit",
          "mnuWebOrderLog"}},
    };
    for (const Case& c : cases) {
        Rights({});
        for (auto [rightByte, bit] : c.rights)
            UserRights.Set((rightByte - 100) * 8 + bit, true);
        EXPECT_EQ(ShownOf(Apply({.logged = true}), "mnuOrder"), c.shown);
    }
}

TEST_F(MainMenuTest, ItemsThatFollowOtherItemsReadThemFromTheSamePass)
{
    Rights({{110, 0}, {103, 1}});
    const TMenuVisibility visibility = Apply({.logged = true});
    EXPECT_TRUE(visibility.at("mnuSepChart")); // listed before the chart it follows
    EXPECT_TRUE(visibility.at("mnuMasterAPI"));
    EXPECT_FALSE(visibility.at("mnuSepInputTrade"));
    Rights({{109, 7}});
    EXPECT_FALSE(Apply({.logged = true}).at("mnuOrderEntryColor"));
}

TEST_F(MainMenuTest, DepositRightsDifferForAdministrators)
{
    // The same bit can act in opposite ways: {102, 1} shows the items only together with {100, 2},
    // while {120, 4} shows them only without it. {108, 6} is enough by itself.
    struct Case {
        std::vector<std::pair<int, int>> rights;
        bool shown;
    } cases[] = {
        {{{100, 2}, {102, 1}}, true}, {{{100, 2}, {120, 4}}, false}, {{{120, 4}}, true},
        {{{108, 6}}, true},           {{{102, 1}}, false},
    };
    for (const Case& c : cases) {
        Rights({});
        for (auto [rightByte, bit] : c.rights)
            UserRights.Set((rightByte - 100) * 8 + bit, true);
        const TMenuVisibility visibility = Apply({.logged = true});
        EXPECT_EQ(visibility.at("mnuAccDeposit"), c.shown);
        EXPECT_EQ(visibility.at("mnuAccWithdrawal"), c.shown);
    }
}

TEST_F(MainMenuTest, APresetDesktopNeedsItsFileAndItsRight)
{
    Rights({{102, 5}, {101, 0}});
    TMenuVisibility visibility = Apply({.logged = true, .presetFile = {false, true, true}});
    EXPECT_FALSE(visibility.at("btnDesktopFuture")); // no file
    EXPECT_FALSE(visibility.at("btnDesktopOption")); // no right
    EXPECT_TRUE(visibility.at("btnDesktopStock"));
    EXPECT_TRUE(visibility.at("mnuLoadDesktopStock"));
    EXPECT_FALSE(visibility.at("mnuSaveDesktopFuture"));
    EXPECT_TRUE(visibility.at("mnuSavePresetDesktop"));
    // This adds a right without clearing the earlier ones. All three files now exist and the stock
    // right is still held, so the hidden button and load menu come from this bit alone.
    UserRights.Set((113 - 100) * 8 + 2, true);
    visibility = Apply({.logged = true, .presetFile = {true, true, true}});
    EXPECT_FALSE(visibility.at("btnDesktopStock"));
    EXPECT_FALSE(visibility.at("mnuLoadPresetDesktop"));
}

TEST_F(MainMenuTest, OrderButtonSizesAndAccountCommands)
{
    EXPECT_EQ(OrderButtonSizeItem(8), "mnuSetOrderButS");
    EXPECT_EQ(OrderButtonSizeItem(12), "mnuSetOrderButL");
    EXPECT_EQ(OrderButtonSizeItem(9), "");

    EXPECT_FALSE(AccountCommandsEnabled());
    // Four characters are copied without a terminator; the rest of the field stays as the session
    // reset left it.
    std::memcpy(ClientAcc.AccNo, "ACC1", 4);
    EXPECT_TRUE(AccountCommandsEnabled());
    AccessedAsAE = true;
    EXPECT_FALSE(AccountCommandsEnabled());
}

} // namespace
