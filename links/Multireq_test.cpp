// The order request queue: acceptance, the open/close rule, split orders,
// sending with approval questions, the crossing test and quote repeats.
#include <gtest/gtest.h>

#include <regex>

#include "core/Clock.h"
#include "core/Msgdata.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Wiretags.h"
#include "links/Multireqtestkit.h"
#include "links/Tcctestkit.h"

namespace {

using qm::test::MakeOrder;

// The queue, the options and the rights are process-wide, so each test starts by resetting the
// ones it depends on. The tests drive AddReq and PollMRList directly and then look at two ends:
// the queue itself through Queue, and the frames captured by the link's test double through
// TakeSent.
class OrderQueue : public qm::test::AccountTest {
  protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        SetRight(Right::SentOrderMatching, true);
        ClearMRList();
        // The split tests count on this limit: 3000 lots still go out as one order, while 7000
        // become 3000, 3000 and 1000.
        MachineOptions.SplitOrderMaxLots = 3000;
    }

    // Returns copies, so entries a test has taken stay valid after ClearMRList or a poll has
    // emptied the list.
    static std::vector<TOrderReqData> Queue()
    {
        std::vector<TOrderReqData> queue;
        for (int32_t i = 0; i < MRList->Count(); ++i)
            queue.push_back(*MRList->At(i));
        return queue;
    }

    // The sent order requests as the server reads them.
    struct Sent {
        uint8_t type;
        TAccOrder order;
        int32_t requestNo;
        int32_t qtyDiff;
        std::string text;
    };
    // Decodes the body of each captured frame back into order fields and then empties the capture,
    // so a second call returns just what was sent since the first.
    std::vector<Sent> TakeSent()
    {
        std::vector<Sent> out;
        for (const auto& frame : tcc_.sent) {
            const TMsgData body(static_cast<const void*>(frame.body.data()),
                                static_cast<uint32_t>(frame.body.size()));
            // Starts zeroed, so a number the frame does not carry does not show a value left over
            // from the frame before.
            Sent s{};
            body.GetUInt8(tag::Action, &s.type);
            TTccLink::GetOrderFields(body, s.order);
            body.GetInt32(tag::AccountRequestNo, &s.requestNo);
            body.GetInt32(tag::QtyDiff, &s.qtyDiff);
            uint32_t length = 0;
            // The remark is read by its length, not up to a terminator. A frame without one leaves
            // the text empty, which the approval tests compare against.
            if (const uint8_t* text = body.FindField(tag::Remark, &length))
                s.text.assign(reinterpret_cast<const char*>(text), length);
            out.push_back(s);
        }
        tcc_.sent.clear();
        return out;
    }
};

// An account whose access is merely requested is refused with -1. With both rights set, even ACC9,
// which was not accessed, is accepted. The order goes in with number 55 and is queued with 0.
TEST_F(OrderQueue, RequestsAreRefusedUntilTheAccountIsAccessedOrTheUserMayTradeAnyAccount)
{
    TAccOrder order = MakeOrder("HSIF6", 'B', 1, 100, 55);
    AccLoginStatus = AccStatus::Requested;
    EXPECT_EQ(AddReq(kReqAddOrder, "ACC1", order, 0, 0, nullptr, 0), -1);
    SetRight(Right::AnyAccountOrders, true);
    SetRight(Right::Administrator, true);
    EXPECT_EQ(AddReq(kReqAddOrder, "ACC9", order, 0, 0, nullptr, 0), 0);
    ASSERT_EQ(GetMRListCount(), 1);
    EXPECT_EQ(Queue()[0].Order.OrderNo, 0); // an add never carries an order number
}

