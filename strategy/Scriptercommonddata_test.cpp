/*
 * Drives the strategy order engine through its public functions with no server: a wish or a slot
 * request is made, a poll turns it into queued requests, and the tests read the queue and play the
 * server's answers. The fixture is both the test account and the installed strategy host, so the
 * engine's log lines and stops come back to it. Replies, order updates, positions and done trades
 * are separate helpers because the engine reacts to each on its own and a test must be able to
 * hold one back. A request stays unanswered until the test replies or arms the strategy again.
 */
#include "strategy/Scriptercommonddata.h"

#include "links/Clientlog.h"
#include "links/Tcctestkit.h"
#include "strategy/Strategypos.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The request types by number, as they stand in RequestType and in the action argument of the
// reply hooks; a reply counts only when its type is the one awaited.
constexpr uint8_t kAdd = 1, kChange = 2, kDelete = 3;

// The current account with FUT1 (last 21000, tick 5, 50 per point), the
// strategy lists with strategy 1 on FUT1 (default size 2) running, and the
// request queue kept for inspection. The fixture stands for the strategy
// windows: their logs and stops are recorded, a stop stops the strategy's
// orders as the windows do.
class StrategyEngine : public qm::test::AccountTest, public TStrategyHost {
  protected:
    qm::SeamToken strategyToken_;
    // The lists must exist before AddStrategy fills them. With a tick of 5 and 50 per point, one
    // tick on one contract is worth 250, which the risk limit figures below build on.
    void SetUp() override
    {
        AccountTest::SetUp();
        ASSERT_EQ(InitClientLogData(), 0);
        ASSERT_EQ(ScripterCommonDataInit(), 0);
        TProduct p = qm::test::MakeProduct("FUT1", 0, 5);
        p.ContractSize = 50;
        p.TradePrice[0] = 21000;
        product_ = &Add(p);
        AddStrategy(1);
        // Installed after the strategy is armed, so whatever the engine reports during the set-up
        // does not reach the fixture's logs and stops.
        strategyToken_ = StrategyHost.Install(*this);
    }
    void TearDown() override
    {
        // The seam refers to this fixture, so it is let go first; the rest is then undone in the
        // reverse order of SetUp.
        strategyToken_.Release();
        ScripterCommonDataFree();
        FreeClientLogData();
        AccountTest::TearDown();
    }

    // The number must be new, as both lists hold unique keys. PosLimit 2 is the size used when a
    // script asks for 0. A failed ASSERT leaves only this helper, not the calling test.
    static void AddStrategy(int32_t no)
    {
        TStrategyNode node{};
        node.StrategyNo = no;
        ASSERT_EQ(StrategyList->AddRecord(node), 0);
        TScriptOrder s = MakeScriptOrder(no, "FUT1");
        s.PosLimit = 2;
        ASSERT_EQ(ScriptOrderList->AddRecord(s), 0);
        ArmStrategyRecord(no);
    }
    // Dereferences without a check, so the strategy must have a record; after RemoveStrategyRecord
    // or ScripterCommonDataFree it must not be called.
    static TScriptOrder& Strategy(int32_t no = 1) { return *FindScriptOrder(no); }

