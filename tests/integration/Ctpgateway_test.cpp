// The futures gateway's core from its own installation: the rings between
// the futures API's threads and the GUI thread under load, and a session of
// the stand-in API against the loopback futures front whose callbacks go
// through the bridge library into the rings and, drained on this thread,
// fill the futures lists.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "base/seam/Installation.h"
#include "ctp/Ctpbridge.h"
#include "ctp/Ctpdrains.h"
#include "ctp/Ctphandlers.h"
#include "ctp/Ctpstore.h"
#include "ctp/Install.h"
#include "sim/Simdata.h"
#include "tests/integration/Ctpdemofront.h"
#include "tests/integration/Ctpfronttestkit.h"
#include "tests/support/Pollwait.h"

namespace {

using qm::ctpapi::SetText;

// The store is made afresh for each test and ended in TearDown, so data_ is borrowed and holds
// only between the two. A failed ASSERT in SetUp skips the test body, yet googletest still runs
// TearDown.
class CtpGatewayTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        data_ = gateway_.Install();
        ASSERT_NE(data_, nullptr);
    }
    void TearDown() override { CtpDataFree(); }

    // Lives until the fixture is destroyed, which is after TearDown, so the installation and its
    // folder host still stand while CtpDataFree runs.
    qm::testsupport::CtpGatewayInstall gateway_;
    TCtpDataLink* data_ = nullptr;
};

// The account ring's two producers (the trader thread's answers and the GUI
// thread's recomputed figures, here a thread of its own to press harder) and
// the order ring's producer, against one consumer: nothing is lost, nothing
// comes twice, each producer's records keep their order.
TEST_F(CtpGatewayTest, RingsKeepEveryRecordInOrderAcrossThreads)
{
    constexpr int kRecords = 20000;
    // The producer's letter goes into AccountID and the running number into Balance; the consumer
    // needs both to check each producer's order on the shared ring. A double holds 0 to 19999
    // exactly, so comparing with == is sound.
    const auto produceAccounts = [this](const char* producer) {
        CThostFtdcTradingAccountField account{};
        SetText(account.AccountID, producer);
        for (int i = 0; i < kRecords; ++i) {
            account.Balance = i;
            // A full ring turns the record away, so the same one is offered again until it fits.
            // Moving on instead would leave a gap that the consumer reports as lost.
            while (data_->PushAccount(account) == TCyclicList::kFull)
                std::this_thread::yield();
        }
    };
    std::thread trader(produceAccounts, "T");
    std::thread figures(produceAccounts, "G");
    std::thread orders([this] {
        CThostFtdcOrderField order{};
        for (int i = 0; i < kRecords; ++i) {
            order.BrokerOrderSeq = i;
            while (data_->Rings[kCtpOrderRing].Push(&order) == TCyclicList::kFull)
                std::this_thread::yield();
        }
    });
    int nextT = 0;
    int nextG = 0;
    int nextOrder = 0;
    bool inOrder = true;
    CThostFtdcTradingAccountField account;
    CThostFtdcOrderField order;
    // Ends after 3 * 20000 = 60000 records, whichever ring they came from; an empty ring just
    // gives the other its turn.
    while (nextT + nextG + nextOrder < 3 * kRecords && inOrder) {
        if (data_->Rings[kCtpAccountRing].Pop(&account) == 0) {
            // The reference picks the counter of the record's producer. If T's next number is 5, a
            // Balance of 6 means a lost record and a 4 a repeated one; how T and G interleave does
            // not matter.
            int& next = account.AccountID[0] == 'T' ? nextT : nextG;
            inOrder = account.Balance == next++;
        }
        // Joined with && so that a good order record cannot hide an account mismatch found just
        // above in the same pass.
        if (data_->Rings[kCtpOrderRing].Pop(&order) == 0)
            inOrder = inOrder && order.BrokerOrderSeq == nextOrder++;
    }
    trader.join();
    figures.join();
    orders.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(nextT, kRecords);
    EXPECT_EQ(nextG, kRecords);
    EXPECT_EQ(nextOrder, kRecords);
    // The loop stops at the expected total, so a surplus record would show only as one left in the
    // ring.
    EXPECT_EQ(data_->Rings[kCtpAccountRing].Count(), 0);
}

