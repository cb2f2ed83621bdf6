/*
 * Runs the order workers against a fixture account of five orders and checks each result together
 * with the requests it leaves in MRList. Queued copies that list and empties it, so a check sees
 * only the requests made since the last read. The requests are not carried out here: orders keep
 * the status and price they were put in with, which lets one test select the same order several
 * times. The fixture's statuses decide which orders a worker takes, so changing one shifts the
 * expected numbers of several tests.
 */
#include "strategy/Scriptworkers.h"

#include "core/Options.h"
#include "links/Multireqtestkit.h"
#include "links/Tcctestkit.h"
#include "strategy/Strategypos.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The current account's orders: FUT1 has one decimal, FUT2 none, FUT3 is
// not in the market-data store.
class ScriptWorkers : public qm::test::AccountTest {
  protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        Add(qm::test::MakeProduct("FUT1", 1));
        Add(qm::test::MakeProduct("FUT2", 0));
        // The status is the fourth argument. The tests expect deletes to take 1, 2 and 8 but not
        // 9, activation to take 2, and inactivation to take 1 and 8.
        PutOrder(1, "FUT1", "A", 1, 2000);
        PutOrder(2, "FUT1", "B", 8, 2010);
        PutOrder(3, "FUT2", "A", 2, 300);
        PutOrder(4, "FUT1", "A", 9, 1990);
        PutOrder(5, "FUT3", "C", 1, 50);
        // With confirmation on, a price change that nobody answers is refused with -1, so it stays
        // off except where a test wants that.
        WindowOptions.OrderConfirm = false;
    }
    void TearDown() override
    {
        // These are globals, so a value left behind would reach the next test.
        WindowOptions.OrderConfirm = true;
        AccessedAsAE = false;
        AccountTest::TearDown();
    }

    // Returns the record inside the account's list, not the local copy, so a test can alter the
    // order after it was added.
    static TAccOrder& PutOrder(int32_t no, const char* product, const char* ref, uint8_t status,
                               int32_t price)
    {
        TAccOrder order = qm::test::MakeOrder(product, 'B', 1, price, no);
        qm::CopyCode(order.Ref, ref);
        order.Status = status;
        EXPECT_EQ(ClientAcc.AccOrderList->AddRecord(order), 0);
        return *ClientAcc.AccOrderList->FindRecord(&no);
    }
    static std::vector<TOrderReqData> Queued()
    {
        std::vector<TOrderReqData> queue;
        for (int32_t i = 0; i < MRList->Count(); ++i)
            queue.push_back(*MRList->At(i));
        // The requests are copied by value above, so the result outlives this clearing.
        ClearMRList();
        return queue;
    }
    // Checks the type of every queued request on the way; an empty queue gives an empty vector and
    // checks no type.
    static std::vector<int32_t> QueuedOrderNos(uint8_t type)
    {
        std::vector<int32_t> numbers;
        for (const TOrderReqData& request : Queued()) {
            EXPECT_EQ(request.RequestType, type);
            numbers.push_back(request.Order.OrderNo);
        }
        return numbers;
    }
};

TEST_F(ScriptWorkers, DeletesSelectByNumberOrReferenceFilteredByProduct)
{
    struct Case {
        int32_t orderNo;
        const char* product;
        const char* ref;
        int32_t result;
        std::vector<int32_t> deleted;
    };
    // A call with no number, product or reference gives kScriptNoValue, while a selection that
    // matches nothing gives 0. Order 2 has the reference B, yet {2, "", "A"} deletes it, because a
    // number replaces the reference; the product still filters, so {2, "FUT2", ""} finds nothing.
    // The lower-case fut1 matches FUT1.
    const Case cases[] = {
        {0, "", "", kScriptNoValue, {}},
        {0, "FUT1", "", 2, {1, 2}},
        {0, "", "A", 2, {1, 3}},
        {0, "fut1", "A", 1, {1}},
        {2, "", "A", 1, {2}},
        {2, "FUT2", "", 0, {}},
        {4, "", "", 0, {}}, // traded
        {0, "", "A_LONGER_THAN_16_CHARS", 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeleteOrdersBy(c.orderNo, c.product, c.ref), c.result) << c.orderNo << c.product << c.ref;
        EXPECT_EQ(QueuedOrderNos(3), c.deleted) << c.orderNo << c.product << c.ref;
    }
    EXPECT_EQ(DeleteOrderByRef("", "B"), 1);
    EXPECT_EQ(QueuedOrderNos(3), std::vector<int32_t>{2});

    // A single delete answers 0 for success, not a count. Number 0, the traded order 4 and the
    // unknown 99 all give kScriptNoValue.
    EXPECT_EQ(DeleteOrderByNo(1), 0);
    EXPECT_EQ(QueuedOrderNos(3), std::vector<int32_t>{1});
    for (int32_t no : {0, 4, 99})
        EXPECT_EQ(DeleteOrderByNo(no), kScriptNoValue) << no;
    EXPECT_TRUE(Queued().empty());
}

