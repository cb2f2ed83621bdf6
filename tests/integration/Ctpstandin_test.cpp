// The futures API objects against the loopback broker's futures front,
// in-process: callbacks on the object's own thread, requests from inside
// callbacks, query ends, the order life, every fault switch with the
// callbacks it gives, reconnection, SOCKS proxies and Release while
// callbacks are in flight.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cfloat>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "tests/integration/Ctpfronttestkit.h"
#include "tests/support/Fakeproxy.h"
#include "tests/support/Pollwait.h"

namespace {

using qm::testsupport::CtpEvent;
using qm::testsupport::CtpLimitOrder;
using qm::testsupport::CtpLogin;
using qm::testsupport::RecordingMdSpi;
using qm::testsupport::RecordingTraderSpi;

// Owns an API object and releases it before its spi goes.
template <class Api> struct Released {
    // Release ends the object in place of delete. Locals die in reverse order of declaration, so a
    // test must declare its spi before the pointer that holds the API object; otherwise callbacks
    // could reach a destroyed spi.
    void operator()(Api* api) const { api->Release(); }
};
using TraderPtr = std::unique_ptr<CThostFtdcTraderApi, Released<CThostFtdcTraderApi>>;
using MdPtr = std::unique_ptr<CThostFtdcMdApi, Released<CThostFtdcMdApi>>;

// Gives each test a running futures front of its own and a private directory for flow files. A
// test's API objects are locals of its body, so they are released before TearDown runs and before
// the front member is destroyed. Tests drive one side through front_ and check the other through
// the events that their recording spi collects.
class CtpStandinTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Start returns an error text, and the empty text means it is up. The fatal assertion
        // keeps the test body from running without a front.
        ASSERT_EQ(front_.Start({}), "");
        // Process id plus test name keeps test processes that run side by side out of each other's
        // flow files.
        flow_ = std::filesystem::temp_directory_path() /
                ("qm-ctpflow-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // Removing a path that was never created is no error, so tests that open no trader flow need
    // no special case.
    void TearDown() override { std::filesystem::remove_all(flow_); }

    // A trader object on the front that logs `user` in from its
    // FrontConnected callback, each time it connects.
    TraderPtr Trader(RecordingTraderSpi& spi, const char* user, const char* password,
                     std::vector<std::string> fronts = {},
                     THOST_TE_RESUME_TYPE publicTopic = THOST_TERT_RESTART)
    {
        TraderPtr api(CThostFtdcTraderApi::CreateFtdcTraderApi((flow_ / "trader").c_str()));
        EXPECT_TRUE(api);
        // The handler outlives this function's local pointer, which moves to the caller. The plain
        // pointer stays valid after that move, where a reference to `api` would dangle.
        CThostFtdcTraderApi* raw = api.get();
        // Wraps the handler that the spi already has, so a test must set its own onEvent before it
        // calls Trader(); setting it afterwards would drop the login. The user and password are
        // captured as pointers, not copied, so they must live as long as the object, as string
        // literals do.
        spi.onEvent = [raw, user, password, previous = spi.onEvent](const CtpEvent& event) {
            if (event.name == "FrontConnected") {
                CThostFtdcReqUserLoginField login = CtpLogin(user, password);
                // Runs again after each reconnection, with request id 1 every time. A result of 0
                // says only that the request was taken; the verdict comes in RspUserLogin.
                EXPECT_EQ(raw->ReqUserLogin(&login, 1), 0);
            }
            if (previous)
                previous(event);
        };
        // Spi, fronts and topics must all be set before Init, which starts connecting. From then
        // on callbacks may run on the other thread, even before this function returns.
        api->RegisterSpi(&spi);
        if (fronts.empty())
            fronts.push_back(qm::testsupport::CtpFrontText(front_.TradePort()));
        // RegisterFront takes a writable char pointer, which is why the list is held by value and
        // walked by non-const reference.
        for (std::string& front : fronts)
            api->RegisterFront(front.data());
        // Quick resume leaves out private pushes from before the login. Tests that log the same
        // user in several times on one front can then count order pushes from zero.
        api->SubscribePrivateTopic(THOST_TERT_QUICK);
        api->SubscribePublicTopic(publicTopic);
        api->Init();
        return api;
    }
    // A trader logged in as TRADER1 with the statement confirmed.
    TraderPtr ConfirmedTrader(RecordingTraderSpi& spi)
    {
        // Sets the confirmation at the front itself, without a request, so no extra callback lands
        // in the event list. An insert without it is refused with error 42. Setting it on every
        // call also undoes a test step that cleared it.
        front_.SetConfirmed(true);
        TraderPtr api = Trader(spi, "TRADER1", "pass1");
        // WaitFor gives the index of the event, or a negative number if it never came. Waiting for
        // the login reply lets callers send requests at once and take Size() as the end of the
        // login's events.
        EXPECT_GE(spi.WaitFor("RspUserLogin"), 0);
        return api;
    }

    qm::sim::SimCtpFront front_{qm::testsupport::CtpTestData()};
    std::filesystem::path flow_;
};

// The chain under test is FrontConnected, login, RspUserLogin, investor query, RspQryInvestor,
// with both requests sent from inside callbacks.
TEST_F(CtpStandinTest, CallbacksRunOnTheObjectsThreadAndRequestsGoFromInsideThem)
{
    RecordingTraderSpi spi;
    // The login's reply comes on the object's thread and can come before
    // Trader() has handed the object back: the handler waits for it.
    std::atomic<CThostFtdcTraderApi*> raw{nullptr};
    // Set before Trader() is called, because Trader() chains to the handler it finds and adds the
    // login in front of it.
    spi.onEvent = [&raw](const CtpEvent& event) {
        if (event.name == "RspUserLogin") {
            // This wait blocks the object's own thread, so no later callback can run until the
            // test thread stores the pointer. A failed assertion leaves only this lambda, not the
            // test.
            ASSERT_TRUE(qm::testsupport::PollUntil([&raw] { return raw.load() != nullptr; }, [] {}));
            CThostFtdcQryInvestorField query{};
            qm::ctpapi::SetText(query.BrokerID, "7777");
            qm::ctpapi::SetText(query.InvestorID, "TRADER1");
            EXPECT_EQ(raw.load()->ReqQryInvestor(&query, 2), 0);
        }
    };
    TraderPtr api = Trader(spi, "TRADER1", "pass1");
    // Lets the waiting handler go on; the atomic makes the store visible to the object's thread.
    raw = api.get();
    // The fixture only names this path and never creates it, so its existence shows that creating
    // the API object made it.
    EXPECT_TRUE(std::filesystem::is_directory(flow_ / "trader"));
    const int investor = spi.WaitFor("RspQryInvestor");
    ASSERT_GE(investor, 0);
    EXPECT_EQ(spi.Names(), (std::vector<std::string>{"FrontConnected", "RspUserLogin", "RspQryInvestor"}));
    const CtpEvent& login = spi.At(1);
    EXPECT_EQ(login.requestId, 1);
    EXPECT_EQ(login.errorId, 0);
    EXPECT_EQ(login.Field("TradingDay"), "20260105");
    EXPECT_STREQ(api->GetTradingDay(), "20260105");
    EXPECT_EQ(spi.At(investor).requestId, 2);
    // Text fields carry GB-encoded bytes, so the UTF-8 literal has to be converted before the
    // comparison.
    EXPECT_EQ(spi.At(investor).Field("InvestorName"), qm::sim::SimGbText("测试投资者"));
    // Two separate claims: all events share one thread, and that thread is not the one running the
    // test.
    for (size_t i = 0; i < spi.Size(); ++i) {
        EXPECT_EQ(spi.At(i).thread, spi.At(0).thread);
        EXPECT_NE(spi.At(i).thread, std::this_thread::get_id());
    }
    // The market-data object keeps no flow files.
    MdPtr md(CThostFtdcMdApi::CreateFtdcMdApi(""));
    EXPECT_TRUE(md);
}

// Covers three ways a request can end without data: a final callback with a null record, an
// RspError callback, and a return value of -1 with the request not sent.
TEST_F(CtpStandinTest, QueriesWithoutRowsEndWithOneNullRecordAndErrorsComeWithThreeArguments)
{
    RecordingTraderSpi spi;
    TraderPtr api = Trader(spi, "EMPTY1", "pass2");
    ASSERT_GE(spi.WaitFor("RspUserLogin"), 0);
    CThostFtdcQryInvestorPositionDetailField details{};
    CThostFtdcQryTradeField trades{};
    CThostFtdcQrySettlementInfoConfirmField confirm{};
    // The three queries go out back to back under different request ids, so the checks below look
    // answers up by name and don't depend on their order.
    EXPECT_EQ(api->ReqQryInvestorPositionDetail(&details, 3), 0);
    EXPECT_EQ(api->ReqQryTrade(&trades, 4), 0);
    EXPECT_EQ(api->ReqQrySettlementInfoConfirm(&confirm, 5), 0);
    for (const char* name : {"RspQryInvestorPositionDetail", "RspQryTrade", "RspQrySettlementInfoConfirm"}) {
        SCOPED_TRACE(name);
        const int index = spi.WaitFor(name);
        ASSERT_GE(index, 0);
        const CtpEvent& end = spi.At(index);
        EXPECT_FALSE(end.record);
        // An errorId of -1 in a recorded event means that no error information came, which is
        // different from 0, an error record that reports success.
        EXPECT_EQ(end.errorId, -1);
        EXPECT_TRUE(end.isLast);
        EXPECT_EQ(spi.Count(name), 1u);
    }
    // Before a login the front answers with an error of its own.
    RecordingTraderSpi early;
    // Built by hand instead of through Trader(), whose handler would log in as soon as the front
    // connects.
    TraderPtr idle(CThostFtdcTraderApi::CreateFtdcTraderApi(""));
    idle->RegisterSpi(&early);
    std::string front = qm::testsupport::CtpFrontText(front_.TradePort());
    idle->RegisterFront(front.data());
    CThostFtdcQryInvestorField query{};
    EXPECT_EQ(idle->ReqQryInvestor(&query, 6), -1); // not connected yet
    idle->Init();
    ASSERT_GE(early.WaitFor("FrontConnected"), 0);
    // Being connected is enough for the request to be sent, so it returns 0. The refusal follows
    // as RspError under the same request id, 7, and not as RspQryInvestor.
    EXPECT_EQ(idle->ReqQryInvestor(&query, 7), 0);
    const int error = early.WaitFor("RspError");
    ASSERT_GE(error, 0);
    EXPECT_EQ(early.At(error).errorId, 6);
    EXPECT_EQ(early.At(error).requestId, 7);
    EXPECT_TRUE(early.At(error).isLast);
    // A request the front never serves answers -1 at once.
    CThostFtdcQryExchangeField exchange{};
    // The object is connected by now, so this -1 has another cause than the one before Init.
    EXPECT_EQ(idle->ReqQryExchange(&exchange, 8), -1);
}

// Uses Trader() and not ConfirmedTrader(), so the confirmation found at the end can only come from
// the request sent here.
TEST_F(CtpStandinTest, StatementComesInChunksOfOneSettlementAndItsConfirmationSticks)
{
    RecordingTraderSpi spi;
    TraderPtr api = Trader(spi, "TRADER1", "pass1");
    ASSERT_GE(spi.WaitFor("RspUserLogin"), 0);
    CThostFtdcQrySettlementInfoField query{};
    ASSERT_EQ(api->ReqQrySettlementInfo(&query, 3), 0);
    std::string content;
    size_t chunks = 0;
    // Walks the chunks in arrival order: each search starts one past the previous chunk, and the
    // chunk marked last ends the loop. If that mark never came, the next wait would return a
    // negative index and the assertion would stop the test.
    for (int from = 0;;) {
        const int index = spi.WaitFor("RspQrySettlementInfo", static_cast<size_t>(from));
        ASSERT_GE(index, 0);
        const CtpEvent& chunk = spi.At(index);
        ++chunks;
        EXPECT_EQ(chunk.Field("SettlementID"), "1");
        // Sequence numbers start at 1 and have no gaps, so the running count of chunks is also the
        // expected number.
        EXPECT_EQ(chunk.Field("SequenceNo"), std::to_string(chunks));
        // The text is joined before it is searched, so a phrase cut by a chunk border is still
        // found.
        content += chunk.Field("Content");
        if (chunk.isLast)
            break;
        from = index + 1;
    }
    EXPECT_GE(chunks, 2u);
    // rfind with position 0 can match only at the start, which makes this a starts-with check.
    EXPECT_EQ(content.rfind(qm::sim::SimGbText("交易结算单"), 0), 0u);
    EXPECT_NE(content.find("Risk degree 4.2 percent"), std::string::npos);
    CThostFtdcSettlementInfoConfirmField confirm{};
    ASSERT_EQ(api->ReqSettlementInfoConfirm(&confirm, 4), 0);
    const int confirmed = spi.WaitFor("RspSettlementInfoConfirm");
    ASSERT_GE(confirmed, 0);
    EXPECT_EQ(spi.At(confirmed).Field("ConfirmDate").size(), 8u);
    CThostFtdcQrySettlementInfoConfirmField asked{};
    ASSERT_EQ(api->ReqQrySettlementInfoConfirm(&asked, 5), 0);
    const int answer = spi.WaitFor("RspQrySettlementInfoConfirm");
    ASSERT_GE(answer, 0);
    // For a user without a confirmation the same query ends with a null record, so the presence of
    // a record is the answer.
    EXPECT_TRUE(spi.At(answer).record);
}

// Follows one buy of 3 lots through the statuses a (unknown), 3 (queueing), 1 (part filled) and 5
// (cancelled), then a second order that fills on arrival. The event indexes build on each other,
// so an added request here shifts the counts waited for further down.
TEST_F(CtpStandinTest, OrdersAreAcceptedInTwoStepsFillCancelAndRefuseAFinishedCancel)
{
    RecordingTraderSpi spi;
    TraderPtr api = ConfirmedTrader(spi);
    // Below the book (ask 3510.2): it rests.
    CThostFtdcInputOrderField resting = CtpLimitOrder("TRADER1", '0', 3500, 3, '0', 41);
    ASSERT_EQ(api->ReqOrderInsert(&resting, 10), 0);
    ASSERT_TRUE(spi.WaitForCount("RtnOrder", 2));
    const CtpEvent& unreported = spi.At(static_cast<size_t>(spi.WaitFor("RtnOrder")));
    EXPECT_EQ(unreported.Field("OrderStatus"), "a");
    EXPECT_EQ(unreported.Field("OrderSysID"), "");
    // The 41 set in the order's own field comes back in the push, not the 10 that was passed to
    // ReqOrderInsert.
    EXPECT_EQ(unreported.Field("RequestID"), "41");
    // The second push is found by searching from one past the first.
    const CtpEvent& queued =
        spi.At(static_cast<size_t>(spi.WaitFor("RtnOrder", spi.WaitFor("RtnOrder") + 1)));
    EXPECT_EQ(queued.Field("OrderStatus"), "3");
    EXPECT_EQ(queued.Field("VolumeTotal"), "3");
    EXPECT_EQ(queued.Field("InsertDate").size(), 8u);
    EXPECT_EQ(queued.Field("InsertTime").size(), 8u);
    EXPECT_EQ(queued.Field("ExchangeID"), "CFFEX");
    // The first push has no exchange number yet, so it must be taken from the queued one. Both the
    // fill and the cancel name the order by it.
    const std::string sysId = queued.Field("OrderSysID");
    ASSERT_FALSE(sysId.empty());
    // A part fill, then the user's cancel, then a cancel of the finished order.
    ASSERT_TRUE(front_.Fill(sysId, 1, 3500));
    ASSERT_TRUE(spi.WaitForCount("RtnTrade", 1));
    const CtpEvent& trade = spi.At(static_cast<size_t>(spi.WaitFor("RtnTrade")));
    EXPECT_EQ(trade.Field("TradeID").find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(trade.Field("OrderSysID"), sysId);
    EXPECT_EQ(trade.Field("Volume"), "1");
    CThostFtdcInputOrderActionField cancel{};
    qm::ctpapi::SetText(cancel.ExchangeID, "CFFEX");
    qm::ctpapi::SetText(cancel.OrderSysID, sysId.c_str());
    cancel.ActionFlag = '0';
    // ActionFlag '0' asks for deletion. Exchange and order number together identify the order, so
    // the cancel needs no front, session or order reference.
    ASSERT_EQ(api->ReqOrderAction(&cancel, 11), 0);
    // Waits for the whole life of the order: two pushes on entry, one for the part fill of 1 lot
    // out of 3, one for the cancel of the remaining 2.
    ASSERT_TRUE(spi.WaitForCount("RtnOrder", 4));
    // The event just before the trade must be the order push with the part-filled status, so an
    // order's new status arrives ahead of the trade that caused it.
    EXPECT_EQ(spi.At(static_cast<size_t>(spi.WaitFor("RtnTrade")) - 1).Field("OrderStatus"), "1");
    std::vector<std::string> statuses;
    for (size_t i = 0; i < spi.Size(); ++i) {
        if (spi.At(i).name == "RtnOrder")
            statuses.push_back(spi.At(i).Field("OrderStatus"));
    }
    EXPECT_EQ(statuses, (std::vector<std::string>{"a", "3", "1", "5"}));
    // The same cancel is still taken with 0, since the order's state is judged at the front. The
    // refusal comes back as ErrRtnOrderAction with error 26.
    ASSERT_EQ(api->ReqOrderAction(&cancel, 12), 0);
    const int refused = spi.WaitFor("ErrRtnOrderAction");
    ASSERT_GE(refused, 0);
    EXPECT_EQ(spi.At(refused).errorId, 26);
    EXPECT_FALSE(spi.At(refused).Field("StatusMsg").empty());
    // Crossing the book fills at once at the ask.
    CThostFtdcInputOrderField crossing = CtpLimitOrder("TRADER1", '0', 3512, 2);
    ASSERT_EQ(api->ReqOrderInsert(&crossing, 13), 0);
    ASSERT_TRUE(spi.WaitForCount("RtnTrade", 2));
    // Four order pushes came from the first order, so seven means three more for this one.
    ASSERT_TRUE(spi.WaitForCount("RtnOrder", 7));
    // Starts one past the first trade, which was the part fill, to reach the trade of the crossing
    // order.
    const CtpEvent& filled = spi.At(
        static_cast<size_t>(spi.WaitFor("RtnTrade", static_cast<size_t>(spi.WaitFor("RtnTrade")) + 1)));
    EXPECT_EQ(filled.Field("Price"), "3510.2");
    // The queries see the day: order sequence numbers, trades, the new position detail.
    CThostFtdcQryOrderField orders{};
    ASSERT_EQ(api->ReqQryOrder(&orders, 14), 0);
    CThostFtdcQryInvestorPositionDetailField details{};
    ASSERT_EQ(api->ReqQryInvestorPositionDetail(&details, 15), 0);
    // Two rows for the two orders of the day; the first of them must not carry the last mark.
    ASSERT_TRUE(spi.WaitForCount("RspQryOrder", 2));
    ASSERT_TRUE(spi.WaitForCount("RspQryInvestorPositionDetail", 3));
    const int firstOrder = spi.WaitFor("RspQryOrder");
    EXPECT_EQ(spi.At(firstOrder).Field("SequenceNo"), "1");
    EXPECT_FALSE(spi.At(firstOrder).isLast);
    // Yesterday's position, the part fill's and the crossing order's.
    const int lastDetail = spi.WaitFor("RspQryInvestorPositionDetail", static_cast<size_t>(firstOrder));
    EXPECT_EQ(spi.At(lastDetail).Field("OpenDate"), "20260102");
}

// Conditions on the last price: an order waits untouched ('b'), not at the
// exchange and never filled, until the last price meets its stop; then it
// is touched ('c') and its order goes to the exchange under a number of its own.
TEST_F(CtpStandinTest, AConditionalOrderWaitsUntouchedUntilTheLastPriceMeetsItsStop)
{
    RecordingTraderSpi spi;
    TraderPtr api = ConfirmedTrader(spi);
    // The last price stands at 3510; each buy rests at 3500 once touched.
    const struct {
        // Codes 5 and 6 mean last price above the stop, and at or above it; 7 and 8 mean below the
        // stop, and at or below it. Each pair shares one stop, so the moves can tell the strict
        // comparison from the inclusive one.
        char condition;
        double stop;
    } conditions[] = {{'5', 3520}, {'6', 3520}, {'7', 3500}, {'8', 3500}};
    std::map<std::string, char> conditionOfRef;
    int ref = 0;
    for (const auto& c : conditions) {
        CThostFtdcInputOrderField order = CtpLimitOrder("TRADER1", '0', 3500, 1);
        order.ContingentCondition = c.condition;
        order.StopPrice = c.stop;
        qm::ctpapi::SetText(order.OrderRef, std::to_string(++ref).c_str());
        // Later pushes are matched to their condition by order reference, which runs from 1 to 4
        // here.
        conditionOfRef[order.OrderRef] = c.condition;
        ASSERT_EQ(api->ReqOrderInsert(&order, ref), 0);
    }
    ASSERT_TRUE(spi.WaitForCount("RtnOrder", 4));
    // Collects the broker's sequence number of each waiting order. Four different values show that
    // each has its own, and the set later tells a waiting order from the one it turns into.
    std::set<std::string> untouchedSeqs;
    for (size_t i = 0; i < spi.Size(); ++i) {
        if (spi.At(i).name != "RtnOrder")
            continue;
        EXPECT_EQ(spi.At(i).Field("OrderStatus"), "b");
        EXPECT_EQ(spi.At(i).Field("OrderSysID"), "");
        untouchedSeqs.insert(spi.At(i).Field("BrokerOrderSeq"));
    }
    EXPECT_EQ(untouchedSeqs.size(), 4u);

    // Each move of the last price touches the conditions it meets, in turn.
    const struct {
        double last;
        char touched;
    } moves[] = {{3519.8, 0}, {3520, '6'}, {3500.2, 0}, {3500, '8'}, {3520.2, '5'}, {3499.8, '7'}};
    // Marks the first event not yet looked at. Each round reads only from here up to its own query
    // answer.
    size_t from = spi.Size();
    for (const auto& move : moves) {
        SCOPED_TRACE(move.last);
        // The ask well above the orders' 3500: nothing of this test fills.
        ASSERT_TRUE(front_.SetDepth("IF2601", move.last - 0.2, 10, move.last + 30, 10, move.last));
        // Answered after any push the move made.
        CThostFtdcQryInvestorField query{};
        // The query works as a fence: whatever the move pushed stands before its answer. That also
        // proves the absence of pushes for moves that touch nothing, without waiting for a
        // timeout.
        ASSERT_EQ(api->ReqQryInvestor(&query, 100), 0);
        const int answered = spi.WaitFor("RspQryInvestor", from);
        ASSERT_GE(answered, 0);
        std::vector<std::string> pushed;
        for (size_t i = from; i < static_cast<size_t>(answered); ++i) {
            if (spi.At(i).name == "RtnOrder")
                pushed.push_back(spi.At(i).Field("OrderStatus"));
        }
        if (move.touched == 0) {
            EXPECT_TRUE(pushed.empty());
        } else {
            // Touched, then its order: not yet reported, queueing.
            ASSERT_EQ(pushed, (std::vector<std::string>{"c", "a", "3"}));
            const CtpEvent& touched = spi.At(static_cast<size_t>(spi.WaitFor("RtnOrder", from)));
            EXPECT_EQ(conditionOfRef[touched.Field("OrderRef")], move.touched);
            EXPECT_EQ(untouchedSeqs.count(touched.Field("BrokerOrderSeq")), 1u);
            // Two further on is the queued push, since the three pushes follow one another. It
            // keeps the order reference of the touched order but has a new broker sequence number,
            // an exchange number and condition 1, which means immediate.
            const CtpEvent& entered = spi.At(static_cast<size_t>(spi.WaitFor("RtnOrder", from)) + 2);
            EXPECT_EQ(entered.Field("OrderRef"), touched.Field("OrderRef"));
            EXPECT_EQ(entered.Field("ContingentCondition"), "1");
            EXPECT_EQ(untouchedSeqs.count(entered.Field("BrokerOrderSeq")), 0u);
            EXPECT_FALSE(entered.Field("OrderSysID").empty());
        }
        // Steps over the answer itself, so the next search can't find it again.
        from = static_cast<size_t>(answered) + 1;
    }
    EXPECT_EQ(spi.Count("RtnTrade"), 0u);

    // A stop the last price already meets touches at once; a stop of 0 is refused.
    CThostFtdcInputOrderField atOnce = CtpLimitOrder("TRADER1", '0', 3499.8, 1);
    atOnce.ContingentCondition = '8';
    atOnce.StopPrice = 3600;
    ASSERT_EQ(api->ReqOrderInsert(&atOnce, 200), 0);
    CThostFtdcInputOrderField noStop = CtpLimitOrder("TRADER1", '0', 3499.8, 1);
    noStop.ContingentCondition = '6';
    ASSERT_EQ(api->ReqOrderInsert(&noStop, 201), 0);
    // The refusal of the second order doubles as the end mark for the pushes of the first, so the
    // two inserts must keep this order.
    const int refused = spi.WaitFor("RspOrderInsert", from);
    ASSERT_GE(refused, 0);
    EXPECT_EQ(spi.At(refused).errorId, 15);
    std::vector<std::string> pushed;
    for (size_t i = from; i < static_cast<size_t>(refused); ++i)
        pushed.push_back(spi.At(i).Field("OrderStatus"));
    EXPECT_EQ(pushed, (std::vector<std::string>{"b", "c", "a", "3"}));
}

// Shows at which level each answer is keyed: margin by the contract asked for, commission by its
// product, and the account figures worked out from the carried position.
TEST_F(CtpStandinTest, RatesAnswerPerInstrumentAndCommissionPerProduct)
{
    RecordingTraderSpi spi;
    TraderPtr api = ConfirmedTrader(spi);
    CThostFtdcQryInstrumentMarginRateField margin{};
    qm::ctpapi::SetText(margin.InstrumentID, "IF2601");
    margin.HedgeFlag = '1';
    CThostFtdcQryInstrumentCommissionRateField commission{};
    qm::ctpapi::SetText(commission.InstrumentID, "IF2601");
    CThostFtdcQryInstrumentField instruments{};
    CThostFtdcQryTradingAccountField account{};
    // All four queries are sent before any answer is read; each answer is then found by its
    // callback name.
    ASSERT_EQ(api->ReqQryInstrumentMarginRate(&margin, 3), 0);
    ASSERT_EQ(api->ReqQryInstrumentCommissionRate(&commission, 4), 0);
    ASSERT_EQ(api->ReqQryInstrument(&instruments, 5), 0);
    ASSERT_EQ(api->ReqQryTradingAccount(&account, 6), 0);
    const CtpEvent& marginRate = spi.At(static_cast<size_t>(spi.WaitFor("RspQryInstrumentMarginRate")));
    EXPECT_EQ(marginRate.Field("ShortMarginRatioByMoney"), "0.11");
    const CtpEvent& commissionRate =
        spi.At(static_cast<size_t>(spi.WaitFor("RspQryInstrumentCommissionRate")));
    // The question named IF2601 but the answer names IF, so a caller can't match commission
    // answers by the instrument it asked for.
    EXPECT_EQ(commissionRate.Field("InstrumentID"), "IF");
    EXPECT_EQ(commissionRate.Field("CloseRatioByMoney"), "2.4e-05");
    const CtpEvent& instrument = spi.At(static_cast<size_t>(spi.WaitFor("RspQryInstrument")));
    EXPECT_EQ(instrument.Field("VolumeMultiple"), "300");
    EXPECT_EQ(instrument.Field("InstrumentName"), qm::sim::SimGbText("沪深300指数2601"));
    EXPECT_TRUE(instrument.isLast);
    const CtpEvent& money = spi.At(static_cast<size_t>(spi.WaitFor("RspQryTradingAccount")));
    EXPECT_EQ(money.Field("PreBalance"), "10000000");
    // The carried position: two long at a settlement of 3510, the book's last 3510.
    EXPECT_EQ(money.Field("PositionProfit"), "0");
    // Two lots at 3510 with a multiplier of 300 are worth 2106000, and 12 percent of that is
    // 252720. Whole-number arithmetic gives the exact text the field must hold.
    EXPECT_EQ(money.Field("CurrMargin"), std::to_string(3510 * 2 * 300 * 12 / 100));
}

// Each fault switch and the callbacks it gives a logged-in trader.
TEST_F(CtpStandinTest, FaultSwitchesGiveTheirCallbacks)
{
    // One row of the table: `set` throws the switch at the front, `act` does what the trader must
    // do to feel it, and the rest is what the trader must then see.
    struct Fault {
        const char* name;
        std::function<void(qm::sim::SimCtpFront&)> set;
        std::function<void(CThostFtdcTraderApi&, RecordingTraderSpi&)> act;
        std::vector<std::string> callbacks; // after the login, in order
        int errorId;                        // of the last of them; -1: none
    };
    const auto insert = [](CThostFtdcTraderApi& api, RecordingTraderSpi&) {
        CThostFtdcInputOrderField order = CtpLimitOrder("TRADER1", '0', 3500, 1);
        EXPECT_EQ(api.ReqOrderInsert(&order, 20), 0);
    };
    // Nothing to send: the object reconnects by itself, and the handler from Trader() logs in
    // again on FrontConnected.
    const auto relogin = [](CThostFtdcTraderApi&, RecordingTraderSpi&) {};
    const Fault faults[] = {
        {"reject insert",
         [](auto& f) { f.RejectNextInsert(31, "no money"); },
         insert,
         {"RspOrderInsert", "ErrRtnOrderInsert"},
         31},
        {"statement not confirmed",
         [](auto& f) { f.SetConfirmed(false); },
         insert,
         {"RspOrderInsert", "ErrRtnOrderInsert"},
         42},
        {"drop trade",
         [](auto& f) { f.DropTrade(); },
         relogin,
         {"FrontDisconnected", "FrontConnected", "RspUserLogin"},
         0},
        {"refuse next login",
         [](auto& f) {
             // The refusal must be armed before the connection drops, because the new login may
             // arrive straight after.
             f.RefuseNextLogin(5);
             f.DropTrade();
         },
         relogin,
         {"FrontDisconnected", "FrontConnected", "RspUserLogin"},
         5},
        {"front down and up",
         [](auto& f) {
             // Going down cuts the connection; coming back up lets the object reconnect and log
             // in.
             f.SetFrontDown(true);
             f.SetFrontDown(false);
         },
         relogin,
         {"FrontDisconnected", "FrontConnected", "RspUserLogin"},
         0},
        {"silence, then answers again",
         [](auto& f) { f.SetSilent(true); },
         [](CThostFtdcTraderApi& api, RecordingTraderSpi& spi) {
             CThostFtdcQryTradingAccountField account{};
             EXPECT_EQ(api.ReqQryTradingAccount(&account, 21), 0);
         },
         {},
         -1},
        // Last: every later login would have the status again.
        {"status push",
         [](auto& f) { f.PushStatus("CFFEX", '6'); },
         [](auto&, auto&) {},
         {"RtnInstrumentStatus"},
         -1},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Every row gets a new spi and object on the same front, so a switch left on at the front
        // would carry over into the next row.
        RecordingTraderSpi spi;
        TraderPtr api = ConfirmedTrader(spi);
        const size_t from = spi.Size();
        // Counted before the switch: its callbacks may come at once.
        const size_t lastBefore = fault.callbacks.empty() ? 0 : spi.Count(fault.callbacks.back());
        fault.set(front_);
        fault.act(*api, spi);
        if (fault.callbacks.empty()) {
            // Taken but unanswered: an answered request after it shows nothing came for it.
            const auto logged = [this] {
                const auto requests = front_.Requests();
                return std::count(requests.begin(), requests.end(), "ReqQryTradingAccount 21");
            };
            EXPECT_TRUE(
                qm::testsupport::PollUntil([&] { return logged() == 1; }, [] { std::this_thread::yield(); }));
            front_.SetSilent(false);
            CThostFtdcQryInvestorField investor{};
            ASSERT_EQ(api->ReqQryInvestor(&investor, 22), 0);
            ASSERT_GE(spi.WaitFor("RspQryInvestor", from), 0);
            EXPECT_EQ(spi.Count("RspQryTradingAccount"), 0u);
            continue;
        }
        ASSERT_TRUE(spi.WaitForCount(fault.callbacks.back(), lastBefore + 1));
        EXPECT_EQ(spi.Names(from), fault.callbacks);
        EXPECT_EQ(spi.At(spi.Size() - 1).errorId, fault.errorId);
        if (fault.callbacks.front() == "FrontDisconnected") {
            // A dropped connection and a front taken down both give this same reason.
            EXPECT_EQ(spi.At(from).value, 0x1001);
        }
    }
}

// Statuses pushed before a login come with it when the login restarts the
// public topic (as the terminal's does): each exchange's latest.
TEST_F(CtpStandinTest, ALoginThatRestartsThePublicTopicHasEachExchangesLatestStatus)
{
    ASSERT_TRUE(front_.PushStatus("CFFEX", '2'));
    ASSERT_TRUE(front_.PushStatus("SHFE", '3'));
    ASSERT_TRUE(front_.PushStatus("CFFEX", '6'));
    // CFFEX went from 2 to 6, so its first status is gone. Its later push also puts it after SHFE
    // in the replay. With quick resume nothing from before the login comes.
    const struct {
        const char* name;
        THOST_TE_RESUME_TYPE topic;
        std::vector<std::string> statuses;
    } cases[] = {
        {"restart", THOST_TERT_RESTART, {"SHFE 3", "CFFEX 6"}},
        {"quick", THOST_TERT_QUICK, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTraderSpi spi;
        // The empty list makes Trader() fall back to the fixture's own front.
        TraderPtr api = Trader(spi, "TRADER1", "pass1", {}, c.topic);
        ASSERT_GE(spi.WaitFor("RspUserLogin"), 0);
        CThostFtdcQryInvestorField query{};
        // Its answer ends the stretch in which replayed statuses may appear, so the quick case can
        // show that there are none.
        ASSERT_EQ(api->ReqQryInvestor(&query, 2), 0);
        const int answered = spi.WaitFor("RspQryInvestor");
        ASSERT_GE(answered, 0);
        std::vector<std::string> statuses;
        for (size_t i = 0; i < static_cast<size_t>(answered); ++i) {
            if (spi.At(i).name == "RtnInstrumentStatus")
                statuses.push_back(spi.At(i).Field("ExchangeID") + " " + spi.At(i).Field("InstrumentStatus"));
        }
        EXPECT_EQ(statuses, c.statuses);
    }
}

// The switch takes a return value and a number of requests. Exactly that many requests return the
// value directly to the caller; the next one goes out as usual.
TEST_F(CtpStandinTest, FlowControlAnswersTheNextRequestsAtOnce)
{
    RecordingTraderSpi spi;
    TraderPtr api = ConfirmedTrader(spi);
    // The switch travels to the object; a push sent after it shows it arrived.
    front_.FlowControl(-3, 2);
    front_.PushStatus("CFFEX", '2');
    ASSERT_GE(spi.WaitFor("RtnInstrumentStatus"), 0);
    CThostFtdcQryInvestorField investor{};
    EXPECT_EQ(api->ReqQryInvestor(&investor, 4), -3);
    EXPECT_EQ(api->ReqQryInvestor(&investor, 5), -3);
    // The third request is past the two that were held back, so it reaches the front, and the
    // answer awaited below belongs to it.
    EXPECT_EQ(api->ReqQryInvestor(&investor, 6), 0);
    ASSERT_GE(spi.WaitFor("RspQryInvestor"), 0);
    front_.FlowControl(-2, 1);
    front_.PushStatus("CFFEX", '2');
    // One status already came in the first round, so the second push is recognised by a count of
    // 2.
    ASSERT_TRUE(spi.WaitForCount("RtnInstrumentStatus", 2));
    EXPECT_EQ(api->ReqQryInvestor(&investor, 8), -2);
    EXPECT_EQ(api->ReqQryInvestor(&investor, 9), 0);
    ASSERT_TRUE(spi.WaitForCount("RspQryInvestor", 2));
}

// Wrong password, unknown user and barred user each have an error id of their own.
TEST_F(CtpStandinTest, LoginsAreRefusedWithTheirErrorIds)
{
    struct Case {
        const char* user;
        const char* password;
        int errorId;
    };
    for (const Case& c :
         {Case{"TRADER1", "wrong", 48}, Case{"NOBODY", "pass1", 3}, Case{"BARRED1", "pass3", 19}}) {
        SCOPED_TRACE(c.user);
        RecordingTraderSpi spi;
        TraderPtr api = Trader(spi, c.user, c.password);
        const int answer = spi.WaitFor("RspUserLogin");
        ASSERT_GE(answer, 0);
        EXPECT_EQ(spi.At(answer).errorId, c.errorId);
        EXPECT_FALSE(spi.At(answer).record);
        // The trading day is known only from a successful login, so it stays an empty text, not
        // null, after a refusal.
        EXPECT_STREQ(api->GetTradingDay(), "");
    }
}

// Both fronts serve the same test data, so the one handler can log in at either of them.
TEST_F(CtpStandinTest, ALostConnectionMovesToTheNextFront)
{
    qm::sim::SimCtpFront second(qm::testsupport::CtpTestData());
    ASSERT_EQ(second.Start({}), "");
    RecordingTraderSpi spi;
    TraderPtr api = Trader(spi, "TRADER1", "pass1",
                           {qm::testsupport::CtpFrontText(front_.TradePort()),
                            qm::testsupport::CtpFrontText(second.TradePort())});
    ASSERT_GE(spi.WaitFor("RspUserLogin"), 0);
    // Cuts the connection but leaves the first front listening. The move to the second therefore
    // comes from the order of the registered fronts, not from the first being out of reach.
    front_.DropTrade();
    ASSERT_TRUE(spi.WaitForCount("RspUserLogin", 2));
    EXPECT_EQ(spi.Names(), (std::vector<std::string>{"FrontConnected", "RspUserLogin", "FrontDisconnected",
                                                     "FrontConnected", "RspUserLogin"}));
    // The counts at both ends show where the object is now: one connection at the second front,
    // none left at the first.
    EXPECT_EQ(second.TradeConnections(), 1);
    EXPECT_EQ(front_.TradeConnections(), 0);
}

TEST_F(CtpStandinTest, SocksProxiesCarryTheConnection)
{
    using Mode = qm::testsupport::FakeProxy::Mode;
    for (Mode mode : {Mode::Socks4, Mode::Socks5}) {
        const bool five = mode == Mode::Socks5;
        SCOPED_TRACE(five ? "socks5" : "socks4");
        qm::testsupport::FakeProxy proxy("proxyuser", "proxypass");
        proxy.SetMode(mode);
        std::atomic<bool> done{false};
        // The proxy does its work only when polled, and the test thread is busy waiting for
        // callbacks, so a thread of its own keeps the traffic moving.
        std::thread pump([&] {
            while (!done) {
                proxy.Poll();
                std::this_thread::yield();
            }
        });
        {
            // The inner block releases the API object while the pump still runs, so the proxy is
            // served until the connection is gone.
            RecordingTraderSpi spi;
            // The address reads scheme, front address, a slash, then user, password and address of
            // the proxy. The front comes first and the proxy last.
            const std::string front = std::string(five ? "socks5" : "socks4") +
                                      "://127.0.0.1:" + std::to_string(front_.TradePort()) +
                                      "/proxyuser:proxypass@127.0.0.1:" + std::to_string(proxy.Port());
            TraderPtr api = Trader(spi, "TRADER1", "pass1", {front});
            const int login = spi.WaitFor("RspUserLogin");
            ASSERT_GE(login, 0);
            EXPECT_EQ(spi.At(login).errorId, 0);
        }
        // The pump is stopped and joined before the proxy's records are read, so no two threads
        // use the proxy at once.
        done = true;
        pump.join();
        ASSERT_FALSE(proxy.Requests().empty());
        EXPECT_EQ(proxy.Requests().front(), std::string(five ? "socks5" : "socks4") + " 127.0.0.1:" +
                                                std::to_string(front_.TradePort()) + " proxyuser");
    }
}

// Subscribing alone brings a first depth record, before any price changes; the second comes only
// when the test moves the book.
TEST_F(CtpStandinTest, MarketDataSubscribesAndPushesDepthWithTheEmptyPrice)
{
    RecordingMdSpi spi;
    MdPtr md(CThostFtdcMdApi::CreateFtdcMdApi(""));
    CThostFtdcMdApi* raw = md.get();
    spi.onEvent = [raw](const CtpEvent& event) {
        if (event.name == "FrontConnected") {
            CThostFtdcReqUserLoginField login = CtpLogin("TRADER1", "pass1");
            EXPECT_EQ(raw->ReqUserLogin(&login, 1), 0);
        }
        if (event.name == "RspUserLogin") {
            // The subscribe call takes an array of writable char pointers, so the id is copied
            // into a local array first.
            char id[] = "IF2601";
            char* ids[] = {id};
            EXPECT_EQ(raw->SubscribeMarketData(ids, 1), 0);
        }
    };
    md->RegisterSpi(&spi);
    std::string front = qm::testsupport::CtpFrontText(front_.MdPort());
    md->RegisterFront(front.data());
    md->Init();
    const int depth = spi.WaitFor("RtnDepthMarketData");
    ASSERT_GE(depth, 0);
    EXPECT_EQ(spi.Names(), (std::vector<std::string>{"FrontConnected", "RspUserLogin", "RspSubMarketData",
                                                     "RtnDepthMarketData"}));
    EXPECT_EQ(spi.At(2).Field("InstrumentID"), "IF2601");
    const CtpEvent& first = spi.At(static_cast<size_t>(depth));
    EXPECT_EQ(first.Field("LastPrice"), "3510");
    // Before the close these prices don't exist yet, and the API marks that with the largest
    // double. It is compared as a number because a shortened text form would not show the exact
    // value.
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(first.record.get(), "ClosePrice")->valuedouble, DBL_MAX);
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(first.record.get(), "SettlementPrice")->valuedouble, DBL_MAX);
    // The fifth ask stands four steps of 0.2 above the best one: 3510.2 + 0.8 = 3511.
    EXPECT_EQ(first.Field("AskPrice5"), "3511");
    ASSERT_TRUE(front_.SetDepth("IF2601", 3511, 4, 3511.4, 6, 3511.2));
    ASSERT_TRUE(spi.WaitForCount("RtnDepthMarketData", 2));
    const CtpEvent& second = spi.At(spi.Size() - 1);
    EXPECT_EQ(second.Field("LastPrice"), "3511.2");
    EXPECT_EQ(second.Field("AskVolume1"), "6");
}

// Two objects subscribe to one quick front. One is released in mid-stream, and the other serves as
// proof that the front goes on pushing afterwards.
TEST_F(CtpStandinTest, NoCallbackRunsOnceReleaseReturns)
{
    qm::sim::SimCtpData data = qm::testsupport::CtpTestData();
    // Prices that differ from step to step, with a high rate, make it likely that a depth callback
    // is under way when Release is called.
    data.instruments["IF2601"].prices = {3510, 3510.2, 3510.4, 3510.2};
    qm::sim::SimCtpFront fast(data);
    qm::sim::SimCtpOptions options;
    options.priceRate = 500;
    ASSERT_EQ(fast.Start(options), "");
    const auto subscribe = [&fast](CThostFtdcMdApi* api, RecordingMdSpi& spi) {
        // The handler keeps only the raw pointer and sends nothing on depth events, so after the
        // subscription the callbacks merely record.
        spi.onEvent = [api](const CtpEvent& event) {
            if (event.name == "FrontConnected") {
                CThostFtdcReqUserLoginField login = CtpLogin("TRADER1", "pass1");
                api->ReqUserLogin(&login, 1);
            } else if (event.name == "RspUserLogin") {
                char id[] = "IF2601";
                char* ids[] = {id};
                api->SubscribeMarketData(ids, 1);
            }
        };
        api->RegisterSpi(&spi);
        std::string front = qm::testsupport::CtpFrontText(fast.MdPort());
        api->RegisterFront(front.data());
        api->Init();
    };
    RecordingMdSpi watched;
    RecordingMdSpi clock;
    // Held as a raw pointer because the test itself chooses the moment of Release; an owning
    // pointer would release it a second time.
    CThostFtdcMdApi* released = CThostFtdcMdApi::CreateFtdcMdApi("");
    MdPtr other(CThostFtdcMdApi::CreateFtdcMdApi(""));
    subscribe(released, watched);
    subscribe(other.get(), clock);
    // Twenty records show that the stream is flowing, so Release meets live traffic and not a
    // connection still being set up.
    ASSERT_TRUE(watched.WaitForCount("RtnDepthMarketData", 20));
    released->Release(); // while depth keeps coming
    // The spi stays alive after the release, so a late callback would show up as a larger size
    // here instead of touching freed memory.
    const size_t atRelease = watched.Size();
    // The other object's next records show the front kept pushing.
    ASSERT_TRUE(clock.WaitForCount("RtnDepthMarketData", clock.Count("RtnDepthMarketData") + 20));
    EXPECT_EQ(watched.Size(), atRelease);
}

} // namespace
