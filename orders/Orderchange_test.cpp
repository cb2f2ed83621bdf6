// Changing and deleting an order: what a change sends for each kind of
// edit, and how the form answers the server's replies and updates in every
// order they can arrive.
#include "orders/Orderchange.h"
#include "orders/Orderchangestop.h"

#include "core/Options.h"
#include "core/Rights.h"
#include "links/Multireq.h"
#include "links/Replymsg.h"
#include "links/Tcctestkit.h"
#include "orders/Orderfields.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// The form's controls as the sequence sees them.
class FakeView : public TOrderChangeView {
  public:
    // Keeps just the last state asked for, so a test sees whether the buttons ended up on or off,
    // not how often they were switched.
    void EnableButtons(bool on) override { buttons = on; }
    // Counts instead of setting a flag, so a form closed twice for one event fails the tests that
    // expect 1.
    void CloseForm() override { ++closes; }
    std::string FormCaption() const override { return "Change/Delete Order #7"; }
    // The sequence reads this and writes back through SetTypedQty, which is how a part fill shows
    // up in `typed`.
    int64_t TypedQty() const override { return typed; }
    void SetTypedQty(int64_t qty) override { typed = qty; }

    bool buttons = false;
    int closes = 0;
    // Starts at -1, the view's value for a field without a valid quantity; a test about part fills
    // must set it first.
    int64_t typed = -1;
};

using qm::test::Queued;
using qm::test::TakeQueue;

// The fixture answers the questions: Yes, or the next of `yesNo`.
class OrderChangeTest : public qm::test::OrderCheckTest, public TReplyMsgHost {
  protected:
    // Keeps this fixture installed as the host that answers yes/no questions; TearDown releases it
    // before the rest is taken down.
    qm::SeamToken replyMsgToken_;
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        AddStock("HK1", 100);
        AccLoginStatus = AccStatus::Accessed;
        ASSERT_EQ(InitMultiReq(), 0);
        SetOrderLink(&tcc_);
        replyMsgToken_ = ReplyMsgHost.Install(*this);
        // Set again before each test, because DeletesAskAndQueue turns it on and the option is
        // global.
        WindowOptions.OrderConfirm = false;
    }
    void TearDown() override
    {
        replyMsgToken_.Release();
        SetOrderLink(nullptr);
        FreeMultiReq();
        AccLoginStatus = AccStatus::Released;
        // Rights are global too; without this reset a test that grants the approval rights would
        // change the path of refusals in the tests after it.
        UserRights = {};
        OrderCheckTest::TearDown();
    }

    // A working order of the account, in its order list.
    static TAccOrder Listed(int32_t orderNo, int32_t qty, int32_t price = 1000, const char* ref = "")
    {
        // The list gets its own copy and the caller another, so changing the returned order does
        // not change the listed one. The default price 1000 with two decimals stands for 10.00.
        TAccOrder order = qm::test::MakeOrder("HK1", 'B', qty, price, orderNo);
        order.Status = kOrderStatusWorking;
        order.DecInPrice = 2;
        std::strncpy(order.Ref, ref, sizeof order.Ref);
        // EXPECT rather than ASSERT, since gtest's fatal assertions need a function that returns
        // void.
        EXPECT_EQ(ClientAcc.AccOrderList->AddRecord(order), 0);
        return order;
    }

    // Shows the order and sends it with a new quantity and price.
    int Send(const TAccOrder& shown, int32_t qty, int32_t price)
    {
        EXPECT_EQ(change.ShowForOrder(shown), TChangeShow::Shown);
        // Starts from the order the form holds, not from `shown`, because showing an order may
        // alter it: for a split group it carries the summed quantity.
        TAccOrder changed = change.Order();
        changed.Qty = qty;
        changed.Price = price;
        return change.SendChange({}, changed);
    }

    // Sends a reply through the same entry the link uses, so it reaches whichever form holds the
    // reply slot, or none. The defaults describe a plain answer for order 7 of ACC1; tests
    // override just what their case turns on.
    static void Reply(uint8_t type, int32_t code, uint8_t status = kOrderStatusWorking,
                      const char* account = "ACC1", uint32_t flags = 0, int32_t orderNo = 7)
    {
        // The quantity and price stay 500 and 1000 whatever was sent, so the outcomes tested here
        // come from the type, code, status, account and flags.
        TAccOrder order = qm::test::MakeOrder("HK1", 'B', 500, 1000, orderNo);
        order.Status = status;
        order.Flags = flags;
        bool handled = false;
        DeliverOrderReply(type, account, order, code, "refused", handled);
    }
    // Pushes an update with `qty` as the quantity the order now has left, not the quantity filled.
    static void Update(uint8_t action, int32_t qty, int32_t orderNo = 7)
    {
        TAccOrder order = qm::test::MakeOrder("HK1", 'B', qty, 1000, orderNo);
        order.Status = kOrderStatusWorking;
        DeliverOrderUpdate(action, "ACC1", order);
    }

    qm::test::RecordingTccLink tcc_;
    FakeView view;
    TOrderChange change{view};
    // Records the question, then answers it: 6 counts as Yes and 7 as No. With nothing queued in
    // `yesNo` the answer is Yes, so a test that cares whether a question came up must look at
    // `questions`.
    int32_t ShowYesNo(TReplyPopup, std::string_view text, std::string_view, int32_t) override
    {
        questions.emplace_back(text);
        const bool yes = yesNo.empty() || yesNo.front();
        if (!yesNo.empty())
            yesNo.pop_front();
        return yes ? 6 : 7;
    }

    std::vector<std::string> questions;
    // Answers for questions put through ShowYesNo. The "ask:" prompts of the checks take theirs
    // from `prompts_.answers` instead, so the two must not be mixed up.
    std::deque<bool> yesNo;
};

