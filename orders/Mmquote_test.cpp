// Market-maker quote entry: the level orders found by their references, the
// labels and colours, the requests that bring the orders to the typed
// levels, and the spread steps that keep the levels in order.
#include "orders/Mmquote.h"

#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Tcctestkit.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace qm::mmquote;
using qm::test::Queued;
using qm::test::TakeQueue;

// "HK1" (2 decimals, tick 0.05) with the account accessed and the queue
// holding what the window sends.
class MmQuoteTest : public qm::test::OrderCheckTest {
  protected:
    // The account must be accessed and the queue and link set up before a level is replaced,
    // because the tests judge the code by what lands in that queue.
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        AddStock("HK1", 100);
        AccLoginStatus = AccStatus::Accessed;
        ASSERT_EQ(InitMultiReq(), 0);
        SetOrderLink(&tcc_);
        quote_.product = "HK1";
        quote_.mid = "10.00";
    }
    void TearDown() override
    {
        // The link points at this fixture's tcc_, so it is withdrawn before that member is
        // destroyed.
        SetOrderLink(nullptr);
        FreeMultiReq();
        AccLoginStatus = AccStatus::Released;
        OrderCheckTest::TearDown();
    }
    // An order of the account's list as the server reports it.
    void AddWorking(int32_t orderNo, char side, int32_t price, int32_t qty, const char* ref,
                    const char* product = "HK1")
    {
        TAccOrder order = qm::test::MakeOrder(product, side, qty, price, orderNo);
        std::strncpy(order.Ref, ref, sizeof order.Ref);
        // In a helper a failed ASSERT leaves only the helper, so the calling test would run on
        // without the order.
        ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(order), 0);
    }

    const TCheckPrompt prompt_{"Market Maker Enter Order", false};
    qm::test::RecordingTccLink tcc_;
    Quote quote_;
};

TEST_F(MmQuoteTest, ALevelFollowsItsOrderThroughAddAndChange)
{
    quote_.bid[0] = {"-0.02", "500"};
    ReplaceAll(prompt_, quote_);
    const std::vector<Queued> added = TakeQueue();
    // Type 1 is an add with order number 0, since no order exists yet; the price is 1000 - 2 =
    // 998.
    ASSERT_EQ(added, (std::vector<Queued>{{1, 0, 500, 998, 0}}));
    // The add is only queued, and the account's list does not hold it yet, so the level still
    // counts as having no order.
    EXPECT_EQ(LevelColour::NoOrder, ColourOfLevel(quote_, 'B', 1));

    AddWorking(71, 'B', 998, 500, "@B1");
    EXPECT_EQ(LevelLabel("HK1", 'B', 1), "(500)9.98");
    EXPECT_EQ(ColourOfLevel(quote_, 'B', 1), LevelColour::Matches);
    ReplaceAll(prompt_, quote_);
    EXPECT_TRUE(TakeQueue().empty()) << "a matching level sends nothing";

    // The level now works out at 1002 - 2 = 1000 against the order's 998. That calls for a change
    // of order 71 rather than a second add.
    quote_.mid = "10.02";
    EXPECT_EQ(ColourOfLevel(quote_, 'B', 1), LevelColour::Differs);
    ReplaceAll(prompt_, quote_);
    const std::vector<Queued> changed = TakeQueue();
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].type, 2);
    EXPECT_EQ(changed[0].orderNo, 71);
    EXPECT_EQ(changed[0].price, 1000);
    EXPECT_EQ(MRList->Count(), 0);
}

TEST_F(MmQuoteTest, ReplaceAllSendsTheSideThatMustMoveFirst)
{
    AddWorking(71, 'B', 998, 500, "@B1");
    AddWorking(72, 'S', 1002, 500, "@A1");
    quote_.bid[0] = {"-0.02", "500"};
    quote_.ask[0] = {"0.06", "500"};
    // The ask works out at 1004 + 6 = 1010, so both orders differ and both sides send a request;
    // the sequence is what the test looks at.
    quote_.mid = "10.04"; // the bid rises to 10.02, above its order's 9.98
    ReplaceAll(prompt_, quote_);
    std::vector<int32_t> order;
    for (const Queued& q : TakeQueue())
        order.push_back(q.orderNo);
    EXPECT_EQ(order, (std::vector<int32_t>{72, 71}));

    // The sent changes did not touch the list, so the orders still stand at 998 and 1002. The bid
    // now works out at 988, below 998, which puts order 71 first.
    quote_.mid = "9.90"; // falling: the bids go first
    ReplaceAll(prompt_, quote_);
    order.clear();
    for (const Queued& q : TakeQueue())
        order.push_back(q.orderNo);
    EXPECT_EQ(order, (std::vector<int32_t>{71, 72}));
}

TEST_F(MmQuoteTest, AnEmptyLevelDeletesItsOrderAndOtherReferencesAreNeverTouched)
{
    // Only the first of these is level 2 of HK1: "@B22" merely starts with the reference, "OCO#1"
    // belongs to no level, and the last is on another product.
    AddWorking(73, 'B', 996, 500, "@B2");
    AddWorking(74, 'B', 996, 500, "@B22");
    AddWorking(75, 'B', 996, 500, "OCO#1");
    AddWorking(76, 'B', 996, 500, "@B2", "HK2");
    // A spread without a quantity counts as an empty level, so replacing it sends a delete, type
    // 3.
    quote_.bid[1] = {"-0.04", ""};
    ReplaceOrClearLevel(prompt_, quote_, 'B', 2);
    EXPECT_EQ(TakeQueue(), (std::vector<Queued>{{3, 73, 500, 996, 0}}));
    // The first delete was only queued and order 73 is still listed, so clearing the side finds it
    // and asks again; the other four levels have no order.
    ClearSide("HK1", 'B');
    EXPECT_EQ(TakeQueue(), (std::vector<Queued>{{3, 73, 500, 996, 0}}));
}

