/*
 * Tests the stepping of price, quantity and integer texts in the order edits, and the checks that
 * refuse an order or question the user about it. The shared fixture supplies the product,
 * deviation and account data. A test scripts the user's replies in prompts_.answers and reads back
 * prompts_.seen, where questions appear as "ask: ..." and refusals as "popup: ...", in the order
 * they came. An empty answer queue counts as Yes, so a case can show a question, script no answer
 * and still pass. The tables run many cases in one fixture, so seen must be cleared before each
 * case that compares it.
 */
#include "orders/Orderchecks.h"

#include "core/Clock.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qm::test::Key;
using qm::test::MakeProduct;
using Seen = std::vector<std::string>;

// Gives these tests their own suite name; the set-up and helpers come from the shared fixture.
class OrderChecks : public qm::test::OrderCheckTest {};

// A price off the tick moves to the neighbouring multiple, not a whole tick from where it stood:
// with a tick of 0.05, 10.03 goes up to 10.05 and down to 10.00. Empty text is filled with a
// starting price and not stepped from it: the base when it is not 0 (1234 gives 12.34), else the
// default price of the direction's side. Text that is no price, or an unknown product, leaves the
// edit as it was.
TEST_F(OrderChecks, PriceStepsFollowTheTickAndTheBands)
{
    AddStock("HK1");
    TProduct hk = MakeProduct("0700.HK", 3, 0);
    // With this table the step depends on the price: 0.010 up from 9.990, but 0.020 up from
    // 10.000. Prices are integers with the product's three implied decimals, so 9990 below is
    // 9.990.
    hk.TickTableId[0] = '0', hk.TickTableId[1] = '1';
    hk.BidPrice[0] = 9990;
    hk.AskPrice[0] = 10000;
    Add(hk);
    struct Case {
        const char* code;
        const char* text;
        int32_t direction;
        int32_t base;
        const char* expected;
    };
    const Case cases[] = {
        {"HK1", "10.03", kStepUp, 0, "10.05"},
        {"HK1", "10.03", kStepDown, 0, "10.00"},
        {"HK1", "10.05", kStepDown, 0, "10.00"},
        {"HK1", "", kStepUp, 0, "10.00"},   // the default buy price
        {"HK1", "", kStepDown, 0, "10.10"}, // the default sell price
        {"HK1", "", kStepUp, 1234, "12.34"},
        {"HK1", "1O.00", kStepUp, 0, "1O.00"}, // not a price: left alone
        {"0700.HK", "9.990", kStepUp, 0, "10.000"},
        {"0700.HK", "10.000", kStepUp, 0, "10.020"}, // the band above 10 steps by 0.02
        {"0700.HK", "10.000", kStepDown, 0, "9.990"},
        {"0700.HK", "10.010", kStepDown, 0, "10.000"}, // off the tick: the multiple below
        {"NONE", "1.00", kStepUp, 0, "1.00"},
    };
    for (const Case& c : cases) {
        // The step functions rewrite the string in place, so each case works on a copy.
        std::string text = c.text;
        SpinPriceEdit(text, c.direction, Key(c.code), c.base);
        EXPECT_EQ(text, c.expected) << c.code << " '" << c.text << "' " << c.direction;
    }
}

