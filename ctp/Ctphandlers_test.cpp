/*
 * Calls the handlers directly, as the bridge would, and checks what they leave behind: the records
 * in the rings, the session's flags and state, and the calls that reach the recording hosts. Rings
 * are read in the order they were filled, so each pop also proves the sequence. Status texts reach
 * the hosts only when CtpApplyStatusTexts runs, which lets the login test tell queued from shown.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ctp/Ctpdrains.h"
#include "ctp/Ctphandlers.h"
#include "ctp/Ctptestkit.h"

namespace {

using qm::ctpapi::SetText;
using qm::ctptest::CtpStoreTest;

// Reads the fixture's rings the way a drain would, by popping entries.
class CtpHandlersTest : public CtpStoreTest {
  protected:
    // Record must be the type the ring was filled with, since Pop writes into it through a plain
    // pointer. On an empty ring the expectation fails and the test goes on with a zeroed record.
    template <class Record> Record PopFrom(TCtpRing ring)
    {
        Record record{};
        EXPECT_EQ(data_->Rings[ring].Pop(&record), 0);
        return record;
    }
    int32_t Queued(TCtpRing ring) const { return data_->Rings[ring].Count(); }
};

CThostFtdcOrderField Order(int32_t seq, char status, char submit)
{
    CThostFtdcOrderField order{};
    order.BrokerOrderSeq = seq;
    order.OrderStatus = status;
    order.OrderSubmitStatus = submit;
    SetText(order.InstrumentID, "IF2601");
    return order;
}

TEST_F(CtpHandlersTest, OrdersReachTheRingMarkedByWhereTheyCameFrom)
{
    // The order comes with submit status 0 and must leave the ring with 8, which shows that the
    // handler overwrites it.
    CThostFtdcOrderField pushed = Order(7, '3', '0');
    OnCtpRtnOrder(&pushed);
    EXPECT_EQ(PopFrom<CThostFtdcOrderField>(kCtpOrderRing).OrderSubmitStatus, '8');

    CThostFtdcOrderField queried = Order(8, '0', '3');
    // The same order is answered twice: with an info it must not be queued, without one it keeps
    // its own submit status 3, unlike a pushed order.
    CThostFtdcRspInfoField error{15, "bad"};
    OnCtpRspQryOrder(&queried, &error, 1, true);
    EXPECT_EQ(Queued(kCtpOrderRing), 0) << "a query answer with an error is not an order";
    OnCtpRspQryOrder(&queried, nullptr, 1, true);
    EXPECT_EQ(PopFrom<CThostFtdcOrderField>(kCtpOrderRing).OrderSubmitStatus, '3');

    CThostFtdcInputOrderField input{};
    SetText(input.InstrumentID, "IF2602");
    SetText(input.OrderRef, "12");
    input.Direction = '1';
    input.LimitPrice = 3512.4;
    input.VolumeTotalOriginal = 3;
    input.RequestID = 44;
    CThostFtdcRspInfoField refused{31, ""};
    // Every byte is filled, the last one too, so the text has no end of its own. The length check
    // below then proves both that it was ended and that it was cut to the full room of StatusMsg.
    std::memset(refused.ErrorMsg, 'Z', sizeof refused.ErrorMsg); // unterminated from the front
    OnCtpRspOrderInsert(&input, &refused, 44, true);
    const auto rejected = PopFrom<CThostFtdcOrderField>(kCtpOrderRing);
    EXPECT_EQ(rejected.OrderStatus, '5');
    EXPECT_EQ(rejected.OrderSubmitStatus, '9');
    EXPECT_STREQ(rejected.InstrumentID, "IF2602");
    EXPECT_STREQ(rejected.OrderRef, "12");
    EXPECT_EQ(rejected.Direction, '1');
    EXPECT_EQ(rejected.LimitPrice, 3512.4);
    EXPECT_EQ(rejected.VolumeTotalOriginal, 3);
    EXPECT_EQ(rejected.RequestID, 44);
    EXPECT_EQ(std::strlen(rejected.StatusMsg), sizeof rejected.StatusMsg - 1);

    OnCtpRspOrderInsert(&input, nullptr, 44, true);
    EXPECT_EQ(Queued(kCtpOrderRing), 0) << "an insert answer without error is no refusal";

    CThostFtdcOrderActionField action{};
    SetText(action.StatusMsg, "finished");
    // The info still holds the long row of Z, so finding the action's own text in the result shows
    // which of the two is used.
    OnCtpErrRtnOrderAction(&action, &refused);
    const auto failedCancel = PopFrom<CThostFtdcOrderField>(kCtpOrderRing);
    EXPECT_EQ(failedCancel.OrderStatus, '5');
    EXPECT_EQ(failedCancel.OrderSubmitStatus, '9');
    EXPECT_STREQ(failedCancel.StatusMsg, "finished");
}

TEST_F(CtpHandlersTest, ALiveTradeIsMarkedAndQueuedForItsPositionDetailInOrder)
{
    CThostFtdcTradeField trade{};
    // The leading spaces must survive, as the key is compared as the front sent it.
    SetText(trade.TradeID, "  901");
    SetText(trade.InstrumentID, "IF2601");
    trade.SequenceNo = 17;
    // A queried trade goes to the trade ring alone and keeps its number 17; only a live one also
    // queues a position detail.
    OnCtpRspQryTrade(&trade, nullptr, 1, true);
    EXPECT_EQ(PopFrom<CThostFtdcTradeField>(kCtpTradeRing).SequenceNo, 17);
    EXPECT_EQ(Queued(kCtpPosDetailRing), 0);

    CThostFtdcInvestorPositionDetailField queried{};
    SetText(queried.TradeID, "500");
    // A queried detail comes first and the live trade second, so the ring must hold three entries:
    // the start of the answer, detail 500, then the trade. A different order would make the drain
    // apply the trade before the answer that replaces everything.
    OnCtpRspQryInvestorPositionDetail(&queried, nullptr, 1, false);
    OnCtpRtnTrade(&trade);
    EXPECT_EQ(PopFrom<CThostFtdcTradeField>(kCtpTradeRing).SequenceNo, 0);
    EXPECT_EQ(PopFrom<TCtpPosDetailEntry>(kCtpPosDetailRing).AnswerStart, 1) << "the query's answer opens";
    const auto first = PopFrom<TCtpPosDetailEntry>(kCtpPosDetailRing);
    EXPECT_EQ(first.LiveTrade, 0);
    EXPECT_STREQ(first.Detail.TradeID, "500");
    const auto second = PopFrom<TCtpPosDetailEntry>(kCtpPosDetailRing);
    EXPECT_EQ(second.LiveTrade, 1);
    EXPECT_STREQ(second.Detail.TradeID, "  901");
    EXPECT_EQ(second.Detail.Trade.SequenceNo, 0);
}

TEST_F(CtpHandlersTest, InstrumentsAndTheirRatesShareOneRingByKind)
{
    CThostFtdcInstrumentField combination{};
    SetText(combination.InstrumentID, "SP a2401&a2405");
    combination.ProductClass = '3';
    OnCtpRspQryInstrument(&combination, nullptr, 1, false);
    EXPECT_EQ(data_->InstrumentsLastSeen, 0);
    // The closing callback has no record: it must raise the flag without adding an entry. The pops
    // below confirm it, as the margin follows directly after the one instrument.
    OnCtpRspQryInstrument(nullptr, nullptr, 1, true);
    EXPECT_EQ(data_->InstrumentsLastSeen, 1);

    CThostFtdcInstrumentMarginRateField margin{};
    SetText(margin.InstrumentID, "a2401");
    margin.LongMarginRatioByMoney = 0.1;
    margin.ShortMarginRatioByVolume = 5;
    OnCtpRspQryInstrumentMarginRate(&margin, nullptr, 2, true);
    CThostFtdcInstrumentCommissionRateField commission{};
    // A product id, not an instrument id; the handler must pass it on unchanged, neither mapped
    // nor in capitals.
    SetText(commission.InstrumentID, "a");
    commission.CloseTodayRatioByMoney = 0.0003;
    OnCtpRspQryInstrumentCommissionRate(&commission, nullptr, 3, true);

    const auto instrument = PopFrom<TCtpInstCodeData>(kCtpInstrumentRing);
    EXPECT_STREQ(instrument.Code, "A2401/A2405");
    EXPECT_EQ(instrument.Kind, kCtpInstInstrument);
    EXPECT_STREQ(instrument.Instrument.InstrumentID, "SP a2401&a2405");
    const auto marginEntry = PopFrom<TCtpInstCodeData>(kCtpInstrumentRing);
    EXPECT_EQ(marginEntry.Kind, kCtpInstMargin);
    EXPECT_EQ(marginEntry.MarginReceived, 1);
    EXPECT_EQ(marginEntry.LongMarginRatioByMoney, 0.1);
    EXPECT_EQ(marginEntry.ShortMarginRatioByVolume, 5);
    const auto commissionEntry = PopFrom<TCtpInstCodeData>(kCtpInstrumentRing);
    EXPECT_EQ(commissionEntry.Kind, kCtpInstCommission);
    EXPECT_STREQ(commissionEntry.Code, "a") << "a rate per product keeps the product id";
    EXPECT_EQ(commissionEntry.CloseTodayRatioByMoney, 0.0003);
}

TEST_F(CtpHandlersTest, TheLoginSetsTheSessionAndHandsItsTextsToTheGuiThread)
{
    // The request counts as sent by the connection itself, before any login answer is given.
    OnCtpFrontConnected();
    EXPECT_EQ(data_->FrontConnected, 1);
    CThostFtdcRspUserLoginField login{};
    SetText(login.UserID, "DEMOF1");
    SetText(login.TradingDay, "20260105");
    OnCtpRspUserLogin(&login, nullptr, 1, true);
    EXPECT_EQ(data_->SessionState, 5);
    EXPECT_EQ(data_->TraderReady, 1);
    EXPECT_STREQ(data_->LoginRecord().UserID, "DEMOF1");
    EXPECT_EQ(hosts_.Take(), (std::vector<std::string>{"ReqUserLogin", "ReqQryInvestor"}))
        << "the texts wait for the GUI thread";
    // Stands in for the GUI thread's turn: the login box text appears among the calls only now.
    CtpApplyStatusTexts();
    EXPECT_EQ(hosts_.Take(), std::vector<std::string>{"LoginBox Load Settlement Info..."});

    CThostFtdcRspInfoField refused{48, "wrong"};
    OnCtpRspUserLogin(nullptr, &refused, 2, true);
    EXPECT_EQ(data_->SessionState, 0);
    // The front's message is in a GB encoding, while the login box expects UTF-8; the expected
    // bytes below are the same words after conversion.
    CThostFtdcRspInfoField noInvestor{13, "\xce\xde\xb4\xcb\xcd\xb6\xd7\xca\xd5\xdf"}; // GB: no such investor
    OnCtpRspQryInvestor(nullptr, &noInvestor, 3, true);
    // The connection is lost after the refused login, so the refusal goes to the login box alone
    // and the main window gets just the lost text. Texts must come out in the order they were
    // queued.
    OnCtpFrontDisconnected(0x1001);
    EXPECT_EQ(data_->TraderReady, 0);
    CtpApplyStatusTexts();
    EXPECT_EQ(hosts_.Take(), (std::vector<std::string>{
                                 "LoginBox Invalid Investor or Password", "EnableLogin",
                                 "LoginBox \xe6\x97\xa0\xe6\xad\xa4\xe6\x8a\x95\xe8\xb5\x84\xe8\x80\x85",
                                 "EnableLogin", "Status CTP Connection Lost"}));
}

TEST_F(CtpHandlersTest, TheConfirmationAnswersDecideTheSessionState)
{
    // Each case gives the handler, whether a record comes, and the state and flag expected
    // afterwards. A query without a record must go from 12 to 13 and set the flag to 1; a
    // confirmation answer with neither record nor info must leave 12 and 9 standing.
    const struct {
        bool query;
        bool record;
        uint8_t state;
        uint8_t needConfirm;
    } cases[] = {{true, true, 16, 0}, {true, false, 13, 1}, {false, true, 16, 9}, {false, false, 12, 9}};
    for (const auto& c : cases) {
        data_->SessionState = 12;
        // The query handler writes only 0 or 1, so a 9 that remains shows that nothing wrote the
        // flag.
        data_->NeedSettlementConfirm = 9; // the confirmation's own answer leaves it
        CThostFtdcSettlementInfoConfirmField confirm{};
        CThostFtdcSettlementInfoConfirmField* record = c.record ? &confirm : nullptr;
        if (c.query)
            OnCtpRspQrySettlementInfoConfirm(record, nullptr, 1, true);
        else
            OnCtpRspSettlementInfoConfirm(record, nullptr, 1, true);
        EXPECT_EQ(data_->SessionState, c.state) << c.query << c.record;
        EXPECT_EQ(data_->NeedSettlementConfirm, c.needConfirm) << c.query << c.record;
    }
}

} // namespace
