// The futures session's requests and subscriptions without a front: the
// fronts as registered, the popups of failed sends, the order record, and
// the price-request list with its rate queues. The session against the
// front is in tests/integration/Ctpsession_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "ctp/Ctpdrains.h"
#include "ctp/Ctprequests.h"
#include "ctp/Ctpsubscribe.h"
#include "ctp/Ctptestkit.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetestkit.h"

namespace {

using qm::ctpapi::SetText;

struct FrontCase {
    const char* front;
    bool useProxy;
    const char* type;
    const char* registered;
};

TEST(CtpFrontAddress, TheProxySplicesItselfIntoTheFirstTcpOnly)
{
    const TCtpProxySettings proxy{"socks5", "10.0.0.1", "1080", "u", "p"};
    const FrontCase cases[] = {
        {"tcp://1.2.3.4:41205", false, "socks5", "tcp://1.2.3.4:41205"},
        {"tcp://1.2.3.4:41205", true, "socks5", "socks5://1.2.3.4:41205/u:p@10.0.0.1:1080"},
        {"tcp://1.2.3.4:41205", true, "socks4", "socks4://1.2.3.4:41205/u:p@10.0.0.1:1080"},
        // Without "tcp" only the suffix comes; the search is case-sensitive.
        {"udp://1.2.3.4:41205", true, "socks5", "udp://1.2.3.4:41205/u:p@10.0.0.1:1080"},
        {"TCP://1.2.3.4:41205", true, "socks5", "TCP://1.2.3.4:41205/u:p@10.0.0.1:1080"},
        {"tcp://tcphost:7", true, "socks4", "socks4://tcphost:7/u:p@10.0.0.1:1080"},
    };
    for (const FrontCase& c : cases) {
        TCtpProxySettings settings = proxy;
        settings.UseType = c.type;
        EXPECT_EQ(CtpFrontAddress(c.front, c.useProxy, settings), c.registered) << c.front << " " << c.type;
    }
}

class PopupRecorder final : public qm::TCommonioHost {
  public:
    std::vector<std::string> popups;
    void QueuePopup(const std::string& text, const std::string& caption) override
    {
        popups.push_back(caption + ": " + text);
    }
};

class CtpSessionUnitTest : public qm::ctptest::CtpStoreTest {
  protected:
    void SetUp() override
    {
        CtpStoreTest::SetUp();
        popupToken_ = qm::CommonioHost.Install(popups_);
    }

    // An instrument as the drains store it.
    void AddInstrument(const char* code, const char* product, bool marginReceived = false,
                       bool commissionReceived = false)
    {
        TCtpInstCodeData instrument{};
        SetText(instrument.Code, code);
        SetText(instrument.Instrument.InstrumentID, code);
        SetText(instrument.Instrument.ProductID, product);
        instrument.MarginReceived = marginReceived;
        instrument.CommissionReceived = commissionReceived;
        ASSERT_GE(data_->InstrumentList->AddRecord(instrument), 0);
    }
    int RefCount(const char* id)
    {
        const TCTPPriceReq* request = data_->PriceReqList->FindRecord(id);
        return request ? request->RefCount : -1;
    }