    // The requests queued since the last call.
    static std::vector<TOrderReqData> Queued()
    {
        std::vector<TOrderReqData> queue;
        for (int32_t i = 0; i < MRList->Count(); ++i)
            queue.push_back(*MRList->At(i));
        // Reading empties the queue, so a second call sees only newer requests. It does not answer
        // them: the strategy's Busy stays set until Reply or ArmStrategyRecord.
        ClearMRList();
        return queue;
    }
    // A brought-forward position, in sync with the (empty) done trades.
    static void SetPosition(int32_t prevQty)
    {
        // Starts from an empty list, so the FUT1 record is the one at index 0, where Fill and
        // several tests look for it, and its day figures are zero again.
        ClientAcc.AccPosList->Clear();
        TAccPos pos{};
        qm::CopyCode(pos.ProdCode, "FUT1");
        pos.PrevQty = prevQty;
        // The amount carries the sign of the quantity: -3 gives -63000, an average of 21000. The
        // risk test measures its gains and losses from that price.
        pos.PrevAmt = int64_t{prevQty} * 21000;
        ASSERT_EQ(ClientAcc.AccPosList->AddRecord(pos), 0);
    }
    // The order as the server keeps it after accepting the request.
    static TAccOrder Accepted(const TOrderReqData& request, int32_t orderNo, uint8_t status = 1)
    {
        // Starts from the queued request, so the engine's own reference and price come back
        // unchanged and the reply hooks can recognise the order.
        TAccOrder order = request.Order;
        order.OrderNo = orderNo;
        order.Status = status;
        return order;
    }
    // Replaces the order with the same number or adds it, so a test can move one order through its
    // statuses without breaking the list's unique key.
    static void Put(const TAccOrder& order)
    {
        if (TAccOrder* kept = ClientAcc.AccOrderList->FindRecord(&order.OrderNo))
            *kept = order;
        else
            ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(order), 0);
    }
    // Offers the reply to both hooks, as the trade link would; each passes over references of the
    // other kind. True means that one of them held back the pop-up message.
    static bool Reply(uint8_t action, const TAccOrder& order, int32_t code, const char* text = "")
    {
        bool suppress = false;
        OnStrategyOrderReply(action, order, code, text, suppress);
        OnSlotOrderReply(action, order, code, text, suppress);
        return suppress;
    }
    // The whole fill of an order: the update, then the done trade and the position.
    void Fill(TAccOrder order, bool tradeArrives = true)
    {
        // Status 9 is outside the working statuses 1, 2 and 8. The kept order is changed before
        // the update hook runs, so both show the same state.
        order.Status = 9;
        order.TradedQty = order.Qty;
        Put(order);
        OnStrategyOrderDone(order, 2);
        // Needs SetPosition first, which puts the record at index 0. A buy of 2 at 21000 adds 2 to
        // DayLong and 42000 to DayLongAmt; a sale goes to the short pair.
        TAccPos& pos = *ClientAcc.AccPosList->At(0);
        (order.BuySell == 'B' ? pos.DayLong : pos.DayShort) += order.Qty;
        (order.BuySell == 'B' ? pos.DayLongAmt : pos.DayShortAmt) += int64_t{order.Qty} * order.Price;
        // Without the trade the position record runs ahead of the done trades, which is the
        // out-of-sync state the engine must wait out.
        if (tradeArrives)
            TradeArrives(order);
    }
    void TradeArrives(const TAccOrder& order)
    {
        TTradeLogData t{};
        // The record is zeroed above, so copying the four characters without their terminator
        // still leaves a zero padded code.
        std::memcpy(t.AccNo, "ACC1", 4);
        // Counts up from 1, so two trades in one test never share a number.
        t.TradeNo = ++tradeNo_;
        t.Order = order;
        AddClearTrade(t);
    }

    // Puts the strategy number and a blank in front, so the expected texts also prove which
    // strategy the line was sent to.
    void WriteLog(int32_t no, const char* text) override { logs.push_back(std::to_string(no) + " " + text); }
    void StopStrategy(int32_t no) override
    {
        stopped.push_back(no);
        // Needed as well as the recording: this call clears Running, and the day limit case checks
        // that.
        StopStrategyOrders(no);
    }

    // Points at the listed product rather than a copy, so a test can move the last price between
    // two polls.
    TProduct* product_ = nullptr;
    std::vector<std::string> logs;
    std::vector<int32_t> stopped;

  private:
    int64_t tradeNo_ = 0;
};

