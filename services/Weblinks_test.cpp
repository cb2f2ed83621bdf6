/*
 * Checks the link table by sending categories and comparing the entries, the fixed buffers and the
 * hook calls that result. The fixture's hooks answer from its flags and write each call to one
 * list, so a test can change an answer midway and check the order of calls. The hooks point into
 * the fixture, and TearDown removes them before it is destroyed.
 */
#include "services/Weblinks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/registry/Regtestdir.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "tests/support/Programstate.h"

namespace {

class WebLinksTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        SetRegRoot("quelmont");
        // Has to come before Install, because the reset clears the hooks too.
        qm::testing::ResetWebLinks();
        Install();
    }
    void TearDown() override { qm::testing::ResetWebLinks(); }
    void Install()
    {
        // The lambdas read the flags when called, so a test may flip linkLocked_ or the others
        // after this point.
        WebLinkHooks() = {
            .linkLocked = [this] { return linkLocked_; },
            .profileLinks = [this] { return profileLinks_; },
            .refreshWebPanes = [this] { Note("panes"); },
            .webLinkChanged = [this](int32_t category) { Note("changed " + std::to_string(category)); },
            .speedProbeLink = [this](int32_t probe) { Note("probe " + std::to_string(probe)); },
            .navigationPageReceived = [this] { return navigationReceived_; },
            .setNavigationState = [this](int32_t state) { Note("navigation " + std::to_string(state)); },
            .refreshWebHelpGeneralWindows = [this] { Note("web help"); },
        };
    }
    void Note(std::string line) { notes_.push_back(std::move(line)); }

    qm::testing::TempSettingsDir temp_;
    // One list for all hooks, in call order, which lets a test prove that one hook ran before
    // another.
    std::vector<std::string> notes_;
    bool linkLocked_ = false;
    bool profileLinks_ = false;
    bool navigationReceived_ = false;
};

TEST_F(WebLinksTest, CategoriesAreStoredWhereTheirReadersLook)
{
    struct Case {
        int32_t category;
        std::string text;
        std::string link; // the table entry afterwards
    } cases[] = {
        {1, "https://chart", "https://chart"},
        {9, "https://reports", "https://reports/"},
        {9, "https://reports/", "https://reports/"},
        {9, "", ""},             // no report base: the report menus stay refused
        {3, "https://pane", ""}, // to its buffer only
        {28, "https://options", ""},
        {29, "https://catalogue", ""},
        {4, "https://product", "https://product"},
    };
    for (const Case& c : cases) {
        OnWebCategory(c.text.c_str(), c.category);
        EXPECT_EQ(WebLink(c.category), c.link) << c.category << " " << c.text;
    }
    EXPECT_STREQ(WebCategory3Text, "https://pane");
    // The session text is set even though profileLinks_ is false and the table entry stays empty.
    EXPECT_EQ(SessionWebCategory3Text, "https://pane");
    EXPECT_STREQ(WebCategory28Text, "https://options");
    EXPECT_STREQ(WebCategory29Text, "https://catalogue");
}

// The buffers hold 256 and 1001 bytes, so 255 and 1000 characters remain beside the terminator.
TEST_F(WebLinksTest, FixedBuffersKeepAtMostTheirSize)
{
    const std::string longText(2000, 'x');
    OnWebCategory(longText.c_str(), 28);
    OnWebCategory(longText.c_str(), 29);
    EXPECT_EQ(std::string(WebCategory28Text), std::string(255, 'x'));
    EXPECT_EQ(std::string(WebCategory29Text), std::string(1000, 'x'));
}

TEST_F(WebLinksTest, CloudProfileFlagsGateCategoriesThreeAndFour)
{
    OnWebCategory("first", 4);
    // While locked, the second text is dropped and the entry keeps the first.
    linkLocked_ = true;
    OnWebCategory("second", 4);
    EXPECT_EQ(WebLink(4), "first");

    profileLinks_ = true;
    // Drops the "changed 4" notes of the first half, so that only category 3 is compared.
    notes_.clear();
    OnWebCategory("https://pane", 3);
    EXPECT_EQ(WebLink(3), "https://pane");
    // The panes are refreshed before the change is announced, because Apply runs ahead of the
    // webLinkChanged hook.
    EXPECT_EQ(notes_, (std::vector<std::string>{"panes", "changed 3"}));
}

