// The market order ticket: the price "at the market" with its tolerance, the
// checks of a close against the position, and the order it sends.
#include "orders/Marketentry.h"

#include "core/Commondata.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Tcctestkit.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using qm::test::Queued;
using qm::test::TakeQueue;

// "HK1": lot 100, tick 0.05, bid 10.00 and ask 10.10; the account is long
// 3000 of it.
class MarketEntryTest : public qm::test::OrderCheckTest {
  protected:
    // The base SetUp runs first and TearDown undoes the steps in reverse, so the request queue and
    // link exist only while the base fixture does.
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        AddStock("HK1", 100);
        TAccPos pos{};
        qm::CopyCode(pos.ProdCode, "HK1");
        // The long position is what a close is measured against: the 3000 typed below fits
        // exactly, while the 3100 of a later case is refused.
        pos.PrevQty = 3000;
        pos.DecInPrice = 2;
        ASSERT_EQ(ClientAcc.AccPosList->AddRecord(pos), 0);
        AccLoginStatus = AccStatus::Accessed;
        ASSERT_EQ(InitMultiReq(), 0);
        // The link is handed over by address, so TearDown takes it back before the fixture's tcc_
        // is destroyed.
        SetOrderLink(&tcc_);
        WindowOptions.OrderConfirm = false;
        WindowOptions.ShortSellAlert = false;
        OrderRequest.MaxQty = 0;
        close_ = {kMarketEntryClose, "HK1", 'S', 0, 3000, 'C'};
        // The price edit is off and "Mkt" is ticked, so the price comes from the book: the bid of
        // 1000 less 5 ticks of 5 gives the 975 that the send test expects.
        values_.priceEnabled = false;
        values_.market = true;
        values_.tolerance = "5";
        values_.qty = "3000";
        values_.validity = 1;
    }
    void TearDown() override
    {
        SetOrderLink(nullptr);
        FreeMultiReq();
        AccLoginStatus = AccStatus::Released;
        OrderCheckTest::TearDown();
    }
    // Dereferences the lookup unchecked, so SetUp must have added HK1 first. Tests change the book
    // through this reference before they ask for a market price.
    static TProduct& Stock() { return *FindProduct(qm::test::Key("HK1")); }

    const TCheckPrompt prompt_{"Close Position Order", false};
    qm::test::RecordingTccLink tcc_;
    TMarketEntry close_;
    TMarketEntryValues values_;
};