TEST(StrategyRefs, AreMadeCutAndReadBack)
{
    char ref[16];
    MakeStrategyRef(ref, 3);
    EXPECT_EQ(qm::CodeText(ref), "@VQOrd_3");
    MakeSlotRef(ref, 12, 3);
    EXPECT_EQ(qm::CodeText(ref), "@VQSOrd_12_3");
    // The prefix has 7 characters and the number 10, one more than the 16 there are. The last
    // digit is dropped, and no room is left for a closing zero.
    MakeStrategyRef(ref, 1234567890);
    EXPECT_EQ(qm::CodeText(ref), "@VQOrd_123456789");

    struct Case {
        const char* ref;
        bool strategy, slot;
        int32_t first, second;
    };
    // The number -1 is valid, being the key of a script window without a strategy. The refused
    // rows cover a missing number, a non-digit, a changed prefix and too few or too many numbers;
    // each parser must also refuse the other's references.
    const Case cases[] = {
        {"@VQOrd_3", true, false, 3, 0},       {"@VQSOrd_12_3", false, true, 12, 3},
        {"@VQOrd_-1", true, false, -1, 0},     {"", false, false, 0, 0},
        {"@VQOrd", false, false, 0, 0},        {"@VQOrd_", false, false, 0, 0},
        {"@VQOrd_x", false, false, 0, 0},      {"@VQOrdX_1", false, false, 0, 0},
        {"@VQOrd_1_2", false, false, 0, 0},    {"@VQSOrd_1", false, false, 0, 0},
        {"@VQSOrd_1_2_3", false, false, 0, 0}, {"@SO_1", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        qm::CopyCode(ref, c.ref);
        int32_t a = 0, b = 0;
        EXPECT_EQ(ParseStrategyRef(ref, &a), c.strategy) << c.ref;
        if (c.strategy) {
            EXPECT_EQ(a, c.first) << c.ref;
        }
        EXPECT_EQ(ParseSlotRef(ref, &a, &b), c.slot) << c.ref;
        if (c.slot) {
            // Compares both numbers at once: slot 12 of strategy 3 becomes 12003.
            EXPECT_EQ(a * 1000 + b, c.first * 1000 + c.second) << c.ref;
        }
    }
}

// The wish names a target, not a quantity: the order is the target minus the position. With size
// 2, open long from +3 gives 2 - 3 = -1, so sell 1; open short from +1 gives -2 - 1 = -3, so sell
// 3.
TEST_F(StrategyEngine, OrderBringsThePositionToTheAskedSize)
{
    struct Case {
        const char* name;
        uint8_t action;
        int32_t position, tradeSize, maxSize, minSize, ticks;
        char side; // 0: no order
        int32_t qty, price;
    };
    // A trade size of 0 falls back to PosLimit 2; MaxSize and MinSize then bound the size asked, 5
    // to 3 and 1 to 2. Ticks make the price worse for the strategy: 2 x 5 is added for a buy and
    // taken off for a sale.
    const Case cases[] = {
        {"open long flat", kActionOpenLong, 0, 0, 0, 0, 0, 'B', 2, 21000},
        {"open long from +3", kActionOpenLong, 3, 0, 0, 0, 0, 'S', 1, 21000},
        {"open long at size", kActionOpenLong, 2, 0, 0, 0, 0, 0, 0, 0},
        {"open short from +1", kActionOpenShort, 1, 0, 0, 0, 0, 'S', 3, 21000},
        {"open short from -3", kActionOpenShort, -3, 0, 0, 0, 0, 'B', 1, 21000},
        {"close long", kActionCloseLong, 2, 0, 0, 0, 0, 'S', 2, 21000},
        {"close short", kActionCloseShort, -1, 0, 0, 0, 0, 'B', 1, 21000},
        {"asked size", kActionOpenLong, 0, 4, 0, 0, 0, 'B', 4, 21000},
        {"capped", kActionOpenLong, 0, 5, 3, 0, 0, 'B', 3, 21000},
        {"raised", kActionOpenLong, 0, 1, 0, 2, 0, 'B', 2, 21000},
        {"buy 2 ticks over", kActionOpenLong, 0, 0, 0, 0, 2, 'B', 2, 21010},
        {"sell 2 ticks under", kActionOpenShort, 0, 0, 0, 0, 2, 'S', 2, 20990},
    };
    for (const Case& c : cases) {
        // The add of the row before was never answered; without arming, the strategy would still
        // be waiting for that reply and send nothing.
        ArmStrategyRecord(1);
        SetPosition(c.position);
        TScriptOrder& s = Strategy();
        s.MaxSize = c.maxSize;
        s.MinSize = c.minSize;
        if (c.action == kActionOpenLong)
            StrategyOpenLong(1, c.ticks, c.tradeSize);
        else if (c.action == kActionOpenShort)
            StrategyOpenShort(1, c.ticks, c.tradeSize);
        else if (c.action == kActionCloseLong)
            StrategyCloseLong(1, c.ticks);
        else
            StrategyCloseShort(1, c.ticks);
        ScripterCommonDataPoll();
        const auto queued = Queued();
        // The poll uses up the wish even when the position already has its size and no order goes
        // out.
        EXPECT_EQ(Strategy().Action, kActionNone) << c.name;
        if (c.side == 0) {
            EXPECT_TRUE(queued.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(queued.size(), 1u) << c.name;
        const TAccOrder& o = queued[0].Order;
        EXPECT_EQ(queued[0].RequestType, kAdd) << c.name;
        EXPECT_EQ(o.BuySell, c.side) << c.name;
        EXPECT_EQ(o.Qty, c.qty) << c.name;
        EXPECT_EQ(o.Price, c.price) << c.name;
        EXPECT_EQ(qm::CodeText(o.Ref), "@VQOrd_1") << c.name;
        EXPECT_EQ(o.OrderType, 0) << c.name;
        EXPECT_EQ(o.ValidType, 0) << c.name;
    }
}

TEST_F(StrategyEngine, NoOrderWithoutALastPrice)
{
    SetPosition(0);
    // One tick is asked on purpose: adding 5 to INT32_MAX does not fit in 32 bits, so the mark has
    // to be turned down before a price is worked out.
    for (int32_t last : {0, INT32_MAX}) { // none yet, or an auction mark
        product_->TradePrice[0] = last;
        StrategyOpenLong(1, 1, 0);
        ScripterCommonDataPoll();
        EXPECT_TRUE(Queued().empty()) << last;
        EXPECT_EQ(Strategy().HasOrder, 0) << last;
    }
}

// These wishes are turned down when they are made, not at the poll, so Action stays empty and
// nothing is left to fire once the position changes.
TEST_F(StrategyEngine, CloseOnTheWrongSideOrOutOfSyncSetsNothing)
{
    SetPosition(-1);
    StrategyCloseLong(1, 0);
    EXPECT_EQ(Strategy().Action, kActionNone);
    // Flat is the edge case: there is no short to close, so close short must not turn into an
    // opening buy.
    SetPosition(0);
    StrategyCloseShort(1, 0);
    EXPECT_EQ(Strategy().Action, kActionNone);
    // The position record says +2 but no trade and nothing brought forward.
    ClientAcc.AccPosList->At(0)->DayLong = 2;
    StrategyOpenShort(1, 0, 0);
    EXPECT_EQ(Strategy().Action, kActionNone);
}

// Follows one order from wish to done trade. Between the steps the script keeps asking, and no
// second order may go out until reply, fill and trade are all in.
TEST_F(StrategyEngine, OneOrderAtATimeAndNeverTwice)
{
    SetPosition(0);
    StrategyOpenLong(1, 0, 0);
    ScripterCommonDataPoll();
    auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    // The figure after the @ is the signed quantity: +2 for this buy, -4 for the sale at the end.
    EXPECT_EQ(logs.back(), "1 Strategy 1 sent a order at 21000@2");
    EXPECT_STREQ(StrategyList->FindRecord(&Strategy().StrategyNo)->LastMsg,
                 "Strategy 1 sent a order at 21000@2");

    // While the reply is awaited the wish is kept, not acted on.
    StrategyOpenLong(1, 0, 0);
    ScripterCommonDataPoll();
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(Strategy().Action, kActionOpenLong);

    const TAccOrder order = Accepted(queued[0], 7);
    // The poll after the reply needs to find order 7 working at the wished price; that is what
    // turns the wish kept above into nothing to do.
    Put(order);
    // Its reply goes to its log and message window, not to a pop-up.
    EXPECT_TRUE(Reply(kAdd, order, 0));
    EXPECT_EQ(logs.back(), "1 Add Order has been sent!");
    EXPECT_EQ(Strategy().Busy, 0);
    EXPECT_EQ(Strategy().OrderNo, 7);
    ScripterCommonDataPoll(); // the same order is working: nothing to do
    EXPECT_TRUE(Queued().empty());

    // A repeated reply changes nothing, even after a new request.
    Strategy().Busy = 1;
    // The awaited request is now a delete, so an add's reply does not match it. Were it taken,
    // -999 would clear Busy and stop the strategy.
    Strategy().PendingReq = kDelete;
    Reply(kAdd, order, -999, "late");
    EXPECT_EQ(Strategy().Busy, 1);
    EXPECT_NE(Strategy().Action, kActionStopped);
    // Undone by hand, as no delete was really sent and the polls below would wait for its answer.
    Strategy().Busy = 0;
    Strategy().PendingReq = 0;

    // Filled, but the trade is not in yet: the position is out of sync and no
    // second order goes out, whatever the script asks.
    Fill(order, false);
    StrategyOpenShort(1, 0, 0);
    EXPECT_EQ(Strategy().Action, kActionNone);
    Strategy().Action = kActionOpenShort; // as if the check had let it through
    ScripterCommonDataPoll();
    EXPECT_TRUE(Queued().empty());
    // The order is filled, yet HasOrder stays 1 until its trades are in; this is what holds back
    // the wish forced in above.
    EXPECT_EQ(Strategy().HasOrder, 1);

    // The variable still holds the first request, because the later Queued() results were not
    // stored in it. Fill has already moved the position, so only the trade was missing.
    TradeArrives(Accepted(queued[0], 7, 9));
    StrategyOpenLong(1, 0, 0);
    ScripterCommonDataPoll();
    EXPECT_TRUE(Queued().empty()); // +2 already
    EXPECT_EQ(Strategy().HasOrder, 0);

    // The next wish is a new order.
    StrategyOpenShort(1, 0, 0);
    ScripterCommonDataPoll();
    queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].Order.BuySell, 'S');
    // From +2 to the short target of -2 takes a sale of 4 in a single order.
    EXPECT_EQ(queued[0].Order.Qty, 4);
    EXPECT_EQ(logs.back(), "1 Strategy 1 sent a order at 21000@-4");
}

// A new price is reached by delete and then add, not by a change. The replacement waits for a
// fresh wish after the old order has gone, so it takes the price of that moment.
TEST_F(StrategyEngine, WorkingOrderAtAnotherPriceIsDeletedBeforeAReplacement)
{
    SetPosition(0);
    StrategyOpenLong(1, 0, 0);
    ScripterCommonDataPoll();
    // at() throws on an empty queue, so a missing add fails the test instead of reading past the
    // end.
    TAccOrder order = Accepted(Queued().at(0), 7);
    Put(order);
    // The update comes before the reply here, an order of events the engine has to cope with.
    OnStrategyOrderDone(order, 1);
    Reply(kAdd, order, 0);

    product_->TradePrice[0] = 21050;
    StrategyOpenLong(1, 0, 0);
    ScripterCommonDataPoll();
    auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].RequestType, kDelete);
    EXPECT_EQ(queued[0].Order.OrderNo, 7);
    EXPECT_EQ(logs.back(), "1 Strategy 1 deleted a order");

    // Status 10 is not a working status, so the order no longer stands in the way of a new one.
    order.Status = 10;
    Put(order);
    OnStrategyOrderDone(order, 2);
    Reply(kDelete, order, 0);
    ScripterCommonDataPoll(); // gone, but the script has not asked again
    EXPECT_TRUE(Queued().empty());
    StrategyOpenLong(1, 0, 0);
    ScripterCommonDataPoll();
    queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].RequestType, kAdd);
    EXPECT_EQ(queued[0].Order.Price, 21050);
}

