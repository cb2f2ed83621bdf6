// The trading panel's order line: its controls by product, tab, order kind
// and rights, and the hit and join prices from the typed tick counts.
#include "orders/Sinicismorder.h"

#include "orders/Newordermarket.h"
#include "orders/Ordertestkit.h"

#include "core/Rights.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

namespace {

// Fields a case leaves out keep their defaults: no product, no rights, validity 0. The
// initializers must name the fields in the order TSiniOrderState declares them.
TEST(SiniOrderLine, ControlsFollowTheProductTheOrderKindAndTheRights)
{
    struct Case {
        const char* name;
        TSiniOrderState state;
        // stop, validity, date, stop tick, auction, market, market shown, price, stop list
        std::array<bool, 9> on;
        TextId priceText;
    };
    // The stop market row shows how the rules chain: the stop stays on with validity 0, index 3
    // and the right make it a stop market, and that shuts the price box and puts the Market text
    // in it. The same stop shuts auction and market, while the right keeps the validity list open.
    const Case cases[] = {
        {"no product: all shut",
         {},
         {false, false, false, false, false, false, false, false, false},
         txt::NoText},
        {"plain limit",
         {.product = true},
         {false, true, false, true, true, true, false, true, false},
         txt::NoText},
        {"auction shuts price, validity, stop and market",
         {.product = true, .auction = true, .marketOrderRight = true},
         {false, false, false, false, true, false, true, false, false},
         txt::Auction},
        {"market shuts price, validity, stop and auction",
         {.product = true, .market = true, .marketOrderRight = true},
         {false, false, false, false, false, true, true, false, false},
         txt::MarketOrder},
        {"a stop shuts validity, auction and market without the stop market right",
         {.product = true, .stop = true},
         {true, false, false, true, false, false, false, true, true},
         txt::NoText},
        {"with the right a stop keeps the validity",
         {.product = true, .stop = true, .stopMarketRight = true},
         {true, true, false, true, false, false, true, true, true},
         txt::NoText},
        {"stop market shows Market in the price",
         {.product = true, .stop = true, .stopIndex = 3, .stopMarketRight = true},
         {true, true, false, true, false, false, true, false, true},
         txt::MarketOrder},
        {"stop index 3 without the right is a stop limit",
         {.product = true, .stop = true, .stopIndex = 3},
         {true, false, false, true, false, false, false, true, true},
         txt::NoText},
        {"FaK unticks the stop",
         {.product = true, .stop = true, .validity = 1},
         {false, true, false, false, false, false, false, true, false},
         txt::NoText},
        {"a date validity opens the picker; only the right keeps the stop tick",
         {.product = true, .validity = 4, .stopMarketRight = true},
         {false, true, true, true, false, false, true, true, false},
         txt::NoText},
        {"GTC without the stop market right offers no stop",
         {.product = true, .validity = 3},
         {false, true, false, false, false, false, false, true, false},
         txt::NoText},
    };
    for (const Case& c : cases) {
        const TSiniOrderControls got = SiniOrderControlsFor(c.state);
        // The values must stand in the order of `on`. The extra parentheses keep the commas inside
        // the braces from splitting the macro's arguments.
        EXPECT_EQ((std::array{got.stop, got.validity, got.specDate, got.stopTick, got.auction, got.market,
                              got.marketShown, got.price, got.stopList}),
                  c.on)
            << c.name;
        // The text is compared apart from the flags, since a shut price box alone does not tell
        // which text it shows.
        EXPECT_EQ(got.priceText, c.priceText) << c.name;
    }
}

TEST(SiniOrderLine, AChosenSideHidesTheOtherButtonAndTheRightsShowTheirBoxes)
{
    struct Case {
        char side;
        std::array<bool, 4> shown; // buy, sell, esc buy, esc sell
    };
    // Side 0 means no side is chosen, and then nothing is hidden.
    for (const Case& c : {Case{0, {true, true, true, true}}, Case{'B', {true, false, false, true}},
                          Case{'S', {false, true, true, false}}}) {
        const TSiniOrderControls got = SiniOrderControlsFor({.product = true, .selSide = c.side});
        EXPECT_EQ((std::array{got.buyShown, got.sellShown, got.escBuyShown, got.escSellShown}), c.shown)
            << c.side;
    }
    // A product alone must not open what hangs on a right, the tab or the futures mode.
    const TSiniOrderControls plain = SiniOrderControlsFor({.product = true});
    EXPECT_FALSE(plain.tPlus1Shown || plain.reverseShown || plain.inactiveShown || plain.accountPanel);
    // All of these are switched on together because none of them shuts another.
    const TSiniOrderControls all = SiniOrderControlsFor({.product = true,
                                                         .normalTab = true,
                                                         .productLocked = true,
                                                         .accountPanelRight = true,
                                                         .tPlus1Right = true,
                                                         .futuresMode = true});
    EXPECT_TRUE(all.tPlus1Shown && all.reverseShown && all.inactiveShown && all.accountPanel &&
                all.productReadOnly);
    // There is no product in this state, so the picker is shown but not enabled: showing it
    // follows the validity alone.
    EXPECT_TRUE(SiniOrderControlsFor({.validity = 4}).specDateShown) << "the picker shows for a date";
}

TEST(SiniOrderLine, HitAndJoinPricesReadTheirTickBoxes)
{
    TProduct future = qm::test::MakeProduct("FUT", 1, 5);
    future.ProductType = 1;
    // Bid and ask differ by one tick of 5, so a price taken from the wrong side of the book shows
    // up in the results.
    future.BidPrice[0] = 1000;
    future.BidQty[0] = 3;
    future.AskPrice[0] = 1005;
    future.AskQty[0] = 4;
    struct Case {
        const char* ticks;
        char side;
        int32_t kind;
        bool priced;
        int32_t price;
    };
    // A hit starts from the other side of the book and a join from its own, and join ticks lead
    // away from the market. A join buy with -1 goes from the bid 1000 up to 1005; a join sell with
    // 2 goes from the ask 1005 up to 1015.
    const Case cases[] = {
        {"0", 'B', kMarketHit, true, 1005},   {"0", 'S', kMarketHit, true, 1000},
        {"-1", 'B', kMarketJoin, true, 1005}, {"2", 'S', kMarketJoin, true, 1015},
        {"", 'B', kMarketHit, false, 0},      {"1x", 'B', kMarketHit, false, 0},
        {" 1", 'B', kMarketHit, false, 0},
    };
    for (const Case& c : cases) {
        int32_t price = 0;
        EXPECT_EQ(SiniHitJoinPrice(future, c.side, c.kind, c.ticks, &price), c.priced)
            << '"' << c.ticks << '"';
        // The price is compared only after a success; the 0 in the failing rows is a filler.
        if (c.priced) {
            EXPECT_EQ(price, c.price) << c.ticks << " " << c.side;
        }
    }
    // No bid or ask is set on this product. The tick text "0" is valid, so the failure has to come
    // from the book and not from reading the text.
    TProduct empty = qm::test::MakeProduct("NONE", 1, 5);
    int32_t price = 0;
    EXPECT_FALSE(SiniHitJoinPrice(empty, 'B', kMarketHit, "0", &price)) << "an empty book has no price";
}

// The normal tab's send: its checks in order, each told in a box of the
// panel's caption, and the order the entry forms' builder makes of it.
class SiniNormalTab : public qm::test::OrderCheckTest {
  protected:
    // Leaves in_ as an order that passes the checks: the logged in account, a known product, a
    // readable price and two board lots of 100. Each test then changes only what it is about.
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        AddStock("HK1", 100);
        in_.accNo = "ACC1";
        in_.prodCode = "HK1";
        in_.validityEnabled = true;
        in_.price = {true, "10.00"};
        in_.qty = "200";
    }
    const TCheckPrompt prompt_{.caption = "Simple Style Enter Order", .refusalAsPopup = false};
    // The starting order; the table tests edit a copy of it, the others change it in place.
    TSiniOrderInput in_;
};

