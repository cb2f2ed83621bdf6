#include "strategy/Strategypos.h"

#include "links/Clientlog.h"
#include "links/Tcctestkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Fill {
    char side;
    int32_t qty, price;
};

// The current account with the market-data store and the day's done-trade
// list; FUT1 is a future of 50 per point last traded at 20100.
class StrategyPosition : public qm::test::AccountTest {
  protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        ASSERT_EQ(InitClientLogData(), 0);
        AddProduct("FUT1", 0, 50.0f, 20100);
    }
    void TearDown() override
    {
        FreeClientLogData();
        AccountTest::TearDown();
    }

    static void AddProduct(const char* code, uint8_t decimals, float contractSize, int32_t last)
    {
        TProduct p = qm::test::MakeProduct(code, decimals);
        p.ContractSize = contractSize;
        p.TradePrice[0] = last;
        Add(p);
    }
    // The day's fills reach the done-trade list (unless `tradesArrived` is
    // false) and the position record, on top of a brought-forward position.
    void Position(const char* code, uint8_t decimals, int32_t prevQty, int64_t prevAmt,
                  const std::vector<Fill>& fills, bool tradesArrived = true)
    {
        TAccPos pos{};
        qm::CopyCode(pos.ProdCode, code);
        pos.DecInPrice = decimals;
        pos.PrevQty = prevQty;
        pos.PrevAmt = prevAmt;
        for (const Fill& f : fills) {
            (f.side == 'B' ? pos.DayLong : pos.DayShort) += f.qty;
            (f.side == 'B' ? pos.DayLongAmt : pos.DayShortAmt) += int64_t{f.qty} * f.price;
            if (tradesArrived)
                AddTrade(code, f);
        }
        ASSERT_EQ(ClientAcc.AccPosList->AddRecord(pos), 0);
    }
    void AddTrade(const char* code, const Fill& f)
    {
        TTradeLogData t{};
        std::memcpy(t.AccNo, "ACC1", 4);
        t.TradeNo = ++tradeNo_;
        t.Sequence = static_cast<int32_t>(tradeNo_);
        t.Order = qm::test::MakeOrder(code, f.side, f.qty, f.price);
        AddClearTrade(t);
    }

  private:
    int64_t tradeNo_ = 0;
};

TEST_F(StrategyPosition, ProfitFiguresWorkedByHand)
{
    struct Case {
        const char* name;
        int32_t prevQty;
        int64_t prevAmt;
        std::vector<Fill> fills;
        double grossPL, openPL;
        int32_t netQty;
        double avgPrice;
    };
    // Last 20100, 50 per point.
    const Case cases[] = {
        // 3 x 20100 - (2 x 20000 + 20060) = 240 points
        {"two buys", 0, 0, {{'B', 2, 20000}, {'B', 1, 20060}}, 12000, 12000, 3, 20020},
        // day: 2 x 20100 - (39800 + 20000 - 20200); open: the day's buy at 20000 and one
        // brought forward at 19900, 100 + 200 points
        {"brought forward", 2, 39800, {{'B', 1, 20000}, {'S', 1, 20200}}, 30000, 15000, 2, 19950},
        // short 2: the newest sells 20150 and 20200 are open; day 40430 - 40200
        {"short", 0, 0, {{'S', 2, 20200}, {'S', 1, 20150}, {'B', 1, 20120}}, 11500, 7500, -2, 20175},
        // flat after a round trip: the day made 100 points on 2
        {"flat", 0, 0, {{'B', 2, 20000}, {'S', 2, 20100}}, 10000, 0, 0, 0},
        // a short of 3 brought forward at 20200, one bought back: the open two are valued
        // at the brought-forward average
        {"short brought forward", -3, -60600, {{'B', 1, 20150}}, 12500, 10000, -2, 20200},
    };
    for (const Case& c : cases) {
        ClientAcc.ClearLists();
        ClearTradeLists();
        Position("FUT1", 0, c.prevQty, c.prevAmt, c.fills);
        double gross = 1, open = 1, avg = 1;
        int32_t net = 1;
        GetPosProfitInfo("FUT1", &gross, &open, &net, &avg);
        EXPECT_DOUBLE_EQ(gross, c.grossPL) << c.name;
        EXPECT_DOUBLE_EQ(open, c.openPL) << c.name;
        EXPECT_EQ(net, c.netQty) << c.name;
        EXPECT_DOUBLE_EQ(avg, c.avgPrice) << c.name;
        EXPECT_TRUE(IsPositionInSync("FUT1")) << c.name;
    }
}

TEST_F(StrategyPosition, PricesWithDecimalsAreScaledToMoney)
{
    AddProduct("STK1", 2, 1000.0f, 1080); // 10.80
    Position("STK1", 2, 0, 0, {{'B', 3, 1050}});
    double gross = 0, open = 0, avg = 0;
    int32_t net = 0;
    GetPosProfitInfo("stk1", &gross, &open, &net, &avg);
    EXPECT_DOUBLE_EQ(gross, 900); // 0.30 x 3 x 1000
    EXPECT_DOUBLE_EQ(open, 900);
    EXPECT_EQ(net, 3);
    EXPECT_DOUBLE_EQ(avg, 10.50);
}

TEST_F(StrategyPosition, TradesNotYetArrivedPutThePositionOutOfSync)
{
    Position("FUT1", 0, 0, 0, {{'B', 3, 20000}}, false);
    EXPECT_EQ(GetScriptPosition("FUT1"), 0);
    EXPECT_FALSE(IsPositionInSync("FUT1"));
    double gross = 0, open = 0, avg = 0;
    int32_t net = 0;
    GetPosProfitInfo("FUT1", &gross, &open, &net, &avg);
    EXPECT_EQ(gross, kScriptNoValueDouble);
    EXPECT_EQ(open, kScriptNoValueDouble);
    EXPECT_EQ(net, kScriptNoValue);
    EXPECT_EQ(avg, kScriptNoValueDouble);

    AddTrade("FUT1", {'B', 3, 20000});
    EXPECT_EQ(GetScriptPosition("FUT1"), 3);
    EXPECT_TRUE(IsPositionInSync("FUT1"));
}

TEST_F(StrategyPosition, MissingDataGivesZeroOrTheFailureValue)
{
    // No position record and no trades: flat and in sync.
    EXPECT_EQ(GetScriptPosition("FUT1"), 0);
    EXPECT_TRUE(IsPositionInSync("FUT1"));
    int64_t net = 7;
    EXPECT_EQ(GetStrategyNetPosition("FUT1", &net), 0);
    EXPECT_EQ(net, 0);

    Position("FUT1", 0, -2, -40000, {});
    EXPECT_EQ(GetStrategyNetPosition("FUT1", &net), 'S');
    EXPECT_EQ(net, -2);

    const char* products[] = {"", "NOPRICE"};
    Position("NOPRICE", 0, 1, 100, {});
    for (const char* code : products) {
        double gross = 1, open = 1, avg = 1;
        int32_t qty = 1;
        GetPosProfitInfo(code, &gross, &open, &qty, &avg);
        EXPECT_EQ(gross, 0) << code;
        EXPECT_EQ(open, 0) << code;
        EXPECT_EQ(qty, 0) << code;
        EXPECT_EQ(avg, 0) << code;
    }

    FreeClientLogData();
    EXPECT_EQ(GetScriptPosition("FUT1"), kScriptNoValue);
    EXPECT_FALSE(IsPositionInSync("FUT1"));
}

} // namespace