// Adds a loopback front on the demo data, the loaded bridge and the session values to the store.
// Tests call the API through the bridge's table and see results only after draining.
class CtpGatewaySessionTest : public CtpGatewayTest {
  protected:
    void SetUp() override
    {
        CtpGatewayTest::SetUp();
        qm::sim::SimData data;
        ASSERT_EQ(qm::sim::LoadSimData(QM_SIM_DEMO_DATA, data), "");
        demo_ = data.ctp;
        front_ = std::make_unique<qm::sim::SimCtpFront>(demo_);
        ASSERT_EQ(front_->Start({}), "");
        flow_ = std::filesystem::temp_directory_path() / ("qm-gatewayflow-" + std::to_string(getpid()));
        // Has to come before CtpApi(), whose table is reached through the loaded bridge.
        ASSERT_EQ(LoadCtpBridge(), 0) << data_->Bridge.Error();
        api_ = CtpApi();
        // What the login box writes before it starts the session.
        SetText(data_->BrokerId, demo_.brokerId.c_str());
        SetText(data_->UserId, "DEMOF1");
        SetText(data_->Password, "demof1");
    }
    void TearDown() override
    {
        // Null when SetUp stopped before the bridge was loaded. The API objects go first, while
        // the library, the front and the store that their callbacks fill are all still there.
        if (api_) {
            api_->Release();
            api_->Md_Release();
        }
        FreeCtpBridge();
        front_.reset();
        std::filesystem::remove_all(flow_);
        CtpGatewayTest::TearDown();
    }

    // Drains every ring on this thread, as the session poll does, until done.
    bool DrainUntil(const std::function<bool()>& done, const std::function<void()>& more = {})
    {
        // The lists are filled by these drains on the test's own thread, so a condition can read
        // them between rounds without a lock.
        return qm::testsupport::PollUntil(done, [&more] {
            CtpDrainInstrumentStatus();
            CtpDrainOrders();
            CtpDrainPositionDetails();
            CtpDrainTrades();
            CtpDrainMarketData();
            CtpDrainAccount();
            CtpDrainInstruments();
            CtpDrainSettlementInfo();
            CtpApplyStatusTexts();
            // An empty std::function throws when called, hence the test.
            if (more)
                more();
        });
    }
    // The table's functions take a pointer to a non-const record, so the by-value parameter gives
    // them a copy to point at and lets callers pass a temporary. Ids rise from 1.
    template <class Record> int Send(int (*const request)(Record*, int), Record record)
    {
        return request(&record, ++requestId_);
    }

    qm::sim::SimCtpData demo_;
    std::unique_ptr<qm::sim::SimCtpFront> front_;
    std::filesystem::path flow_;
    const TCtpApiTable* api_ = nullptr;
    int requestId_ = 0;
};