// --- What a change sends --------------------------------------------------------

struct SendCase {
    // One edit of an order of 500 at 1000, and the requests it must leave in the queue.
    const char* name;
    int32_t qty;
    int32_t price;
    bool allowAddQty;
    std::vector<Queued> expected;
};

// Each expected entry holds request type, order number, quantity, price and the quantity taken off
// the order. Lowering 500 to 300 gives 200, raising it to 800 gives -300. A raise at an unchanged
// price goes out as a new order for the extra 300, with order number 0, unless allowAddQty is on;
// a raise together with a new price is one plain change.
TEST_F(OrderChangeTest, EachKindOfEditQueuesItsRequests)
{
    const SendCase cases[] = {
        {"lower quantity", 300, 1000, false, {{kReqChangeOrder, 7, 300, 1000, 200}}},
        {"new price", 500, 1010, false, {{kReqChangeOrder, 7, 500, 1010, 0}}},
        {"higher quantity at a new price", 800, 1010, false, {{kReqChangeOrder, 7, 800, 1010, -300}}},
        {"higher quantity becomes an added order", 800, 1000, false, {{kReqAddOrder, 0, 300, 1000, 0}}},
        {"higher quantity as a change when allowed",
         800,
         1000,
         true,
         {{kReqChangeOrder, 7, 800, 1000, -300}}},
    };
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case lists order 7 anew, so the one from the case before has to go first.
        ClientAcc.AccOrderList->Clear();
        const TAccOrder shown = Listed(7, 500);
        change.allowAddQty = c.allowAddQty;
        EXPECT_EQ(Send(shown, c.qty, c.price), 0);
        EXPECT_EQ(TakeQueue(), c.expected);
        // After a send the buttons stay off and the form waits on the reply slot alone. It gives
        // up the update slot, so a push about the order cannot close the form before the answer
        // comes.
        EXPECT_FALSE(view.buttons);
        EXPECT_TRUE(change.HearsReplies());
        EXPECT_FALSE(change.HearsUpdates());
    }
}

