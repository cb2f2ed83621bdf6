/*
 * Checks the stored orders table against a fake market: its rows and cell texts, prices that
 * follow the market, and the sends and deletes that end in the global request queue MRList. The
 * fixture fills the global account, options, price store and clock, and gives the table a store of
 * its own. A test adds records made by Stored, calls the table, then compares the prompts shown
 * and the requests queued with what it expects. The queue outlives a call, so it is emptied
 * between sends that are judged apart.
 */
#include "strategy/Storeordertbl.h"

#include "core/Clock.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Tccdata.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using qm::test::Key;
using qm::test::MakeProduct;

// "type side qty@price ref" of each queued request; the queue is emptied.
std::vector<std::string> TakeRequests()
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < MRList->Count(); ++i) {
        const TOrderReqData& r = *MRList->At(i);
        out.push_back(std::to_string(r.RequestType) + " " + r.Order.BuySell + " " +
                      std::to_string(r.Order.Qty) + "@" + std::to_string(r.Order.Price) + " " +
                      std::string(r.Order.Ref, strnlen(r.Order.Ref, sizeof r.Order.Ref)));
    }
    ClearMRList();
    return out;
}

// The account "ACC1" accessed with confirmations off; HSIZ6 (no decimals,
// tick 1, bid 20000, ask 20010, last 20005) and HK1 (2 decimals, tick 0.01,
// lot 100, every price 100.00); an empty store.
class StoredOrderTable : public qm::test::OrderCheckTest {
  protected:
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        ASSERT_EQ(InitMultiReq(), 0);
        AccLoginStatus = AccStatus::Accessed;
        AccLoadFlags.orders = true;
        // With confirmations off, a prompt during a send comes from a check and not from a routine
        // question; the plain case relies on this.
        WindowOptions.OrderConfirm = false;
        // The table's own subscriptions then find the prices in place.
        SubscribePrice("HSIZ6", kPriceKindFull);
        SubscribePrice("HK1", kPriceKindFull);
        TProduct future = MakeProduct("HSIZ6", 0, 1);
        future.ProductType = kProdFuture;
        future.BidPrice[0] = 20000;
        future.AskPrice[0] = 20010;
        future.TradePrice[0] = 20005;
        future.BidLevels = future.AskLevels = 1;
        future.ContractSize = 50;
        Add(future);
        TProduct stock = MakeProduct("HK1", 2, 1);
        stock.ProductType = kProdStock;
        stock.LotSize = 100;
        stock.ContractSize = 1;
        // Prices are whole numbers scaled by the product's decimals: 10000 with 2 decimals is
        // 100.00.
        stock.BidPrice[0] = stock.AskPrice[0] = stock.TradePrice[0] = 10000;
        stock.BidLevels = stock.AskLevels = 1;
        Add(stock);
        for (const char* code : {"HSIZ6", "HK1"}) {
            // Writes the prices into the price store's own record. The result of FindRecord is
            // used at once, so both codes have to be in the store by this line.
            TProduct& quote = *PriceList->FindRecord(Key(code));
            const TProduct& wanted = std::strcmp(code, "HK1") == 0 ? stock : future;
            std::memcpy(quote.BidPrice, wanted.BidPrice, sizeof quote.BidPrice);
            std::memcpy(quote.AskPrice, wanted.AskPrice, sizeof quote.AskPrice);
            std::memcpy(quote.TradePrice, wanted.TradePrice, sizeof quote.TradePrice);
        }
        store_.StoreOrderInit();
        qm::SetClockSource(&clock_);
        // Runs after the last price write: a flag left over from this setup would make the first
        // FollowPrices call of the following test report a move.
        PriceList->ClearAllFlags();
    }
    void TearDown() override
    {
        qm::SetClockSource(nullptr);
        store_.StoreOrderFree();
        FreeMultiReq();
        AccLoginStatus = AccStatus::Released;
        AccLoadFlags = {};
        ReleasePrice("HSIZ6", kPriceKindFull);
        ReleasePrice("HK1", kPriceKindFull);
        OrderCheckTest::TearDown();
    }

    // A plain stored buy of one HK1 at 100.00, number `number`, key A.
    static TStoreOrder Stored(int32_t number = 1)
    {
        // Zeroing gives the unset fields a plain meaning: Active 0 reads "Active", and PriceFollow
        // 0 leaves the price manual.
        TStoreOrder rec{};
        rec.StoredOrderNo = number;
        qm::CopyCode(rec.Order.ProdCode, "HK1");
        rec.Order.BuySell = 'B';
        rec.Order.DecInPrice = 2;
        rec.Order.Price = 10000;
        rec.Order.Qty = 100;
        rec.ShortCut = 'A';
        std::memcpy(rec.Order.Ref, "VQOrder_A", 9);
        rec.TickSize = 1;
        return rec;
    }

    // Takes the last list entry as the new record, so it relies on the store appending. This
    // overload would hide the base class's Add for products, hence the using declaration after it.
    TStoreOrder& Add(const TStoreOrder& rec)
    {
        EXPECT_EQ(store_.AddStoreOrder(rec), kListOk);
        return *store_.StoreOrderList()->At(store_.StoreOrderList()->Count() - 1);
    }
    using OrderCheckTest::Add;

    qm::FakeClock clock_{1767225600 + 2 * 3600}; // 2026-01-01 10:00 in Hong Kong
    TStoreOrderStore store_;
    TStoreOrderTbl table_{store_};
};