TEST_F(OrderQueue, LargeOrderSplitsIntoPartsWithOneReference)
{
    TProduct product = qm::test::MakeProduct("HSIF6", 0);
    product.GatewayType = 1;
    Add(product);
    std::vector<std::string> asked;
    qm::testing::OrderQueueAnswers answers;
    answers.askYesNo = [&](const char* text, const char*) {
        asked.push_back(text);
        return true;
    };
    // The limit is inclusive: exactly 3000 lots are queued without the split question being asked.
    TAccOrder atLimit = MakeOrder("HSIF6", 'B', 3000, 100);
    ASSERT_EQ(AddReq(kReqAddOrder, "ACC1", atLimit, 0, 0, nullptr, 0), 0);
    EXPECT_TRUE(asked.empty());
    ClearMRList();

    TAccOrder big = MakeOrder("HSIF6", 'B', 7000, 100, 3);
    ASSERT_EQ(AddReq(kReqAddOrder, "ACC1", big, 0, 0, nullptr, 0), 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("3000"), std::string::npos);
    const auto queue = Queue();
    ASSERT_EQ(queue.size(), 3u);
    const int32_t expected[] = {3000, 3000, 1000};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(queue[i].Order.Qty, expected[i]);
        EXPECT_EQ(queue[i].Order.OrderNo, 0);
        // All 16 bytes are compared, not just the text, so the parts must also agree in what
        // follows the terminator.
        EXPECT_EQ(std::string(queue[i].Order.Ref, 16), std::string(queue[0].Order.Ref, 16));
    }
    // The reference is ten characters: the @SO prefix, a counter digit and six more digits.
    // IsSplitOrderRef must recognise what AddReq generated, or the later actions on the whole
    // split order would not find its parts.
    EXPECT_TRUE(std::regex_match(std::string(queue[0].Order.Ref), std::regex("@SO[0-9][0-9]{6}")));
    EXPECT_TRUE(IsSplitOrderRef(queue[0].Order));

    // Ten more splits bring the counter digit round to the same one again.
    const char digit = queue[0].Order.Ref[3];
    // The same order object is passed each time, so this also shows that it can be split again
    // after an earlier AddReq took it by reference. With a one-digit counter, ten further splits
    // land on the starting digit.
    for (int i = 0; i < 10; ++i) {
        ClearMRList();
        ASSERT_EQ(AddReq(kReqAddOrder, "ACC1", big, 0, 0, nullptr, 0), 0);
    }
    EXPECT_EQ(Queue()[0].Order.Ref[3], digit);

    ClearMRList();
    // Answering No rejects the order as a whole: AddReq returns -1 and no part is left in the
    // queue.
    answers.askYesNo = [](const char*, const char*) { return false; };
    EXPECT_EQ(AddReq(kReqAddOrder, "ACC1", big, 0, 0, nullptr, 0), -1);
    EXPECT_EQ(GetMRListCount(), 0);
}

// The three parts hold 1000 lots each and the change takes 1500 off the total. Walking from the
// last, part 3 loses its full 1000 and becomes a delete, part 2 loses the remaining 500 and is
// changed to 500 lots, and part 1 has nothing left to lose.
TEST_F(OrderQueue, ChangingASplitOrderWalksItsPartsFromTheLast)
{
    for (int32_t no : {1, 2, 3}) {
        TAccOrder part = MakeOrder("HSIF6", 'B', 1000, 100, no);
        // All parts carry one reference in the generated form; that is what ties them together as
        // one split order.
        std::memcpy(part.Ref, "@SO1093015", 10);
        ASSERT_EQ(UpdateAccOrder(0, kActionInsert, "ACC1", part), 0);
    }
    // A copy of the stored order, so the new price set further down does not alter the account's
    // own list.
    TAccOrder change = *ClientAcc.AccOrderList->At(0);
    ASSERT_EQ(AddReqForAccountOrders(kReqChangeOrder, "ACC1", change, 0, 1500, true), 0);
    auto queue = Queue();
    ASSERT_EQ(queue.size(), 2u); // the first part, unchanged, is not sent
    EXPECT_EQ(queue[0].RequestType, kReqDeleteOrder);
    EXPECT_EQ(queue[0].Order.OrderNo, 3);
    EXPECT_EQ(queue[1].RequestType, kReqChangeOrder);
    EXPECT_EQ(queue[1].Order.OrderNo, 2);
    EXPECT_EQ(queue[1].Order.Qty, 500);
    EXPECT_EQ(queue[1].QtyDiff, 500);

    ClearMRList();
    change.Price = 101; // a new price changes every part
    // The price difference is old minus new, 100 - 101 = -1. With no quantity to take off, all
    // three parts are still queued, because each needs the new price.
    ASSERT_EQ(AddReqForAccountOrders(kReqChangeOrder, "ACC1", change, -1, 0, true), 0);
    EXPECT_EQ(GetMRListCount(), 3);
}

