// The clear-trade downloads against the loopback broker's web service: the
// sim's done trades, zipped on its data page, refill the current account's
// trade list before the trade link is asked for what came after them, and
// the trades of one order arrive for the confirmation window. A refused or
// failing page ends in the failure path, never in a wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "accounts/Cleartradedownload.h"
#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Kvtsslsock.h"
#include "core/Langtext.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "services/Weblinks.h"
#include "session/Loginreq.h"
#include "sim/Simtrade.h"
#include "sim/Simweb.h"
#include "sim/Simwebtrades.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Recordingio.h"
#include "tests/support/Testpki.h"

namespace {

// The account has no order lines here; SetUp books its trades directly, so that their sides, sizes
// and prices are known to the tests.
constexpr const char* kCleartradedownloadSimData = R"(
[user CLIENT1]
password = client01
accounts = ACC1
[account ACC1]
cash = 100000
[product HSIF6]
decimals = 0
last_price = 20100
)";

// Records what the downloads ask of the trade link and tell the windows.
class RecordingClearTradeHost final : public TClearTradeHost {
  public:
    // Keeps the time asked from and answers 0, without sending anything. An empty list later
    // proves that the trade link was not asked at all.
    int32_t SendLoadTrades(int32_t since) override
    {
        loadTradesAfter.push_back(since);
        return 0;
    }
    void OrderTradesLoaded() override { ++orderTradesArrived; }
    std::vector<int32_t> loadTradesAfter;
    int orderTradesArrived = 0;
};

class ClearTradeDownloadRoad : public qm::testsupport::ProgramStateTest {
  protected:
    // Both tokens are declared before host_ and io_, which are therefore destroyed first. TearDown
    // has to release the tokens itself, while the installed objects still exist.
    qm::SeamToken clearTradeToken_;
    qm::SeamToken commonioToken_;
    void SetUp() override
    {
        cert_ = pki_.IssueLoopbackServer();
        SetBrokerCaFile(pki_.CaFile().c_str());
        qm::sim::SimData data;
        ASSERT_EQ(qm::sim::ParseSimData(kCleartradedownloadSimData, data), "");
        trade_ = std::make_unique<qm::sim::SimTradeLogic>(data);
        qm::sim::SimAccountServer::Frames frames;
        const int64_t now = qm::NowSeconds();
        // The trades are booked in this order and SimTrades() returns them in it, so index 1 is
        // the sell of 1 at 20400. AddTrade requires frames, but nothing reads them here.
        for (const auto& [side, qty, price] : {std::tuple{'B', 2, 20050}, {'S', 1, 20400}, {'B', 3, 20100}}) {
            qm::sim::SimOrder order;
            order.product = "HSIF6";
            order.side = side;
            order.qty = qty;
            order.price = price;
            trade_->Accounts().AddTrade("ACC1", order, now, frames);
        }
        qm::sim::SimWebOptions web;
        web.certFile = cert_.certFile;
        web.keyFile = cert_.keyFile;
        ASSERT_EQ(web_.Start(web), "");
        // Must follow the loop above: the page is given the trades booked up to this call.
        web_.SetClearTrades(qm::sim::DoneTradesByAccount(*trade_));
        WebCategoryLinks[kWebDataBase] = web_.Base();
        std::strcpy(LoginSession.userId, "CLIENT1");
        // The trade list has to be set up before a test adds to TradeLogList or counts it.
        ASSERT_EQ(InitClientLogData(), 0);
        // The memcpy below copies four characters and no terminator; clearing the field first
        // supplies the zero that ends "ACC1" and removes what a longer account number would leave
        // behind.
        std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
        std::memcpy(ClientAcc.AccNo, "ACC1", 4);
        clearTradeToken_ = ClearTradeHost.Install(host_);
        commonioToken_ = qm::CommonioHost.Install(io_);
        // The failure test compares the popup with its English wording, so the language must not
        // depend on what ran before.
        SetLanguage(LANG_ENGLISH);
    }
    void TearDown() override
    {
        // Comes first so that a download left unfinished by a failed assertion is dropped while
        // its host, the popup recorder and the trade list are still in place.
        ResetClearTradeDownloads();
        clearTradeToken_.Release();
        commonioToken_.Release();
        FreeClientLogData();
        std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
        WebCategoryLinks[kWebDataBase].clear();
        LoginSession = TLoginSession();
        SetBrokerCaFile("");
    }
    // The web server answers only when polled, so it takes its turn in the same loop as the
    // downloads. Without web_.Poll() a request would wait until the 30-second limit and the result
    // would be false.
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done,
            [this] {
                web_.Poll();
                PollClearTradeDownloads();
            },
            30);
    }
    // The Book pointer is used without a check, which relies on SetUp having booked trades for
    // ACC1.
    const std::vector<qm::sim::SimTrade>& SimTrades() { return trade_->Accounts().Book("ACC1")->trades; }

    qm::testsupport::TestPki pki_;
    qm::testsupport::TestCert cert_;
    std::unique_ptr<qm::sim::SimTradeLogic> trade_;
    qm::sim::SimWebServer web_;
    RecordingClearTradeHost host_;
    std::vector<std::string> popups_;
    qm::test::RecordingIo io_{popups_, qm::test::RecordingIo::kPopups, qm::test::RecordingIo::Caption::Kept};
};

