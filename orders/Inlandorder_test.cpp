/*
 * Checks the ticket's rules first as plain functions and then by sending orders through a real
 * request queue. The first two tests need no fixture, as the functions they call depend on their
 * arguments alone. The InlandSend tests share one product, one position and a ready-made entry
 * that each test alters before calling the code, then read the result from the queue and from the
 * prompts recorded in prompts_. Product store, account, queue and rights are global, so changes
 * made to them last beyond the statement, and row order inside a test can matter.
 */
#include "orders/Inlandorder.h"

#include "core/Rights.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

TEST(InlandOpenClose, EachRadioHasItsCodeAndDefaultReference)
{
    const struct {
        TOpenClose choice;
        char code;
        // Held as std::string so that EXPECT_EQ compares the text; two plain character pointers
        // would be compared by address.
        std::string reference;
    } cases[] = {
        {TOpenClose::Open, 'O', ""},
        {TOpenClose::Close, 'C', "@CLOSEPOS"},
        {TOpenClose::CloseYesterday, '4', "@CLOSEPOS YD"},
        {TOpenClose::CloseToday, '3', "@CLOSEPOS D"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OpenCloseCode(c.choice), c.code) << c.reference;
        EXPECT_EQ(CloseReference(c.choice), c.reference);
    }
}

TEST(InlandControls, StatesFollowProductConditionAndBoxes)
{
    // Starts each case from the same state and applies one change. The base has a product, one
    // Normal condition and the market right, with the Open radio and Today coming from the
    // defaults of TInlandState.
    const auto state = [](auto change) {
        TInlandState s;
        s.product = true;
        s.conditionCount = 1;
        s.marketOrders = true;
        change(s);
        return InlandControlStates(s);
    };
    const TInlandControls plain = state([](TInlandState&) {});
    EXPECT_TRUE(plain.fieldsEnabled && plain.priceEnabled && plain.auctionEnabled && plain.marketEnabled);
    EXPECT_TRUE(plain.generalPanel && !plain.bookTradePanel && !plain.stockTradePanel);
    EXPECT_FALSE(plain.conditionVisible) << "a single Normal item hides the list";

    // The states are computed while the table is built, and the flags of a row follow the order of
    // the fields below. In the AO row the auction box stays enabled while price and market go off,
    // so the user can still undo the choice. The trade booking row shows the condition list
    // although it has a single item, because that item is not Normal.
    const struct {
        const char* name;
        TInlandControls controls;
        bool fields, price, auction, market, general, booking, manual, conditionShown;
    } cases[] = {
        {"no product", state([](TInlandState& s) { s.product = false; }), false, false, false, false, true,
         false, false, false},
        {"AO", state([](TInlandState& s) { s.auction = true; }), true, false, true, false, true, false, false,
         false},
        {"Market", state([](TInlandState& s) { s.market = true; }), true, false, false, true, true, false,
         false, false},
        {"a close radio", state([](TInlandState& s) { s.open = false; }), true, true, false, true, true,
         false, false, false},
        {"GTC validity", state([](TInlandState& s) { s.validity = 2; }), true, true, false, false, true,
         false, false, false},
        {"trade booking", state([](TInlandState& s) { s.condition = ocTradeBooking; }), true, true, false,
         false, false, true, false, true},
        {"manual trade", state([](TInlandState& s) {
             s.condition = ocManualTrade;
             s.conditionCount = 2;
         }),
         true, true, false, false, false, false, true, true},
    };
    for (const auto& c : cases) {
        const TInlandControls& got = c.controls;
        EXPECT_EQ(got.fieldsEnabled, c.fields) << c.name;
        EXPECT_EQ(got.priceEnabled, c.price) << c.name;
        EXPECT_EQ(got.auctionEnabled, c.auction) << c.name;
        EXPECT_EQ(got.marketEnabled, c.market) << c.name;
        EXPECT_EQ(got.generalPanel, c.general) << c.name;
        EXPECT_EQ(got.bookTradePanel, c.booking) << c.name;
        EXPECT_EQ(got.stockTradePanel, c.manual) << c.name;
        EXPECT_EQ(got.conditionVisible, c.conditionShown) << c.name;
    }
    // A user who handles other clients' accounts gets the lock box, and it is enabled because an
    // account is typed in.
    const TInlandControls dealer = state([](TInlandState& s) {
        s.anyAccount = true;
        s.accountText = true;
    });
    EXPECT_TRUE(dealer.lockAccountVisible && dealer.lockAccountEnabled && dealer.accountPanelEnabled);
    // The same user as above with only the AE flag added, so that flag alone must hide and disable
    // the lock box.
    const TInlandControls ae = state([](TInlandState& s) {
        s.anyAccount = true;
        s.accountText = true;
        s.accessedAsAE = true;
    });
    EXPECT_FALSE(ae.lockAccountVisible || ae.lockAccountEnabled) << "an AE's account is not one to keep";
    EXPECT_FALSE(state([](TInlandState& s) { s.marketOrders = false; }).marketVisible);
}

