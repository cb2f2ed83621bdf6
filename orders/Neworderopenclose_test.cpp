// The Advance Order ticket's open/close page: the condition kinds and
// values of each close type, the open price from the market, the close
// time, the checks in their order and the immediate-trigger question.
#include "core/Kvttimer.h"
#include "core/Options.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "orders/Neworderopenclose.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using OpenCloseSeen = std::vector<std::string>;

// The stock HK1 (2 decimals, tick 0.05) quoted 10.00 / 10.10, last 10.20.
class OpenClosePage : public qm::test::OrderCheckTest {
  public:
    // The base class goes first because the products are added on top of what it prepares. The
    // ticket left in in_ is a complete OCO-in-points order that passes the checks, so each test
    // only edits the fields it is about.
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        AddStock("HK1", 100).TradePrice[0] = 1020;
        // A second product is needed because a zero profit in points is refused for HK1 but
        // accepted for this one.
        TProduct spread = qm::test::MakeProduct("SPR", 2, 1);
        spread.ProductType = 3;
        spread.BidPrice[0] = 100;
        spread.AskPrice[0] = 110;
        spread.BidQty[0] = spread.AskQty[0] = 1;
        Add(spread);
        ASSERT_EQ(InitMultiReq(), 0);
        WindowOptions.OrderConfirm = false;
        // The queue refuses requests without a trade login, so the test that expects Sent depends
        // on this status.
        AccLoginStatus = AccStatus::Accessed;
        in_.accNo = "ACC1";
        in_.typedCode = in_.curProdCode = "HK1";
        in_.openPrice = "10.00";
        in_.profit = "0.50";
        in_.loss = "0.30";
        in_.lossTol = "0.05";
        in_.qty = "100";
    }
    // Undoes SetUp in reverse: the login ends and the request queue is freed before the base class
    // cleans up.
    void TearDown() override
    {
        AccLoginStatus = AccStatus::Released;
        FreeMultiReq();
        OrderCheckTest::TearDown();
    }
    // A stop close type as the page enables it.
    void StopType(int32_t type, const char* level, const char* trail)
    {
        in_.closeType = type;
        in_.profitEnabled = in_.lossEnabled = in_.lossTolEnabled = false;
        in_.stopLossEnabled = in_.stopLossTolEnabled = true;
        in_.stopLoss = level;
        in_.stopLossTol = "0.05";
        // A null trail turns trailing off, while the text "0" leaves it on with a step that the
        // checks refuse. The two must not be merged.
        in_.trailEnabled = trail != nullptr;
        in_.trailStep = trail ? trail : "";
    }
    // Builds from in_ and expects success. A failed expectation does not stop the test, so the
    // returned order may then be incomplete and later mismatches follow from the first one.
    TAccOrder Build(char side, uint8_t* type = nullptr)
    {
        char account[16];
        TAccOrder order{};
        uint8_t requestType = 0;
        EXPECT_EQ(BuildOpenCloseOrder(in_, side, account, order, &requestType), kOpenCloseBuilt);
        if (type)
            *type = requestType;
        return order;
    }
    static std::vector<int32_t> Values(const TAccOrder& o)
    {
        // UpLevel holds the kind, not a price. UpPrice holds the profit or, for a stop, the
        // trailing step; DownLevel holds the loss or stop level and DownPrice its tolerance.
        return {o.CondType, o.UpLevel, o.UpPrice, o.DownLevel, o.DownPrice};
    }

    TOpenCloseInput in_;
};

