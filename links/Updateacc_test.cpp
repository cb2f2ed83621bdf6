// Account updates: keyed actions on the current account's lists, the price
// subscriptions of the account's products, and the sent-order list.
#include <gtest/gtest.h>

#include "core/Rights.h"
#include "links/Tcctestkit.h"

namespace {

using qm::test::Key;
using qm::test::MakeOrder;

// Turns the matching right on after the base set-up, since without it RecordSentOrder keeps
// nothing and replies settle nothing. The tests act on account "ACC1" and expect its lists to
// start empty.
class UpdateAcc : public qm::test::AccountTest {
  protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        SetRight(Right::SentOrderMatching, true); // sent-order matching
    }
    static TAccPos Position(const char* code)
    {
        TAccPos pos{};
        qm::CopyCode(pos.ProdCode, code);
        pos.InOutSide = 'B';
        return pos;
    }
    // Both helpers use SentOrderList without a null check, so the list must exist before they are
    // called.
    static int32_t SentCount() { return SentOrderList->Count(); }
    static const TSentOrder& Sent(int32_t i) { return *SentOrderList->At(i); }
};

// The account check comes before any list or price work, so a foreign account leaves neither a
// record nor a subscription.
TEST_F(UpdateAcc, AnotherAccountChangesNothing)
{
    EXPECT_EQ(UpdateAccOrder(0, kActionInsert, "ACC2", MakeOrder("HSIF6", 'B', 1, 100, 5)), -1);
    EXPECT_EQ(UpdateAccPos(kActionInsert, "ACC2", Position("HSIF6")), -1);
    EXPECT_EQ(ClientAcc.AccOrderList->Count(), 0);
    EXPECT_EQ(PriceRefCount(Key("HSIF6")), 0);
}

TEST_F(UpdateAcc, OrdersAndPositionsHoldOneSubscriptionEachUntilDeleted)
{
    const TAccOrder order = MakeOrder("HSIF6", 'B', 1, 100, 5);
    ASSERT_EQ(UpdateAccOrder(0, kActionInsert, "ACC1", order), 0);
    ASSERT_EQ(UpdateAccPos(kActionInsert, "ACC1", Position("700")), 0);
    EXPECT_EQ(PriceRefCount(Key("HSIF6")), 1);
    EXPECT_EQ(PriceRefCount(Key("700")), 1);
    // An update keeps the subscription; a failed delete releases nothing.
    EXPECT_EQ(UpdateAccOrder(0, kActionUpdate, "ACC1", order), 0);
    // Order 6 was never inserted, so the delete fails. It names the same product as order 5, so a
    // wrong release would show as a count of 0 on the next line.
    EXPECT_NE(UpdateAccOrder(0, kActionDelete, "ACC1", MakeOrder("HSIF6", 'B', 1, 100, 6)), 0);
    EXPECT_EQ(PriceRefCount(Key("HSIF6")), 1);
    ASSERT_EQ(UpdateAccOrder(0, kActionDelete, "ACC1", order), 0);
    EXPECT_EQ(PriceRefCount(Key("HSIF6")), 0);
    // Clearing the account releases what its positions held.
    ClearAccountLists();
    EXPECT_EQ(PriceRefCount(Key("700")), 0);
    EXPECT_EQ(ClientAcc.AccPosList->Count(), 0);
}

TEST_F(UpdateAcc, TradedOrdersAndEveryChangeReachTheirListeners)
{
    struct TListener : TUpdateAccHost {
        void OrderTraded(const char*, const TAccOrder& o) override
        {
            seen.push_back("traded " + std::to_string(o.Status));
        }
        void OrderChanged(uint8_t action, const TAccOrder&) override
        {
            seen.push_back("changed " + std::to_string(action));
        }
        std::vector<std::string> seen;
    } listener;
    // Declared after the listener, so the token is destroyed before the listener it was given.
    qm::SeamToken updateAccToken = UpdateAccHost.Install(listener);
    TAccOrder order = MakeOrder("HSIF6", 'B', 2, 100, 5);
    ASSERT_EQ(UpdateAccOrder(0, kActionInsert, "ACC1", order), 0);
    order.Status = kOrderStatusPartTraded;
    ASSERT_EQ(UpdateAccOrder(0, kActionUpdate, "ACC1", order), 0);
    // The insert reports only a change. The update with status 8 reports the trade first and the
    // change second.
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"changed 1", "traded 8", "changed 2"}));
}