TEST_F(StrategyEngine, RefusalsStopTheRoadButSuppressedCodesDoNot)
{
    SetPosition(0);
    struct Case {
        int32_t code;
        // Says whether the code leaves the strategy able to trade. It is not the value Reply
        // returns, which is true in all four rows because the order is the engine's own.
        bool suppressed;
    };
    // The row with -999 must stay last: the lines after the loop rely on the strategy being left
    // stopped by it.
    const Case cases[] = {{-15230000, true}, {-90009028, true}, {-1, true}, {-999, false}};
    for (const Case& c : cases) {
        ArmStrategyRecord(1);
        StrategyOpenLong(1, 0, 0);
        ScripterCommonDataPoll();
        // A refused add never got an order number, hence 0; the reply has to be matched by its
        // reference alone.
        const TAccOrder order = Accepted(Queued().at(0), 0);
        EXPECT_TRUE(Reply(kAdd, order, c.code, "Refused")) << c.code << ": its own order, in its log";
        EXPECT_EQ(Strategy().Busy, 0) << c.code;
        EXPECT_EQ(Strategy().Action == kActionStopped, !c.suppressed) << c.code;
        EXPECT_EQ(logs.back(), "1 Refused") << c.code;
    }
    StrategyOpenLong(1, 0, 0);
    EXPECT_EQ(Strategy().Action, kActionStopped);
    ScripterCommonDataPoll();
    EXPECT_TRUE(Queued().empty());

    // A started strategy trades again.
    ArmStrategyRecord(1);
    StrategyOpenLong(1, 0, 0);
    ScripterCommonDataPoll();
    EXPECT_EQ(Queued().size(), 1u);
}