// The extra 300 goes out as a new order, but the new reference must reach the existing order as
// well. A second request therefore changes order 7 at its old quantity of 500, which is why its
// last number is 0.
TEST_F(OrderChangeTest, AddedQuantityWithANewReferenceAlsoChangesTheRest)
{
    const TAccOrder shown = Listed(7, 500);
    ASSERT_EQ(change.ShowForOrder(shown), TChangeShow::Shown);
    TAccOrder changed = change.Order();
    changed.Qty = 800;
    std::strcpy(changed.Ref, "NEWREF");
    EXPECT_EQ(change.SendChange({}, changed), 0);
    const std::vector<Queued> expected = {{kReqAddOrder, 0, 300, 1000, 0},
                                          {kReqChangeOrder, 7, 500, 1000, 0}};
    EXPECT_EQ(TakeQueue(), expected);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("Add a new order of quantity 300"), std::string::npos) << questions[0];
}

// Raising 500 to 800 asks about an added order of 300. On No the send returns -1 with nothing
// queued, and the buttons come back so the user can edit further.
TEST_F(OrderChangeTest, DecliningTheAddedOrderSendsNothing)
{
    const TAccOrder shown = Listed(7, 500);
    yesNo = {false};
    EXPECT_EQ(Send(shown, 800, 1000), -1);
    EXPECT_TRUE(TakeQueue().empty());
    EXPECT_TRUE(view.buttons);
}

// The send looks the order up in the account's list. Found and equal, it is refused with an error;
// not found, the user is asked whether to go on, and No stops the send.
TEST_F(OrderChangeTest, AnUnchangedOrderIsRefusedAndAGoneOneAsked)
{
    const TAccOrder shown = Listed(7, 500);
    EXPECT_EQ(Send(shown, 500, 1000), -1);
    EXPECT_EQ(prompts_.seen, std::vector<std::string>{"error: No change to order!"});
    EXPECT_TRUE(TakeQueue().empty());

    prompts_.seen.clear();
    ClientAcc.AccOrderList->Clear();
    // This question comes through the prompts of the checks, so its No is queued here and not in
    // `yesNo`.
    prompts_.answers = {false};
    EXPECT_EQ(Send(shown, 400, 1000), -1);
    EXPECT_EQ(prompts_.seen, std::vector<std::string>{"ask: Order has been already deleted! Continue?"});
    EXPECT_TRUE(TakeQueue().empty());
}

// With a given account the same unchanged order that is refused above goes through. The request
// carries ACC9, not the current account, and the form closes at the send without waiting for a
// reply.
TEST_F(OrderChangeTest, AnUnchangedOrderOfAGivenAccountIsSentAndTheFormCloses)
{
    const TAccOrder shown = Listed(7, 500);
    change.SetPresetText(true, "ACC9");
    EXPECT_EQ(Send(shown, 500, 1000), 0);
    ASSERT_EQ(MRList->Count(), 1);
    EXPECT_STREQ(MRList->At(0)->Account, "ACC9");
    EXPECT_EQ(view.closes, 1);
}

// The update leaves 300 of the 500 shown, so 200 are gone and the typed 400 becomes 200. ShownQty
// stays 500 while LiveQty follows to 300. That difference makes the send ask first, and the
// request counts from the live quantity: 300 - 200 = 100.
TEST_F(OrderChangeTest, APartFillWhileOpenRewritesTheTypedQuantityAndAsksBeforeSending)
{
    const TAccOrder shown = Listed(7, 500);
    ASSERT_EQ(change.ShowForOrder(shown), TChangeShow::Shown);
    view.typed = 400;
    Update(kActionUpdate, 300);
    EXPECT_EQ(view.typed, 200);
    EXPECT_EQ(change.LiveQty(), 300);
    EXPECT_EQ(change.ShownQty(), 500);

    TAccOrder changed = change.Order();
    changed.Qty = 200;
    yesNo = {true};
    EXPECT_EQ(change.SendChange({}, changed), 0);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("the remaining qty is 300"), std::string::npos) << questions[0];
    EXPECT_NE(questions[0].find("change it to be 200"), std::string::npos) << questions[0];
    const std::vector<Queued> expected = {{kReqChangeOrder, 7, 200, 1000, 100}};
    EXPECT_EQ(TakeQueue(), expected);
}