TEST_F(StoredOrderTable, ShowsATitleRowAndOneRowPerStoredOrder)
{
    EXPECT_EQ(table_.RowCount(), 2);
    EXPECT_EQ(table_.CellText(0, 0), "Ord No.");
    EXPECT_EQ(table_.CellText(0, 9), "Button");
    EXPECT_EQ(table_.CellText(1, 1), "");
    EXPECT_FALSE(table_.HasButton(1)) << "the empty row has no button";

    TStoreOrder sell = Stored(4);
    sell.Order.BuySell = 'S';
    sell.Order.Qty = 300;
    sell.Active = 1;
    sell.ShortCut = 0;
    sell.Order.Ref[0] = 0;
    Add(Stored(2));
    Add(sell);
    ASSERT_EQ(table_.RowCount(), 3);
    // Columns 2 and 3 hold the quantity of a buy and of a sell: the buy's 100 fills the first and
    // leaves the second empty, the sell's 300 does the opposite. Column 9 has no text in an order
    // row, as the caption comes from ButtonCaption.
    const std::vector<std::string> buyRow{"2",     "HK1", "100",       "",       "100.00",
                                          "Today", "",    "VQOrder_A", "Active", ""};
    const std::vector<std::string> sellRow{"4", "HK1", "", "300", "100.00", "Today", "", "", "Inactive", ""};
    for (int32_t col = 0; col < kStoreOrderColumns; ++col) {
        EXPECT_EQ(table_.CellText(1, col), buyRow[col]) << "column " << col;
        EXPECT_EQ(table_.CellText(2, col), sellRow[col]) << "column " << col;
    }
    EXPECT_EQ(table_.ButtonCaption(1), "Ctrl+A");
    EXPECT_TRUE(table_.HasButton(2));
    EXPECT_EQ(table_.ButtonCaption(2), "");
    EXPECT_FALSE(table_.RecordOfRow(0));
    EXPECT_FALSE(table_.RecordOfRow(3));
    EXPECT_EQ(table_.RecordOfRow(2)->StoredOrderNo, 4);
}