// Strategy 2 has a well-formed reference but no record here. Its message is held back all the
// same, while strategy 1 must go on waiting for its own reply.
TEST_F(StrategyEngine, ForeignReferencesAreIgnored)
{
    SetPosition(0);
    StrategyOpenLong(1, 0, 0);
    ScripterCommonDataPoll();
    TAccOrder order = Accepted(Queued().at(0), 7);
    qm::CopyCode(order.Ref, "@VQOrd_2");
    EXPECT_TRUE(Reply(kAdd, order, -1)); // the message is still held back
    EXPECT_EQ(Strategy().Busy, 1);
    qm::CopyCode(order.Ref, "MANUAL");
    EXPECT_FALSE(Reply(kAdd, order, -1));
    EXPECT_EQ(Strategy().Busy, 1);
}

TEST_F(StrategyEngine, RequestsTheQueueRefusesChangeNothing)
{
    SetPosition(0);
    // Without a login the wish is kept rather than dropped, in contrast to the refused add below,
    // after which the script asks again.
    AccLoginStatus = AccStatus::Released;
    StrategyOpenLong(1, 0, 0);
    ScripterCommonDataPoll(); // not logged in: the poll does nothing
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(Strategy().Action, kActionOpenLong);
    AccLoginStatus = AccStatus::Accessed;
    logs.clear();
    FreeMultiReq(); // the queue refuses the add
    ScripterCommonDataPoll();
    // Queued walks the request list, so the queue has to be back before the next call.
    ASSERT_EQ(InitMultiReq(), 0);
    // Busy and HasOrder may be set only once the queue has taken the add; otherwise the strategy
    // would wait for a reply that cannot come.
    EXPECT_EQ(Strategy().Busy, 0);
    EXPECT_EQ(Strategy().HasOrder, 0);
    EXPECT_TRUE(logs.empty());
    // The script asks again and the order goes out.
    StrategyOpenLong(1, 0, 0);
    ScripterCommonDataPoll();
    EXPECT_EQ(Queued().size(), 1u);
}

