/*
 * Tests how form values become order records and how those records reach the request queue or are
 * refused. The fixture prepares a valid limit order for a stock with a lot of 100 and two
 * decimals, and each test changes only the values it is about. Record tests go through Build,
 * while the sending tests call SendEntryOrder and then look at the queue and at the prompts
 * collected in prompts_.seen. The sending tests have to set up the queue and the login status
 * first and release both at the end.
 */
#include "orders/Orderbuild.h"

#include "core/Commondata.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "orders/Ordertestkit.h"
#include "orders/Ordertexts.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

namespace {

using namespace qm::ordertext;

// GoogleTest makes a new fixture for each test, so v_ starts from the values in SetUp every time.
// Within one test, changes to v_ add up, and a later step still sees what an earlier one set.
class OrderBuild : public qm::test::OrderCheckTest {
  protected:
    void SetUp() override
    {
        // The base set-up runs first, before the stock is added and the form values are filled.
        OrderCheckTest::SetUp();
        AddStock("HK1", 100);
        v_.fields.accNo = "ACC1";
        v_.fields.condition = ocNormal;
        v_.fields.prodCode = "HK1";
        v_.fields.validity = {true, 0};
        v_.fields.price = {true, "10.00"};
        v_.fields.qty = "100";
    }
    // Builds with the current v_ and expects success. A failed expectation does not end the test,
    // so the order is still returned. The account field need not be terminated, which is why it is
    // compared by length.
    TAccOrder Build(char side, bool* inactive = nullptr)
    {
        char account[16];
        TAccOrder order{};
        bool flag = false;
        EXPECT_EQ(BuildOrder(TCheckPrompt{}, v_, side, true, account, order, inactive ? inactive : &flag), 0);
        EXPECT_EQ(std::string(account, 4), "ACC1");
        return order;
    }