// Of 500 shown, 200 are left, so 300 come off a typed 100. The result stops at 0 instead of going
// negative, where -1 would read as no valid quantity.
TEST_F(OrderChangeTest, AnUpdateThatTakesMoreThanTheTypedQuantityLeavesZero)
{
    const TAccOrder shown = Listed(7, 500);
    ASSERT_EQ(change.ShowForOrder(shown), TChangeShow::Shown);
    view.typed = 100;
    Update(kActionUpdate, 200);
    EXPECT_EQ(view.typed, 0);
}

// The two orders differ in what blocks them: the one with an UpLevel is turned away before the
// form takes a slot, while the one in status Changing gets a warning and still opens, holding both
// slots.
TEST_F(OrderChangeTest, ABullAndBearOrderNeverOpensAndARequestingOneWarnsFirst)
{
    TAccOrder bullBear = qm::test::MakeOrder("HK1", 'B', 500, 1000, 7);
    bullBear.UpLevel = 5;
    EXPECT_EQ(change.ShowForOrder(bullBear), TChangeShow::NotShown);
    EXPECT_FALSE(change.HearsReplies());

    TAccOrder requesting = qm::test::MakeOrder("HK1", 'B', 500, 1000, 7);
    requesting.Status = kOrderStatusChanging;
    EXPECT_EQ(change.ShowForOrder(requesting), TChangeShow::Shown);
    const std::vector<std::string> expected = {
        "error: Bull Bear order cannot be changed! Please delete and add another one.",
        "error: Order is requesting!"};
    EXPECT_EQ(prompts_.seen, expected);
    EXPECT_TRUE(change.HearsReplies());
    EXPECT_TRUE(change.HearsUpdates());
}

// Two parts sharing the reference @SO1 show as one order of 300 + 200 = 500. Going down to 200
// means taking off 300, starting from the last part: order 8 is deleted whole for 200, and the
// remaining 100 come off order 7, which goes from 300 to 200.
TEST_F(OrderChangeTest, ASplitGroupChangeLowersTheLastPartsFirst)
{
    Listed(7, 300, 1000, "@SO1");
    Listed(8, 200, 1000, "@SO1");
    // The look-up takes the address of the key. The temporary 7 lives until the end of this
    // statement, and the record is copied, so `shown` does not depend on the list afterwards.
    const TAccOrder shown = *ClientAcc.AccOrderList->FindRecord(&(const int32_t&)7);
    ASSERT_EQ(change.ShowForOrder(shown), TChangeShow::Shown);
    // No answer was queued, so a question put through ShowYesNo gets the default Yes and the
    // change covers the group.
    EXPECT_TRUE(change.ApplyToSplit());
    EXPECT_EQ(change.Order().Qty, 500);
    TAccOrder changed = change.Order();
    changed.Qty = 200;
    EXPECT_EQ(change.SendChange({}, changed), 0);
    const std::vector<Queued> expected = {{kReqDeleteOrder, 8, 200, 1000, 0},
                                          {kReqChangeOrder, 7, 200, 1000, 100}};
    EXPECT_EQ(TakeQueue(), expected);
}

// --- Replies and updates, in every order ------------------------------------------

enum class Ev { ReplyOk, ReplyRefused, ReplyChanging, ReplyOtherAccount, ReplyNeedsApproval, UpdateDelete };

// One sequence of events and the state the form must end in; `closes` is an exact count.
struct ReplyCase {
    const char* name;
    bool send; // a change was sent before the events
    std::vector<Ev> events;
    int closes;
    bool buttons;
    bool listening; // the form still holds the reply slot
};