TEST_F(OpenClosePage, KindsAndValuesByCloseType)
{
    // Exits given as prices have the kind of their points twin plus 10 (4 and 14, 1 and 11), and a
    // trailing step adds 5 to a stop (1 to 6, 11 to 16). No close type gives 0.
    const struct {
        int32_t type;
        int32_t trail;
        int32_t kind;
    } kinds[] = {{ccOcoPoints, 0, 4},    {ccProfitPoints, 0, 4}, {ccOcoPrice, 0, 14},
                 {ccProfitPrice, 0, 14}, {ccStopPoints, 0, 1},   {ccStopPoints, 5, 6},
                 {ccStopPrice, 0, 11},   {ccStopPrice, 5, 16},   {-1, 0, 0}};
    for (const auto& k : kinds)
        EXPECT_EQ(OpenCloseKind(k.type, k.trail), k.kind) << k.type << " trail " << k.trail;

    uint8_t requestType = 0;
    TAccOrder order = Build('B', &requestType);
    // With two decimals the texts scale by 100: profit 0.50 becomes 50, loss 0.30 becomes 30 and
    // tolerance 0.05 becomes 5.
    EXPECT_EQ(Values(order), (std::vector<int32_t>{8, 4, 50, 30, 5}));
    EXPECT_EQ(order.Price, 1000);
    EXPECT_EQ(order.StopType, 0);
    EXPECT_EQ(order.SchedTime, 0);
    EXPECT_EQ(requestType, kReqAddOrder);

    in_.closeType = ccProfitPoints;
    // in_ still holds loss 0.30 and tolerance 0.05 here, so the zeros show that the builder goes
    // by the close type and not by leftover text.
    EXPECT_EQ(Values(Build('B')), (std::vector<int32_t>{8, 4, 50, 0, 0})) << "a profit stop has no loss";
    StopType(ccStopPoints, "0.30", "0.10");
    // The step 0.10 turns kind 1 into 6 and takes the place of the profit, as 10.
    EXPECT_EQ(Values(Build('S')), (std::vector<int32_t>{8, 6, 10, 30, 5}));
    StopType(ccStopPrice, "9.70", nullptr);
    // In the price type the level is the price itself, 9.70 as 970, while the tolerance remains a
    // distance of 5.
    EXPECT_EQ(Values(Build('S')), (std::vector<int32_t>{8, 11, 0, 970, 5}));

    in_.inactive = true;
    in_.triggerOn = true;
    in_.triggerIndex = 1;
    in_.triggerPrice = "9.90";
    in_.closeTimeOn = true;
    in_.closeDate = {2026, 12, 16};
    in_.closeTime = {14, 35, 42};
    order = Build('B', &requestType);
    EXPECT_EQ(requestType, kReqAddInactive);
    EXPECT_EQ(order.StopType, 'D');
    EXPECT_EQ(order.StopPrice, 990);
    // The input time has 42 seconds, which the builder drops.
    EXPECT_EQ(order.SchedTime, MakeTime(2026, 12, 16, 14, 35, 0)) << "local time, seconds 0";
}

TEST_F(OpenClosePage, MarketOpensTheTicksPastTheOppositePrice)
{
    in_.openPriceEnabled = false;
    in_.openPrice = "";
    in_.marketEnabled = true;
    in_.marketTicks = "2";
    // The ask 10.10 plus two ticks of 0.05 is 10.20. The sell below starts from the bid 10.00 and
    // goes down to 9.90.
    EXPECT_EQ(Build('B').Price, 1020) << "the ask and two ticks";
    EXPECT_EQ(Build('S').Price, 990);

    TProduct& stock = *FindProduct(qm::test::Key("HK1"));
    // With the ask side emptied a buy has no opposite price to start from, so the build fails with
    // its own code and the send turns that into a popup with nothing queued.
    stock.AskPrice[0] = stock.AskPrice[1] = 0;
    stock.AskQty[0] = stock.AskQty[1] = 0;
    char account[16];
    TAccOrder order{};
    uint8_t requestType = 0;
    EXPECT_EQ(BuildOpenCloseOrder(in_, 'B', account, order, &requestType), kOpenCloseNoMarketPrice);
    EXPECT_EQ(SendOpenCloseOrder(TicketPrompt(), in_, 'B'), TTicketSend::Refused);
    EXPECT_EQ(prompts_.seen, OpenCloseSeen{"popup: Invalid price!"});
    EXPECT_EQ(GetMRListCount(), 0);
}