// Each row spoils one field of a passing order, so the box that appears belongs to that field. The
// recorder marks refusals with "error: " and questions with "ask: ".
TEST_F(SiniNormalTab, ChecksComeInTheirOrder)
{
    using Edit = void (*)(TSiniOrderInput&);
    // The edits capture nothing, which lets them convert to plain function pointers. The ten digit
    // quantity, 1000000000, would still fit in 32 bits, so its refusal is a rule of the check and
    // not an overflow.
    const struct {
        const char* name;
        Edit edit;
        const char* said; // the first box, or none
        bool passes;
    } cases[] = {
        {"a plain order", [](TSiniOrderInput&) {}, nullptr, true},
        {"another account", [](TSiniOrderInput& in) { in.accNo = "ACC2"; }, "error: Change account first!",
         false},
        {"unknown product", [](TSiniOrderInput& in) { in.prodCode = "NOPE"; }, "error: Invalid product!",
         false},
        {"validity out of range", [](TSiniOrderInput& in) { in.validity = 5; }, "error: Invalid validity!",
         false},
        {"a shut validity list is not checked",
         [](TSiniOrderInput& in) {
             // The value refused in the row above; only the enabled flag makes the difference.
             in.validity = 5;
             in.validityEnabled = false;
         },
         nullptr, true},
        {"price text", [](TSiniOrderInput& in) { in.price.text = "10.0x"; }, "error: Invalid price!", false},
        {"a shut price box is not read",
         [](TSiniOrderInput& in) {
             // "AO" is not a price, so this row would be refused if the text were read.
             in.price = {false, "AO"};
         },
         nullptr, true},
        {"quantity 0", [](TSiniOrderInput& in) { in.qty = "0"; }, "error: Invalid quantity!", false},
        {"quantity of ten digits", [](TSiniOrderInput& in) { in.qty = "1000000000"; },
         "error: Invalid quantity!", false},
        {"off the board lot passes", [](TSiniOrderInput& in) { in.qty = "150"; }, nullptr, true},
    };
    for (const auto& c : cases) {
        // A fresh copy keeps one row's edit from reaching the next.
        TSiniOrderInput in = in_;
        c.edit(in);
        // The recorder keeps adding to its list, so boxes of the row before must go first.
        prompts_.seen.clear();
        EXPECT_EQ(CheckSiniOrderInputs(prompt_, in), c.passes) << c.name;
        // The whole list is compared, so a second, unexpected box fails the row too.
        EXPECT_EQ(prompts_.seen, c.said ? std::vector<std::string>{c.said} : std::vector<std::string>{})
            << c.name;
    }
    TProduct& quiet = AddStock("HK2", 100);
    // The product is known but has no price on either side, which leads to a question instead of a
    // refusal.
    quiet.BidPrice[0] = quiet.AskPrice[0] = 0;
    quiet.BidQty[0] = quiet.AskQty[0] = 0;
    in_.prodCode = "HK2";
    prompts_.seen.clear();
    // The scripted reply to the question: No.
    prompts_.answers = {false};
    EXPECT_FALSE(CheckSiniOrderInputs(prompt_, in_)) << "no market price: a No stops";
    EXPECT_EQ(prompts_.seen, std::vector<std::string>{"ask: No market price! Continue?"});

    // Back to the product that passes, so the account is the only thing left to refuse.
    in_.prodCode = "HK1";
    // Zero bytes make the logged in account an empty string. This comes last because the account
    // check runs first and would hide every later one.
    std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
    prompts_.seen.clear();
    EXPECT_FALSE(CheckSiniOrderInputs(prompt_, in_));
    EXPECT_EQ(prompts_.seen, std::vector<std::string>{"error: Account not logged in!"});
}

