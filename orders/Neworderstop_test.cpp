// The Advance Order ticket's stop page: the stop and limit of a position by
// mode and side with the money they stand for, the value label, the checks
// in their order and the stop order's fields.
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "orders/Neworderstop.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using StopSeen = std::vector<std::string>;

// The figures a test gives the ticket, or none at all.
class StopPositions : public TTicketPositionHost {
  public:
    // With writes off the outputs are left alone, so whatever the caller put in them before the
    // call is what it reads afterwards.
    void Figures(const char*, int32_t* netQty, double* avgPrice) override
    {
        if (!writes)
            return;
        *netQty = netQty_;
        *avgPrice = avg;
    }
    bool writes = true;
    int32_t netQty_ = 0;
    double avg = kNoAveragePrice;
};

// A future FUT of 1 decimal quoted 100.0 / 100.5 (last 100.2) and the
// stock HK1 (2 decimals, contract size 1) quoted 10.00 / 10.10.
class StopPage : public qm::test::OrderCheckTest {
  public:
    // The base fixture is set up first, then the products, then the position source. The input
    // left here is an acceptable buy stop on the future in price mode, so each test edits only
    // what it is about.
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        TProduct future = qm::test::MakeProduct("FUT", 1, 5);
        future.ProductType = 1;
        future.ContractSize = 50;
        // Prices are whole numbers scaled by the product's decimals: with 1 decimal, 1000 stands
        // for 100.0 and 1005 for 100.5.
        future.BidPrice[0] = 1000;
        future.AskPrice[0] = 1005;
        future.BidQty[0] = future.AskQty[0] = 3;
        // The last price lies between bid and ask and differs from both, so the trailing order's
        // reference of 1002 can only have come from here.
        future.TradePrice[0] = 1002;
        Add(future);
        AddStock("HK1", 100);
        positionToken_ = TicketPositionHost.Install(positions_);
        in_.accNo = "ACC1";
        in_.curProdCode = "FUT";
        in_.level = "100.0";
        in_.tolerance = "0.5";
        in_.sideIndex = 0;
        in_.qty = "1";
    }
    void TearDown() override
    {
        // The position source is given back before the base fixture is torn down, the reverse of
        // the order in SetUp.
        positionToken_.Release();
        OrderCheckTest::TearDown();
    }
    // A negative quantity is a short position. The average is a plain decimal price, not a scaled
    // one: 10.0 here compares with a scaled 1000 on the stock.
    void Hold(int32_t netQty, double avg)
    {
        positions_.netQty_ = netQty;
        positions_.avg = avg;
    }
    // The stock page as the window fills it for a long position.
    void OnStock(const char* level, const char* tolerance, const char* qty)
    {
        in_.curProdCode = "HK1";
        in_.level = level;
        in_.tolerance = tolerance;
        in_.qty = qty;
        // The side comes from the label, which reads the position and the fields set above, so
        // Hold must be called first and this line must stay last. A label side other than 'B'
        // selects Sell.
        in_.sideIndex = StopLabel(in_).side == 'B' ? 0 : 1;
    }
    static TMarketPrompts Prompts()
    {
        // The two prompts differ so that a test can tell them apart: a refusal in the box is
        // recorded as "error: ", one in the popup as "popup: ".
        return {.box = {.caption = "Advance Order - FUT", .refusalAsPopup = false}, .popup = TicketPrompt()};
    }
    TAccOrder Build()
    {
        char account[16];
        TAccOrder order{};
        EXPECT_EQ(BuildStopOrder(in_, account, order), 0);
        return order;
    }

    // These members are public because the case lambdas reach them through a StopPage reference,
    // which a test class derived from it could not do with protected members.
    StopPositions positions_;
    qm::SeamToken positionToken_;
    TStopOrderInput in_;
};