// Sent cases have given up the update slot, so a delete push passes them by and the reply decides.
// Unsent ones still hear updates, and a delete push closes them and releases the reply slot, so a
// later reply finds no listener. A final answer ends the listening, while one with status
// Changing, or for another account, leaves the form waiting with its buttons off.
TEST_F(OrderChangeTest, RepliesAndUpdatesInAnyOrderLeaveTheFormInItsState)
{
    const ReplyCase cases[] = {
        {"accepted change closes", true, {Ev::ReplyOk}, 1, true, false},
        {"refusal leaves the form open for another try", true, {Ev::ReplyRefused}, 0, true, false},
        {"refusal of an order needing approval closes", true, {Ev::ReplyNeedsApproval}, 1, true, false},
        {"in-between reply waits for the final one", true, {Ev::ReplyChanging}, 0, false, true},
        {"in-between then final", true, {Ev::ReplyChanging, Ev::ReplyOk}, 1, true, false},
        {"reply of another account is ignored", true, {Ev::ReplyOtherAccount}, 0, false, true},
        {"delete push after the send does not close", true, {Ev::UpdateDelete}, 0, false, true},
        {"delete push before the reply, then the reply",
         true,
         {Ev::UpdateDelete, Ev::ReplyOk},
         1,
         true,
         false},
        {"second reply after the answer is not heard", true, {Ev::ReplyRefused, Ev::ReplyOk}, 0, true, false},
        {"open form closes on a delete push", false, {Ev::UpdateDelete}, 1, true, false},
        {"reply for an order already gone is not heard",
         false,
         {Ev::UpdateDelete, Ev::ReplyOk},
         1,
         true,
         false},
        {"accepted reply while open follows the order", false, {Ev::ReplyOk}, 0, true, true},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClientAcc.AccOrderList->Clear();
        // The requests of the case before were never taken from the queue, so they are dropped
        // here.
        ClearMRList();
        // A fresh view and form for every case, so the close count starts at 0. The view comes
        // first because the form keeps a reference to it and must be destroyed before it.
        FakeView caseView;
        TOrderChange subject(caseView);
        const TAccOrder shown = Listed(7, 500);
        ASSERT_EQ(subject.ShowForOrder(shown), TChangeShow::Shown);
        if (c.send) {
            TAccOrder changed = subject.Order();
            changed.Qty = 400;
            ASSERT_EQ(subject.SendChange({}, changed), 0);
        }
        for (Ev e : c.events) {
            switch (e) {
            case Ev::ReplyOk:
                Reply(kReqChangeOrder, 0);
                break;
            case Ev::ReplyRefused:
                Reply(kReqChangeOrder, -1);
                break;
            case Ev::ReplyChanging:
                Reply(kReqChangeOrder, 0, kOrderStatusChanging);
                break;
            case Ev::ReplyOtherAccount:
                Reply(kReqChangeOrder, 0, kOrderStatusWorking, "ACC2");
                break;
            case Ev::ReplyNeedsApproval:
                // The flag on the order, not the code, marks this refusal: with the same code -1
                // and no flag the form stays open. It closes because closeWhenApprovalNeeded is on
                // by default.
                Reply(kReqChangeOrder, -1, kOrderStatusWorking, "ACC1", kOrderFlagNeedsApproval);
                break;
            case Ev::UpdateDelete:
                Update(kActionDelete, 0);
                break;
            }
        }
        EXPECT_EQ(caseView.closes, c.closes);
        EXPECT_EQ(caseView.buttons, c.buttons);
        EXPECT_EQ(subject.HearsReplies(), c.listening);
    }
}

// With both approval rights, this refusal leads to an offer to cancel the order and add it again.
// On Yes a delete of the old 500 is queued and the re-add is held back. Once the delete is
// accepted, the changed order goes out as a new one of 400 and the form closes.
TEST_F(OrderChangeTest, ARefusalForWantOfApprovalCancelsAndAddsTheOrderAgain)
{
    SetRight(Right::ApprovalChange, true);
    SetRight(Right::ApprovalRequeue, true);
    const TAccOrder shown = Listed(7, 500);
    ASSERT_EQ(Send(shown, 400, 1000), 0);
    // Empties the queue of the change itself, so the next look shows just the cancel.
    TakeQueue();

    yesNo = {true};
    Reply(kReqChangeOrder, -15270012);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("cancelled first"), std::string::npos);
    EXPECT_TRUE(change.ReAddPending());
    const std::vector<Queued> cancel = {{kReqDeleteOrder, 7, 500, 1000, 0}};
    EXPECT_EQ(TakeQueue(), cancel);
    // The form must stay open here, since it still has to hear the answer to the delete before it
    // can add.
    EXPECT_EQ(view.closes, 0);

    Reply(kReqDeleteOrder, 0);
    const std::vector<Queued> readd = {{kReqAddOrder, 0, 400, 1000, 0}};
    EXPECT_EQ(TakeQueue(), readd);
    EXPECT_FALSE(change.ReAddPending());
    EXPECT_EQ(view.closes, 1);
}