TEST_F(StoredOrderTable, FollowingOrdersMoveWithTheMarketOfTheirProduct)
{
    TStoreOrder ask = Stored(1);
    ask.PriceFollow = kFollowAsk;
    ask.PriceOffset = 2;
    // The level becomes bid plus offset, 9990 + 10 = 10000. Its price started 5 above the level
    // (9995 against 9990) and has to end 5 above it again, at 10005.
    TStoreOrder oco = Stored(2);
    oco.PriceFollow = kFollowBid;
    oco.Order.CondType = kCondOco;
    oco.Order.UpLevel = 9990;
    oco.Order.UpPrice = 9995;
    oco.StopPriceOffset = 10;
    // Both offsets count from the last price: 9980 - 1 = 9979 for the order price and 9980 + 1 =
    // 9981 for the stop. Measured from the moved order price, the stop would be 9980.
    TStoreOrder trailing = Stored(3);
    trailing.Order.BuySell = 'S';
    trailing.PriceFollow = kFollowLast;
    trailing.PriceOffset = -1;
    trailing.StopPriceOffset = 1;
    trailing.Order.CondType = kCondTrailingStop;
    trailing.Order.StopType = 'L';
    TStoreOrder manual = Stored(4);
    TStoreOrder other = Stored(5);
    qm::CopyCode(other.Order.ProdCode, "HSIZ6");
    other.PriceFollow = kFollowAsk;
    for (const TStoreOrder& rec : {ask, oco, trailing, manual, other})
        Add(rec);

    EXPECT_FALSE(table_.FollowPrices()) << "nothing moves while the store is unchanged";
    TProduct& stock = *PriceList->FindRecord(Key("HK1"));
    stock.AskPrice[0] = 1000 * 10;
    stock.BidPrice[0] = 9990;
    stock.TradePrice[0] = 9980;
    // Writing the record's fields raises no flag, so the product is marked by hand; without this
    // FollowPrices would return false as it did above.
    PriceList->MarkUpdatedByKey(Key("HK1"));
    ASSERT_TRUE(table_.FollowPrices());

    TStoreOrderList& list = *store_.StoreOrderList();
    EXPECT_EQ(list.At(0)->Order.Price, 10002);
    EXPECT_EQ(table_.CellText(1, 4), "100.02(A +0.02)");
    EXPECT_EQ(list.At(1)->Order.UpLevel, 10000);
    EXPECT_EQ(list.At(1)->Order.UpPrice, 10005) << "the OCO price keeps its distance from the level";
    EXPECT_EQ(table_.CellText(2, 4), "99.90(B 0)");
    EXPECT_EQ(list.At(2)->Order.Price, 9979);
    EXPECT_EQ(list.At(2)->Order.StopPrice, 9981);
    EXPECT_EQ(list.At(2)->Order.DownPrice, 9981) << "a trailing stop's stop price moves with its stop";
    EXPECT_EQ(table_.CellText(3, 4), "99.79(L -0.01)");
    EXPECT_EQ(list.At(3)->Order.Price, 10000) << "a manual price stays";
    // HSIZ6 asks 20010, so this order would move there if FollowPrices touched products that were
    // not marked.
    EXPECT_EQ(list.At(4)->Order.Price, 10000) << "another product's order waits for its own update";
}

// One send of a stored order: what the user is told and asked, and what is
// queued. Questions are answered Yes unless the case says otherwise.
struct SendCase {
    const char* name;
    // Edits a fresh plain order before it is sent; it may also change globals, as the case without
    // an account does.
    std::function<void(TStoreOrder&)> change;
    std::vector<std::string> prompts;
    std::vector<std::string> queued;
    std::vector<bool> answers = {};
};