// Walks one session in the order its steps depend on: connect, log in, query, confirm the
// settlement, trade, then prices. Each wait drains the rings until the step's effect shows in the
// store.
TEST_F(CtpGatewaySessionTest, TheStandInSessionsCallbacksFillTheListsThroughTheRings)
{
    ASSERT_EQ(api_->CreateFtdcUserTraderApi((flow_ / "flow").c_str(), false), 0);
    // The handler, the front and the topics are set before Init, which starts connecting; the
    // first callback may come right after it.
    api_->RegisterSpi();
    std::string front = qm::testsupport::CtpFrontText(front_->TradePort());
    api_->RegisterFront(front.data());
    api_->SubscribePrivateTopic(THOST_TERT_QUICK);
    api_->SubscribePublicTopic(THOST_TERT_RESTART);
    api_->Init();
    ASSERT_TRUE(DrainUntil([this] { return data_->FrontConnected == 1; }));

    ASSERT_EQ(Send(api_->ReqUserLogin, qm::testsupport::CtpLogin("DEMOF1", "demof1", demo_.brokerId.c_str())),
              0);
    ASSERT_TRUE(DrainUntil([this] { return data_->SessionState == 5; }));
    EXPECT_STREQ(data_->LoginRecord().UserID, "DEMOF1");
    EXPECT_EQ(data_->TraderReady, 1);

    // One wait serves both queries: the statement is asked for first and its list is looked at
    // only once the instruments are in.
    ASSERT_EQ(Send(api_->ReqQrySettlementInfo, CThostFtdcQrySettlementInfoField{}), 0);
    ASSERT_EQ(Send(api_->ReqQryInstrument, CThostFtdcQryInstrumentField{}), 0);
    ASSERT_TRUE(DrainUntil([this] { return data_->InstrumentsLoaded == 1; }));
    EXPECT_EQ(data_->InstrumentList->Count(), static_cast<int32_t>(demo_.instruments.size()));
    EXPECT_NE(data_->InstrumentList->FindRecord("IF2601/IF2602"), nullptr)
        << "the combination keeps its own code";
    EXPECT_GT(data_->SettlementInfoList->Count(), 0);
    ASSERT_EQ(Send(api_->ReqSettlementInfoConfirm, CThostFtdcSettlementInfoConfirmField{}), 0);
    ASSERT_TRUE(DrainUntil([this] { return data_->SessionState == 16; }));

    ASSERT_EQ(Send(api_->ReqQryTradingAccount, CThostFtdcQryTradingAccountField{}), 0);
    ASSERT_EQ(Send(api_->ReqQryInvestorPositionDetail, CThostFtdcQryInvestorPositionDetailField{}), 0);
    // Row 0 is read before the answer has come, so the filled AccountID, not a row count, tells
    // that the account arrived.
    ASSERT_TRUE(DrainUntil([this] {
        return data_->AccMktRec->At(0)->AccountID[0] != '\0' && data_->AccPosDetailList->Count() > 0;
    }));

    CThostFtdcInputOrderField order = qm::testsupport::CtpLimitOrder("DEMOF1", '0', 3512, 1);
    // CtpLimitOrder writes the small test data's broker id, which is replaced by the demo's.
    SetText(order.BrokerID, demo_.brokerId.c_str());
    ASSERT_EQ(Send(api_->ReqOrderInsert, order), 0);
    // Two details are one from the position query and one for the lot this order opens.
    ASSERT_TRUE(DrainUntil([this] {
        return data_->TradeLogList->Count() == 1 && data_->AccOrderList->Count() == 1 &&
               data_->AccPosDetailList->Count() == 2;
    })) << data_->TradeLogList->Count()
        << " trades, " << data_->AccOrderList->Count() << " orders, " << data_->AccPosDetailList->Count()
        << " details";
    const TCtpDoneTrade* trade = data_->TradeLogList->At(0);
    EXPECT_STREQ(trade->Code, "IF2601");
    EXPECT_EQ(trade->Trade.SequenceNo, 0) << "a live trade";
    const TCTPAccPosDetail* detail = data_->AccPosDetailList->FindRecord(trade->TradeID);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->Detail.Volume, 1);
    EXPECT_EQ(detail->Detail.MarginRateByMoney, 0) << "no margin rate was asked for";
    EXPECT_EQ(data_->AccOrderList->At(0)->Order.OrderStatus, '0');

    // Prices: the market-data object logs in from its handler, on its own thread.
    ASSERT_EQ(api_->CreateFtdcMdApi("", false), 0);
    api_->Md_RegisterSpi();
    std::string mdFront = qm::testsupport::CtpFrontText(front_->MdPort());
    api_->Md_RegisterFront(mdFront.data());
    api_->Md_Init();
    // Subscribing is tried again each round until it returns 0, as the login runs on another
    // thread; after that the || skips the call.
    bool subscribed = false;
    ASSERT_TRUE(DrainUntil([this] { return data_->PriceList->Count() > 0; },
                           [this, &subscribed] {
                               char id[] = "IF2601";
                               char* ids[] = {id};
                               subscribed = subscribed || api_->Md_SubscribeMarketData(ids, 1) == 0;
                           }));
    EXPECT_STREQ(data_->PriceList->At(0)->Code, "IF2601");
    // The lists can look right even though a ring turned a record away, so the drop counters are
    // checked too.
    for (int32_t ring = 0; ring < kCtpRingCount; ++ring)
        EXPECT_EQ(data_->RingDrops[ring].load(), 0u) << ring;
}

} // namespace