TEST_F(ClearTradeDownloadRoad, TheAccountsTradesReplaceTheListAndTheTradeLinkGoesOnAfterTheNewest)
{
    // A record the download must remove. Its sequence 999 and quantity 9 match none of the sim's
    // trades, so it would show both in the count and in the running position if it stayed.
    TTradeLogData stale{};
    stale.Sequence = 999;
    std::memcpy(stale.AccNo, "ACC1", 4);
    std::memcpy(stale.Order.ProdCode, "HSIF6", 5);
    stale.Order.BuySell = 'B';
    stale.Order.Qty = 9;
    AddClearTrade(stale);
    ASSERT_EQ(TradeLogList->Count(), 1);

    // True means just that the load was started; the result comes later through
    // ClearTradeLoadState().
    ASSERT_TRUE(LoadAllClearTrades("ACC1"));
    ASSERT_TRUE(PollUntil([] { return ClearTradeLoadState() == kClearTradeLoadDone; }));
    EXPECT_FALSE(IsLoadingAllTrades());
    ASSERT_EQ(TradeLogList->Count(), 3);
    int32_t newest = 0;
    for (int32_t i = 0; i < 3; ++i) {
        const TTradeLogData& got = *TradeLogList->At(i);
        const qm::sim::SimTrade& sent = SimTrades()[static_cast<size_t>(i)];
        EXPECT_EQ(got.Sequence, sent.sequence);
        EXPECT_EQ(got.TradeNo, sent.tradeNo);
        EXPECT_EQ(got.Order.OrderNo, sent.order.orderNo);
        EXPECT_EQ(got.Order.BuySell, sent.order.side);
        EXPECT_EQ(got.Order.Qty, sent.order.qty);
        EXPECT_EQ(got.Order.Price, sent.order.price);
        EXPECT_STREQ(got.Order.ProdCode, "HSIF6");
        newest = std::max(newest, sent.time);
    }
    // Buys add and sells subtract: 2 - 1 + 3 = 4. Had the old buy of 9 still counted, the position
    // would be 13.
    EXPECT_EQ(TradeLogList->At(2)->RunningPos, 4) << "the running position starts again from the download";
    // Popups must be allowed again once the load is done, or trades arriving later would stay
    // silent.
    EXPECT_FALSE(SuppressTradePopups);
    // One request is expected, from the latest time among the three trades. A second request or an
    // earlier time would fail the comparison.
    EXPECT_EQ(host_.loadTradesAfter, std::vector<int32_t>{newest});
    EXPECT_TRUE(popups_.empty());
}

TEST_F(ClearTradeDownloadRoad, TheTradesOfOneOrderReachTheConfirmationWindowOnly)
{
    // The second trade is chosen because it is the only sell, so its side confirms that the right
    // order came back.
    const int32_t orderNo = SimTrades()[1].order.orderNo;
    ASSERT_TRUE(LoadClearTrades("ACC1", orderNo));
    ASSERT_TRUE(PollUntil([] { return OrderClearTradesLoaded(); }));
    ASSERT_EQ(OrderClearTrades().size(), 1u);
    EXPECT_EQ(OrderClearTrades()[0].Order.OrderNo, orderNo);
    EXPECT_EQ(OrderClearTrades()[0].Order.BuySell, 'S');
    EXPECT_EQ(host_.orderTradesArrived, 1);
    // The load of one order keeps its trades apart: the account's list stays empty, the state of
    // the full load stays idle, and the trade link is not asked for anything newer.
    EXPECT_EQ(TradeLogList->Count(), 0);
    EXPECT_EQ(ClearTradeLoadState(), kClearTradeLoadIdle);
    EXPECT_TRUE(host_.loadTradesAfter.empty());
}

TEST_F(ClearTradeDownloadRoad, ARefusedFailedOrUnaddressedPageEndsInItsFailurePath)
{
    const struct {
        const char* name;
        std::function<void(qm::sim::SimWebServer&)> arrange;
    } cases[] = {
        {"access denied",
         [](qm::sim::SimWebServer& web) {
             web.SetSwitch("/load_cleartrade.php", qm::sim::TextAnswer("Access Denied"));
         }},
        {"the page fails",
         [](qm::sim::SimWebServer& web) {
             web.SetSwitch("/load_cleartrade.php", qm::sim::StatusAnswer(500));
         }},
        {"no data page named yet", [](qm::sim::SimWebServer&) { WebCategoryLinks[kWebDataBase].clear(); }},
    };
    // Each case runs both loads against the same broken page, the full one first, as they report
    // failure differently: the full load through its state, the load of one order through a popup.
    for (const auto& c : cases) {
        popups_.clear();
        c.arrange(web_);
        // The load is accepted even when no page address is known; the failure appears only while
        // polling.
        ASSERT_TRUE(LoadAllClearTrades("ACC1")) << c.name;
        ASSERT_TRUE(PollUntil([] { return ClearTradeLoadState() == kClearTradeLoadFailed; })) << c.name;
        EXPECT_EQ(TradeLogList->Count(), 0) << c.name;
        // After a failed page the trade link must not be asked, since there is no newest trade to
        // go on from.
        EXPECT_TRUE(host_.loadTradesAfter.empty()) << c.name;

        ASSERT_TRUE(LoadClearTrades("ACC1", SimTrades()[0].order.orderNo)) << c.name;
        // The load of one order has no failed state to wait for, so the popup marks its end.
        ASSERT_TRUE(PollUntil([this] { return !popups_.empty(); })) << c.name;
        // The popups were cleared before both loads, so this single entry also shows that the
        // failed full load raised none.
        EXPECT_EQ(popups_, std::vector<std::string>{"Load Tbr Trade: Load Clear Trade Error!"}) << c.name;
        EXPECT_FALSE(OrderClearTradesLoaded()) << c.name;
        EXPECT_EQ(host_.orderTradesArrived, 0) << c.name;
        // Restores the page and its address for the next case; otherwise a later case could fail
        // because of the earlier arrangement and not its own.
        web_.ClearSwitches();
        WebCategoryLinks[kWebDataBase] = web_.Base();
    }
}

} // namespace