// 100 is a valid entry to read but not to send: the text "x" must not end up as the
// open-trade-report name.
TEST_F(WebLinksTest, OutOfRangeCategoriesAreAnnouncedButNotStored)
{
    OnWebCategory("x", 100);
    OnWebCategory("y", -1);
    EXPECT_EQ(notes_, (std::vector<std::string>{"changed 100", "changed -1"}));
    EXPECT_EQ(WebLink(kOpenTradeReportLink), "");
    EXPECT_EQ(WebLink(-1), "");
}

TEST_F(WebLinksTest, UpgradeAndHelpLinksAreKeptInTheRootSettings)
{
    OnWebCategory("https://upgrade/info", 0);
    OnWebCategory("https://help", 2);
    // Opened anew, so the test reads what was really saved and not what a writer still holds.
    TRegIniPtr root = OpenRootIni();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->ReadString("General", "UpgradeLink", ""), "https://upgrade/info");
    EXPECT_EQ(root->ReadString("General", "HelpLink", ""), "https://help");
}

TEST_F(WebLinksTest, SpeedProbeLinksNameTheirProbe)
{
    // 32 and 38 lie just outside the probe range and give only their "changed" note; 33, 35 and 37
    // give probes 1, 3 and 5 first.
    for (int32_t category : {32, 33, 35, 37, 38})
        OnWebCategory("https://probe", category);
    EXPECT_EQ(notes_, (std::vector<std::string>{"changed 32", "probe 1", "changed 33", "probe 3",
                                                "changed 35", "probe 5", "changed 37", "changed 38"}));
}

// State 3 is set only when no navigation page came. The web help windows are refreshed in both
// runs.
TEST_F(WebLinksTest, EndOfRunFallsBackWhenNoNavigationPageArrived)
{
    OnWebCategoryEnd();
    EXPECT_EQ(notes_, (std::vector<std::string>{"navigation 3", "web help"}));
    EXPECT_TRUE(WebCategoriesReceived);

    notes_.clear();
    navigationReceived_ = true;
    OnWebCategoryEnd();
    EXPECT_EQ(notes_, (std::vector<std::string>{"web help"}));
}

TEST_F(WebLinksTest, SessionResetEmptiesOnlyTheSessionEntries)
{
    // Sent with profileLinks_ false, so category 3 reaches only its buffer and the session text
    // here. The "/" at the end keeps entry 9 equal to what was sent.
    for (int32_t category : {1, 2, 3, 9, 23, 27, 28, 29})
        OnWebCategory("https://x/", category);
    profileLinks_ = true;
    // Sent again with the flag on, so that entry 3 holds a link the reset has to empty.
    OnWebCategory("https://pane", 3);
    ResetSessionWebLinks();
    for (int32_t category : {1, 3, 23, 27})
        EXPECT_EQ(WebLink(category), "") << category;
    for (int32_t category : {2, 9})
        EXPECT_EQ(WebLink(category), "https://x/") << category;
    EXPECT_STREQ(WebCategory3Text, "");
    EXPECT_STREQ(WebCategory29Text, "");
    EXPECT_STREQ(WebCategory28Text, "https://x/");
    EXPECT_EQ(SessionWebCategory3Text, "");
}

} // namespace

// Before any server category arrives, the help link and the report pages of
// the machine settings are the table's entries, and a server's category
// replaces its entry.
TEST_F(WebLinksTest, TheMachineSettingsGiveTheFirstHelpAndReportPageEntries)
{
    SeedWebLinksFromSettings();
    const struct {
        int32_t category;
        // A reference, so the comparison uses the settings themselves.
        const std::string& expected;
    } cases[] = {
        {kWebHelpLink, MachineOptions.HelpLink},
        {5, WebPages.SingleOrderLogPage},
        {6, WebPages.AccSrchPage},
        {7, WebPages.PosDistPage},
        {8, WebPages.ReportOrderPage},
        {11, WebPages.MarginCallPage},
        {12, WebPages.WhatIfCallPage},
        {13, WebPages.MarginCutPage},
        {14, WebPages.TradeReportPage},
        {15, WebPages.AllOrderLogPage},
        {16, WebPages.CustInfoPage},
        {17, WebPages.ApprovalLogPage},
        {kOpenTradeReportLink, WebPages.OpenTradeReport},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebLink(c.category), c.expected) << c.category;
    // The loop would also pass if a setting and its entry were both empty; this fixed name shows
    // that a real value arrived.
    EXPECT_EQ(WebLink(16), "acc_info.php");
    OnWebCategory("https://broker.test/help.php", kWebHelpLink);
    EXPECT_EQ(WebLink(kWebHelpLink), "https://broker.test/help.php");
}