TEST_F(OpenClosePage, ChecksRefuseInTheirOrder)
{
    // Each case makes one edit to the valid ticket, so the single expected prompt also proves that
    // no earlier check objects and that checking stops at the first refusal.
    const struct {
        const char* name;
        void (*edit)(OpenClosePage&);
        const char* seen; // nullptr: accepted
    } cases[] = {
        {"OCO in points", [](OpenClosePage&) {}, nullptr},
        {"unknown product", [](OpenClosePage& t) { t.in_.typedCode = "NOPE"; }, "popup: Invalid product!"},
        {"trigger without a type",
         [](OpenClosePage& t) {
             t.in_.triggerOn = true;
             t.in_.triggerIndex = -1;
         },
         "popup: Invalid conditional type!"},
        {"open price no price", [](OpenClosePage& t) { t.in_.openPrice = "x"; }, "popup: Invalid price!"},
        {"profit 0 in points", [](OpenClosePage& t) { t.in_.profit = "0"; }, "popup: Invalid profit!"},
        {"profit 0 in points of a spread",
         [](OpenClosePage& t) {
             // The other fields are changed to suit this product, which leaves the zero profit as
             // the only questionable value.
             t.in_.typedCode = t.in_.curProdCode = "SPR";
             t.in_.openPrice = "1.00";
             t.in_.profit = "0";
             t.in_.loss = "0.05";
             t.in_.lossTol = "0";
             t.in_.qty = "1";
         },
         nullptr},
        {"loss no price", [](OpenClosePage& t) { t.in_.loss = "abc"; }, "popup: Invalid loss!"},
        {"empty loss tolerance", [](OpenClosePage& t) { t.in_.lossTol = ""; },
         "popup: Invalid loss tolerance!"},
        {"OCO in prices, buy, profit below the open",
         [](OpenClosePage& t) {
             // A bought position gains upwards, so a profit price of 9.90 under the open price
             // 10.00 is refused before the loss is looked at.
             t.in_.closeType = ccOcoPrice;
             t.in_.sideIndex = 0;
             t.in_.profit = "9.90";
             t.in_.loss = "9.50";
         },
         "popup: Invalid profit!"},
        {"OCO in prices, sell, profit below the open",
         [](OpenClosePage& t) {
             // The mirror case: a sold position gains downwards, so profit 9.90 and loss 10.30 lie
             // on the right sides of 10.00.
             t.in_.closeType = ccOcoPrice;
             t.in_.sideIndex = 1;
             t.in_.profit = "9.90";
             t.in_.loss = "10.30";
         },
         nullptr},
        {"stop in prices without a side", [](OpenClosePage& t) { t.StopType(ccStopPrice, "9.70", nullptr); },
         "popup: Select Buy or Sell first!"},
        {"stop in prices, buy, stop above the open",
         [](OpenClosePage& t) {
             // A buy loses downwards, so its stop must lie below 10.00, and 10.20 does not.
             t.StopType(ccStopPrice, "10.20", nullptr);
             t.in_.sideIndex = 0;
         },
         "popup: Invalid loss!"},
        {"trailing step 0", [](OpenClosePage& t) { t.StopType(ccStopPoints, "0.30", "0"); },
         "popup: Invalid trailing stop step size!"},
        {"no close type", [](OpenClosePage& t) { t.in_.closeType = -1; }, ""},
        {"market ticks not a number",
         [](OpenClosePage& t) {
             t.in_.marketEnabled = true;
             t.in_.marketTicks = "1.5";
         },
         "popup: Invalid market tolerance!"},
        {"quantity 0", [](OpenClosePage& t) { t.in_.qty = "0"; }, "popup: Invalid quantity!"},
        {"quantity 1000000000", [](OpenClosePage& t) { t.in_.qty = "1000000000"; },
         "popup: Invalid quantity!"},
    };
    for (const auto& c : cases) {
        // The ticket is restored after each case, otherwise one edit would leak into the next.
        const TOpenCloseInput kept = in_;
        c.edit(*this);
        prompts_.seen.clear();
        // Three outcomes are coded in seen: null means accepted, an empty text means refused
        // without a prompt, and other text is the one prompt expected.
        const bool empty = c.seen != nullptr && *c.seen == 0;
        EXPECT_EQ(CheckOpenCloseOrder(TicketPrompt(), in_), c.seen == nullptr) << c.name;
        EXPECT_EQ(prompts_.seen, c.seen && !empty ? OpenCloseSeen{c.seen} : OpenCloseSeen{}) << c.name;
        in_ = kept;
    }
}

TEST_F(OpenClosePage, AReachedTriggerIsAskedAndNoSendsNothing)
{
    in_.triggerOn = true;
    in_.triggerIndex = 0;
    // The last price 10.20 is already above an up trigger at 10.00, so the question is due, and
    // the prepared No must keep the queue empty.
    in_.triggerPrice = "10.00";
    prompts_.answers = {false};
    EXPECT_EQ(SendOpenCloseOrder(TicketPrompt(), in_, 'B'), TTicketSend::Refused);
    EXPECT_EQ(prompts_.seen, OpenCloseSeen{"ask: Conditional Order may be triggered immediately! Continue?"});
    EXPECT_EQ(GetMRListCount(), 0);

    prompts_.seen.clear();
    // An up trigger at 10.50 is still above the last price 10.20, so the order goes out unasked,
    // as an inactive add of 100 at 1000.
    in_.triggerPrice = "10.50";
    in_.inactive = true;
    EXPECT_EQ(SendOpenCloseOrder(TicketPrompt(), in_, 'B'), TTicketSend::Sent) << "not reached: no question";
    EXPECT_TRUE(prompts_.seen.empty()) << testing::PrintToString(prompts_.seen);
    EXPECT_EQ(qm::test::TakeQueue(), (std::vector<qm::test::Queued>{{kReqAddInactive, 0, 100, 1000, 0}}));
}

} // namespace