// Another refusal code that leads to the same cancel. When the delete fails, the old order may
// still be working, so nothing is added, which could otherwise leave both in the market; the user
// gets a message and the form stays open.
TEST_F(OrderChangeTest, AFailedCancelBeforeTheReAddTellsTheUser)
{
    SetRight(Right::ApprovalChange, true);
    SetRight(Right::ApprovalRequeue, true);
    const TAccOrder shown = Listed(7, 500);
    ASSERT_EQ(Send(shown, 400, 1000), 0);
    Reply(kReqChangeOrder, -15285000);
    TakeQueue();
    Reply(kReqDeleteOrder, -5);
    EXPECT_TRUE(TakeQueue().empty());
    EXPECT_EQ(prompts_.seen.back(),
              "popup: Order cannot be added due to deletion error! Please contact your AE!");
    EXPECT_EQ(view.closes, 0);
}

// The same rights and a refusal of the same kind, but order 9 already waits for approval. No
// question is asked, nothing closes, and the buttons return for another try.
TEST_F(OrderChangeTest, NoApprovalQuestionWhileAnotherOrderWaitsForApproval)
{
    SetRight(Right::ApprovalChange, true);
    SetRight(Right::ApprovalRequeue, true);
    TAccOrder waiting = Listed(9, 100);
    waiting.Status = kOrderStatusWaitApproval;
    // Listed stored a working copy, so the new status has to be written back into the list;
    // setting it on `waiting` alone would not be seen there.
    ClientAcc.AccOrderList->ReplaceByKey(&waiting.OrderNo, waiting);
    const TAccOrder shown = Listed(7, 500);
    ASSERT_EQ(Send(shown, 400, 1000), 0);
    Reply(kReqChangeOrder, -15270013);
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(view.closes, 0);
    EXPECT_TRUE(view.buttons);
}

// Both forms use the same two slots, and the second takes them over. Hiding the first must release
// just what it still holds, or the second would miss the delete push that closes it.
TEST_F(OrderChangeTest, AnotherFormThatTakesTheSlotsKeepsThemWhenThisOneHides)
{
    const TAccOrder shown = Listed(7, 500);
    ASSERT_EQ(change.ShowForOrder(shown), TChangeShow::Shown);
    FakeView otherView;
    TOrderChange other(otherView);
    ASSERT_EQ(other.ShowForOrder(shown), TChangeShow::Shown);
    change.Hide();
    EXPECT_TRUE(other.HearsReplies());
    Update(kActionDelete, 0);
    EXPECT_EQ(otherView.closes, 1);
    EXPECT_EQ(view.closes, 0);
}

// A slot is not handed back to the form that had it before. After the other form hides, no form
// listens, and the first hears events again only when it is shown anew.
TEST_F(OrderChangeTest, AFormWhoseSlotsWereTakenHearsNothingOnceTheOtherHides)
{
    const TAccOrder shown = Listed(7, 500);
    ASSERT_EQ(change.ShowForOrder(shown), TChangeShow::Shown);
    {
        FakeView otherView;
        TOrderChange other(otherView);
        ASSERT_EQ(other.ShowForOrder(shown), TChangeShow::Shown);
        EXPECT_FALSE(change.HearsReplies());
        EXPECT_FALSE(change.HearsUpdates());
        other.Hide();
    }
    Update(kActionDelete, 0);
    Reply(kReqChangeOrder, 0);
    EXPECT_EQ(view.closes, 0);
    ASSERT_EQ(change.ShowForOrder(shown), TChangeShow::Shown); // shown again: takes them back
    Update(kActionDelete, 0);
    EXPECT_EQ(view.closes, 1);
}

// --- Deletes ----------------------------------------------------------------------