TEST_F(MarketEntryTest, MarketPriceMovesTheBestOppositePriceByTheTolerance)
{
    struct Case {
        const char* name;
        int32_t bid0, bid1, ask0, ask1;
        char side;
        int32_t expected;
    };
    // Prices carry two decimals, so a 0.05 tick is 5 and the tolerance of 5 ticks is 25: a buy
    // gives 1010 + 25 = 1035, a sell 1000 - 25 = 975. INT32_MIN marks an auction ask and INT32_MAX
    // an auction bid; the next level then serves, as in 1015 + 25 = 1040 or 995 - 25 = 970. A bid
    // of 20 would drop to -5, so it stays 20.
    const Case cases[] = {
        {"buy at the ask plus 5 ticks", 1000, 995, 1010, 1015, 'B', 1035},
        {"buy past an auction mark", 1000, 995, INT32_MIN, 1015, 'B', 1040},
        {"sell at the bid minus 5 ticks", 1000, 995, 1010, 1015, 'S', 975},
        {"sell past an auction mark", INT32_MAX, 995, 1010, 1015, 'S', 970},
        {"sell that would reach 0 goes at the bid", 20, 15, 25, 30, 'S', 20},
        // No price to move: none, never the tolerance alone or 0.
        {"buy without an ask", 1000, 995, 0, 0, 'B', 0},
        {"buy with the auction mark alone", 1000, 995, INT32_MIN, 0, 'B', 0},
        {"sell without a bid", 0, 0, 1010, 1015, 'S', 0},
        {"sell with the auction mark alone", INT32_MAX, 0, 1010, 1015, 'S', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stock().BidPrice[0] = c.bid0;
        Stock().BidPrice[1] = c.bid1;
        Stock().AskPrice[0] = c.ask0;
        Stock().AskPrice[1] = c.ask1;
        EXPECT_EQ(MarketEntryPrice("HK1", c.side, 5), c.expected);
    }
    EXPECT_EQ(MarketEntryPrice("HK9", 'B', 5), 0);
}

TEST_F(MarketEntryTest, MarketAndValidityFollowTheModeAndRights)
{
    // Without the right even a close may not go at the market, and its default validity is 0.
    EXPECT_FALSE(MarketEntryAllowsMarket(kMarketEntryClose));
    EXPECT_EQ(MarketEntryDefaultValidity(kMarketEntryClose), 0);
    SetRight(Right::StopMarket, true);
    EXPECT_TRUE(MarketEntryAllowsMarket(kMarketEntryClose));
    EXPECT_FALSE(MarketEntryAllowsMarket(kMarketEntryEnter));
    // With the right the default depends on the mode: 1 for a close, 2 for a reverse, and still 0
    // for an option.
    EXPECT_EQ(MarketEntryDefaultValidity(kMarketEntryClose), 1);
    EXPECT_EQ(MarketEntryDefaultValidity(kMarketEntryReverse), 2);
    EXPECT_EQ(MarketEntryDefaultValidity(kMarketEntryOption), 0);
    EXPECT_EQ(MarketEntryTitleId(kMarketEntryReverse), txt::ReverseOrder);
}

TEST_F(MarketEntryTest, ACloseIsSentAtTheMarketWithItsReference)
{
    ASSERT_EQ(SendMarketEntry(prompt_, close_, values_), TSendResult::Sent);
    const std::vector<Queued> queued = TakeQueue();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0], (Queued{kReqAddOrder, 0, 3000, 975, 0}));
    // Building the same ticket again gives access to fields the queue comparison does not name:
    // the open/close flag, the reference and the validity.
    const TAccOrder order = BuildMarketEntryOrder(close_, values_);
    EXPECT_EQ(order.OpenClose, 'C');
    EXPECT_EQ(std::string(order.Ref), "@CLOSEPOS");
    EXPECT_EQ(order.ValidType, 1);

    // An entry without a close flag keeps an empty reference, and its typed "10.10" becomes 1010.
    TMarketEntry enter{kMarketEntryEnter, "HK1", 'B', 1010, 100, 0};
    const TAccOrder plain = BuildMarketEntryOrder(enter, {true, "10.10", false, "", "100", 0, true});
    EXPECT_EQ(plain.Price, 1010);
    EXPECT_EQ(plain.Ref[0], 0);
    EXPECT_EQ(plain.Flags & kOrderFlagTPlus1, kOrderFlagTPlus1);
}

TEST_F(MarketEntryTest, ChecksRefuseAndSendNothing)
{
    struct Case {
        const char* name;
        std::function<void(TMarketEntry&, TMarketEntryValues&)> edit;
        std::vector<std::string> seen;
    };
    // Each edit spoils one thing in a valid close. A tolerance that is no number is refused
    // without a prompt, hence the empty list. The last edit empties the bids of the shared book
    // and nothing in the loop restores them, so a case added after it would start without a market
    // price.
    const Case cases[] = {
        {"more than the position",
         [](auto&, auto& v) { v.qty = "3100"; },
         {"error: Qty Cannot Exceed Position!"}},
        {"no position", [](auto& e, auto&) { e.code = "HK2"; }, {"error: No position to close!"}},
        {"unknown product", [](auto& e, auto&) { e.code = "HK9"; }, {"error: Invalid product!"}},
        {"tolerance not a number", [](auto&, auto& v) { v.tolerance = "x"; }, {}},
        {"quantity 0", [](auto&, auto& v) { v.qty = "0"; }, {"error: Invalid quantity!"}},
        {"at the market without a bid",
         [](auto&, auto&) { Stock().BidPrice[0] = Stock().BidPrice[1] = 0; },
         {"error: Market price not available!"}},
    };
    // HK2 has to be a known product without a position, or its case would stop at the product
    // check.
    AddStock("HK2", 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMarketEntry entry = close_;
        TMarketEntryValues values = values_;
        c.edit(entry, values);
        EXPECT_EQ(SendMarketEntry(prompt_, entry, values), TSendResult::Refused);
        EXPECT_EQ(prompts_.seen, c.seen);
        EXPECT_TRUE(TakeQueue().empty());
        // The list is compared whole, so it must be empty again before the next case.
        prompts_.seen.clear();
    }
}

} // namespace