TEST_F(ScriptWorkers, ActivateAndInactivateTakeTheirStatuses)
{
    // Orders 1, 3 and 4 carry the reference A, but only order 3 has status 2.
    EXPECT_EQ(ActivateOrdersBy(0, "", "A"), 1);
    EXPECT_EQ(QueuedOrderNos(8), std::vector<int32_t>{3});
    EXPECT_EQ(InactivateOrdersBy("FUT1", ""), 2);
    EXPECT_EQ(QueuedOrderNos(9), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(InactivateOrdersBy("", ""), kScriptNoValue);

    // A part of a split order asks whether the rest goes too.
    PutOrder(6, "FUT2", "@SO_1", 2, 300);
    std::vector<std::string> asked;
    qm::testing::OrderQueueAnswers answers;
    // The answer No concerns the rest of the split order; order 6 itself is still queued, so one
    // question and one request are expected.
    answers.askYesNo = [&asked](const char* text, const char*) {
        asked.emplace_back(text);
        return false;
    };
    EXPECT_EQ(ActivateOrdersBy(6, "", ""), 1);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(QueuedOrderNos(8), std::vector<int32_t>{6});
}

TEST_F(ScriptWorkers, ChangeMovesThePriceAndAStopWithItAfterTheChecks)
{
    // A reference into the list, so the two assignments below turn the stored order into a stop.
    TAccOrder& stop = PutOrder(7, "FUT2", "S", 1, 300);
    stop.CondType = kCondStop;
    stop.StopPrice = 290;

    EXPECT_EQ(ChangeOrdersPriceBy(1, "", "", 201.5), 1); // one decimal: 2015
    auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].RequestType, 2);
    EXPECT_EQ(queued[0].Order.Price, 2015);
    // PriceDiff is the old price less the new one: 2000 - 2015 = -15.
    EXPECT_EQ(queued[0].PriceDiff, -15);

    EXPECT_EQ(ChangeOrdersPriceBy(0, "", "S", 305), 1);
    queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].Order.Price, 305);
    // The stop keeps its distance to the price: 300 to 305 moves it from 290 to 295.
    EXPECT_EQ(queued[0].Order.StopPrice, 295);

    EXPECT_EQ(ChangeOrdersPriceBy(0, "", "C", 60), -1); // the product is not in the store
    EXPECT_EQ(ChangeOrdersPriceBy(4, "", "", 200), 0);  // traded
    WindowOptions.OrderConfirm = true;                  // and nobody says Yes
    // Order 1 was changed without trouble above, so the -1 comes from the confirmation alone.
    EXPECT_EQ(ChangeOrdersPriceBy(1, "", "", 201), -1);
    EXPECT_TRUE(Queued().empty());
}

TEST_F(ScriptWorkers, PlaceOrderBuildsAPlainOrderOfTheProduct)
{
    // The price scales to 2012.5 and rounds to 2013. The reference is cut to the 16 characters its
    // field holds, and the inactive flag shows as request type 10.
    EXPECT_EQ(PlaceOrder("fut1", 'S', 201.25, 3, "MY_REFERENCE_LONGER", true), 0);
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].RequestType, 10);
    const TAccOrder& o = queued[0].Order;
    EXPECT_EQ(qm::CodeText(o.ProdCode), "FUT1");
    EXPECT_EQ(o.Price, 2013); // half away from zero
    EXPECT_EQ(o.DecInPrice, 1);
    EXPECT_EQ(o.Qty, 3);
    EXPECT_EQ(o.BuySell, 'S');
    EXPECT_EQ(qm::CodeText(o.Ref), "MY_REFERENCE_LON");

    struct Case {
        const char* product;
        char side;
        int32_t qty;
    };
    // Each case breaks one condition: a product outside the store, a side other than B or S, a
    // zero quantity, an empty product.
    for (const Case& c : {Case{"FUT3", 'B', 1}, Case{"FUT1", 'X', 1}, Case{"FUT1", 'B', 0}, Case{"", 'B', 1}})
        EXPECT_EQ(PlaceOrder(c.product, c.side, 200, c.qty, "", false), kScriptNoValue)
            << c.product << c.side;
    AccLoginStatus = AccStatus::Released;
    EXPECT_EQ(PlaceOrder("FUT1", 'B', 200, 1, "", false), kScriptNoValue);
    EXPECT_TRUE(Queued().empty());
}

TEST_F(ScriptWorkers, FindAndValueOfMatchingWorkingOrders)
{
    TAccOrder found{};
    // Orders 1 and 2 count; order 4 is also FUT1 but traded.
    EXPECT_EQ(FindOrderBy(0, "FUT1", "", found), 2);
    EXPECT_EQ(found.OrderNo, 2); // the last one
    // Unlike FindOrderBy this takes the first match, order 1, and gives the scaled 2000, not
    // 200.0.
    EXPECT_EQ(GetOrderValueBy(0, "FUT1", ""), 2000.0);
    EXPECT_EQ(GetOrderValueBy(4, "", ""), 0);
    EXPECT_EQ(FindOrderBy(0, "", "", found), kScriptNoValue);
}

TEST_F(ScriptWorkers, DeleteAllIsRefusedInAnAEViewAndWithoutOrders)
{
    // One request of type 11 with order number 0 stands for all orders, instead of one request per
    // order.
    EXPECT_EQ(DeleteAllOrder(), 0);
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].RequestType, 11);
    EXPECT_EQ(queued[0].Order.OrderNo, 0);

    AccessedAsAE = true;
    EXPECT_EQ(DeleteAllOrder(), kScriptNoValue);
    AccessedAsAE = false;
    ClientAcc.AccOrderList->Clear();
    EXPECT_EQ(DeleteAllOrder(), kScriptNoValue);
    EXPECT_TRUE(Queued().empty());
}

} // namespace
