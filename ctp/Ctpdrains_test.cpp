/*
 * Checks what the drain functions leave in the futures lists and which calls they make on the host
 * functions. The fixture queues records either straight into a ring or through the API handlers,
 * then a test calls a drain on the same thread and looks at the lists. The host calls arrive as
 * texts from hosts_.Take(), which hands over the calls made since the last Take, so the order of
 * Take and drain matters. Nothing reaches a list before its drain has run.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ctp/Ctpdrains.h"
#include "ctp/Ctphandlers.h"
#include "ctp/Ctptestkit.h"

namespace {

using qm::ctpapi::SetText;
using qm::ctptest::CtpStoreTest;
using Calls = std::vector<std::string>;

class CtpDrainsTest : public CtpStoreTest {
  protected:
    // Writes straight into the order ring, so a case can choose the submit status itself. The ring
    // must accept the record; the ASSERT ends only this helper, which is why it returns void.
    void PushOrder(int32_t seq, char status, char submit, const char* instrument = "IF2601")
    {
        CThostFtdcOrderField order{};
        order.BrokerOrderSeq = seq;
        order.OrderStatus = status;
        order.OrderSubmitStatus = submit;
        SetText(order.InstrumentID, instrument);
        SetText(order.StatusMsg, "done");
        ASSERT_EQ(data_->Rings[kCtpOrderRing].Push(&order), 0);
    }
    // Sends the instrument with the last flag false, so the list does not count as loaded however
    // many are pushed. The default multiplier of 300 enters the close amount checked further down.
    void PushInstrument(const char* id, const char* product, int32_t multiplier = 300)
    {
        CThostFtdcInstrumentField instrument{};
        SetText(instrument.InstrumentID, id);
        SetText(instrument.ProductID, product);
        instrument.ProductClass = '1';
        instrument.VolumeMultiple = multiplier;
        instrument.PriceTick = 0.2;
        OnCtpRspQryInstrument(&instrument, nullptr, 1, false);
    }
    void PushCommission(const char* product, double open)
    {
        CThostFtdcInstrumentCommissionRateField rate{};
        SetText(rate.InstrumentID, product);
        rate.OpenRatioByMoney = open;
        OnCtpRspQryInstrumentCommissionRate(&rate, nullptr, 1, true);
    }
    // The sequence number picks the route: 0 goes through the live trade handler, anything else
    // through the query answer. Offset '0' opens a position and '1' closes one.
    void PushTrade(const char* id, int32_t sequenceNo, char offset = '0')
    {
        CThostFtdcTradeField trade{};
        SetText(trade.TradeID, id);
        SetText(trade.InstrumentID, "IF2601");
        trade.OffsetFlag = offset;
        trade.Price = 3500;
        trade.Volume = 2;
        trade.SequenceNo = sequenceNo;
        if (sequenceNo == 0)
            OnCtpRtnTrade(&trade);
        else
            OnCtpRspQryTrade(&trade, nullptr, 1, true);
    }
    const TCtpInstCodeData* Instrument(const char* code)
    {
        char key[kCtpCodeSize] = {};
        SetText(key, code);
        return data_->InstrumentList->FindRecord(key);
    }
};

// The cases run in order on one store and build on each other: the update, the announced update
// and the cancel of order 1 need the first case to have stored it. Each case expects the spread
// engine's call first, then the reinsert check, and only then messages and price subscriptions.
TEST_F(CtpDrainsTest, OrdersAreStoredByTheirRulesAfterTheSpreadEngineSawThem)
{
    const struct {
        const char* what;
        int32_t seq;
        char status;
        char submit;
        // The exact host calls in their order. Submit '3' stays silent in these cases, while '8'
        // marks a pushed order and '9' a refusal, both of which can raise a message.
        Calls calls;
        int32_t stored;
    } cases[] = {
        {"a new working order subscribes its price",
         1,
         '3',
         '3',
         {"Spread 1", "Reinsert 1", "Subscribe IF2601 2"},
         1},
        {"an update replaces it", 1, '0', '3', {"Spread 1", "Reinsert 1"}, 1},
        {"a pushed update other than traded or working is announced",
         1,
         '2',
         '8',
         {"Spread 1", "Reinsert 1", "Message 1 1 CTP: done"},
         1},
        {"a cancel removes it and releases its price",
         1,
         '5',
         '3',
         {"Spread 1", "Reinsert 1", "Release IF2601 2"},
         0},
        {"a cancelled order never seen is not added", 2, '5', '3', {"Spread 2", "Reinsert 2"}, 0},
        {"a refusal is announced and not stored",
         3,
         '5',
         '9',
         {"Spread 3", "Reinsert 3", "Message 3 1 CTP: done"},
         0},
        {"a pushed order not yet touched is announced",
         4,
         '3',
         '8',
         {"Spread 4", "Reinsert 4", "Message 4 1 CTP: done", "Subscribe IF2601 2"},
         1},
        {"a pushed order on its way is not",
         5,
         'a',
         '8',
         {"Spread 5", "Reinsert 5", "Subscribe IF2601 2"},
         1},
    };
    for (const auto& c : cases) {
        PushOrder(c.seq, c.status, c.submit);
        CtpDrainOrders();
        EXPECT_EQ(hosts_.Take(), c.calls) << c.what;
        // The cancel and the refusal cases must leave no record under their number, so absence is
        // checked as strictly as presence.
        EXPECT_EQ(data_->AccOrderList->Exists(&c.seq), c.stored == 1) << c.what;
    }
    const int32_t key = 1;
    // Orders 4 and 5 are left: 1 was cancelled, 2 was never added and 3 was refused.
    EXPECT_EQ(data_->AccOrderList->Count(), 2);
    EXPECT_FALSE(data_->AccOrderList->Exists(&key));
}

TEST_F(CtpDrainsTest, ATradeFromTheQueryAndLiveIsStoredAndAnnouncedOnce)
{
    // The query brings 901 first and the live push repeats it. The trade number decides, so the
    // repeat adds no second record and raises no message; only 902 is new and live, giving two
    // records and one message.
    PushTrade("901", 5);
    PushTrade("901", 0);
    PushTrade("902", 0);
    CtpDrainTrades();
    EXPECT_EQ(data_->TradeLogList->Count(), 2);
    EXPECT_EQ(hosts_.Take(), Calls{"Message 902 2 CTP: Trade Alert"});
    // Turning the messages off silences the announcement only. Trade 903 is still stored as the
    // third record.
    data_->ShowOrderTradeMsg = false;
    PushTrade("903", 0);
    CtpDrainTrades();
    EXPECT_EQ(data_->TradeLogList->Count(), 3);
    EXPECT_TRUE(hosts_.Take().empty());
}

TEST_F(CtpDrainsTest, ALiveTradeBecomesItsPositionDetailWithTheInstrumentsFigures)
{
    PushInstrument("IF2601", "IF");
    // The instrument has to be in its list before the position drain runs, because the closing
    // amount needs its multiplier.
    CtpDrainInstruments();
    CThostFtdcInvestorPositionDetailField carried{};
    SetText(carried.TradeID, "100");
    SetText(carried.InstrumentID, "IF2601");
    // No other record in this test carries a settlement price, so the 3490 found later in the new
    // detail of trade 901 must come from this carried position in the same instrument.
    carried.LastSettlementPrice = 3490;
    OnCtpRspQryInvestorPositionDetail(&carried, nullptr, 1, true);
    PushTrade("901", 0);
    PushTrade("902", 0, '1');
    // The trade drain is not called here. The live trade handler therefore has to queue a trade
    // for the position details as well as for the trade log.
    CtpDrainPositionDetails();
    EXPECT_EQ(hosts_.Take(), (Calls{"Positions 100", "Positions 901", "Positions 902"}));
    ASSERT_EQ(data_->AccPosDetailList->Count(), 3);
    const TCTPAccPosDetail* opened = data_->AccPosDetailList->FindRecord("901");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Detail.Volume, 2);
    EXPECT_EQ(opened->Detail.OpenPrice, 3500);
    EXPECT_EQ(opened->Detail.LastSettlementPrice, 3490);
    const TCTPAccPosDetail* closed = data_->AccPosDetailList->FindRecord("902");
    ASSERT_NE(closed, nullptr);
    // A closing trade gets a detail of its own with no open volume. Its amount is volume times
    // price times multiplier: 2 * 3500 * 300 = 2,100,000.
    EXPECT_EQ(closed->Detail.Volume, 0);
    EXPECT_EQ(closed->Detail.CloseVolume, 2);
    EXPECT_EQ(closed->Detail.CloseAmount, 2 * 3500.0 * 300);
    EXPECT_STREQ(closed->Trade.TradeID, "902");
}

TEST_F(CtpDrainsTest, RatesReachTheirInstrumentsOnceAndCommissionEveryInstrumentOfItsProduct)
{
    PushInstrument("IF2601", "IF");
    PushInstrument("IF2602", "IF");
    PushInstrument("cu2601", "cu");
    // Only IF2602 has a position, so it is the only instrument whose commission is passed on to
    // the host, although the rate reaches IF2601 too.
    TCTPAccPos position{};
    SetText(position.Code, "IF2602");
    position.PosDirection = '2';
    ASSERT_GE(data_->AccPosList->AddRecord(position), 0);
    CThostFtdcInstrumentMarginRateField margin{};
    SetText(margin.InstrumentID, "IF2601");
    margin.LongMarginRatioByMoney = 0.12;
    OnCtpRspQryInstrumentMarginRate(&margin, nullptr, 1, true);
    margin.LongMarginRatioByMoney = 0.5;
    OnCtpRspQryInstrumentMarginRate(&margin, nullptr, 1, true);
    // The rate names the product, not an instrument, and so has to spread to both IF contracts.
    // The second rate of 0.9 comes too late, since the first answer stays.
    PushCommission("IF", 0.000023);
    PushCommission("IF", 0.9);
    CtpDrainInstruments();

    EXPECT_EQ(Instrument("IF2601")->LongMarginRatioByMoney, 0.12) << "the first margin answer holds";
    EXPECT_EQ(Instrument("IF2601")->MarginReceived, 1);
    for (const char* code : {"IF2601", "IF2602"}) {
        EXPECT_EQ(Instrument(code)->OpenRatioByMoney, 0.000023) << code;
        EXPECT_EQ(Instrument(code)->CommissionReceived, 1) << code;
    }
    // The instrument was pushed as "cu2601" and is found as "CU2601", so the lookup does not
    // depend on case. No rate came for its product, hence 0.
    EXPECT_EQ(Instrument("CU2601")->CommissionReceived, 0);
    EXPECT_EQ(hosts_.Take(), Calls{"Commission IF2602"});
    EXPECT_EQ(data_->InstCodeMappingList->Count(), 3);
}

TEST_F(CtpDrainsTest, EachDrainTakesTenRecordsAndTheInstrumentsCountAsLoadedWhenTheLastIsIn)
{
    for (int i = 0; i < 12; ++i)
        PushInstrument(("IF26" + std::to_string(10 + i)).c_str(), "IF");
    // An empty answer with the last flag set ends the query without adding an instrument. It
    // arrives while all twelve are still queued, so the end of the query alone must not count as
    // loaded.
    OnCtpRspQryInstrument(nullptr, nullptr, 1, true);
    CtpDrainInstruments();
    EXPECT_EQ(data_->InstrumentList->Count(), 10);
    // Ten of the twelve are stored and two still wait in the ring. The second call takes those
    // two, and only then does the loaded flag rise and the host hear of it, once.
    EXPECT_EQ(data_->InstrumentsLoaded, 0);
    CtpDrainInstruments();
    EXPECT_EQ(data_->InstrumentList->Count(), 12);
    EXPECT_EQ(data_->InstrumentsLoaded, 1);
    EXPECT_EQ(data_->InstrumentsLastSeen, 0);
    EXPECT_EQ(hosts_.Take(), Calls{"InstrumentsLoaded"});
}

// Depth comes by the hundred a second: one poll takes all the ring holds.
TEST_F(CtpDrainsTest, TheMarketDataDrainEmptiesItsRing)
{
    CThostFtdcDepthMarketDataField depth{};
    for (int i = 0; i < 40; ++i) {
        // Forty different codes, IF2610 to IF2649, so that no price replaces another and the list
        // count equals the number of records taken.
        SetText(depth.InstrumentID, ("IF26" + std::to_string(10 + i)).c_str());
        OnCtpMdRtnDepthMarketData(&depth);
    }
    CtpDrainMarketData();
    EXPECT_EQ(data_->PriceList->Count(), 40);
    EXPECT_EQ(data_->Rings[kCtpMarketDataRing].Count(), 0);
}

TEST_F(CtpDrainsTest, APriceKeepsThePreviousVolumeAndANewOneIsAnnounced)
{
    CThostFtdcDepthMarketDataField depth{};
    SetText(depth.InstrumentID, "if2601");
    depth.Volume = 100;
    OnCtpMdRtnDepthMarketData(&depth);
    depth.Volume = 130;
    OnCtpMdRtnDepthMarketData(&depth);
    CtpDrainMarketData();
    ASSERT_EQ(data_->PriceList->Count(), 1);
    const TCtpProduct* product = data_->PriceList->At(0);
    // The second price replaces the first in the same record, but its volume of 100 moves to
    // PrevVolume before 130 is stored. The host hears of the code once, when the record is added.
    EXPECT_EQ(product->PrevVolume, 100);
    EXPECT_EQ(product->Depth.Volume, 130);
    EXPECT_EQ(hosts_.Take(), Calls{"NewPrice if2601"});
}

TEST_F(CtpDrainsTest, EveryStatementLineIsKeptForTheUserToConfirm)
{
    for (int line = 0; line < 45; ++line) {
        CThostFtdcSettlementInfoField info{};
        // The lines share one settlement number and differ only in their sequence number, so
        // neither may replace the other. Draining after each push keeps the ring from filling up
        // over 45 lines.
        info.SettlementID = 1;
        info.SequenceNo = line;
        OnCtpRspQrySettlementInfo(&info, nullptr, 1, false);
        CtpDrainSettlementInfo();
    }
    ASSERT_EQ(data_->SettlementInfoList->Count(), 45);
    EXPECT_EQ(data_->SettlementInfoList->At(44)->SequenceNo, 44);
}

TEST_F(CtpDrainsTest, AccountAndStatusReplaceTheirRecords)
{
    CThostFtdcTradingAccountField account{};
    account.Balance = 1;
    OnCtpRspQryTradingAccount(&account, nullptr, 1, true);
    account.Balance = 2;
    // The second balance takes the other way into the ring, directly through the store. Both are
    // drained in one call and the later one wins.
    ASSERT_EQ(data_->PushAccount(account), 0);
    CtpDrainAccount();
    EXPECT_EQ(data_->AccMktRec->At(0)->Balance, 2);
    CThostFtdcInstrumentStatusField status{};
    SetText(status.ExchangeID, "CFFEX");
    status.InstrumentStatus = '2';
    OnCtpRtnInstrumentStatus(&status);
    status.InstrumentStatus = '6';
    OnCtpRtnInstrumentStatus(&status);
    CtpDrainInstrumentStatus();
    // Two states of the same exchange end in one record holding the newer state.
    ASSERT_EQ(data_->InstStatusList->Count(), 1);
    EXPECT_EQ(data_->InstStatusList->At(0)->InstrumentStatus, '6');
}

TEST_F(CtpDrainsTest, ClearingTheSessionKeepsTheTradingTimesAndTheQueuedRecords)
{
    PushInstrument("IF2601", "IF");
    CtpDrainInstruments();
    // This trade is still in its ring when the session is cleared.
    PushTrade("901", 3);
    TCTPTraTime times{};
    SetText(times.TraTimeProd, "IF");
    ASSERT_GE(data_->TraTimeList->AddRecord(times), 0);
    data_->SessionState = 17;
    data_->InstrumentsLoaded = 1;
    CtpClearData();
    EXPECT_EQ(data_->SessionState, 0);
    EXPECT_EQ(data_->InstrumentsLoaded, 0);
    EXPECT_EQ(data_->InstrumentList->Count(), 0);
    EXPECT_EQ(data_->InstCodeMappingList->Count(), 0);
    EXPECT_EQ(data_->TraTimeList->Count(), 1);
    // The account list is not left empty: it holds one record after the clear, although no account
    // was received in this test.
    EXPECT_EQ(data_->AccMktRec->Count(), 1);
    CtpDrainTrades();
    EXPECT_EQ(data_->TradeLogList->Count(), 1) << "a record queued before the clear reaches the fresh lists";
}

} // namespace
