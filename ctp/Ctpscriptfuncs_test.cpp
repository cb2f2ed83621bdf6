// The script functions' answers and the orders and cancels they send,
// recorded in place of the trader API.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Rights.h"
#include "ctp/Ctpdrains.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctpscriptfuncs.h"
#include "ctp/Ctptestkit.h"
#include "strategy/Ctpscript.h"

namespace {

using qm::ctpapi::SetText;
using qm::ctptest::CtpStoreTest;

// Joins the store fixture with the recorder, so a test can fill the lists and then read what would
// have been sent from `inserts`, `openCloses` and `cancels`.
class CtpScriptFuncsTest : public CtpStoreTest, public qm::ctptest::RecordedSends {
  protected:
    void SetUp() override
    {
        CtpStoreTest::SetUp();
        // Comes after the base set-up because it dereferences data_.
        RecordFrom(*data_);
    }
    // Sends a price record through the market-data ring and its drain, the way the running session
    // does, instead of writing the store directly. Each field gets its own value, so a mixed-up
    // member shows: last 3600 gives bid 1 3599, bid 3 3597 and ask 5 3605.
    void Depth(const char* code, double last, int32_t volume)
    {
        CThostFtdcDepthMarketDataField depth{};
        SetText(depth.InstrumentID, code);
        depth.LastPrice = last;
        depth.PreSettlementPrice = 3400;
        depth.BidPrice1 = last - 1;
        depth.BidPrice3 = last - 3;
        depth.AskPrice5 = last + 5;
        depth.BidVolume2 = 7;
        depth.AskVolume4 = 9;
        depth.OpenPrice = 3300;
        depth.HighestPrice = 3700;
        depth.LowestPrice = 3200;
        depth.ClosePrice = 3350;
        depth.Volume = volume;
        // A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_EQ(data_->Rings[kCtpMarketDataRing].Push(&depth), 0);
        CtpDrainMarketData();
    }
    void Order(int32_t seq, char status, const char* ref, const char* sysId)
    {
        TCtpAccOrder record{};
        record.BrokerOrderSeq = seq;
        SetText(record.Code, "ag2602");
        SetText(record.Order.InstrumentID, "ag2602");
        SetText(record.Order.OrderRef, ref);
        SetText(record.Order.OrderSysID, sysId);
        SetText(record.Order.ExchangeID, "SHFE");
        // The number is set in the record and in the nested order, so both agree for whichever one
        // a lookup or handler reads.
        record.Order.BrokerOrderSeq = seq;
        record.Order.OrderStatus = status;
        ASSERT_GE(data_->AccOrderList->AddRecord(record), 0);
    }
};

TEST_F(CtpScriptFuncsTest, PricesAreReadByTheLeadingCharactersOfTheFieldName)
{
    Depth("ag2602", 3600, 100);
    EXPECT_EQ(GetCtpPrice("ag2602", "L1"), kCtpNoValue) << "before the session runs";
    data_->SessionState = 17;
    // "L1x" passes because only the leading characters count; "l1" fails on case, "B6" on the
    // level range, and "Q" and "" are too short to match. "LQ1" is 0 after a single price record.
    const struct {
        const char* field;
        double expected;
    } cases[] = {
        {"L1", 3600},       {"L1x", 3600},     {"B1", 3599}, {"B3", 3597},        {"A5", 3605},
        {"PS", 3400},       {"Op", 3300},      {"Hi", 3700}, {"Lo", 3200},        {"Cl", 3350},
        {"BQ2", 7},         {"AQ4", 9},        {"LQ1", 0},   {"l1", kCtpNoValue}, {"B6", kCtpNoValue},
        {"Q", kCtpNoValue}, {"", kCtpNoValue},
    };
    // The code is asked for in upper case although it was stored as "ag2602", so the lookup has to
    // ignore case.
    for (const auto& c : cases)
        EXPECT_EQ(GetCtpPrice("AG2602", c.field), c.expected) << c.field;
    EXPECT_EQ(GetCtpPrice("cu2602", "L1"), kCtpNoValue) << "no price record";
    // The second record raises the total volume from 100 to 104, so both ways of asking for the
    // last quantity must give 4.
    Depth("ag2602", 3610, 104);
    EXPECT_EQ(GetCtpPrice("ag2602", "LQ1"), 4);
    EXPECT_EQ(GetCtpQty("ag2602", "L1"), 4);
    EXPECT_EQ(GetCtpQty("ag2602", "B2"), 7);
    EXPECT_EQ(GetCtpQty("ag2602", "A4"), 9);
    EXPECT_EQ(GetCtpQty("ag2602", "X1"), kCtpNoValue);
}

TEST_F(CtpScriptFuncsTest, AnOrderGoesOutOnlyWhileRunningAndForAKnownSide)
{
    EXPECT_EQ(AddCtpOrder("ag2602", 3500, 2, '0', "r1", 0), kCtpNoValue);
    data_->SessionState = 17;
    EXPECT_EQ(AddCtpOrder("ag2602", 3500, 2, 'X', "r1", 0), kCtpNoValue);
    // Checked after both refusals: neither the stopped session nor the unknown side may let an
    // order through.
    EXPECT_TRUE(inserts.empty());
    EXPECT_EQ(AddCtpOrder("ag2602", 3500.5, 2, '1', "a-reference-longer-than-the-field", 3), 0);
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_STREQ(inserts[0].InstrumentID, "ag2602");
    EXPECT_EQ(inserts[0].Direction, '1');
    EXPECT_EQ(inserts[0].LimitPrice, 3500.5);
    EXPECT_EQ(inserts[0].VolumeTotalOriginal, 2);
    // Twelve characters arrive, since the record's field also has to hold the terminator.
    EXPECT_STREQ(inserts[0].OrderRef, "a-reference-");
    EXPECT_EQ(openCloses[0], 3);
}

TEST_F(CtpScriptFuncsTest, CancelsPickTheirOrders)
{
    // "r1" is used twice, so a cancel by reference can be seen to stop at the first. The statuses
    // mix working and finished orders to test which ones the cancel of all orders picks.
    Order(1, '3', "r1", "S1");
    Order(2, '0', "r2", "S2"); // traded
    Order(3, '1', "r1", "S3");
    Order(4, '4', "r4", "S4");
    Order(5, 'a', "r5", "S5");
    Order(6, '2', "r6", "S6"); // partly traded, no longer queueing
    EXPECT_EQ(DeleteAllCtpOrder(), kCtpNoValue) << "not running";
    data_->SessionState = 17;
    // Cancelling by number reaches order 2 although it is traded, because that call does not look
    // at the status.
    const struct {
        const char* what;
        int32_t (*call)();
        int32_t result;
        std::vector<std::string> cancels;
    } cases[] = {
        {"all working", [] { return DeleteAllCtpOrder(); }, 0, {"S1", "S3", "S4", "S5"}},
        {"by reference: the first only", [] { return DeleteCtpOrderByRef("r1"); }, 0, {"S1"}},
        {"by reference: none matched", [] { return DeleteCtpOrderByRef("zz"); }, 0, {}},
        {"by reference: empty", [] { return DeleteCtpOrderByRef(""); }, kCtpNoValue, {}},
        {"by number", [] { return DeleteCtpOrderByNo(2); }, 0, {"S2"}},
        {"by number: unknown", [] { return DeleteCtpOrderByNo(99); }, -1, {}},
    };
    for (const auto& c : cases) {
        // The recorder keeps adding, so it is emptied for each case. Recorded cancels leave the
        // stored orders as they are, which is why S1 can be cancelled again in a later case.
        cancels.clear();
        EXPECT_EQ(c.call(), c.result) << c.what;
        EXPECT_EQ(cancels, c.cancels) << c.what;
    }
}

TEST_F(CtpScriptFuncsTest, PositionAndAccountFieldsFollowTheirRules)
{
    TCTPAccPos p{};
    SetText(p.Code, "ag2602");
    // Direction '2' counts as long here: long 3 and short 0 make the net 3, and the carried volume
    // of 1 answers side '3'.
    p.PosDirection = '2';
    p.TodayPosition = 3;
    p.YdStartVolume = 1;
    ASSERT_GE(data_->AccPosList->AddRecord(p), 0);
    EXPECT_EQ(GetCtpPosInfo("ag2602", '1', "QTY"), kCtpNoValue) << "not running";
    data_->SessionState = 17;
    EXPECT_EQ(GetCtpPosInfo("ag2602", '0', "QTY"), 3);
    EXPECT_EQ(GetCtpPosInfo("ag2602", '2', "QTY"), 0);
    EXPECT_EQ(GetCtpPosInfo("ag2602", '3', "QTY"), 1);
    EXPECT_EQ(GetCtpPosInfo("ag2602", '7', "QTY"), kCtpNoValue);
    EXPECT_EQ(GetCtpPosInfo("ag2602", '0', "XYZ"), kCtpNoValue);

    // A reference to the stored record itself, so the values written below are what GetCtpAccInfo
    // reads.
    CThostFtdcTradingAccountField& a = *data_->AccMktRec->At(0);
    a.PreBalance = 1;
    a.Balance = 2;
    a.Available = 3;
    a.CurrMargin = 4;
    a.CloseProfit = 5;
    a.PositionProfit = 6;
    a.Commission = 7;
    a.FrozenCash = 8;
    data_->SessionState = 0; // the account figures are read whatever the session does
    // Listed in the order of the values 1 to 8 given above, so entry i must answer i + 1.
    const char* fields[] = {"PBL", "BAL", "AVL", "MGN", "CPL", "OPL", "CSN", "FCH"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(GetCtpAccInfo(fields[i]), i + 1) << fields[i];
    // "BALANCE" begins with "BAL" and so reads the balance, 2.
    EXPECT_EQ(GetCtpAccInfo("BALANCE"), 2);
    EXPECT_EQ(GetCtpAccInfo("xyz"), 0) << "an unknown field is 0, not the no-value";
}

TEST_F(CtpScriptFuncsTest, AConfirmedCancelOfARepricedOrderPlacesItAgainAtItsNewPrice)
{
    // Holds only the number and the new price, so the instrument, side and volume expected below
    // can come only from the cancelled order.
    TCtpAccOrder pending{};
    pending.BrokerOrderSeq = 7;
    pending.Order.LimitPrice = 3510;
    ASSERT_GE(data_->ChangeOrderList->AddRecord(pending), 0);
    CThostFtdcOrderField order{};
    order.BrokerOrderSeq = 7;
    SetText(order.InstrumentID, "ag2602");
    order.Direction = '0';
    order.VolumeTotal = 2;
    SetText(order.CombOffsetFlag, "1");
    // Status and number are wrong in turn before both are right, so each condition is shown to
    // hold back the order by itself.
    order.OrderStatus = '3';
    CtpReinsertAfterCancel(order);
    EXPECT_TRUE(inserts.empty()) << "not cancelled yet";
    order.OrderStatus = '5';
    order.BrokerOrderSeq = 8;
    CtpReinsertAfterCancel(order);
    EXPECT_TRUE(inserts.empty()) << "no pending change";
    order.BrokerOrderSeq = 7;
    CtpReinsertAfterCancel(order);
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(inserts[0].LimitPrice, 3510);
    EXPECT_EQ(inserts[0].VolumeTotalOriginal, 2);
    EXPECT_EQ(inserts[0].Direction, '0');
    EXPECT_EQ(openCloses[0], 1);
    EXPECT_EQ(data_->ChangeOrderList->Count(), 0);
    // The same notice again: the entry is gone from the list, so no second order may follow.
    CtpReinsertAfterCancel(order);
    EXPECT_EQ(inserts.size(), 1u) << "placed once";
}

// Calls through CtpScriptApi instead of directly, and checks that an order placed that way reaches
// the same recorded sender.
TEST_F(CtpScriptFuncsTest, TheProgramInstallsTheScriptFunctions)
{
    data_->SessionState = 17;
    Depth("ag2602", 3600, 100);
    EXPECT_EQ(CtpScriptApi->GetCtpPrice("ag2602", "L1"), 3600);
    EXPECT_EQ(CtpScriptApi->AddCtpOrder("ag2602", 3500, 1, '0', "r", 0), 0);
    EXPECT_EQ(inserts.size(), 1u);
}

// What reaches the click-trade windows.
class RecordingClickTrade final : public TCtpClickTradeHost {
  public:
    // One text per notice in the order received, so a single comparison checks the content, order
    // and number of calls.
    std::vector<std::string> calls;
    void InstrumentsReady() override { calls.push_back("ready"); }
    void PriceAdded(const char* code) override { calls.push_back(std::string("price ") + code); }
};

TEST_F(CtpScriptFuncsTest, TheWindowsHearOfInstrumentsAndFirstPricesUnlessTheRightsKeepThemAway)
{
    RecordingClickTrade windows;
    // Declared after `windows`, so the token is destroyed first and the host object outlives it.
    qm::SeamToken token = CtpClickTradeHost.Install(windows);
    OnCtpInstrumentsLoaded();
    OnCtpNewPrice("ag2602");
    EXPECT_EQ(windows.calls, (std::vector<std::string>{"ready", "price ag2602"}));
    // Emptied so that the last check sees only the calls made under the right.
    windows.calls.clear();
    SetRight(Right::NoCtpLoginBox, true);
    OnCtpInstrumentsLoaded();
    OnCtpNewPrice("ag2602");
    // Set back before the test ends, so the right does not carry over into later tests.
    SetRight(Right::NoCtpLoginBox, false);
    EXPECT_TRUE(windows.calls.empty());
}

} // namespace