TEST_F(OrderQueue, PollSendsInOrderAndRecordsEachAddOnce)
{
    TAccOrder a = MakeOrder("HSIF6", 'B', 1, 100);
    TAccOrder b = MakeOrder("HSIF6", 'S', 2, 101);
    ASSERT_EQ(AddReq(kReqAddOrder, "ACC1", a, 0, 0, nullptr, 0), 0);
    ASSERT_EQ(AddReq(kReqAddOrder, "ACC1", b, 0, 0, nullptr, 0), 0);
    // The link cannot send: every tick stops at the first request, which
    // keeps its request number and leaves no pending entry behind.
    tcc_.result = -57;
    // Two failed ticks show that the number given at the first attempt survives the second; the
    // send that finally succeeds must carry the same one.
    PollMRList();
    PollMRList();
    EXPECT_EQ(GetMRListCount(), 2);
    EXPECT_EQ(SentOrderList->Count(), 0);
    const int32_t number = Queue()[0].RequestNo;
    EXPECT_NE(number, 0);
    tcc_.result = 0;
    // One successful tick empties the whole queue, not just its head, and each order gets a number
    // and a sent-order entry of its own.
    PollMRList();
    EXPECT_EQ(GetMRListCount(), 0);
    const auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].order.Qty, 1);
    EXPECT_EQ(sent[0].requestNo, number);
    EXPECT_EQ(sent[1].order.Qty, 2);
    EXPECT_NE(sent[1].requestNo, number);
    ASSERT_EQ(SentOrderList->Count(), 2);
    EXPECT_EQ(SentOrderList->At(0)->RequestNo, number);
}

// The request needs three ticks to go out, two of them failing, yet the question is put once. The
// order already shows the waiting status when the question is asked, and the needs-approval flag
// has become the waiting flag by the time it is sent.
TEST_F(OrderQueue, ApprovalIsAskedOnceAndItsReasonTravelsWithTheRequest)
{
    SetRight(Right::ApprovalReason, true);
    int asked = 0;
    // Longer than the reason buffer, so the text that arrives must be the first 999 characters;
    // the last byte is the terminator. The order's own note is not part of the sent text.
    const std::string longReason(1200, 'x');
    qm::testing::OrderQueueAnswers answers;
    answers.confirmApproval = [&](uint8_t, const char*, const TAccOrder& order, const char*) {
        ++asked;
        EXPECT_EQ(order.Status, kOrderStatusWaitApproval);
        return true;
    };
    answers.askReason = [&](char(&reason)[1000]) {
        std::snprintf(reason, sizeof(reason), "%.999s", longReason.c_str());
        return true;
    };
    TAccOrder needs = MakeOrder("HSIF6", 'B', 1, 100);
    needs.Flags = kOrderFlagNeedsApproval;
    ASSERT_EQ(QueueOrderReq(kReqAddOrder, "ACC1", needs, 0, 0, "note", 0), 0);
    tcc_.result = -57;
    PollMRList();
    PollMRList();
    tcc_.result = 0;
    PollMRList();
    EXPECT_EQ(asked, 1);
    const auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].order.Flags, kOrderFlagWaitingApproval);
    EXPECT_EQ(sent[0].order.Status, kOrderStatusWaitApproval);
    EXPECT_EQ(sent[0].text, longReason.substr(0, 999));
}

// Here the status asks for the approval, where the test before used the flag. A declined question
// and a cancelled reason both drop the request from the queue with nothing sent. Without the
// reason right the reason dialog's refusal has no effect, and the order goes out with an empty
// text.
TEST_F(OrderQueue, DeclinedOrCancelledApprovalDropsTheRequestUnsent)
{
    struct Case {
        const char* name;
        bool agree;
        bool reasonGiven;
        bool right104;
        bool sent;
    };
    for (const Case& c :
         {Case{"declined", false, true, true, false}, Case{"reason cancelled", true, false, true, false},
          Case{"no reason right", true, false, false, true}}) {
        SCOPED_TRACE(c.name);
        SetRight(Right::ApprovalReason, c.right104);
        qm::testing::OrderQueueAnswers answers;
        answers.confirmApproval = [&](uint8_t, const char*, const TAccOrder&, const char*) {
            return c.agree;
        };
        answers.askReason = [&](char(&)[1000]) { return c.reasonGiven; };
        TAccOrder needs = MakeOrder("HSIF6", 'B', 1, 100);
        needs.Status = kOrderStatusNeedApproval;
        ASSERT_EQ(QueueOrderReq(kReqAddOrder, "ACC1", needs, 0, 0, nullptr, 0), 0);
        PollMRList();
        EXPECT_EQ(GetMRListCount(), 0);
        const auto sent = TakeSent();
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(sent[0].text, "");
        }
    }
}