// Worked for the long price row: 1000 held at 10.00 with a stop of 9.50 loses 0.50 each, so -500;
// the limit lies 0.10 further down at 9.40 and makes it -600. A short position mirrors this, with
// stop and limit above the average.
TEST_F(StopPage, PositionStopsByModeAndSide)
{
    // A copy, so that clearing the contract size below does not touch the product in the store.
    TProduct stock = *FindProduct(qm::test::Key("HK1"));
    TProduct noSize = stock;
    noSize.ContractSize = 0;
    // The three modes reach the same long stop by different ways: 9.50 as a price, 0.50 as a
    // distance below 10.00, and 500 of money, which over 1000 held is again 0.50. An empty
    // tolerance puts the limit on the stop.
    const struct {
        const char* name;
        // The rows refer to the two local products above instead of copying them, so those must
        // outlive the table.
        const TProduct& product;
        TTicketPosition position;
        int32_t mode;
        const char* level;
        const char* tolerance;
        int result;
        // Money is 64 bits wide: 100000000 held with a loss of 50.00 each gives -5000000000,
        // beyond what an int32_t can hold.
        TStopValues values;
    } cases[] = {
        {"long, price",
         stock,
         {1000, 10.0},
         kStopModePrice,
         "9.50",
         "0.10",
         kStopValuesDone,
         {'S', 950, 940, -500, -600}},
        {"long, ticks",
         stock,
         {1000, 10.0},
         kStopModeTicks,
         "0.50",
         "",
         kStopValuesDone,
         {'S', 950, 950, -500, -500}},
        {"long, value",
         stock,
         {1000, 10.0},
         kStopModeValue,
         "500",
         "0.10",
         kStopValuesDone,
         {'S', 950, 940, -500, -600}},
        {"short, price",
         stock,
         {-500, 10.0},
         kStopModePrice,
         "10.40",
         "0.10",
         kStopValuesDone,
         {'B', 1040, 1050, -200, -250}},
        {"short, ticks",
         stock,
         {-500, 10.0},
         kStopModeTicks,
         "0.40",
         "0",
         kStopValuesDone,
         {'B', 1040, 1040, -200, -200}},
        {"money beyond 32 bits",
         stock,
         {100000000, 100.0},
         kStopModePrice,
         "50.00",
         "",
         kStopValuesDone,
         {'S', 5000, 5000, -5000000000, -5000000000}},
        {"no position", stock, {0, 10.0}, kStopModePrice, "9.50", "", kStopNoPosition, {}},
        {"no average", stock, {1000, kNoAveragePrice}, kStopModePrice, "9.50", "", kStopNoValue, {}},
        {"level no price", stock, {1000, 10.0}, kStopModePrice, "x", "", kStopNoValue, {}},
        {"value without a contract size", noSize, {1000, 10.0}, kStopModeValue, "500", "", kStopNoValue, {}},
    };
    for (const auto& c : cases) {
        TStopValues values;
        ASSERT_EQ(ComputeStopValues(c.product, c.position, c.mode, c.level, c.tolerance, &values), c.result)
            << c.name;
        // Rows that end without a result leave their expected values empty, and only the return
        // code is checked for them.
        if (c.result != kStopValuesDone)
            continue;
        EXPECT_EQ(values.side, c.values.side) << c.name;
        EXPECT_EQ(values.stop, c.values.stop) << c.name;
        EXPECT_EQ(values.limit, c.values.limit) << c.name;
        EXPECT_EQ(values.moneyAtStop, c.values.moneyAtStop) << c.name;
        EXPECT_EQ(values.moneyAtLimit, c.values.moneyAtLimit) << c.name;
    }
}

TEST_F(StopPage, LabelShowsStopAndLimitWithMoneyForAPosition)
{
    // The most loss is the limit, on the losing side of the stop: 100.0 plus 0.5 for a buy, 100.0
    // less 0.5 for a sell. The future's label has no money in brackets; the stock's below does.
    TStopLabel label = StopLabel(in_);
    EXPECT_EQ(label.text, "Stop Loss: 100.0\nMost Loss: 100.5");
    EXPECT_EQ(label.side, 'B');
    in_.sideIndex = 1;
    EXPECT_EQ(StopLabel(in_).text, "Stop Loss: 100.0\nMost Loss: 99.5");
    in_.sideIndex = -1;
    label = StopLabel(in_);
    EXPECT_EQ(label.side, 0) << "no side: the plain confirm button";

    Hold(1000, 10.0);
    OnStock("9.50", "0.10", "");
    label = StopLabel(in_);
    EXPECT_EQ(label.text, "Stop Loss: 9.50($-500)\nMost Loss: 9.40($-600)");
    EXPECT_EQ(label.side, 'S');
    EXPECT_EQ(label.positionQty, 1000);
    Hold(0, 0);
    EXPECT_EQ(StopLabel(in_).text, "No position to close!");
    positions_.writes = false;
    EXPECT_EQ(StopLabel(in_).text, "No position to close!") << "a source that writes nothing: no position";
    positions_.writes = true;
    // The average is a usable 10.0 here, so the quantity mark alone has to make this read as no
    // position.
    Hold(kNoPositionFigures, 10.0);
    EXPECT_EQ(StopLabel(in_).text, "No position to close!") << "the no-figures mark: no position";
    // Clearing the account comes last, because the logged-out text takes the place of the
    // position's message as well.
    std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
    EXPECT_EQ(StopLabel(in_).text, "NOT LOGGED IN");
}