TEST_F(StoredOrderTable, SendChecksTheOrderAndAsksAsEveryOrderFormDoes)
{
    // Midnight of the fake clock's day, so the date cases do not depend on the day the test runs.
    const int64_t today = qm::TodayLocalMidnight();
    // Several values sit just outside a limit. The band around 10000 runs from 9000 to 11000, so
    // 8999 and 11001 are one tick beyond it, and 501 is one above the limit of 500. An "error"
    // prompt ends the send, while an "ask" leaves it to the answer.
    const std::vector<SendCase> cases{
        {"plain", [](TStoreOrder&) {}, {}, {"1 B 100@10000 VQOrder_A"}},
        {"inactive", [](TStoreOrder& s) { s.Active = 1; }, {}, {"10 B 100@10000 VQOrder_A"}},
        {"no account",
         [](TStoreOrder&) { std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo); },
         {"error: Account not logged in!"},
         {}},
        {"unknown product",
         [](TStoreOrder& s) { qm::CopyCode(s.Order.ProdCode, "NOPE"); },
         {"error: Invalid product!"},
         {}},
        {"validity out of range",
         [](TStoreOrder& s) { s.Order.ValidType = 5; },
         {"error: Invalid validity!"},
         {}},
        {"date two days back",
         [today](TStoreOrder& s) {
             s.Order.ValidType = 4;
             s.Order.SpecTime = static_cast<int32_t>(today - 2 * 86400);
         },
         {"error: Invalid date!"},
         {}},
        {"date of yesterday",
         [today](TStoreOrder& s) {
             // One day back passes without a question and two days back is refused, so the limit
             // lies between them.
             s.Order.ValidType = 4;
             s.Order.SpecTime = static_cast<int32_t>(today - 86400);
         },
         {},
         {"1 B 100@10000 VQOrder_A"}},
        {"below the deviation band, declined",
         [](TStoreOrder& s) { s.Order.Price = 8999; },
         {"ask: Below price deviation of 10%(90.00)! Continue?"},
         {},
         {false}},
        {"over the deviation band, accepted",
         [](TStoreOrder& s) { s.Order.Price = 11001; },
         {"ask: Over price deviation of 10%(110.00)! Continue?"},
         {"1 B 100@11001 VQOrder_A"}},
        {"quantity 0", [](TStoreOrder& s) { s.Order.Qty = 0; }, {"error: Invalid quantity!"}, {}},
        {"over the quantity limit",
         [](TStoreOrder& s) { s.Order.Qty = 501; },
         {"ask: Over your quantity limit of 500! Continue?"},
         {},
         {false}},
        {"stop limit buy under its trigger",
         [](TStoreOrder& s) {
             s.Order.CondType = kCondStop;
             s.Order.StopType = 'L';
             s.Order.Price = 9900;
             s.Order.StopPrice = 10000;
         },
         {"error: Limit price cannot below trigger price!"},
         {}},
        {"stop limit sell over its trigger",
         [](TStoreOrder& s) {
             s.Order.BuySell = 'S';
             s.Order.CondType = kCondStop;
             s.Order.StopType = 'L';
             s.Order.Price = 10100;
             s.Order.StopPrice = 9000;
         },
         {"error: Limit price cannot over trigger price!"},
         {}},
        {"up trigger already reached",
         [](TStoreOrder& s) {
             // The price store has HK1 at 10000, already past an upward trigger of 9950, so the
             // order could trigger on arrival; that is a question and not an error.
             s.Order.CondType = kCondStop;
             s.Order.StopType = 'U';
             s.Order.StopPrice = 9950;
         },
         {"ask: Conditional Order may be triggered immediately! Continue?"},
         {},
         {false}},
        {"OCO level under the price",
         [](TStoreOrder& s) {
             s.Order.CondType = kCondOco;
             s.Order.UpLevel = 9990;
             s.Order.UpPrice = 9995;
         },
         {"error: Invalid: OCO Level triggered prior to the Price!"},
         {}},
        {"time to send",
         [](TStoreOrder& s) {
             s.Order.CondType = kCondTime;
             // 11:00 UTC is 19:00 in Hong Kong, nine hours after the fixture's clock, so the time
             // is still ahead.
             s.Order.SchedTime = 1767225600 + 11 * 3600;
         },
         {"ask: Make sure that the scheduled time is a valid trading period, otherwise it will be "
          "deactivated!"},
         {"1 B 100@10000 VQOrder_A"}},
    };
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case without an account blanks this global number; unless it is set again here, the
        // cases after it would stop at the same error.
        qm::CopyCode(ClientAcc.AccNo, "ACC1");
        TStoreOrder rec = Stored();
        c.change(rec);
        prompts_.seen.clear();
        prompts_.answers.assign(c.answers.begin(), c.answers.end());
        table_.SendStoredOrder(rec);
        EXPECT_EQ(prompts_.seen, c.prompts);
        EXPECT_EQ(TakeRequests(), c.queued);
        EXPECT_EQ(table_.Sent(), !c.queued.empty());
    }
}

TEST_F(StoredOrderTable, ACrossingOrderIsRefusedOnlyWithTheCrossCheckRight)
{
    TAccOrder working{};
    working.OrderNo = 77;
    qm::CopyCode(working.ProdCode, "HK1");
    working.BuySell = 'S';
    working.Price = 9900;
    working.Qty = 100;
    working.Status = 2;
    ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(working), kListOk);
    table_.SendStoredOrder(Stored());
    // The first send shows that crossing a working sell at 9900 does not by itself stop a buy at
    // 10000. Taking the requests also empties the queue, so the check at the end speaks for the
    // second send alone.
    EXPECT_EQ(TakeRequests().size(), 1u);
    SetRight(Right::CrossCheck, true);
    table_.SendStoredOrder(Stored());
    EXPECT_EQ(prompts_.seen,
              (std::vector<std::string>{"error: Cross trade not allowed in the same account!"}));
    EXPECT_TRUE(TakeRequests().empty());
}