TEST_F(SiniNormalTab, DeviationAndLimitsAskAndANoStops)
{
    // The 0.1 comes back in the question as 10.00%, and the 2 as a limit of 200, two lots of 100.
    ASSERT_EQ(ProdDevList->Append(MakeProdDev("HKSTK", 0, 0, 0.1, 0, 2)), 0);
    in_.price.text = "8.00";
    prompts_.answers = {false};
    EXPECT_FALSE(CheckSiniOrderInputs(prompt_, in_));
    // Must hold before the first box is read below, so it ends the test on failure.
    ASSERT_EQ(prompts_.seen.size(), 1u);
    // Finding the text at position 0 is a starts-with test; the rest of the message may vary.
    EXPECT_EQ(prompts_.seen[0].rfind("ask: Price: Below price deviation of 10.00%", 0), 0u)
        << prompts_.seen[0];

    // The price goes back inside the deviation, otherwise its question would come first and the
    // quantity would not be reached.
    in_.price.text = "10.00";
    in_.qty = "300";
    prompts_.seen.clear();
    prompts_.answers = {false};
    EXPECT_FALSE(CheckSiniOrderInputs(prompt_, in_));
    EXPECT_EQ(prompts_.seen, std::vector<std::string>{"ask: Over your quantity limit of 200! Continue?"});
}