    PopupRecorder popups_;
    qm::SeamToken popupToken_;
};

// Any thread may report a failed send; the popup comes from the GUI
// thread's poll, with the result's text under the request's name.
TEST_F(CtpSessionUnitTest, AFailedSendQueuesItsPopupForTheGuiThread)
{
    struct Case {
        int result;
        std::vector<std::string> popups;
    };
    const Case cases[] = {
        {-1, {"Order Insert: " + std::string(GetLangText(txt::CtpNetworkFails))}},
        {-2, {"Order Insert: " + std::string(GetLangText(txt::CtpRequestsOverload))}},
        {-3, {"Order Insert: " + std::string(GetLangText(txt::CtpRateOverload))}},
        {1, {std::string(GetLangText(txt::ArbOrderError)) + ": Order Insert"}},
        {0, {}},
        {-4, {}},
        {2, {}},
    };
    for (const Case& c : cases) {
        std::thread trader([&c] { ShowCtpReturnError(c.result, "Order Insert"); });
        trader.join();
        EXPECT_TRUE(popups_.popups.empty()) << "not on the futures thread";
        CtpApplyStatusTexts();
        EXPECT_EQ(std::exchange(popups_.popups, {}), c.popups) << c.result;
    }
}

TEST_F(CtpSessionUnitTest, RequestIdsRunOnFromOneAcrossThreads)
{
    const int first = CtpNextRequestId();
    std::thread other([] { (void)CtpNextRequestId(); });
    other.join();
    EXPECT_EQ(CtpNextRequestId(), first + 2);
    CtpClearData();
    EXPECT_EQ(CtpNextRequestId(), first + 3) << "never reset";
}

TEST_F(CtpSessionUnitTest, AnOrderGoesAsADayLimitOrderWithTheOffsetOfItsCode)
{
    SetText(data_->BrokerId, "9999");
    SetText(data_->UserId, "DEMOF1");
    CThostFtdcInputOrderField order{};
    SetText(order.InstrumentID, "IF2601");
    SetText(order.OrderRef, "S7");
    order.Direction = '1';
    order.LimitPrice = 3512.4;
    order.VolumeTotalOriginal = 3;
    order.RequestID = 1234;
    order.TimeCondition = '1'; // the caller's other fields do not go out
    const std::pair<char, char> offsets[] = {{0, '0'}, {1, '1'}, {2, '5'}, {3, '3'}, {4, '5'}};
    for (const auto& [code, offset] : offsets) {
        const CThostFtdcInputOrderField sent = CtpOrderInsertRecord(order, code);
        EXPECT_EQ(sent.CombOffsetFlag[0], offset) << int(code);
        EXPECT_STREQ(sent.BrokerID, "9999");
        EXPECT_STREQ(sent.InvestorID, "DEMOF1");
        EXPECT_STREQ(sent.InstrumentID, "IF2601");
        EXPECT_STREQ(sent.OrderRef, "S7");
        EXPECT_EQ(sent.Direction, '1');
        EXPECT_EQ(sent.LimitPrice, 3512.4);
        EXPECT_EQ(sent.VolumeTotalOriginal, 3);
        EXPECT_EQ(sent.RequestID, 1234);
        EXPECT_EQ(sent.OrderPriceType, '2');
        EXPECT_STREQ(sent.CombHedgeFlag, "1");
        EXPECT_EQ(sent.TimeCondition, '3');
        EXPECT_EQ(sent.VolumeCondition, '1');
        EXPECT_EQ(sent.MinVolume, 1);
        EXPECT_EQ(sent.ContingentCondition, '1');
        EXPECT_EQ(sent.ForceCloseReason, '0');
    }
}

// The price-request list and the rate queues as subscriptions come and go
// (what reaches the front is checked against it).
TEST_F(CtpSessionUnitTest, ReferencesAndRateQueuesFollowTheSubscriptions)
{
    AddInstrument("IF2601", "IF");
    AddInstrument("IF2602", "IF");
    AddInstrument("AU2606", "AU", true, true);

    // Two references and one release leave one.
    CtpPriceRequestAdd("IF2601");
    CtpPriceRequestAdd("IF2601");
    CtpPriceRequestRelease("IF2601");
    EXPECT_EQ(RefCount("IF2601"), 1);
    CtpFlushUnsubscriptions();
    EXPECT_EQ(RefCount("IF2601"), 1);

    // One product's commission is asked for once; margins per instrument,
    // once; an instrument whose rates came is queued for nothing.
    CtpPriceRequestAdd("IF2602");
    CtpPriceRequestAdd("AU2606");
    EXPECT_EQ(data_->MarginQueryQueue, (std::vector<std::string>{"IF2601", "IF2602"}));
    EXPECT_EQ(data_->CommissionQueryQueue, (std::vector<std::string>{"IF2601"}));

    // The last reference gone, the queues forget the instrument; its record
    // stays until the next unsubscribe flush.
    CtpPriceRequestRelease("IF2602");
    EXPECT_EQ(data_->MarginQueryQueue, (std::vector<std::string>{"IF2601"}));
    EXPECT_EQ(RefCount("IF2602"), 0);
    CtpFlushUnsubscriptions();
    EXPECT_EQ(RefCount("IF2602"), -1);
    EXPECT_EQ(RefCount("AU2606"), 1);

    // Releasing what was never referenced changes nothing.
    CtpPriceRequestRelease("CU2607");
    EXPECT_EQ(data_->PriceReqList->Count(), 2);
}

TEST_F(CtpSessionUnitTest, AFullRequestListRefusesAnotherInstrument)
{
    for (int i = 0; i < 300; ++i)
        CtpPriceRequestAdd(("X" + std::to_string(i)).c_str());
    EXPECT_EQ(data_->PriceReqList->Count(), 300);
    CtpPriceRequestAdd("X300");
    EXPECT_EQ(RefCount("X300"), -1);
    CtpPriceRequestAdd("X7");
    EXPECT_EQ(RefCount("X7"), 2) << "a known instrument still counts";
}

// While the session does not run, or for a code that is no futures
// instrument, source 0 is the own price store.
TEST_F(CtpSessionUnitTest, SourceZeroTakesTheOwnStoreUnlessTheSessionRunsWithTheInstrument)
{
    ASSERT_EQ(InitPriceData(), 0);
    qm::test::RecordingPriceLink link;
    SetPriceLink(&link);
    AddInstrument("IF2601", "IF");
    struct Case {
        uint8_t state;
        const char* code;
        int32_t source;
    };
    const Case cases[] = {{0, "IF2601", kPriceSourceOwn},
                          {16, "IF2601", kPriceSourceOwn},
                          {17, "HSIF6", kPriceSourceOwn},
                          {17, "IF2601", kPriceSourceCtp}};
    for (const Case& c : cases) {
        data_->SessionState = c.state;
        EXPECT_EQ(CtpPriceSourceOf(c.code), c.source) << int(c.state) << " " << c.code;
        SubscribeArbLegPrice(c.code, kPriceSourceByCode);
        const bool ctp = c.source == kPriceSourceCtp;
        EXPECT_EQ(RefCount(c.code), ctp ? 1 : -1) << c.code;
        EXPECT_EQ(PriceRefCount(c.code), ctp ? 0 : 1) << c.code;
        ReleaseArbLegPrice(c.code, kPriceSourceByCode);
        EXPECT_EQ(PriceRefCount(c.code), 0) << c.code;
        CtpFlushUnsubscriptions();
    }
    SetPriceLink(nullptr);
    FreePriceData();
}

} // namespace