// A limit is met when the figure equals it. With a position the same poll sets the close and sends
// it; when flat there is nothing to close, so the day limit stops the strategy through the host.
TEST_F(StrategyEngine, RiskLimits)
{
    struct Case {
        const char* name;
        double tradeLoss, tradeProfit, dayLoss, dayProfit;
        int32_t position, last; // brought forward at 21000
        uint8_t action;         // kAction* after the poll's check, or 99: stopped
    };
    // One short from 21000 to 20980 earns 20 x 50 = 1000, exactly its limit. The day rows move 10
    // points, 500 against a limit of 100. A limit of 0 is off, so the first row does nothing
    // although it is down 100000.
    const Case cases[] = {
        {"no limits", 0, 0, 0, 0, 2, 20000, kActionNone},
        {"trade loss reached", 5000, 0, 0, 0, 2, 20950, kActionCloseLong}, // 2 x 50 x 50
        {"trade loss not reached", 5001, 0, 0, 0, 2, 20950, kActionNone},
        {"trade profit short", 0, 1000, 0, 0, -1, 20980, kActionCloseShort},
        {"day loss", 0, 0, 100, 0, 1, 20990, kActionCloseLong},
        {"day profit", 0, 0, 0, 100, -1, 20990, kActionCloseShort},
        {"day limit flat", 0, 0, 100, 0, 0, 20990, 99},
    };
    for (const Case& c : cases) {
        ArmStrategyRecord(1);
        stopped.clear();
        SetPosition(c.position);
        if (c.position == 0) { // a flat day that lost 20 points on one round trip
            TAccPos& pos = *ClientAcc.AccPosList->At(0);
            pos.DayLong = pos.DayShort = 1;
            // Bought at 21010 and sold at 20990: 20 points x 50 is a loss of 1000, well past the
            // limit of 100, with a net position of 0.
            pos.DayLongAmt = 21010;
            pos.DayShortAmt = 20990;
        }
        product_->TradePrice[0] = c.last;
        TScriptOrder& s = Strategy();
        s.PerTradeStopLoss = c.tradeLoss;
        s.PerTradeStopProfit = c.tradeProfit;
        s.PerDayStopLoss = c.dayLoss;
        s.PerDayStopProfit = c.dayProfit;
        ScripterCommonDataPoll();
        // Emptied before the row is judged, so no row leaves requests behind for the next one.
        const auto queued = Queued();
        if (c.action == 99) {
            EXPECT_EQ(stopped, std::vector<int32_t>{1}) << c.name;
            EXPECT_EQ(Strategy().Running, 0) << c.name;
            continue;
        }
        EXPECT_TRUE(stopped.empty()) << c.name;
        if (c.action == kActionNone) {
            EXPECT_TRUE(queued.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(queued.size(), 1u) << c.name;
        EXPECT_EQ(queued[0].Order.BuySell, c.action == kActionCloseLong ? 'S' : 'B') << c.name;
        EXPECT_EQ(queued[0].Order.Qty, c.position < 0 ? -c.position : c.position) << c.name;
    }
}

// Takes slot 12 through add, change, delete and refusal. A strategy owns a slot from its first
// order until the slot is released, and a request is sent only when the one before has been
// answered.
TEST_F(StrategyEngine, SlotOrdersArePlacedChangedAndDeleted)
{
    AddStrategy(3);
    EXPECT_EQ(PlaceSlotOrder(3, 12, "FUT1", 'B', 21000, 1, false), 0);
    ScripterCommonDataPoll();
    auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].RequestType, kAdd);
    EXPECT_EQ(qm::CodeText(queued[0].Order.Ref), "@VQSOrd_12_3");
    EXPECT_EQ(logs.back(), "3 Order 12 sent a order at 21000@1");
    const TAccOrder order = Accepted(queued[0], 9);
    Put(order);
    Reply(kAdd, order, 0);

    // Another strategy may not use the slot; the same price with another quantity changes nothing.
    EXPECT_EQ(PlaceSlotOrder(1, 12, "FUT1", 'B', 21000, 1, false), kScriptNoValue);
    EXPECT_EQ(PlaceSlotOrder(3, 12, "FUT1", 'B', 21000, 5, true), 0);
    ScripterCommonDataPoll();
    EXPECT_TRUE(Queued().empty());

    EXPECT_EQ(PlaceSlotOrder(3, 12, "FUT1", 'B', 20995, 5, true), 0);
    ScripterCommonDataPoll();
    queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].RequestType, kChange);
    EXPECT_EQ(queued[0].Order.Price, 20995);
    // Both differences are old minus new: 21000 - 20995 = 5 and 1 - 5 = -4.
    EXPECT_EQ(queued[0].PriceDiff, 5);
    EXPECT_EQ(queued[0].QtyDiff, -4);
    EXPECT_EQ(logs.back(), "3 Order 12 changed a order at 20995");

    // While the change is answered a new request is dropped.
    EXPECT_EQ(PlaceSlotOrder(3, 12, "FUT1", 'B', 20990, 1, false), 0);
    // PlaceSlotOrder returned 0 for the dropped request too, so 0 does not promise that anything
    // will be sent.
    ScripterCommonDataPoll();
    EXPECT_TRUE(Queued().empty());
    // Carries the old price on purpose: the reply's part here is to end the wait, so that the
    // delete below can be taken.
    Reply(kChange, order, 0);

    // Quantity 0 asks for the slot's order to be deleted; a quantity below 0 is an error instead.
    EXPECT_EQ(PlaceSlotOrder(3, 12, "FUT1", 'B', 0, 0, false), 0);
    ScripterCommonDataPoll();
    queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].RequestType, kDelete);
    EXPECT_EQ(logs.back(), "3 Order 12 deleted the order");

    // A refused request stops the slot until it is released.
    Reply(kDelete, order, -777, "gone");
    EXPECT_EQ(logs.back(), "3 err_code:-777,gone");
    // The stop holds even against valid requests, which still return 0 but leave the state as it
    // is. Releasing the slot also gives up its owner.
    EXPECT_EQ(FindSlot(12)->State, kSlotStopped);
    EXPECT_EQ(PlaceSlotOrder(3, 12, "FUT1", 'B', 21000, 1, false), 0);
    EXPECT_EQ(FindSlot(12)->State, kSlotStopped);
    ReleaseStrategySlots(3);
    EXPECT_EQ(FindSlot(12)->Owner, -1);
}