TEST_F(SiniNormalTab, TheBuiltOrderCarriesTheTabsChoices)
{
    // Needed for the stop market row, and switched off again after the table so the odd lot part
    // runs without it.
    SetRight(Right::StopMarket, true);
    struct Expect {
        int32_t price, stopPrice;
        char orderType, condType, stopType, validType;
    };
    using Edit = void (*)(TSiniOrderInput&);
    // Prices are whole numbers with two decimals, so "10.00" is 1000 and "10.20" is 1020. Auction,
    // market and stop market rows keep "10.00" in the price box, yet the built order must carry
    // INT_MAX or 0 in its place.
    const struct {
        const char* name;
        Edit edit;
        Expect e;
    } cases[] = {
        {"limit", [](TSiniOrderInput&) {}, {1000, 0, 0, 0, 0, 0}},
        {"auction", [](TSiniOrderInput& in) { in.auction = true; }, {INT_MAX, 0, 2, 0, 0, 0}},
        {"market", [](TSiniOrderInput& in) { in.market = true; }, {0, 0, 6, 0, 0, 0}},
        {"up trigger",
         [](TSiniOrderInput& in) {
             in.stop = true;
             in.stopIndex = 1;
             in.stopPrice = "10.20";
         },
         {1000, 1020, 0, 1, 'U', 0}},
        {"stop market",
         [](TSiniOrderInput& in) {
             // The stop market shares its order type with the plain market row and adds the stop
             // fields: 9.80 becomes 980, with 'L' as the stop type.
             in.stop = true;
             in.stopIndex = 3;
             in.stopPrice = "9.80";
         },
         {0, 980, 6, 1, 'L', 0}},
        {"FaK", [](TSiniOrderInput& in) { in.validity = 1; }, {1000, 0, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        TSiniOrderInput in = in_;
        c.edit(in);
        char account[16];
        // Zeroed for each row, so a field the builder leaves alone reads as 0.
        TAccOrder order{};
        bool inactive = false;
        // Ends the test when no order is built, as the fields below would mean nothing.
        ASSERT_EQ(BuildOrder(prompt_, SiniEntryValues(in), 'B', true, account, order, &inactive), 0)
            << c.name;
        // std::array takes one element type, so the int prices and the char codes are compared
        // separately.
        EXPECT_EQ((std::array{order.Price, order.StopPrice}), (std::array{c.e.price, c.e.stopPrice}))
            << c.name;
        EXPECT_EQ((std::array{order.OrderType, order.CondType, order.StopType, order.ValidType}),
                  (std::array{c.e.orderType, c.e.condType, c.e.stopType, c.e.validType}))
            << c.name;
        EXPECT_EQ(order.Ref[0], 0) << "the panel sends no reference";
    }
    SetRight(Right::StopMarket, false);

    // Off the board lot a plain day buy goes out as an odd lot; with FaK it stays a limit.
    MachineOptions.AutoOddLotOrder = true;
    SetRight(Right::OddLotBuy, true);
    // One and a half lots of 100.
    in_.qty = "150";
    char account[16];
    // The three builds below share this order, so the 0 expected after the FaK build also shows
    // that the odd lot type does not linger.
    TAccOrder order{};
    bool inactive = false;
    ASSERT_EQ(BuildOrder(prompt_, SiniEntryValues(in_), 'B', true, account, order, &inactive), 0);
    EXPECT_EQ(order.OrderType, kOrderTypeOddLot);
    in_.validity = 1;
    ASSERT_EQ(BuildOrder(prompt_, SiniEntryValues(in_), 'B', true, account, order, &inactive), 0);
    EXPECT_EQ(order.OrderType, 0);
    // The right is put back before the sell, which does not need it.
    SetRight(Right::OddLotBuy, false);

    in_.inactive = true;
    in_.tPlus1 = true;
    // Undoes the FaK of the build before, leaving a day order.
    in_.validity = 0;
    ASSERT_EQ(BuildOrder(prompt_, SiniEntryValues(in_), 'S', true, account, order, &inactive), 0);
    // The inactive choice comes back through its own argument, while T+1 is a bit in the order's
    // flags.
    EXPECT_TRUE(inactive);
    // Masked, so other flag bits do not matter.
    EXPECT_EQ(order.Flags & kOrderFlagTPlus1, kOrderFlagTPlus1);
}

} // namespace