// The current account ACC1 holds a long of 5 in the future FUT1 (bid 20140,
// ask 20150); the queue sends nothing anywhere.
class InlandSend : public qm::test::OrderCheckTest {
  protected:
    // The base fixture comes first here and last in TearDown, because the position list used below
    // has to exist by then. The queue is created after it and freed before it.
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        TProduct future = qm::test::MakeProduct("FUT1", 0, 1);
        future.LotSize = 1;
        future.ProductType = 1;
        future.ContractSize = 50;
        future.BidPrice[0] = 20140;
        future.AskPrice[0] = 20150;
        // The second levels lie 10 away from the first, so a test can tell from the price alone
        // which level was read.
        future.BidPrice[1] = 20130;
        future.AskPrice[1] = 20160;
        future.BidQty[0] = future.AskQty[0] = 10;
        Add(future);
        TAccPos position{};
        qm::CopyCode(position.ProdCode, "FUT1");
        // Only the long side is filled, so the net position is 5 on the buy side and selling
        // closes it.
        position.DayLong = 5;
        ASSERT_EQ(ClientAcc.AccPosList->AddRecord(position), 0);
        ASSERT_EQ(InitMultiReq(), 0);
        AccLoginStatus = AccStatus::Accessed;
        WindowOptions.OrderConfirm = false;
        // The table is a snapshot of the rights at this point. A test that changes rights has to
        // build it again, as the manual trade test does.
        table_ = BuildConditionTable();
        entry_.values.fields.accNo = "ACC1";
        entry_.values.fields.condition = ocNormal;
        entry_.values.fields.prodCode = "FUT1";
        entry_.values.fields.validity = {false, 0};
        entry_.values.fields.price = {true, "20140"};
        entry_.values.fields.qty = "1";
    }
    void TearDown() override
    {
        AccLoginStatus = AccStatus::Released;
        FreeMultiReq();
        OrderCheckTest::TearDown();
    }
    // The one queued order; the queue is emptied.
    TAccOrder TakeOrder()
    {
        // A fatal assertion cannot be used in a function that returns a value, so the count is
        // only expected. The next line therefore tests it again before reading the first entry.
        EXPECT_EQ(MRList->Count(), 1);
        const TAccOrder order = MRList->Count() > 0 ? MRList->At(0)->Order : TAccOrder{};
        // The order was copied before this, so it stays valid once the queue is emptied for the
        // next round.
        ClearMRList();
        return order;
    }

    TConditionTable table_;
    TCloseEntry entry_;
};

TEST_F(InlandSend, ClosingOrdersCarryTheirCodeAndReference)
{
    // The first three rows leave the reference empty and get the default of their radio. The last
    // two show that a typed reference wins for a close and is kept for an opening order.
    const struct {
        TOpenClose choice;
        std::string typedRef;
        char code;
        std::string ref;
    } cases[] = {
        {TOpenClose::CloseToday, "", '3', "@CLOSEPOS D"},
        {TOpenClose::CloseYesterday, "", '4', "@CLOSEPOS YD"},
        {TOpenClose::Close, "", 'C', "@CLOSEPOS"},
        {TOpenClose::CloseToday, "MINE", '3', "MINE"},
        {TOpenClose::Open, "MINE", 'O', "MINE"},
    };
    for (const auto& c : cases) {
        entry_.choice = c.choice;
        entry_.values.fields.ref = c.typedRef;
        ASSERT_EQ(SendInlandOrder(TCheckPrompt{}, table_, entry_, 'S'), TSendResult::Sent) << c.ref;
        const TAccOrder order = TakeOrder();
        EXPECT_EQ(order.OpenClose, c.code) << c.ref;
        // The length is bounded by the field size, so the comparison does not rely on a terminator
        // inside the field.
        EXPECT_EQ(std::string(order.Ref, strnlen(order.Ref, sizeof order.Ref)), c.ref);
        EXPECT_EQ(order.Price, 20140) << c.ref;
        EXPECT_EQ(order.Qty, 1) << c.ref;
        EXPECT_EQ(order.BuySell, 'S') << c.ref;
    }
    EXPECT_TRUE(prompts_.seen.empty());
}