TEST_F(StrategyEngine, SlotRequestsThatCannotBeTaken)
{
    struct Case {
        const char* name;
        int32_t slot;
        const char* product;
        char side;
        int32_t qty;
    };
    const Case cases[] = {
        {"no slot 0", 0, "FUT1", 'B', 1}, {"no slot 51", 51, "FUT1", 'B', 1},
        {"negative", 1, "FUT1", 'B', -1}, {"unknown product", 1, "NONE", 'B', 1},
        {"bad side", 1, "FUT1", 'X', 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceSlotOrder(1, c.slot, c.product, c.side, 21000, c.qty, false), kScriptNoValue)
            << c.name;
    // The negative quantity is the third of five rows, so this also shows that the unknown product
    // and the bad side add no message of their own.
    EXPECT_EQ(logs.back(), "1 Quantity is less than 0");

    // A back-test never reaches the market.
    Strategy().Backtesting = 1;
    EXPECT_EQ(PlaceSlotOrder(1, 1, "FUT1", 'B', 21000, 1, false), kScriptNoValue);
    Strategy().Backtesting = 0;
    // Backtesting is cleared first, so the refusal can come only from the missing login.
    AccLoginStatus = AccStatus::Released;
    EXPECT_EQ(PlaceSlotOrder(1, 1, "FUT1", 'B', 21000, 1, false), kScriptNoValue);
}

// Four orders differ in one respect each: own, slot, already traded and another strategy's. Only
// the first two, working and carrying strategy 1's references, may be deleted.
TEST_F(StrategyEngine, StoppingDeletesTheStrategysWorkingOrdersAndFreesItsSlots)
{
    TAccOrder own = qm::test::MakeOrder("FUT1", 'B', 1, 21000, 1);
    MakeStrategyRef(own.Ref, 1);
    own.Status = 1;
    TAccOrder slot = own;
    slot.OrderNo = 2;
    MakeSlotRef(slot.Ref, 4, 1);
    TAccOrder traded = own;
    traded.OrderNo = 3;
    traded.Status = 9;
    TAccOrder other = own;
    other.OrderNo = 4;
    MakeStrategyRef(other.Ref, 2);
    for (const TAccOrder& o : {own, slot, traded, other})
        Put(o);
    // Not polled, so the place request is still waiting in the slot when the stop comes. Freeing
    // the slot drops it, which is why the queue holds just the two deletes.
    ASSERT_EQ(PlaceSlotOrder(1, 4, "FUT1", 'B', 21000, 1, false), 0);

    StopStrategyOrders(1);
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].RequestType, kDelete);
    EXPECT_EQ(queued[0].Order.OrderNo, 1);
    EXPECT_EQ(queued[1].Order.OrderNo, 2);
    EXPECT_EQ(logs.back(), "1 Strategy 1 deleted all orders with the No. 1");
    EXPECT_EQ(FindSlot(4)->Owner, -1);
    EXPECT_EQ(Strategy().Running, 0);

    // Started again while its order is still working: no new order goes out
    // until that order has finished.
    ArmStrategyRecord(1);
    // Throws away whatever has been queued so far, so the loop below judges only the requests that
    // follow the new wish.
    Queued();
    SetPosition(0);
    StrategyOpenLong(1, 0, 0);
    ScripterCommonDataPoll();
    // Other requests, such as a delete of the old order, are allowed here; only an add would put a
    // second order in the market.
    for (const TOrderReqData& request : Queued())
        EXPECT_NE(request.RequestType, kAdd);

    RemoveStrategyRecord(1);
    EXPECT_EQ(FindScriptOrder(1), nullptr);
}