// Long 8 with a working sell of 4 leaves 4 to close. Selling 5 is therefore refused, selling 4 is
// marked as a close, and a buy on top of the long position is marked as an open whatever its size.
TEST_F(OrderQueue, StockOptionOrdersOpenOrCloseAgainstTheNetPosition)
{
    TProduct option = qm::test::MakeProduct("OPT1", 2);
    option.ProductType = 5;
    Add(option);
    TAccPos position{};
    qm::CopyCode(position.ProdCode, "OPT1");
    position.PrevQty = 8; // long 8
    ASSERT_EQ(UpdateAccPos(kActionInsert, "ACC1", position), 0);
    ASSERT_EQ(UpdateAccOrder(0, kActionInsert, "ACC1", MakeOrder("OPT1", 'S', 4, 10, 1)), 0);

    TAccOrder sell = MakeOrder("OPT1", 'S', 5, 10);
    EXPECT_EQ(CheckAutoOpenClose(kReqAddOrder, sell), -1); // 4 available
    sell.Qty = 4;
    EXPECT_EQ(CheckAutoOpenClose(kReqAddOrder, sell), 0);
    EXPECT_EQ(sell.OpenClose, 'C');
    TAccOrder buy = MakeOrder("OPT1", 'B', 50, 10);
    EXPECT_EQ(CheckAutoOpenClose(kReqAddOrder, buy), 0);
    EXPECT_EQ(buy.OpenClose, 'O');
    // With the option off the position is not checked, so a sell of 50 passes against the same 4
    // available.
    MachineOptions.ClientAutoOpenClose = false;
    sell.Qty = 50;
    EXPECT_EQ(CheckAutoOpenClose(kReqAddOrder, sell), 0);
    // The options outlive the test, so the setting is put back. The check above is an EXPECT,
    // which carries on after a failure; an ASSERT would leave the function before this line.
    MachineOptions.ClientAutoOpenClose = true;
}

// Against an own sell at 100, a buy at 100 meets it and a buy at 99 does not. A sell at 90 is on
// the same side. INT32_MAX is treated as no comparable price, although as a number it lies above
// 100.
TEST_F(OrderQueue, CrossingOwnOrderMeetsAnOppositePriceOnly)
{
    ASSERT_EQ(UpdateAccOrder(0, kActionInsert, "ACC1", MakeOrder("HSIF6", 'S', 1, 100, 1)), 0);
    struct Case {
        char side;
        int32_t price;
        bool crosses;
    };
    for (const Case& c :
         {Case{'B', 100, true}, Case{'B', 99, false}, Case{'S', 90, false}, Case{'B', INT32_MAX, false}}) {
        SCOPED_TRACE(std::string(1, c.side) + std::to_string(c.price));
        EXPECT_EQ(IsCrossingOwnOrder(MakeOrder("HSIF6", c.side, 1, c.price)), c.crosses);
    }
}

// The repeat returns -1 and leaves no frame, so three calls give two. A different quantity counts
// as a new request, even straight after the first.
TEST_F(OrderQueue, QuoteRequestRepeatedWithinFiveSecondsIsNotSent)
{
    EXPECT_EQ(SendQuoteReq("HSIF6", 10, 'B'), 0);
    EXPECT_EQ(SendQuoteReq("HSIF6", 10, 'B'), -1);
    EXPECT_EQ(SendQuoteReq("HSIF6", 11, 'B'), 0);
    EXPECT_EQ(tcc_.sent.size(), 2u);
}

} // namespace