// Both sent orders have the same contents, so only request numbers 7 and 8 can tell them apart.
TEST_F(UpdateAcc, NumberedAddTakesTheServersOrderOrIsRemovedWhenRejected)
{
    TAccOrder sent = MakeOrder("HSIF6", 'B', 1, 100);
    ASSERT_EQ(RecordSentOrder(7, kReqAddOrder, sent), 0);
    ASSERT_EQ(RecordSentOrder(8, kReqAddOrder, sent), 0);
    ASSERT_EQ(SentCount(), 2);
    TAccOrder replied = sent;
    replied.OrderNo = 501;
    replied.Status = 1;
    EXPECT_EQ(OnOrderReplyForAccount(7, kReqAddOrder, "ACC1", replied, 0), 0);
    EXPECT_EQ(Sent(0).Order.OrderNo, 501);
    // A reply leaves the request number in place; the later insert is what sets it to 0.
    EXPECT_EQ(Sent(0).RequestNo, 7);
    // The entry for request 7 already has its order number and is no longer pending, so this
    // rejection can only reach the one for request 8.
    EXPECT_EQ(OnOrderReplyForAccount(8, kReqAddOrder, "ACC1", sent, -3), 0);
    ASSERT_EQ(SentCount(), 1);
    EXPECT_EQ(Sent(0).Order.OrderNo, 501);
}

// Whichever comes first, the insert push or the reply, one sent entry stays.
TEST_F(UpdateAcc, InsertBeforeOrAfterTheReplyLeavesOneEntry)
{
    for (bool insertFirst : {true, false}) {
        SCOPED_TRACE(insertFirst ? "insert first" : "reply first");
        // Both lists are emptied so that the second pass, which inserts order 600 again, starts
        // from the same state as the first.
        SentOrderList->ClearList();
        ClientAcc.AccOrderList->ClearList();
        const TAccOrder sent = MakeOrder("HSIF6", 'B', 1, 100);
        ASSERT_EQ(RecordSentOrder(9, kReqAddOrder, sent), 0);
        TAccOrder numbered = sent;
        numbered.OrderNo = 600;
        // With the insert first, request 9 settles the pending entry and the reply then finds
        // nothing waiting. With the reply first, the entry already holds 600, and the insert finds
        // it by that number and overwrites its order instead of adding another.
        if (insertFirst) {
            ASSERT_EQ(UpdateAccOrder(9, kActionInsert, "ACC1", numbered), 0);
            OnOrderReplyForAccount(9, kReqAddOrder, "ACC1", numbered, 0);
        } else {
            OnOrderReplyForAccount(9, kReqAddOrder, "ACC1", numbered, 0);
            ASSERT_EQ(UpdateAccOrder(9, kActionInsert, "ACC1", numbered), 0);
        }
        ASSERT_EQ(SentCount(), 1);
        EXPECT_EQ(Sent(0).Order.OrderNo, 600);
    }
}

TEST_F(UpdateAcc, UnnumberedMatchingComparesProductQuantitySideAndPriceUnlessAuction)
{
    TAccOrder sent = MakeOrder("HSIF6", 'B', 1, 100);
    sent.OrderType = kOrderTypeAuction;
    // Request number 0 rules out matching by number, so the contents have to decide.
    ASSERT_EQ(RecordSentOrder(0, kReqAddOrder, sent), 0);
    TAccOrder confirmed = sent;
    confirmed.OrderNo = 700;
    confirmed.Price = 250; // an auction order is confirmed at another price
    ASSERT_EQ(UpdateAccOrder(0, kActionInsert, "ACC1", confirmed), 0);
    ASSERT_EQ(SentCount(), 1);
    EXPECT_EQ(Sent(0).Order.OrderNo, 700);

    // The sell side keeps this order apart from the settled auction order, and being no auction
    // order it must also agree on price: 100 against 101 is no match.
    TAccOrder limit = MakeOrder("HSIF6", 'S', 1, 100);
    ASSERT_EQ(RecordSentOrder(0, kReqAddOrder, limit), 0);
    TAccOrder other = limit;
    other.OrderNo = 701;
    other.Price = 101;
    ASSERT_EQ(UpdateAccOrder(0, kActionInsert, "ACC1", other), 0);
    EXPECT_EQ(SentCount(), 3); // no match: the pending entry stays beside it
    // A rejected unnumbered add removes the pending entry that matches it.
    OnOrderReplyForAccount(0, kReqAddOrder, "ACC1", limit, -1);
    // Orders 700 and 701 remain. The rejection reaches only pending entries, so numbered ones are
    // not candidates.
    EXPECT_EQ(SentCount(), 2);
}