TEST_F(InlandSend, AClosingMarketOrderTakesTheTouchOrTheSecondLevelAfterAMark)
{
    entry_.choice = TOpenClose::Close;
    entry_.marketPrice = true;
    entry_.values.fields.price = {false, "Market"};
    // The first two rows read the best level. The last two put the auction mark there, INT32_MAX
    // for the bid and INT32_MIN for the ask, and expect the second level, 20130 or 20160.
    const struct {
        char side;
        int32_t bestBid, bestAsk, price;
    } cases[] = {
        {'S', 20140, 20150, 20140},
        {'B', 20140, 20150, 20150},
        {'S', INT32_MAX, 20150, 20130},
        {'B', 20140, INT32_MIN, 20160},
    };
    for (const auto& c : cases) {
        char key[kCodeSize];
        qm::CopyCode(key, "FUT1");
        TProduct* future = FindProduct(key);
        // This changes the product in the store itself, so both best prices are written in every
        // round and no mark is left from the row before.
        future->BidPrice[0] = c.bestBid;
        future->AskPrice[0] = c.bestAsk;
        EXPECT_EQ(MarketPriceWithTolerance("FUT1", c.side, 0), c.price) << c.side << c.bestBid << c.bestAsk;
    }
    // The last row left the best bid at 20140, and a sale reads bids only, so one tick down gives
    // 20139 whatever the ask holds.
    EXPECT_EQ(MarketPriceWithTolerance("FUT1", 'S', 1), 20139) << "a tick against the seller";
    EXPECT_EQ(MarketPriceWithTolerance("NONE", 'S', 0), 0);
}

TEST_F(InlandSend, RefusedClosesSendNothingAndSayWhy)
{
    entry_.choice = TOpenClose::CloseToday;
    // Row order matters, because the rows that change ClientAcc are not undone. The cleared
    // position list does not disturb the price and product rows, whose checks run before the
    // position check. The wiped account must come last: its check runs first and would hide every
    // other message.
    const struct {
        const char* name;
        std::function<void(TCloseEntry&)> change;
        std::string message;
    } cases[] = {
        {"no position", [](TCloseEntry&) { EXPECT_EQ(ClientAcc.AccPosList->Clear(), 0); },
         "error: No position to close!"},
        {"no price after AO",
         [](TCloseEntry& e) {
             e.values.fields.price = {false, "AO"};
         },
         "error: Invalid price!"},
        {"empty price",
         [](TCloseEntry& e) {
             e.values.fields.price = {true, ""};
         },
         "error: Invalid price!"},
        {"unknown product", [](TCloseEntry& e) { e.values.fields.prodCode = "NONE"; },
         "error: Invalid product!"},
        {"no account", [](TCloseEntry&) { std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo); },
         "error: Account not logged in!"},
    };
    for (const auto& c : cases) {
        // Works on a copy, so a changed price or product ends with its round.
        TCloseEntry entry = entry_;
        c.change(entry);
        prompts_.seen.clear();
        EXPECT_EQ(SendInlandOrder(TCheckPrompt{"Enter Order(Inland)", false}, table_, entry, 'S'),
                  TSendResult::Refused)
            << c.name;
        // Comparing the whole list proves that exactly one message appears, so checking stops at
        // the first refusal.
        EXPECT_EQ(prompts_.seen, std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(MRList->Count(), 0) << c.name;
    }
}

TEST_F(InlandSend, ACloseRadioFillsOneLotWithAPositionAndNoneWithout)
{
    // The record nets to long 5, yet the default quantity is one lot and not the whole position.
    const auto held = CloseDefaults("FUT1", true);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->qty, "1");
    EXPECT_EQ(held->price, "20140") << "the default price of the long side";
    EXPECT_FALSE(CloseDefaults("FUT1", false)->price) << "a typed price stays";
    ASSERT_EQ(ClientAcc.AccPosList->Clear(), 0);
    // The list still exists but is empty, so the result has a value with quantity "0". Only an
    // unknown product or a missing list gives no value.
    EXPECT_EQ(CloseDefaults("FUT1", false)->qty, "0");
    EXPECT_FALSE(CloseDefaults("NONE", true));
}

TEST_F(InlandSend, AManualTradeGoesOutAtOnceAsAnAddTrade)
{
    // BookingOnly is on just while the table is built, so that manual trade becomes its first
    // entry. The table keeps that entry after the right is taken away.
    SetRight(Right::BookingOnly, true);
    SetRight(Right::ManualTrade, true);
    table_ = BuildConditionTable();
    SetRight(Right::BookingOnly, false);
    // Fatal, because the send below would test another path if the table did not offer manual
    // trade.
    ASSERT_EQ(table_.ConditionOfIndex(0), ocManualTrade);
    entry_.values.fields.condition = ocManualTrade;
    entry_.choice = TOpenClose::Open;
    // No trade link: the trade action cannot go out, and the user hears it once.
    EXPECT_EQ(SendInlandOrder(TCheckPrompt{"T", false}, table_, entry_, 'B'), TSendResult::SendFailed);
    EXPECT_EQ(MRList->Count(), 0) << "a trade action skips the queue";
    // The one prompt is what SendInlandOrder raises for a failed send; a second would mean the
    // user was told twice.
    ASSERT_EQ(prompts_.seen.size(), 1u);
    SetRight(Right::ManualTrade, false);
}

} // namespace
