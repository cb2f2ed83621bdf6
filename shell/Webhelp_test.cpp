/*
 * Checks the addresses and captions built for the report and help pages, and which addresses close
 * on logout. The page functions read broker links and query hooks that are shared by the whole
 * process, so the fixture resets both around each test. A test first stores links with
 * OnWebCategory and then builds pages, because an address is put together from the links stored at
 * that moment.
 */
#include "shell/Webhelp.h"

#include "session/Webquery.h"
#include "shell/Weblinks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class WebHelpPages : public testing::Test {
  protected:
    void SetUp() override
    {
        // Links left by an earlier test would otherwise give an address where the test expects
        // none.
        qm::testing::ResetWebLinks();
        qm::WebQueryHooks hooks;
        hooks.systemId = [] { return std::string("SYS1"); };
        qm::SetWebQueryHooks(hooks);
    }
    void TearDown() override
    {
        qm::testing::ResetWebLinks();
        qm::SetWebQueryHooks({});
    }
};

TEST_F(WebHelpPages, ReportsAreTheReportBaseWithThePageNameAndTheUsersQuery)
{
    OnWebCategory("https://web.broker.test/rpt", kWebReportBase); // the "/" is added
    OnWebCategory("pos.php", 7);
    OnWebCategory("trade.php", 14);
    OnWebCategory("mc.php", 11);
    OnWebCategory("whatif.php", 12);
    struct Case {
        TWebHelpPage page;
        const char* address;
        const char* caption;
    };
    // The pages are built while this array is initialised, so the links above must already be
    // stored. An empty second argument drops the " - AE7" part of the caption.
    const Case cases[] = {
        {PosDistPage("USER1", "AE7"), "https://web.broker.test/rpt/pos.php?", "Portfolio Distribution - AE7"},
        {PosDistPage("USER1", ""), "https://web.broker.test/rpt/pos.php?", "Portfolio Distribution"},
        {TradeReportPage("USER1"), "https://web.broker.test/rpt/trade.php?", "Done Trade Report"},
        {MarginCallPage("USER1"), "https://web.broker.test/rpt/mc.php?", "Margin Call Report - USER1"},
        {WhatIfCallPage("USER1"), "https://web.broker.test/rpt/whatif.php?",
         "What If Margin Call Report - USER1"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.page.address.starts_with(c.address)) << c.page.address;
        EXPECT_NE(c.page.address.find("user_id=USER1"), std::string::npos) << c.page.address;
        EXPECT_NE(c.page.address.find("system_id=SYS1"), std::string::npos) << c.page.address;
        EXPECT_EQ(c.page.caption, c.caption);
    }
}

TEST_F(WebHelpPages, HelpPageEndsWithItsHelpIdAndNoLinkGivesNoAddress)
{
    // These two checks must come before the link is stored: they expect an empty address.
    EXPECT_EQ(HelpPage("help=00000000", "USER1").address, "");
    EXPECT_EQ(TradeReportPage("USER1").address, "");
    OnWebCategory("https://help.broker.test/vq.php", kWebHelpLink);
    const TWebHelpPage help = HelpPage("help=06010000", "USER1");
    EXPECT_TRUE(help.address.starts_with("https://help.broker.test/vq.php?")) << help.address;
    EXPECT_TRUE(help.address.ends_with("&action=vqhelp&help=06010000")) << help.address;
    EXPECT_EQ(help.caption, "Help");
}

TEST_F(WebHelpPages, OnlyPagesThatNeedALoginCloseOnLogout)
{
    // The page name or an is_login=0 parameter decides, not the host.
    EXPECT_TRUE(WebHelpClosesOnLogout("https://h/report.php?x=1"));
    EXPECT_FALSE(WebHelpClosesOnLogout("https://h/faq.php"));
    EXPECT_FALSE(WebHelpClosesOnLogout("https://h/help.php?is_login=0"));
}

} // namespace