TEST_F(OrderChangeTest, DeletesAskAndQueue)
{
    // Confirmation is on here, so the first delete can be declined. The single No is used up by
    // it, and the deletes below get the default Yes.
    WindowOptions.OrderConfirm = true;
    const TAccOrder order = Listed(7, 500);
    yesNo = {false};
    EXPECT_EQ(change.DeleteOrder(order), -1);
    EXPECT_TRUE(TakeQueue().empty());

    EXPECT_EQ(change.DeleteOrder(order), 0);
    const std::vector<Queued> deleted = {{kReqDeleteOrder, 7, 500, 1000, 0}};
    EXPECT_EQ(TakeQueue(), deleted);

    // The trade number is larger than 32 bits can hold, so a narrowing anywhere between the form
    // and the request would show.
    EXPECT_EQ(change.DeleteTrade(order, 123456789012LL), 0);
    ASSERT_EQ(MRList->Count(), 1);
    // Read from the request list itself, because a Queued entry has no place for the trade number.
    EXPECT_EQ(MRList->At(0)->RequestType, kReqDeleteTrade);
    EXPECT_EQ(MRList->At(0)->TradeNo, 123456789012LL);
}

// Deleting one part takes the whole group, last part first, each with its own quantity rather than
// the sum. Order 9 has another reference and stays.
TEST_F(OrderChangeTest, ASplitDeleteWithYesDeletesTheWholeGroup)
{
    Listed(7, 300, 1000, "@SO1");
    Listed(8, 200, 1000, "@SO1");
    Listed(9, 100, 1000, "OTHER");
    EXPECT_EQ(change.DeleteOrder(*ClientAcc.AccOrderList->At(0)), 0);
    const std::vector<Queued> expected = {{kReqDeleteOrder, 8, 200, 1000, 0},
                                          {kReqDeleteOrder, 7, 300, 1000, 0}};
    EXPECT_EQ(TakeQueue(), expected);
}

// --- Building ----------------------------------------------------------------------

TEST_F(OrderChangeTest, BuildingKeepsWhatTheConditionDoesNotChange)
{
    TAccOrder order = qm::test::MakeOrder("HK1", 'S', 500, 1000, 7);
    order.DecInPrice = 2;
    order.ExtOrderNo = 42;
    TChangeValues v;
    v.entry.fields.price.text = "10.20";
    v.entry.fields.qty = "300";
    v.entry.fields.ref = "R1";
    v.entry.fields.condition = 5; // OCO
    v.entry.fields.ocoLevel.text = "9.50";
    v.entry.fields.ocoTol.text = "0.10";
    const TAccOrder n = BuildChangedOrder(order, v);
    EXPECT_EQ(n.Price, 1020);
    EXPECT_EQ(n.Qty, 300);
    EXPECT_STREQ(n.Ref, "R1");
    EXPECT_EQ(n.CondType, 4);
    EXPECT_EQ(n.DownLevel, 950);
    EXPECT_EQ(n.DownPrice, 940);
    EXPECT_EQ(n.UpLevel, 0);
    EXPECT_EQ(n.ExtOrderNo, 42);

    // A disabled price field is not read: its text still says 10.20, but the order keeps 1000.
    v.priceEnabled = false;
    v.entry.fields.condition = 0;
    EXPECT_EQ(BuildChangedOrder(order, v).Price, 1000);
}

// An order of CondType 1 shows as 9 only with the EnhancedStop right and a stop type of L or P; U
// stays 0 even with the right. CondType 6 shows as 9 without it. CondType 4 shows as 5, the
// reverse of what the builder does.
TEST(OrderChangeCondition, TheShownConditionFollowsTheOrder)
{
    struct Case {
        char condType;
        char stopType;
        bool rightEnhancedStop;
        int32_t code;
    };
    const Case cases[] = {
        {6, 0, false, 9}, {1, 'U', true, 0}, {1, 'L', true, 9}, {1, 'L', false, 0}, {1, 'P', true, 9},
        {3, 0, false, 3}, {7, 0, false, 10}, {4, 0, false, 5},  {0, 0, false, 0},
    };
    for (const Case& c : cases) {
        // This test runs without the fixture, so it clears the global rights itself, before each
        // case and once more at the end.
        UserRights = {};
        SetRight(Right::EnhancedStop, c.rightEnhancedStop);
        TAccOrder order{};
        order.CondType = c.condType;
        order.StopType = c.stopType;
        EXPECT_EQ(ChangeConditionCode(order, false), c.code) << int(c.condType) << c.stopType;
    }
    UserRights = {};
    EXPECT_EQ(ChangeConditionCode(TAccOrder{}, true), 6);
}

} // namespace

