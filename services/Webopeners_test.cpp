/*
 * Runs the page openers against a recording host and checks which page captions reach it. The
 * fixture sets a report base address, clears the user rights and installs the host; a test then
 * changes the rights or fills the account-pick slot and calls the openers. Links, rights, host and
 * pick slot are shared outside the fixture, so both set-up and tear-down reset what a test may
 * have left.
 */
#include "services/Webopeners.h"

#include "core/Commondata.h"
#include "core/Rights.h"
#include "services/Weblinks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Notes just the caption of each help page. The other host calls keep the empty bodies of the base
// class, so an opener that went through them would add nothing here.
class RecordingPageHost : public TWebPageHost {
  public:
    void ShowHelpPage(const TWebHelpPage& page) override { captions.push_back(page.caption); }
    std::vector<std::string> captions;
};

class WebPageOpeners : public testing::Test {
  protected:
    qm::SeamToken webPageToken_;
    void SetUp() override
    {
        qm::testing::ResetWebLinks();
        OnWebCategory("https://web.broker.test/rpt/", kWebReportBase);
        UserRights.Clear();
        webPageToken_ = WebPageHost.Install(host_);
    }
    void TearDown() override
    {
        // Released by hand because host_ is declared after the token and is therefore destroyed
        // before it; the installation must end while the host still exists.
        webPageToken_.Release();
        ClearAccountPickHandler();
        UserRights.Clear();
        qm::testing::ResetWebLinks();
    }
    RecordingPageHost host_;
};

TEST_F(WebPageOpeners, AdministratorPagesOpenOnlyWithTheAdministratorRight)
{
    struct Case {
        const char* name;
        std::function<void()> open;
        bool adminOnly;
    };
    const Case cases[] = {
        {"SingleOrderLog", [] { OpenSingleOrderLog("U1", "A1", 5); }, true},
        {"TradeConfirmReport", [] { OpenTradeConfirmReport("U1", "A1", 9, 5); }, true},
        {"ApprovalLog", [] { OpenApprovalLog("U1", 'O'); }, true},
        {"AccInfo", [] { OpenAccInfoPage("U1", "A1"); }, true},
        {"OrderDist", [] { OpenOrderDistPage("U1"); }, true},
        {"PosDist", [] { OpenPosDistPage("U1", "AE1"); }, true},
        {"TradeReport", [] { OpenTradeReportPage("U1"); }, true},
        {"MarginCall", [] { OpenMarginCallReport("U1"); }, true},
        {"WhatIfCall", [] { OpenWhatIfCallReport("U1"); }, true},
        {"MarginCut", [] { OpenMarginCutPage("U1", 1, 2); }, true},
        {"Help", [] { OpenWebHelp("help=00000000"); }, false},
        {"AllOrderLog", [] { OpenAllOrderLog("U1", "A1"); }, false},
        {"AdminJumper", [] { OpenAdminJumperPage("U1", "A1"); }, false},
        {"MarginDist", [] { OpenMarginDistPage("U1", "A1"); }, false},
        {"JumpAction", [] { OpenJumpActionPage("Jump", "x"); }, false},
        {"OnlineTeaching", [] { OpenOnlineTeaching("U1", 1); }, false},
        {"CustomerOpinion", [] { OpenCustomerOpinion(); }, false},
        {"AccReport", [] { OpenAccReport("file:///tmp/r.html"); }, false},
        {"WebOnlineQuery", [] { OpenWebOnlineQuery("A1"); }, false},
        {"OpenTradeReport", [] { OpenOpenTradeReport("A1", "", ""); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left the administrator right on, so it has to go before the first
        // call.
        UserRights.Clear();
        host_.captions.clear();
        c.open();
        EXPECT_EQ(host_.captions.size(), c.adminOnly ? 0u : 1u);
        SetRight(Right::Administrator, true); // right byte 100 bit 2
        c.open();
        // The list is not emptied between the two calls, so the counts add up: an admin page gives
        // 0 and then 1, an open page 1 and then 2.
        EXPECT_EQ(host_.captions.size(), c.adminOnly ? 1u : 2u);
    }
}

// The administrator right alone must open neither page; the same two calls give captions once both
// specific rights are set.
TEST_F(WebPageOpeners, BrokerAndCashPagesAlsoNeedTheirOwnRight)
{
    SetRight(Right::Administrator, true);
    OpenBrokerPage("U1");
    OpenCashChangePage("U1", "A1", "HKD", false, false);
    EXPECT_TRUE(host_.captions.empty());
    SetRight(Right::BrokerPage, true);    // right byte 115 bit 5
    SetRight(Right::WebCashChange, true); // right byte 116 bit 5
    OpenBrokerPage("U1");
    OpenCashChangePage("U1", "A1", "HKD", false, false);
    EXPECT_EQ(host_.captions, (std::vector<std::string>{"Broker Online - U1", "Cash In/Out"}));
}

TEST_F(WebPageOpeners, AnAccountPickReachesTheHandlerOnceCutTo99Characters)
{
    std::vector<std::string> picks;
    SetAccountPickHandler([&](const std::string& picked) { picks.push_back(picked); });
    TakeAccountPick(std::string(120, 'A'));
    TakeAccountPick("AGAIN");
    // The first call emptied the slot, so "AGAIN" reaches nobody and one pick remains, its 120
    // characters cut to 99.
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0], std::string(99, 'A'));
    TakeAccountPick("NOBODY"); // an empty slot takes it silently
}

} // namespace