TEST_F(StrategyEngine, LogKeepsTheLastMessageOfKnownStrategies)
{
    const std::string longText(150, 'x');
    StrategyLog(1, longText.c_str());
    // LastMsg has 100 characters, so 99 are kept with the closing zero. The log gets the same cut
    // text behind the two characters "1 ".
    EXPECT_EQ(std::strlen(StrategyList->FindRecord(&Strategy().StrategyNo)->LastMsg), 99u);
    EXPECT_EQ(logs.back().size(), 2u + 99u);
    logs.clear();
    // An empty text and a number without a strategy row are both dropped before they reach the
    // windows.
    StrategyLog(1, "");
    StrategyLog(8, "unknown");
    EXPECT_TRUE(logs.empty());
}

// With the lists gone each of these calls must return early: the poll and the wish do nothing, and
// a slot order gives kScriptNoValue.
TEST_F(StrategyEngine, EverythingWaitsForTheLists)
{
    ScripterCommonDataFree();
    ScripterCommonDataPoll();
    StrategyOpenLong(1, 0, 0);
    StrategyLog(1, "text");
    EXPECT_EQ(PlaceSlotOrder(1, 1, "FUT1", 'B', 21000, 1, false), kScriptNoValue);
    EXPECT_TRUE(logs.empty());
    ASSERT_EQ(ScripterCommonDataInit(), 0);
    // The slots come ready made and free from the init, numbered 1 to 50, unlike strategies, which
    // have to be added.
    EXPECT_EQ(SlotOrderList->Count(), kSlotCount);
    EXPECT_EQ(FindSlot(50)->Owner, -1);
}

} // namespace