namespace {

// Showing an order and building from what is shown must be exact opposites, or opening the form
// and sending would alter fields the user never touched. The cases cover a plain order, stops of
// type U and L, an OCO order and CondType 6.
TEST_F(OrderChangeTest, AnOrderShownAndBuiltUnchangedComesBackWhole)
{
    // Without this right a stop of type L would show as condition 0, and its stop fields would not
    // take part in the round trip.
    SetRight(Right::EnhancedStop, true);
    auto make = [](char side, char condType, char stopType, int32_t stopPrice) {
        TAccOrder order = qm::test::MakeOrder("HK1", side, 500, 1000, 7);
        order.DecInPrice = 2;
        order.Status = kOrderStatusWorking;
        order.CondType = condType;
        order.StopType = stopType;
        order.StopPrice = stopPrice;
        std::strcpy(order.Ref, "R9");
        return order;
    };
    TAccOrder oco = make('S', 4, 0, 0);
    oco.DownLevel = 950;
    oco.DownPrice = 940;
    TAccOrder trailing = make('B', 6, 'L', 990);
    trailing.DownLevel = 5;
    const TAccOrder cases[] = {
        make('B', 0, 0, 0), make('S', 1, 'U', 1020), make('B', 1, 'L', 990), oco, trailing,
    };
    for (const TAccOrder& order : cases) {
        SCOPED_TRACE(std::string(1, order.CondType + '0') + order.StopType);
        const TChangeValues values = ChangeValuesOf(order, false, "ACC1", false);
        const TAccOrder built = BuildChangedOrder(order, values);
        // Compares the whole record, so a field added to TAccOrder later is covered without being
        // named here.
        EXPECT_EQ(std::memcmp(&built, &order, sizeof order), 0)
            << "price " << built.Price << " stop " << built.StopPrice << " cond " << int(built.CondType)
            << " stopType " << built.StopType << " levels " << built.UpLevel << "/" << built.DownLevel << "/"
            << built.DownPrice;
        // The values shown must also pass the field checks, since a send of the untouched form
        // goes through them.
        EXPECT_TRUE(CheckOrderFields({}, values.entry.fields, false));
    }
}

// The limit is the level plus the tolerance for a buy and minus it for a sell: 10.00 and 0.10 give
// 10.10 or 9.90. A tolerance that is switched off or unreadable counts as 0. A level of 0 falls
// back to the typed limit, so 9.00 gives 9.10, and with neither price the text stays empty.
TEST_F(OrderChangeTest, AnEnhancedStopsLimitFollowsItsLevelAndTolerance)
{
    struct Case {
        const char* name;
        char side;
        const char* level;
        const char* tolerance;
        bool toleranceOn;
        const char* limit;
        const char* expected;
    };
    const Case cases[] = {
        {"buy adds the tolerance", 'B', "10.00", "0.10", true, "9.00", "10.10"},
        {"sell takes it off", 'S', "10.00", "0.10", true, "9.00", "9.90"},
        {"no tolerance box", 'B', "10.00", "0.10", false, "9.00", "10.00"},
        {"a tolerance that is no price counts 0", 'B', "10.00", "x", true, "9.00", "10.00"},
        {"a level of 0 takes the limit", 'B', "0", "0.10", true, "9.00", "9.10"},
        {"neither is a price", 'B', "", "0.10", true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TChangeValues values;
        values.entry.fields.stopLevel = {true, c.level};
        values.entry.fields.stopTol = {c.toleranceOn, c.tolerance};
        values.entry.fields.price.text = c.limit;
        EXPECT_EQ(ChangeStopLimitText(values, c.side, 2, 5), c.expected);
    }
}

} // namespace