// Follows one order of 1000 through trades of 300 and 700. The first leaves 700 open, and the
// second brings the quantity to 0, which deletes the entry.
TEST_F(UpdateAcc, CompanyTradesFillTheSentOrderUntilItIsGone)
{
    TAccOrder sent = MakeOrder("HSIF6", 'B', 1000, 100, 800);
    sent.ExtOrderNo = 42;
    ASSERT_EQ(RecordSentOrder(0, kReqAddOrder, sent), 0);
    TAccOrder trade = sent;
    trade.Qty = 300;
    EXPECT_EQ(MatchCompanyTrade(trade), 0);
    EXPECT_EQ(Sent(0).Order.Qty, 700);
    EXPECT_EQ(Sent(0).Order.TradedQty, 300);
    trade.BuySell = 'S';
    EXPECT_EQ(MatchCompanyTrade(trade), 0); // other side: nothing changes
    EXPECT_EQ(Sent(0).Order.Qty, 700);
    trade.BuySell = 'B';
    trade.Qty = 700;
    EXPECT_EQ(MatchCompanyTrade(trade), 0);
    EXPECT_EQ(SentCount(), 0);
    trade.ExtOrderNo = 43;
    // No entry has exchange number 43, so the trade is reported as unmatched.
    EXPECT_EQ(MatchCompanyTrade(trade), -1);
}

// The list answers from indexes kept beside its records: through adds,
// number changes, deletes in the middle and clears, with numbers that stand
// twice and entries waiting for theirs, every search answers what a scan
// from the top would.
TEST_F(UpdateAcc, SentOrdersAreFoundAsAScanWouldFindThem)
{
    TSentOrderList& list = *SentOrderList;
    list.SetGrowable(1, 4);         // grows while the orders arrive
    constexpr int32_t kNumbers = 6; // few, so that numbers repeat; 0 waits for one
    // The reference answer: a plain walk over the records that uses none of the indexes.
    auto scanFor = [&](int32_t orderNo, int32_t from) {
        for (int32_t i = from; i < list.Count(); ++i)
            if (list.At(i)->Order.OrderNo == orderNo)
                return i;
        return -1;
    };
    // A fixed seed makes each run take the same steps, so a failure at a given step can be
    // repeated. The unsigned arithmetic wraps by definition, and the shift drops the low bits,
    // which vary least in this kind of generator.
    uint32_t seed = 12345;
    auto next = [&](uint32_t bound) {
        seed = seed * 1103515245 + 12345;
        return static_cast<int32_t>((seed >> 16) % bound);
    };
    for (int step = 0; step < 600; ++step) {
        const int32_t number = next(kNumbers);
        // The count is tested first because next would otherwise divide by zero on an empty list.
        const int32_t at = list.Count() > 0 ? next(static_cast<uint32_t>(list.Count())) : 0;
        switch (next(10)) {
        case 0:
            if (list.Count() > 0) {
                ASSERT_EQ(list.Delete(at), kListOk);
            }
            break;
        case 1:
            // The result is not checked, since the number drawn may not be in the list.
            list.DeleteByKey(&number);
            break;
        case 2:
        case 3:
            if (list.Count() > 0) {
                // Changes the number on a copy and hands it to Replace, so the indexes see both
                // the old number and the new one. The draw may turn a numbered entry into a
                // waiting one, or the reverse.
                TSentOrder changed = *list.At(at);
                changed.Order.OrderNo = number;
                ASSERT_EQ(list.Replace(at, changed), kListOk);
            }
            break;
        case 4:
            ASSERT_NE(list.AppendEmpty(), nullptr);
            break;
        case 5:
            // The extra condition keeps clears rare, about one step in seventy, so the list has
            // time to grow between them.
            if (step % 7 == 0) {
                ASSERT_EQ(list.ClearList(), kListOk);
            }
            break;
        // Four of the ten draws add a record, against two that delete, so the list tends to grow.
        default:
            ASSERT_EQ(list.AddRecord(TSentOrder{MakeOrder("HSIF6", 'B', 1, 100, number), 0, step}), kListOk);
        }
        // Checks each number after every step, 0 included, so a stale index shows at the step that
        // caused it. The scan's -1 is turned into the code Find returns for a missing number.
        for (int32_t orderNo = 0; orderNo < kNumbers; ++orderNo) {
            const int32_t expected = scanFor(orderNo, 0);
            ASSERT_EQ(list.Find(&orderNo), expected < 0 ? kListNotFound : expected)
                << "step " << step << ", number " << orderNo;
        }
        // Runs up to Count itself, one past the last record, where the answer must be -1. With
        // numbers 0, 3, 0 the answers from 0 to 3 are 0, 2, 2, -1.
        for (int32_t from = 0; from <= list.Count(); ++from)
            ASSERT_EQ(list.FindPending(from), scanFor(0, from)) << "step " << step << ", from " << from;
    }
}

// Without the right, recording returns 0 and not an error, so the count is what shows that nothing
// was kept.
TEST_F(UpdateAcc, WithoutMatchingRightNothingIsRecorded)
{
    SetRight(Right::SentOrderMatching, false);
    EXPECT_EQ(RecordSentOrder(1, kReqAddOrder, MakeOrder("HSIF6", 'B', 1, 100)), 0);
    EXPECT_EQ(SentCount(), 0);
}

} // namespace