    TOrderEntryValues v_;
};

TEST_F(OrderBuild, NormalOrdersByTheirBoxes)
{
    TAccOrder plain = Build('B');
    EXPECT_EQ(plain.Price, 1000);
    EXPECT_EQ(plain.Qty, 100);
    EXPECT_EQ(plain.DecInPrice, 2);
    EXPECT_EQ(plain.OrderType, kOrderTypeLimit);

    v_.auction = true;
    TAccOrder auction = Build('B');
    EXPECT_EQ(auction.Price, INT32_MAX);
    EXPECT_EQ(auction.OrderType, kOrderTypeAuction);

    v_.auction = false;
    v_.market = true;
    TAccOrder market = Build('S');
    EXPECT_EQ(market.Price, 0);
    EXPECT_EQ(market.OrderType, kOrderTypeMarket);

    v_.market = false;
    // Item 1 of the stop list stands for U, and 10.50 scales to 1050 with the stock's two
    // decimals.
    v_.fields.stopOrderChecked = true;
    v_.fields.stopOrderIndex = 1;
    v_.fields.stopPrice = "10.50";
    TAccOrder trigger = Build('B');
    EXPECT_EQ(trigger.CondType, kCondStop);
    EXPECT_EQ(trigger.StopType, 'U');
    EXPECT_EQ(trigger.StopPrice, 1050);
}

TEST_F(OrderBuild, OddLotsGoOutAsOddLotOrdersWhereAllowed)
{
    struct Case {
        Right right;
        char side;
        int32_t validity;
        char orderType;
    };
    const Case cases[] = {
        {Right::OddLotBuy, 'B', 0, kOrderTypeOddLot},
        {Right::OddLotBuy, 'B', 3, kOrderTypeLimit}, // GTC stays a limit order
        {Right::OddLotBuy, 'S', 0, kOrderTypeLimit}, // selling odd lots needs its own right
        {Right::OddLotSell, 'S', 0, kOrderTypeOddLot},
    };
    // 150 on a lot of 100 leaves 50, so the quantity qualifies in each case and only right, side
    // and validity decide the outcome.
    v_.fields.qty = "150";
    for (const Case& c : cases) {
        // Cleared on each pass, so that the right granted for one case cannot let the next one
        // through.
        UserRights.Clear();
        SetRight(c.right, true);
        v_.fields.validity.index = c.validity;
        EXPECT_EQ(Build(c.side).OrderType, c.orderType) << static_cast<int>(c.right) << c.side << c.validity;
    }
}

TEST_F(OrderBuild, ConditionValuesOfStopsOcoAndBullBear)
{
    // The trailing stop reads its reference from the product's prices, so a last price has to be
    // there.
    FindProduct(qm::test::Key("HK1"))->TradePrice[0] = 1000;
    v_.fields.condition = ocEnhancedStop;
    v_.fields.stopLevel = {true, "9.50"};
    v_.fields.trailStep = {true, "0.10"};
    v_.trailStop = true;
    TAccOrder trail = Build('S');
    EXPECT_EQ(trail.CondType, kCondTrailingStop);
    EXPECT_EQ(trail.DownPrice, 950) << "stop in value 4";
    EXPECT_EQ(trail.DownLevel, 1000) << "the last price as reference in value 3";
    EXPECT_EQ(trail.UpLevel, 10) << "step in value 1";

    // trailStop stays checked from the step above; the OCO builder does not read it.
    v_.fields.condition = ocOco;
    v_.fields.ocoLevel = {true, "10.50"};
    v_.fields.ocoTol = {true, "0.10"};
    TAccOrder oco = Build('B');
    EXPECT_EQ(oco.CondType, kCondOco);
    EXPECT_EQ(oco.UpLevel, 1050);
    EXPECT_EQ(oco.UpPrice, 1060);
    EXPECT_EQ(oco.DownLevel, 0);

    v_.fields.condition = ocBullBear;
    v_.fields.profit = {true, "0.50"};
    v_.fields.loss = {true, "0.30"};
    v_.fields.lossTol = {true, "0.05"};
    // Not at the market, so the base is the entered 1000. For a sell the profit of 50 lies below
    // at 950, the loss of 30 above at 1030, and the tolerance of 5 takes the limit to 1035.
    TAccOrder bear = Build('S');
    EXPECT_EQ(bear.CondType, kCondNone);
    EXPECT_EQ(bear.DownLevel, 950);
    EXPECT_EQ(bear.DownPrice, 950);
    EXPECT_EQ(bear.UpLevel, 1030);
    EXPECT_EQ(bear.UpPrice, 1035);
}

// Time to send and iceberg differ from a plain limit order only in their
// condition type and the value of tag 514.
TEST_F(OrderBuild, TimeToSendAndIcebergCarryTheirValueInTag514)
{
    // Built while the condition is still the normal one, as the baseline for the cases below.
    const TAccOrder plain = Build('S');
    struct Case {
        const char* name;
        int32_t code;
        time_t schedTime;
        const char* visibleQty;
        int32_t tag514;
        char condType;
    };
    // The timed value, 1900000000, still fits a signed 32-bit field, whose limit is 2147483647.
    // The empty visible quantity is accepted and gives 0.
    const Case cases[] = {
        {"time to send", ocTimeToSend, 1900000000, "", 1900000000, kCondTime},
        {"iceberg", ocIceberg, 0, "500", 500, 7},
        {"largest visible quantity", ocIceberg, 0, "999999999", 999999999, 7},
        {"no visible quantity", ocIceberg, 0, "", 0, 7},
    };
    for (const Case& c : cases) {
        v_.fields.condition = c.code;
        v_.schedTime = c.schedTime;
        v_.visibleQty = c.visibleQty;
        TAccOrder expected = plain;
        expected.SchedTime = c.tag514;
        expected.CondType = c.condType;
        const TAccOrder built = Build('S');
        // Comparing the whole record byte by byte also catches a builder that writes a field other
        // than the two expected ones.
        EXPECT_EQ(std::memcmp(&built, &expected, sizeof built), 0) << c.name;
    }
}

TEST_F(OrderBuild, AVisibleQuantityThatWouldNotFitIsRefusedNotCut)
{
    v_.fields.condition = ocIceberg;
    // The first text is one above the limit. The second is 2 to the power of 32 plus 500, which
    // would pass as 500 if cut to 32 bits. The third is too large even for 64 bits, and the last
    // two contain characters that are not digits.
    for (const char* text : {"1000000000", "4294967796", "99999999999999999999", "12a", "-5"}) {
        // Emptied for each text, so the expectation below proves exactly one message per refusal.
        prompts_.seen.clear();
        v_.visibleQty = text;
        char account[16];
        TAccOrder order{};
        bool inactive = false;
        EXPECT_EQ(BuildOrder(TCheckPrompt{}, v_, 'B', true, account, order, &inactive), -1) << text;
        EXPECT_EQ(prompts_.seen,
                  std::vector<std::string>{"popup: Invalid visible quantity (at most 999,999,999)!"})
            << text;
    }
}

TEST_F(OrderBuild, TimedAndIcebergOrdersReachTheQueueWithTheirValues)
{
    ASSERT_EQ(InitMultiReq(), 0);
    AccLoginStatus = AccStatus::Accessed;
    // With the confirmation switched off, the prompts seen are those of the checks themselves,
    // which lets the test compare the whole list.
    WindowOptions.OrderConfirm = false;
    // Both conditions need a right of their own, and without it SendEntryOrder would refuse them
    // before building.
    SetRight(Right::TimeToSend, true);
    SetRight(Right::Iceberg, true);
    const TConditionTable table = BuildConditionTable();

    v_.fields.condition = ocTimeToSend;
    v_.schedTime = 1900000000;
    EXPECT_EQ(SendEntryOrder(TCheckPrompt{}, table, v_, 'B'), TSendResult::Sent);
    EXPECT_EQ(prompts_.seen, std::vector<std::string>{"ask: " + Text(txt::MakeSureScheduledTimeValid)})
        << "a timed order asks for a trading period";

    v_.fields.condition = ocIceberg;
    v_.visibleQty = "999999999";
    EXPECT_EQ(SendEntryOrder(TCheckPrompt{}, table, v_, 'S'), TSendResult::Sent);
    v_.visibleQty = "1000000000";
    // One above the limit passes the right check but fails in BuildOrder, so nothing is queued and
    // the count below stays at two.
    EXPECT_EQ(SendEntryOrder(TCheckPrompt{}, table, v_, 'S'), TSendResult::Refused);

    // Asserted rather than expected, because the lines below read both entries.
    ASSERT_EQ(GetMRListCount(), 2);
    const TOrderReqData& timed = *MRList->At(0);
    EXPECT_EQ(timed.RequestType, kReqAddOrder);
    EXPECT_EQ(timed.Order.CondType, kCondTime);
    EXPECT_EQ(timed.Order.SchedTime, 1900000000);
    const TOrderReqData& iceberg = *MRList->At(1);
    EXPECT_EQ(iceberg.RequestType, kReqAddOrder);
    EXPECT_EQ(iceberg.Order.CondType, 7);
    EXPECT_EQ(iceberg.Order.SchedTime, 999999999);
    AccLoginStatus = AccStatus::Released;
    FreeMultiReq();
}

TEST_F(OrderBuild, TradeTextsOfBookingsAndManualTrades)
{
    v_.fields.condition = ocTradeBooking;
    v_.fields.execBrokerId = {true, "EX1"};
    v_.fields.clearBrokerId = {true, "CLR2"};
    // EX1 is padded to eight characters, so CLR2 starts at position 8 and the text is 12
    // characters long.
    EXPECT_EQ(std::string(Build('B').Ref2, 12), "EX1     CLR2");

    v_.fields.condition = ocManualTrade;
    v_.tradeIndex = 1;
    v_.brokerNo = "12";
    const TAccOrder manual = Build('B');
    // Index 1 picks R, which sits at position 5 among blanks.
    EXPECT_EQ(std::string(manual.Ref2, 8), "     R  ");
    // The length is given on both sides because the short broker number ends in zero bytes, where
    // a plain string comparison would stop.
    EXPECT_EQ(std::string(manual.Ref2 + 8, 4), std::string("12\0\0", 4));
    // The server splits the text at commas and lines: only letters and
    // digits of the code go out, 40 at most.
    const std::pair<std::string, std::string> texts[] = {
        {"BCAN1", ",,,,BCAN1"},
        {"A,B\r\nC", ",,,,ABC"},
        {std::string(45, 'Z'), ",,,," + std::string(40, 'Z')},
        {"", ",,,,"},
    };
    for (const auto& [code, text] : texts)
        EXPECT_EQ(ManualTradeText(code), text) << code;
}

TEST_F(OrderBuild, SendingQueuesTheRightRequestOrStops)
{
    ASSERT_EQ(InitMultiReq(), 0);
    AccLoginStatus = AccStatus::Accessed;
    WindowOptions.OrderConfirm = false;
    TConditionTable table = BuildConditionTable();
    // An empty condition list is refused before rights or fields are looked at, so its message is
    // the only prompt.
    EXPECT_EQ(SendEntryOrder(TCheckPrompt{}, TConditionTable{}, v_, 'B'), TSendResult::Refused);
    EXPECT_EQ(prompts_.seen, std::vector<std::string>{"popup: Send order not allowed!"});

    prompts_.seen.clear();
    v_.fields.condition = ocOco; // offered by the list, but sending needs its right
    EXPECT_EQ(SendEntryOrder(TCheckPrompt{}, table, v_, 'B'), TSendResult::Refused);
    EXPECT_EQ(prompts_.seen, std::vector<std::string>{"popup: Function Not Allowed!"});

    v_.fields.condition = ocNormal;
    // The inactive flag counts for a normal order and changes only the request type, so the order
    // still goes through the queue and is reported as sent.
    v_.inactive = true;
    EXPECT_EQ(SendEntryOrder(TCheckPrompt{}, table, v_, 'B'), TSendResult::Sent);
    ASSERT_EQ(GetMRListCount(), 1);

    v_.fields.qty = "0";
    EXPECT_EQ(SendEntryOrder(TCheckPrompt{}, table, v_, 'B'), TSendResult::Refused);
    EXPECT_EQ(GetMRListCount(), 1) << "a refused order is not queued";
    AccLoginStatus = AccStatus::Released;
    FreeMultiReq();
}

} // namespace