TEST_F(StoredOrderTable, AShortCutSendsEveryOrderOfItsKeyFromTheLastAndKeepsTheRecords)
{
    TStoreOrder first = Stored(1);
    TStoreOrder second = Stored(2);
    second.Order.Qty = 200;
    TStoreOrder trailing = Stored(3);
    trailing.Order.BuySell = 'S';
    trailing.Order.CondType = kCondTrailingStop;
    trailing.Order.StopType = 'L';
    trailing.Order.StopPrice = 9000;
    trailing.Order.Price = 8990;
    trailing.Order.DownPrice = 9000;
    trailing.Order.UpLevel = 50;
    TStoreOrder otherKey = Stored(4);
    otherKey.ShortCut = 'B';
    for (const TStoreOrder& rec : {first, second, trailing, otherKey})
        Add(rec);
    std::vector<TStoreOrder> before(store_.StoreOrderList()->At(0), store_.StoreOrderList()->At(0) + 4);

    table_.SendByShortCut('A');
    ASSERT_EQ(MRList->Count(), 3);
    // A reference into the queue, so it is read before TakeRequests clears it. List index 3 has
    // key B and is passed over, which makes the trailing order at index 2 the first one sent.
    const TAccOrder& sentTrailing = MRList->At(0)->Order;
    EXPECT_EQ(sentTrailing.DownLevel, 10000) << "the trailing stop's reference is the default price";
    EXPECT_EQ(sentTrailing.UpLevel, 50);
    EXPECT_EQ(TakeRequests(), (std::vector<std::string>{"1 S 100@8990 VQOrder_A", "1 B 200@10000 VQOrder_A",
                                                        "1 B 100@10000 VQOrder_A"}));
    EXPECT_EQ(std::memcmp(store_.StoreOrderList()->At(0), before.data(), before.size() * sizeof(TStoreOrder)),
              0)
        << "a send never changes a stored order";

    // Row 4 is list index 3, since row 0 is the title. Its short cut is B, but its reference was
    // left as VQOrder_A and is sent as it stands.
    table_.SendRow(4);
    EXPECT_EQ(TakeRequests(), (std::vector<std::string>{"1 B 100@10000 VQOrder_A"}));
    table_.SendRow(5);
    table_.SendByShortCut('Z');
    EXPECT_TRUE(TakeRequests().empty());
}

TEST_F(StoredOrderTable, ShiftShortCutDeletesEveryOrderOfItsReferenceWithoutAsking)
{
    // The orders are chosen to test the match: VQOrder_AB begins with the wanted text and must not
    // be taken, while 14 has another status than 11 and is deleted all the same.
    const auto order = [](int32_t number, const char* ref, uint8_t status) {
        TAccOrder o{};
        o.OrderNo = number;
        qm::CopyCode(o.ProdCode, "HK1");
        o.BuySell = 'B';
        o.Qty = 100;
        o.Status = status;
        std::memcpy(o.Ref, ref, strnlen(ref, sizeof o.Ref));
        return o;
    };
    for (const TAccOrder& o : {order(11, "VQOrder_A", 2), order(12, "VQOrder_AB", 2),
                               order(13, "VQOrder_B", 2), order(14, "VQOrder_A", 5)})
        ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(o), kListOk);
    table_.DeleteByShortCut('A');
    std::vector<int32_t> deleted;
    for (int32_t i = 0; i < MRList->Count(); ++i) {
        EXPECT_EQ(MRList->At(i)->RequestType, 3);
        deleted.push_back(MRList->At(i)->Order.OrderNo);
    }
    EXPECT_EQ(deleted, (std::vector<int32_t>{14, 11}));
    EXPECT_TRUE(prompts_.seen.empty());
    ClearMRList();
}

TEST_F(StoredOrderTable, DeletingARowAsksFirst)
{
    TStoreOrder sell = Stored(7);
    sell.Order.BuySell = 'S';
    Add(sell);
    EXPECT_FALSE(table_.DeleteSelected(0)) << "the title row has no order";
    // The first question is answered No and the second gets the default Yes. DeleteSelected
    // returns true both times, because it reports that the row had an order and not that it was
    // deleted; the list count tells the two apart.
    prompts_.answers = {false};
    ASSERT_TRUE(table_.DeleteSelected(1));
    EXPECT_EQ(prompts_.seen, (std::vector<std::string>{
                                 "ask: Delete stored order[7]:Product HK1, Sell Qty 100, Price 100.00?"}));
    EXPECT_EQ(store_.StoreOrderList()->Count(), 1);
    ASSERT_TRUE(table_.DeleteSelected(1));
    EXPECT_EQ(store_.StoreOrderList()->Count(), 0);
}

} // namespace