// The limits are integers with two implied decimals, so 1100 is 11.00. A step that would pass the
// maximum leaves the text alone, while one that lands on the minimum is taken: 9.92 steps down to
// 9.90 with a minimum of 990. Empty text counts as 0 here, so the first step up gives 0.05 and not
// a default price.
TEST_F(OrderChecks, PriceStepsWithLimits)
{
    AddStock("HK1");
    struct Case {
        const char* text;
        int32_t direction, minimum, maximum;
        bool nonZero;
        const char* expected;
    };
    const Case cases[] = {
        {"10.00", kStepUp, 0, 1000, false, "10.00"}, // held at the maximum
        {"10.00", kStepUp, 0, 1100, false, "10.05"},
        {"10.02", kStepUp, 0, 1100, false, "10.05"},
        {"10.00", kStepDown, 990, 1100, false, "9.95"},
        {"9.92", kStepDown, 990, 1100, false, "9.90"},
        {"", kStepUp, 0, 1100, false, "0.05"},
        {"0.05", kStepDown, 0, 0, true, ""}, // stepped to 0: emptied
        {"0.05", kStepDown, -100, 0, false, "0.00"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // Both variants step 0.05 down to 0; the difference is that this one shows 0 as empty text
        // and the other as 0.00.
        if (c.nonZero)
            StepPriceEditNonZero(text, c.direction, Key("HK1"), c.minimum, c.maximum);
        else
            StepPriceEdit(text, c.direction, Key("HK1"), c.minimum, c.maximum);
        EXPECT_EQ(text, c.expected) << c.text << " " << c.direction;
    }
}

// MaxQty counts lots, not units: 9 lots of 100 cap the edit at 900, and 0 means no cap. Steps go
// to the neighbouring multiple of the lot, so 850 goes up to 900 and 150 down to 100. Empty text
// starts at the lowest quantity allowed, 0 or one lot.
TEST_F(OrderChecks, QuantityStepsByTheLotWithinTheLimit)
{
    AddStock("HK1", 100);
    struct Case {
        const char* text;
        int32_t direction;
        bool zeroAllowed;
        int32_t maxQty;
        const char* expected;
    };
    const Case cases[] = {
        {"900", kStepUp, false, 9, "900"}, // 1,000 is above 9 lots
        {"900", kStepUp, false, 0, "1,000"}, {"850", kStepUp, false, 0, "900"},
        {"100", kStepDown, true, 0, "0"},    {"100", kStepDown, false, 0, "100"},
        {"150", kStepDown, false, 0, "100"}, {"", kStepUp, true, 0, "0"},
        {"", kStepUp, false, 0, "100"},
    };
    for (const Case& c : cases) {
        // OrderRequest is shared by the cases, so the cap is set each time, even to 0; otherwise
        // the 9 of the first case would hold for those after it.
        OrderRequest.MaxQty = c.maxQty;
        std::string text = c.text;
        SpinQtyEdit(text, c.direction, Key("HK1"), c.zeroAllowed);
        EXPECT_EQ(text, c.expected) << c.text << " " << c.direction;
    }
    std::string free = "900";
    // The same cap that held SpinQtyEdit at 900 is set again to show that the free variant steps
    // past it.
    OrderRequest.MaxQty = 9;
    SpinQtyEditFree(free, kStepUp, Key("HK1"));
    EXPECT_EQ(free, "1,000");
    free = "100";
    SpinQtyEditFree(free, kStepDown, Key("HK1"));
    EXPECT_EQ(free, "100") << "never 0";
}

// One setting gives both ends of the range, here -1500 to 1500. A step beyond an end leaves the
// text untouched, so "1500" does not even gain its separator, while a step that is taken rewrites
// the text, as in "1,000".
TEST_F(OrderChecks, IntegerEditsStayWithinTheRange)
{
    OrderRequest.ManOrMinValRange = 1500;
    struct Case {
        const char* text;
        int32_t direction;
        const char* expected;
    };
    const Case spins[] = {{"999", kStepUp, "1,000"},
                          {"1500", kStepUp, "1500"},
                          {"-1500", kStepDown, "-1500"},
                          {"", kStepDown, "-1"}};
    for (const Case& c : spins) {
        std::string text = c.text;
        SpinIntEdit(text, c.direction);
        EXPECT_EQ(text, c.expected) << c.text;
    }
    struct Clamp {
        const char* text;
        int32_t value;
        const char* expected;
        bool clamped;
    };
    // A lone sign is the start of a number, so it stays in the edit and reads as 0. The flag tells
    // whether the value was changed, not the text: "1,200" loses its separator but is not clamped.
    const Clamp clamps[] = {
        {"-", 0, "-", false},
        {"+", 0, "+", false},
        {"1,200", 1200, "1200", false},
        {"2000", 1500, "1500", true},
        {"-2000", -1500, "-1500", true},
    };
    for (const Clamp& c : clamps) {
        std::string text = c.text;
        bool clamped = false;
        EXPECT_EQ(ClampIntEdit(text, &clamped), c.value) << c.text;
        EXPECT_EQ(text, c.expected) << c.text;
        EXPECT_EQ(clamped, c.clamped) << c.text;
    }
}

TEST_F(OrderChecks, PriceCheckAsksAboutDeviationInItsOrder)
{
    // AddStock hands back a reference, so the prices written here reach the product that the
    // checks look up.
    TProduct& p = AddStock("HK1");
    p.BidPrice[0] = 9900;
    p.AskPrice[0] = 10000;
    const char* over10 = "ask: Price: Over price deviation of 10.00%(110.00)! Continue?";
    struct Case {
        const char* text;
        double rate, amount;
        std::deque<bool> answers;
        bool passes;
        Seen seen;
    };
    const Case cases[] = {
        {"100.00", 0.1, 0, {}, true, {}},
        {"111.00", 0.1, 0, {false}, false, {over10}},
        {"111.00", 0.1, 0, {true}, true, {over10}},
        {"80.00", 0.1, 0, {}, true, {"ask: Price: Below price deviation of 10.00%(89.10)! Continue?"}},
        {"100.60", 0, 0.5, {}, true, {"ask: Price: Over price deviation of 0.5(100.50)! Continue?"}},
        // Both halves ask; a No to the first stops before the second.
        {"111.00",
         0.1,
         0.5,
         {true, true},
         true,
         {over10, "ask: Price: Over price deviation of 0.5(100.50)! Continue?"}},
        {"111.00", 0, 0, {}, true, {}}, // a rule of zeros switches the test off
        {"1O.00", 0.1, 0, {}, false, {"popup: Invalid price!"}},
    };
    for (const Case& c : cases) {
        ProdDevList->Clear();
        // Each case runs under exactly one rule, hence the Clear above. ASSERT stops the test if
        // the rule was not stored, since the expected questions would then mean nothing.
        ASSERT_EQ(ProdDevList->Append(MakeProdDev("HKSTK", 0, 0, c.rate, c.amount, 0)), 0);
        prompts_.seen.clear();
        prompts_.answers = c.answers;
        EXPECT_EQ(CheckOrderPrice(TCheckPrompt{}, c.text, p, false), c.passes) << c.text;
        EXPECT_EQ(prompts_.seen, c.seen) << c.text;
    }
}

// Three ways of having no usable price: a zero bid and ask are asked about, a spread skips the
// question, and a product that was never added is refused outright.
TEST_F(OrderChecks, PriceCheckWithoutAMarketOrForASpread)
{
    TProduct& p = AddStock("HK1");
    p.BidPrice[0] = p.AskPrice[0] = 0;
    p.BidQty[0] = p.AskQty[0] = 0;
    prompts_.answers = {false};
    EXPECT_FALSE(CheckOrderPrice(TCheckPrompt{}, "10.00", p, false));
    EXPECT_EQ(prompts_.seen, Seen{"ask: No market price! Continue?"});

    prompts_.seen.clear();
    // The prices are still zero, so this also shows that a spread is not asked about the missing
    // market.
    p.ProductType = 3; // a spread: no deviation questions at all
    EXPECT_TRUE(CheckOrderPrice(TCheckPrompt{}, "10.00", p, false));
    EXPECT_TRUE(prompts_.seen.empty());

    TProduct gone = MakeProduct("GONE", 2, 5);
    EXPECT_FALSE(CheckOrderPrice(TCheckPrompt{}, "10.00", gone, false));
    EXPECT_EQ(prompts_.seen, Seen{"popup: Market price not available!"});
}

// The limit question comes before the board-lot refusal: 650 is over 500, so a Yes leads on to the
// refusal, whereas a No to 600 ends the check at once. Exactly 500 raises no question, and 150 is
// under the limit but no multiple of 100.
TEST_F(OrderChecks, QuantityCheck)
{
    TProduct& p = AddStock("HK1", 100);
    struct Case {
        const char* text;
        bool zeroAllowed;
        std::deque<bool> answers;
        bool passes;
        Seen seen;
    };
    const Case cases[] = {
        {"500", false, {}, true, {}},
        {"0", true, {}, true, {}},
        {"0", false, {}, false, {"popup: Invalid quantity!"}},
        {"1000000000", true, {}, false, {"popup: Invalid quantity!"}},
        {"abc", false, {}, false, {"popup: Invalid quantity!"}},
        {"600", false, {false}, false, {"ask: Over your quantity limit of 500! Continue?"}},
        {"650",
         false,
         {true},
         false,
         {"ask: Over your quantity limit of 500! Continue?", "popup: Not in Board Lot!"}},
        {"150", false, {}, false, {"popup: Not in Board Lot!"}},
    };
    for (const Case& c : cases) {
        prompts_.seen.clear();
        prompts_.answers = c.answers;
        EXPECT_EQ(CheckOrderQty(TCheckPrompt{}, c.text, p, c.zeroAllowed), c.passes) << c.text;
        EXPECT_EQ(prompts_.seen, c.seen) << c.text;
    }
}

// Builds an order of 100 HK1 with two implied decimals, so a price of 1000 is 10.00. Fields not
// set here are zero.
TAccOrder MakeOrder(char side, int32_t price, char cond, char stopType = 0, int32_t stopPrice = 0)
{
    TAccOrder order{};
    qm::CopyCode(order.ProdCode, "HK1");
    order.BuySell = side;
    order.Price = price;
    order.Qty = 100;
    order.CondType = cond;
    order.StopType = stopType;
    order.StopPrice = stopPrice;
    order.DecInPrice = 2;
    return order;
}

// The last trade is 10.00. A buy stop counts as reached when the trade is at or over its trigger,
// a sell stop when it is at or under it. The flag is set even for an order that is refused: the
// first case fails on its limit of 0.99 under the trigger of 1.00, yet reports a trigger because
// 10.00 is past 1.00.
TEST_F(OrderChecks, ConditionalOrdersAgainstTheMarket)
{
    AddStock("HK1").TradePrice[0] = 1000;
    const char* mayTrigger = "ask: Conditional Order may be triggered immediately! Continue?";
    TAccOrder ocoBuy = MakeOrder('B', 1000, kCondOco);
    ocoBuy.UpLevel = 1000;
    TAccOrder ocoSell = MakeOrder('S', 1100, kCondOco);
    ocoSell.DownLevel = 1000;
    struct Case {
        const char* name;
        TAccOrder order;
        bool passes, triggers;
        Seen seen;
    };
    const Case cases[] = {
        {"stop-limit buy under its trigger",
         MakeOrder('B', 99, kCondStop, 'L', 100),
         false,
         true,
         {"popup: Limit price cannot below trigger price!"}},
        {"stop-limit sell over its trigger",
         MakeOrder('S', 1200, kCondStop, 'L', 1100),
         false,
         true,
         {"popup: Limit price cannot over trigger price!"}},
        {"stop-limit buy at its trigger", MakeOrder('B', 1100, kCondStop, 'L', 1100), true, false, {}},
        {"up trigger already reached", MakeOrder('B', 1100, kCondStop, 'U', 990), true, true, {mayTrigger}},
        {"down trigger not reached", MakeOrder('S', 900, kCondStop, 'D', 990), true, false, {}},
        {"OCO buy level at its price",
         ocoBuy,
         false,
         true,
         {"popup: Invalid: OCO Level triggered prior to the Price!"}},
        {"OCO sell level reached", ocoSell, true, true, {mayTrigger}},
    };
    for (const Case& c : cases) {
        prompts_.seen.clear();
        bool triggers = false;
        EXPECT_EQ(CheckCondOrder(c.order, &triggers), c.passes) << c.name;
        EXPECT_EQ(triggers, c.triggers) << c.name;
        EXPECT_EQ(prompts_.seen, c.seen) << c.name;
    }
    // The same numbers as the first refused case; the order type alone makes it pass.
    TAccOrder market = MakeOrder('B', 99, kCondStop, 'L', 100);
    market.OrderType = kOrderTypeMarket;
    bool triggers = false;
    EXPECT_TRUE(CheckCondOrder(market, &triggers)) << "a market stop is never held to its trigger";
    // An unknown product fails without any message, so a caller cannot count on the user having
    // been told.
    TAccOrder unknown = MakeOrder('B', 99, kCondStop, 'U', 100);
    qm::CopyCode(unknown.ProdCode, "GONE");
    prompts_.seen.clear();
    EXPECT_FALSE(CheckCondOrder(unknown, &triggers));
    EXPECT_TRUE(prompts_.seen.empty());
}

// The scheduled time is a minute before the fake clock, so the order is due at once. The first Yes
// leads to a second question, and the No to that one stops the order.
TEST_F(OrderChecks, TimedOrdersAskTwiceWhenDue)
{
    AddStock("HK1");
    // Declared before the ScopedClock that is given it, so it is also destroyed after it.
    qm::FakeClock clock(1767225600);
    qm::ScopedClock scoped(clock);
    TAccOrder order = MakeOrder('B', 1000, kCondTime);
    order.SchedTime = 1767225600 - 60;
    prompts_.answers = {true, false};
    bool triggers = false;
    EXPECT_FALSE(CheckCondOrder(order, &triggers));
    EXPECT_TRUE(triggers);
    ASSERT_EQ(prompts_.seen.size(), 2u);
    EXPECT_EQ(prompts_.seen[1],
              "ask: Make sure that the scheduled time is a valid trading period, otherwise it will "
              "be deactivated!");
}

// Both checks return true when the order must stop, the opposite of the price and quantity checks.
// Switching off the matching alert option makes them return false for the same order.
TEST_F(OrderChecks, ShortSellAndCrossTrade)
{
    AddStock("HK1");
    TAccOrder resting = MakeOrder('B', 1000, kCondNone);
    resting.OrderNo = 7;
    ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(resting), 0);

    // Selling at 9.90 would match the account's own resting buy at 10.00.
    TAccOrder sell = MakeOrder('S', 990, kCondNone);
    EXPECT_TRUE(CheckCrossTrade(sell));
    EXPECT_EQ(prompts_.seen, Seen{"popup: Cross trade not allowed in the same account!"});
    WindowOptions.CrossOrderAlert = false;
    EXPECT_FALSE(CheckCrossTrade(sell));

    prompts_.seen.clear();
    prompts_.answers = {false};
    EXPECT_TRUE(CheckShortSell(sell)) << "no position: the user declined";
    EXPECT_EQ(prompts_.seen, Seen{"ask: The Transaction Could Be A Short Sell, You Want To Continue?"});
    WindowOptions.ShortSellAlert = false;
    EXPECT_FALSE(CheckShortSell(sell));

    // The side passed is that of the order being considered, and the open orders counted are on
    // the other side: the resting buy of 100 shows up for 'S' and nothing for 'B'.
    EXPECT_EQ(OpenOrderQty(Key("HK1"), 'S'), 100);
    EXPECT_EQ(OpenOrderQty(Key("HK1"), 'B'), 0);
}

} // namespace
