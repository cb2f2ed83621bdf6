// The day's trade blotter download against the loopback broker's web
// service: the sim's blotter entries, zipped on its data page, fill the
// terminal's store with the blotter numbers the blotter link uses, and the
// follow-up asks for what changed after the newest of them. A page that
// fails leaves the store to the follow-up alone.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "accounts/Blotterdownload.h"
#include "accounts/Tradeblotter.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Rights.h"
#include "services/Weblinks.h"
#include "session/Certcheck.h"
#include "session/Loginreq.h"
#include "sim/Simblotter.h"
#include "sim/Simtrade.h"
#include "sim/Simweb.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Testpki.h"

namespace {

// The two order lines are what the first test reads back: a buy of 2 at 20050 as blotter entry 1
// and a sell of 1 at 20400 as entry 2. With decimals = 0 the prices are compared as the plain
// numbers written here.
constexpr const char* kBlotterdownloadSimData = R"(
[user DEALER1]
password = dealer01
accounts = ACC1
[account ACC1]
cash = 100000
order = HSIF6 B 2 20050
order = HSIF6 S 1 20400
[product HSIF6]
decimals = 0
last_price = 20100
)";

// The real download, and follow-ups recorded as sent.
class DownloadBlotterHost final : public TTradeBlotterHost {
  public:
    bool StartDownload() override { return download.Start(); }
    void AbortDownload() override { download.Abort(); }
    void PollDownload() override { download.Poll(); }
    // Nothing is sent: the start time is kept for the tests, and true tells the loader that the
    // request went out. A test can so check both how many follow-ups were asked for and from which
    // time.
    bool SendFollowUp(int32_t since) override
    {
        followUps.push_back(since);
        return true;
    }
    std::vector<int32_t> followUps;
    TTradeBlotterDownload download;
};

// Rights, session, page link, CA file and host are process-wide, so what SetUp sets there TearDown
// puts back. blotter_ is built from *trade_ and declared after it, so it is destroyed first.
class BlotterDownloadRoad : public ::testing::Test {
  protected:
    qm::SeamToken tradeBlotterToken_;
    void SetUp() override
    {
        cert_ = pki_.IssueLoopbackServer();
        SetBrokerCaFile(pki_.CaFile().c_str());
        qm::sim::SimData data;
        ASSERT_EQ(qm::sim::ParseSimData(kBlotterdownloadSimData, data), "");
        trade_ = std::make_unique<qm::sim::SimTradeLogic>(data);
        blotter_ = std::make_unique<qm::sim::SimBlotterLogic>(*trade_);
        qm::sim::SimWebOptions web;
        web.certFile = cert_.certFile;
        web.keyFile = cert_.keyFile;
        ASSERT_EQ(web_.Start(web), "");
        // The page text is made once per test, from the orders the sim holds at this moment; the
        // server has to be running before its Base() can serve as the data page's address.
        web_.SetBlotterPage(blotter_->DownloadText(qm::NowSeconds()));
        WebCategoryLinks[kWebDataBase] = web_.Base();
        UserRights.Clear();
        SetRight(Right::TradeBlotterDownload, true); // the trade blotter
        std::strcpy(LoginSession.userId, "DEALER1");
        tradeBlotterToken_ = TradeBlotterHost.Install(host_);
        ASSERT_EQ(TradeBlotterCreate(), 0);
        // Both marks belong to the store just created, which is why the second test gives them
        // again each time it frees and creates the store.
        TradeBlotterSetAccountDataLoaded();
        TradeBlotterSetWindowSeen();
    }
    void TearDown() override
    {
        // Stops a download that a failed assertion may have left running, while the store and the
        // installed host it reports to still exist.
        host_.AbortDownload();
        TradeBlotterFree();
        tradeBlotterToken_.Release();
        WebCategoryLinks[kWebDataBase].clear();
        UserRights.Clear();
        LoginSession = TLoginSession();
        SetBrokerCaFile("");
    }
    // Server, download and loader all advance only by these calls, so leaving one out stalls the
    // load until the 30-second limit returns false. Done is also reached when the page fails, so
    // callers must check the count and the follow-ups to tell the two endings apart.
    bool LoadUntilDone()
    {
        return qm::testsupport::PollUntil([] { return TradeBlotterLoadState() == kBlotterLoadDone; },
                                          [this] {
                                              web_.Poll();
                                              host_.PollDownload();
                                              TradeBlotterLoadStep();
                                          },
                                          30);
    }

    qm::testsupport::TestPki pki_;
    qm::testsupport::TestCert cert_;
    std::unique_ptr<qm::sim::SimTradeLogic> trade_;
    std::unique_ptr<qm::sim::SimBlotterLogic> blotter_;
    qm::sim::SimWebServer web_;
    DownloadBlotterHost host_;
};

TEST_F(BlotterDownloadRoad, TheSimsEntriesFillTheStoreAndTheFollowUpStartsAfterThem)
{
    ASSERT_TRUE(LoadUntilDone());
    ASSERT_EQ(TradeBlotterCount(), 2);
    const TTradeBlotter* first = TradeBlotterAt(0);
    const TTradeBlotter* second = TradeBlotterAt(1);
    EXPECT_EQ(first->BlotterId, 1);
    EXPECT_EQ(second->BlotterId, 2);
    EXPECT_STREQ(first->AccNo, "ACC1");
    EXPECT_STREQ(first->Order.ProdCode, "HSIF6");
    EXPECT_EQ(first->Order.BuySell, 'B');
    EXPECT_EQ(first->Order.Price, 20050);
    EXPECT_EQ(second->Order.BuySell, 'S');
    EXPECT_EQ(second->Order.Qty, 1);
    ASSERT_EQ(host_.followUps.size(), 1u);
    // The later of the two update times is expected, so the check does not depend on which entry
    // was changed last.
    EXPECT_EQ(host_.followUps[0], std::max(first->UpdateTime, second->UpdateTime));
}

TEST_F(BlotterDownloadRoad, AFailedOrUnaddressedPageLeavesTheStoreToTheFollowUp)
{
    const struct {
        const char* name;
        std::function<void(qm::sim::SimWebServer&)> arrange;
    } cases[] = {
        {"the page fails",
         [](qm::sim::SimWebServer& web) {
             web.SetSwitch("/load_tradeblotter.php", qm::sim::StatusAnswer(500));
         }},
        {"no data page named yet", [](qm::sim::SimWebServer&) { WebCategoryLinks[kWebDataBase].clear(); }},
    };
    // Nothing undoes an arrangement between cases: the failing answer stays set and the cleared
    // link stays empty. The case that clears the link therefore comes last, as one placed after it
    // would have no page address.
    for (const auto& c : cases) {
        // A new store is needed for each case, because the load state left by the case before is
        // already Done and LoadUntilDone would return without loading anything.
        TradeBlotterFree();
        ASSERT_EQ(TradeBlotterCreate(), 0);
        TradeBlotterSetAccountDataLoaded();
        TradeBlotterSetWindowSeen();
        host_.followUps.clear();
        c.arrange(web_);
        // Taken before the load, as the clock may move on while it runs: if this is 1000 and the
        // load takes two seconds, a follow-up from 1000 to 1002 passes and one from 999 fails.
        const int64_t before = qm::NowSeconds();
        ASSERT_TRUE(LoadUntilDone()) << c.name;
        EXPECT_EQ(TradeBlotterCount(), 0) << c.name;
        ASSERT_EQ(host_.followUps.size(), 1u) << c.name;
        EXPECT_GE(host_.followUps[0], before) << c.name << ": asked from now";
    }
}

} // namespace