TEST_F(MmQuoteTest, TheFirstOrderInListOrderIsTheLevelOrder)
{
    // Order 79 comes first in the list but has no open quantity, so the search passes over it and
    // stops at 80.
    AddWorking(79, 'S', 1005, 0, "@A3"); // deleted: nothing open
    AddWorking(80, 'S', 1010, 300, "@A3");
    AddWorking(81, 'S', 1015, 300, "@A3");
    ASSERT_NE(LevelOrder("HK1", 'S', 3), nullptr);
    EXPECT_EQ(LevelOrder("HK1", 'S', 3)->OrderNo, 80);
    EXPECT_EQ(LevelLabel("HK1", 'S', 3), "10.10(300)");
    EXPECT_EQ(LevelOrder("HK1", 'B', 3), nullptr);
}

TEST_F(MmQuoteTest, ChecksRefuseEachFaultyFieldAndSendNothing)
{
    struct Case {
        const char* account;
        const char* product;
        const char* mid;
        Level level;
        const char* refusal;
    };
    // Each case has one fault, and the fields before it in the checking order are good, so the
    // message shows which check refused.
    const Case cases[] = {
        {"", "HK1", "10", {"-0.02", "500"}, "Account not logged in!"},
        {"ACC1", "HK9", "10", {"-0.02", "500"}, "Invalid product!"},
        {"ACC1", "HK1", "0", {"-0.02", "500"}, "Invalid mid price!"},
        {"ACC1", "HK1", "ten", {"-0.02", "500"}, "Invalid mid price!"},
        {"ACC1", "HK1", "10", {"-0.0x", "500"}, "Invalid spread!"},
        {"ACC1", "HK1", "10", {"-0.02", "0"}, "Invalid quantity!"},
        {"ACC1", "HK1", "10", {"-0.02", "1.5"}, "Invalid quantity!"},
    };
    for (const Case& c : cases) {
        qm::CopyCode(ClientAcc.AccNo, c.account);
        prompts_.seen.clear();
        Quote quote{.product = c.product, .mid = c.mid};
        // Only bid level 1 is filled. The other nine levels are empty and have no orders to
        // delete, so exactly one refusal is expected.
        quote.bid[0] = c.level;
        ReplaceAll(prompt_, quote);
        EXPECT_EQ(prompts_.seen, std::vector<std::string>{std::string("error: ") + c.refusal}) << c.refusal;
        EXPECT_TRUE(TakeQueue().empty());
    }
    EXPECT_EQ(ColourOfEdit(EditKind::Spread, "-0.02"), EditColour::Valid);
    EXPECT_EQ(ColourOfEdit(EditKind::Qty, "-5"), EditColour::Invalid);
    EXPECT_EQ(ColourOfEdit(EditKind::Mid, ""), EditColour::Empty);
}

TEST_F(MmQuoteTest, SpreadStepsKeepTheLevelsInOrder)
{
    struct Case {
        const char* name;
        char side;
        int level;
        int32_t direction;
        std::vector<std::string> spreads; // levels 1.. as typed, the rest empty
        std::string expected;             // the stepped level's text afterwards
    };
    // With a tick of 0.05, a level 1 starts one tick from the mid and a lower level starts at its
    // inner neighbour's spread, as empty bid 2 takes -0.10. Stepping inwards from the neighbour's
    // own value empties the text. Ask 2 at 0.10 cannot rise while ask 3 is also 0.10.
    const Case cases[] = {
        {"empty ask 1 up takes one tick", 'S', 1, kStepUp, {""}, "0.05"},
        {"empty ask 1 down stays empty", 'S', 1, kStepDown, {""}, ""},
        {"empty bid 1 down takes minus one tick", 'B', 1, kStepDown, {""}, "-0.05"},
        {"ask 2 with ask 1 empty empties", 'S', 2, kStepUp, {"", "0.10"}, ""},
        {"bid 2 equal to bid 1 stepping up empties", 'B', 2, kStepUp, {"-0.05", "-0.05"}, ""},
        {"bid 2 steps down freely", 'B', 2, kStepDown, {"-0.05", "-0.10"}, "-0.15"},
        {"bid 2 below bid 1 steps up to it", 'B', 2, kStepUp, {"-0.05", "-0.10"}, "-0.05"},
        {"ask 2 between its neighbours is clamped", 'S', 2, kStepUp, {"0.05", "0.10", "0.10"}, "0.10"},
        {"empty bid 2 stepping down takes bid 1", 'B', 2, kStepDown, {"-0.10"}, "-0.10"},
    };
    for (const Case& c : cases) {
        Quote quote{.product = "HK1", .mid = "10"};
        // Levels beyond the listed spreads stay empty, which leaves the last listed one without an
        // outer limit.
        for (size_t i = 0; i < c.spreads.size(); ++i)
            quote.Side(c.side)[i].spread = c.spreads[i];
        StepSpread(quote, c.side, c.level, c.direction);
        EXPECT_EQ(quote.Side(c.side)[c.level - 1].spread, c.expected) << c.name;
    }
}

} // namespace