TEST_F(StopPage, ChecksRefuseInTheirOrder)
{
    // Short 500, so the stock rows buy back: a quantity of 500 closes it all and is accepted, 501
    // is one too many.
    Hold(-500, 10.0);
    const struct {
        const char* name;
        void (*edit)(StopPage&);
        const char* seen; // nullptr: accepted
    } cases[] = {
        {"a buy stop", [](StopPage&) {}, nullptr},
        {"unknown product", [](StopPage& t) { t.in_.curProdCode = "NOPE"; }, "error: Invalid product!"},
        {"level no price", [](StopPage& t) { t.in_.level = "x"; }, "popup: Invalid trigger level!"},
        {"tolerance no price", [](StopPage& t) { t.in_.tolerance = ""; }, "popup: Invalid stop tolerance!"},
        {"no side", [](StopPage& t) { t.in_.sideIndex = -1; }, "popup: Select Buy or Sell first!"},
        {"quantity 0", [](StopPage& t) { t.in_.qty = "0"; }, "popup: Invalid quantity!"},
        {"trail step 0",
         [](StopPage& t) {
             t.in_.trailEnabled = true;
             t.in_.trailStep = "0";
         },
         "popup: Invalid trailing stop step size!"},
        {"closing the short position", [](StopPage& t) { t.OnStock("10.40", "0.10", "500"); }, nullptr},
        {"more than the position", [](StopPage& t) { t.OnStock("10.40", "0.10", "501"); },
         "popup: Invalid quantity!"},
        {"no position",
         [](StopPage& t) {
             // The position goes only after OnStock has taken the side from it, so the missing
             // position is the one thing wrong.
             t.OnStock("10.40", "0.10", "100");
             t.Hold(0, 0);
         },
         "popup: No position to close!"},
    };
    for (const auto& c : cases) {
        // Each edit works on the fixture itself, so the input is saved here and put back with the
        // position at the end of the loop; otherwise one row's fault would spill into the next.
        const TStopOrderInput kept = in_;
        c.edit(*this);
        prompts_.seen.clear();
        EXPECT_EQ(CheckStopOrder(Prompts(), in_), c.seen == nullptr) << c.name;
        // The whole list is compared, so a check that went on after its first refusal and showed a
        // second one would fail.
        EXPECT_EQ(prompts_.seen, c.seen ? StopSeen{c.seen} : StopSeen{}) << c.name;
        in_ = kept;
        Hold(-500, 10.0);
    }
}

TEST_F(StopPage, OrderFieldsByKindValidityAndTrail)
{
    // The tolerance of 0.5 is 5 at 1 decimal, so a buy stop of 1000 gets the limit 1005.
    TAccOrder order = Build();
    EXPECT_EQ(order.BuySell, 'B');
    EXPECT_EQ(order.StopPrice, 1000);
    EXPECT_EQ(order.Price, 1005);
    EXPECT_EQ(order.CondType, 1);
    EXPECT_EQ(order.StopType, 'L');
    EXPECT_EQ(order.OrderType, 0);

    in_.validIndex = 1;
    in_.stopMarket = true;
    order = Build();
    EXPECT_EQ(order.ValidType, 0) << "without right 130 the validity stays Today";
    EXPECT_EQ(order.Price, 1005);
    // The same input is built again, so the right alone makes the difference: validity item 1
    // becomes type 3, and the market order carries no limit price. The right stays on for the
    // builds below.
    SetRight(Right::StopMarket, true);
    order = Build();
    EXPECT_EQ(order.ValidType, 3);
    EXPECT_EQ(order.Price, 0);
    EXPECT_EQ(order.OrderType, kOrderTypeMarket);
    in_.validIndex = 2;
    in_.specDate = 1767196800;
    EXPECT_EQ(Build().SpecTime, 1767196800);

    // Stop market is switched off again before the trail is tried. The step of 1.0 is 10 at 1
    // decimal.
    in_.stopMarket = false;
    in_.trailEnabled = true;
    in_.trailStep = "1.0";
    order = Build();
    EXPECT_EQ(order.CondType, 6);
    EXPECT_EQ((std::vector<int32_t>{order.UpLevel, order.UpPrice, order.DownLevel, order.DownPrice}),
              (std::vector<int32_t>{1002, 1000, 10, 0}))
        << "buy: reference (the last price), stop, step";
    // Turning the side swaps the pairs: a sell has the step in the Up fields and the reference and
    // stop in the Down fields.
    in_.sideIndex = 1;
    order = Build();
    EXPECT_EQ((std::vector<int32_t>{order.UpLevel, order.UpPrice, order.DownLevel, order.DownPrice}),
              (std::vector<int32_t>{10, 0, 1002, 1000}))
        << "sell: step, reference, stop";

    // The position must be in place before OnStock. With the trail off, the long position gives a
    // plain sell: stop 950, less the tolerance of 10, is 940.
    Hold(1000, 10.0);
    OnStock("9.50", "0.10", "1000");
    in_.trailEnabled = false;
    order = Build();
    EXPECT_EQ(order.BuySell, 'S') << "a position closes on its own side";
    EXPECT_EQ(order.StopPrice, 950);
    EXPECT_EQ(order.Price, 940);
}

} // namespace
