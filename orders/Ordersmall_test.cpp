// The small-style forms: what their checks refuse and ask, the orders they
// build, and what a change queues and how it follows the server.
#include "orders/Ordersmall.h"

#include "core/Commondata.h"
#include "core/Kvttimer.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Replymsg.h"
#include "links/Tcctestkit.h"
#include "orders/Maxqty.h"
#include "orders/Orderchange.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using qm::test::Queued;
using qm::test::TakeQueue;

// A stock "HK1" (lot 100, 2 decimals) whose bid and ask are both 100.00, the
// queue on a recording link, and a form's values for a buy of 100 at 100.00.
class SmallOrderTest : public qm::test::OrderCheckTest {
  protected:
    // Runs more than once in the table tests, which call TearDown and SetUp between cases, so
    // every value a case may edit has to be set again here.
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        TProduct& stock = AddStock("HK1", 100);
        // Prices are integers scaled by the product's 2 decimals, so 10000 is 100.00. With bid and
        // ask equal, the deviation bounds come out the same whichever of the two is the reference.
        stock.BidPrice[0] = stock.AskPrice[0] = 10000;
        AccLoginStatus = AccStatus::Accessed;
        // The request queue has to exist before a send can put anything in it, so a failure here
        // ends the test.
        ASSERT_EQ(InitMultiReq(), 0);
        SetOrderLink(&tcc_);
        WindowOptions.OrderConfirm = false;
        // A fraction, not a percentage: 0.1 around 100.00 gives the bounds 90.00 and 110.00 that
        // the deviation cases step over by 0.01.
        OrderRequest.PriceDev = 0.1;
        // 0 means no lot limit: the case with 999,999,999 passes without a question.
        OrderRequest.MaxQty = 0;
        v_ = {};
        v_.accNo = "ACC1";
        v_.prodCode = "HK1";
        v_.price = "100.00";
        v_.qty = "100";
    }
    // Undoes SetUp in reverse. The link is taken away before the queue is freed, and the base
    // fixture goes last because the steps above still build on it.
    void TearDown() override
    {
        SetOrderLink(nullptr);
        FreeMultiReq();
        AccLoginStatus = AccStatus::Released;
        OrderCheckTest::TearDown();
    }

    // Error boxes, as the forms show refusals.
    const TCheckPrompt prompt_{"Old Style Enter Order", false};
    // A member of the fixture, so it outlives TearDown, where the global pointer to it is cleared.
    qm::test::RecordingTccLink tcc_;
    TSmallOrderValues v_;
};

// --- Entry checks ----------------------------------------------------------------

struct CheckCase {
    const char* name;
    std::function<void(TSmallOrderValues&)> edit;
    // Each entry starts with the prefix PromptRecorder gives it: "error: " for a refusal, "ask: "
    // for a yes/no question.
    std::vector<std::string> seen; // the messages, in order
    // A case that asks can still pass, since the recorder answers Yes when no answer is scripted.
    bool passes;
};

// Each case spoils one thing in an otherwise valid form, so the message it expects can come from
// that one check. The exact list also shows that no second message follows a refusal.
TEST_F(SmallOrderTest, EntryChecksRefuseOrAskInTheirOrder)
{
    const CheckCase cases[] = {
        {"plain", [](auto&) {}, {}, true},
        {"no account",
         [](auto&) { std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo); },
         {"error: Account not logged in!"},
         false},
        {"other account", [](auto& v) { v.accNo = "ACC2"; }, {"error: Change account first!"}, false},
        {"unknown product", [](auto& v) { v.prodCode = "HK9"; }, {"error: Invalid product!"}, false},
        {"validity out of range", [](auto& v) { v.validity = 5; }, {"error: Invalid validity!"}, false},
        {"date of yesterday", [](auto& v) { v.validity = 4, v.specDate = Today() - 86400; }, {}, true},
        {"date before yesterday",
         [](auto& v) { v.validity = 4, v.specDate = Today() - 2 * 86400; },
         {"error: Invalid date!"},
         false},
        {"validity not checked while disabled",
         [](auto& v) { v.validityEnabled = false, v.validity = 9; },
         {},
         true},
        {"no price", [](auto& v) { v.price = "abc"; }, {"error: Invalid price!"}, false},
        {"below the deviation",
         [](auto& v) { v.price = "89.99"; },
         {"ask: Below price deviation of 10%(90.00)! Continue?"},
         true},
        {"over the deviation",
         [](auto& v) { v.price = "110.01"; },
         {"ask: Over price deviation of 10%(110.00)! Continue?"},
         true},
        {"price not checked while disabled",
         [](auto& v) { v.priceEnabled = false, v.price = "AO"; },
         {},
         true},
        {"largest quantity", [](auto& v) { v.qty = "999,999,999"; }, {}, true},
        {"quantity too large", [](auto& v) { v.qty = "1000000000"; }, {"error: Invalid quantity!"}, false},
        {"quantity 0", [](auto& v) { v.qty = "0"; }, {"error: Invalid quantity!"}, false},
        {"negative quantity", [](auto& v) { v.qty = "-100"; }, {"error: Invalid quantity!"}, false},
        {"over the lot limit",
         [](auto& v) {
             // The limit counts lots, the form counts units: 5 lots of 100 make the 500 in the
             // question, and 600 is over it.
             OrderRequest.MaxQty = 5;
             v.qty = "600";
         },
         {"ask: Over your quantity limit of 500! Continue?"},
         true},
        {"over the value limit",
         [](auto&) {
             // The case sets both the right and the limit. The order is worth 100 x 100.00 x
             // contract size 1 = 10000, twice the 5000 allowed.
             SetRight(Right::OrderValueLimit, true);
             OrderRequest.MaxOrderValue = 5000;
         },
         {"ask: Over your order value limit of 5000! Continue?"},
         true},
        {"stop without a type",
         [](auto& v) { v.stopChecked = true, v.stopPrice = "101.00"; },
         {"error: Invalid conditional type!"},
         false},
        {"stop level 0",
         [](auto& v) { v.stopChecked = true, v.stopIndex = 0, v.stopPrice = "0"; },
         {"error: Invalid trigger level!"},
         false},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit(v_);
        EXPECT_EQ(CheckSmallOrderFields(prompt_, v_), c.passes);
        EXPECT_EQ(prompts_.seen, c.seen);
        // The recorder is a fixture member that SetUp does not rebuild, so its messages would
        // otherwise run into the next case.
        prompts_.seen.clear();
        // Cases also change globals such as the account, the lot limit and the rights, so the
        // whole fixture is rebuilt. The last SetUp leaves a state that the framework's own
        // TearDown can take down.
        TearDown();
        SetUp();
    }
}

TEST_F(SmallOrderTest, NoMarketPriceAsksAndNoIsAnEnd)
{
    TProduct& stock = *FindProduct(qm::test::Key("HK1"));
    // Prices and quantities are both cleared on both sides, which leaves the product in the store
    // but without a market to measure the deviation from.
    stock.BidPrice[0] = stock.AskPrice[0] = 0;
    stock.BidQty[0] = stock.AskQty[0] = 0;
    // One scripted No. It must turn the question into a failed check, with nothing asked after it.
    prompts_.answers = {false};
    EXPECT_FALSE(CheckSmallOrderFields(prompt_, v_));
    EXPECT_EQ(prompts_.seen, std::vector<std::string>{"ask: No market price! Continue?"});
}

// --- Building and sending ---------------------------------------------------------

TEST_F(SmallOrderTest, OrdersCarryTheirBoxes)
{
    const TAccOrder limit = BuildSmallOrder(v_, 'B');
    EXPECT_EQ(limit.Price, 10000);
    EXPECT_EQ(limit.OrderType, kOrderTypeLimit);
    EXPECT_EQ(limit.DecInPrice, 2);
    EXPECT_EQ(limit.BuySell, 'B');

    v_.auction = true;
    const TAccOrder auction = BuildSmallOrder(v_, 'S');
    // The price box still holds "100.00": the auction flag overrides it, and INT32_MAX stands in
    // the price field in place of a limit.
    EXPECT_EQ(auction.Price, INT32_MAX);
    EXPECT_EQ(auction.OrderType, kOrderTypeAuction);

    // Cleared so that the market flag is tested by itself.
    v_.auction = false;
    v_.market = true;
    EXPECT_EQ(BuildSmallOrder(v_, 'S').OrderType, kOrderTypeMarket);

    v_.market = false;
    v_.validity = 4;
    v_.specDate = Today();
    v_.stopChecked = true;
    v_.stopIndex = 2;
    v_.stopPrice = "95.00";
    v_.ref = "a reference longer than sixteen";
    const TAccOrder stop = BuildSmallOrder(v_, 'S');
    EXPECT_EQ(stop.CondType, kCondStop);
    EXPECT_EQ(stop.StopType, 'D');
    EXPECT_EQ(stop.StopPrice, 9500);
    EXPECT_EQ(stop.ValidType, 4);
    EXPECT_EQ(stop.SpecTime, Today());
    // The field is filled to its last byte with no terminating zero, so it must be read by its
    // size and not as a C string. The text is cut after 16 characters.
    EXPECT_EQ(std::string(stop.Ref, sizeof stop.Ref), "a reference long");
}

TEST_F(SmallOrderTest, StopTriggerQuestionFollowsTheLastPrice)
{
    TProduct& stock = *FindProduct(qm::test::Key("HK1"));
    v_.stopChecked = true;
    v_.stopPrice = "100.00";
    v_.stopIndex = 0; // a buy stop limit rises
    // The last price equals the stop level exactly, which already counts as reached for a rising
    // stop.
    stock.TradePrice[0] = 10000;
    prompts_.answers = {false};
    EXPECT_FALSE(ConfirmStopTrigger(prompt_, BuildSmallOrder(v_, 'B')));
    EXPECT_EQ(prompts_.seen, std::vector<std::string>{"ask: Conditional Order may be triggered immediately! "
                                                      "Continue?"});
    prompts_.seen.clear();
    v_.stopIndex = 2; // falling, but no last price yet
    // Taken as a number, 0 lies below the falling stop at 100.00 and would trigger it. It means no
    // trade yet, so nothing is asked.
    stock.TradePrice[0] = 0;
    EXPECT_TRUE(ConfirmStopTrigger(prompt_, BuildSmallOrder(v_, 'B')));
    EXPECT_TRUE(prompts_.seen.empty());
    v_.prodCode = "HK9";
    EXPECT_FALSE(ConfirmStopTrigger(prompt_, BuildSmallOrder(v_, 'B')));
}

TEST_F(SmallOrderTest, SendQueuesAddOrAddInactiveAndNothingAfterANo)
{
    EXPECT_EQ(SendSmallOrder(prompt_, v_, 'B'), TSendResult::Sent);
    v_.inactive = true;
    EXPECT_EQ(SendSmallOrder(prompt_, v_, 'S'), TSendResult::Sent);
    // New orders carry order number 0 and no quantity difference. TakeQueue also empties the
    // queue, so the check at the end sees what the third send left.
    EXPECT_EQ(TakeQueue(),
              (std::vector<Queued>{{kReqAddOrder, 0, 100, 10000, 0}, {kReqAddInactive, 0, 100, 10000, 0}}));
    // 80.00 is under the lower bound of 90.00, so the deviation question comes up and the No must
    // keep the order out of the queue.
    v_.price = "80.00";
    prompts_.answers = {false};
    EXPECT_EQ(SendSmallOrder(prompt_, v_, 'B'), TSendResult::Refused);
    EXPECT_TRUE(TakeQueue().empty());
}

TEST_F(SmallOrderTest, QuantityTextsAndTheMaxButtonsRefusals)
{
    std::string qty = "+1000";
    EXPECT_TRUE(NormalizeSmallQtyText(qty));
    EXPECT_EQ(qty, "1,000");
    qty = "ten";
    EXPECT_FALSE(NormalizeSmallQtyText(qty));
    EXPECT_EQ(qty, "ten");

    EXPECT_FALSE(AccountMaxQty("HK1", "0"));
    EXPECT_FALSE(AccountMaxQty("HK9", "100"));
    // Cleared last, with arguments that are otherwise valid, so the missing account is what gets
    // refused.
    std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
    EXPECT_FALSE(AccountMaxQty("HK1", "100"));
}

// --- Change ------------------------------------------------------------------------

class FakeChangeView : public TSmallChangeView {
  public:
    void EnableButtons(bool on) override { buttons = on; }
    void CloseDialog(bool ok) override { closed.push_back(ok); }
    std::string TypedQtyText() const override { return typed; }
    void SetTypedQtyText(const std::string& text) override { typed = text; }

    bool buttons = false;
    // One entry per close with its ok flag, so a test can tell a missing or doubled close from a
    // single one.
    std::vector<bool> closed;
    std::string typed = "100";
};

class SmallChangeTest : public SmallOrderTest {
  protected:
    void SetUp() override
    {
        SmallOrderTest::SetUp();
        // Assigned in place, because change_ keeps a reference to this very object. It resets the
        // recorded state between cases.
        view_ = FakeChangeView{};
        change_.allowAddQty = false;
        order_ = qm::test::MakeOrder("HK1", 'B', 100, 10000, 7);
        order_.Status = kOrderStatusWorking;
        order_.DecInPrice = 2;
        // The change form works on its own copy, but a send also needs the order in the account's
        // list. The "order gone" case removes it from there.
        ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(order_), 0);
        change_.ShowForOrder(order_, "Change Order #7");
        // Taken from the order itself, so values left unedited amount to no change.
        values_ = SmallValuesOf(order_);
    }

    TAccOrder order_{};
    FakeChangeView view_;
    // Must stay declared after view_, whose reference it takes on construction.
    TSmallOrderChange change_{view_};
    TSmallOrderValues values_;
};

TEST_F(SmallChangeTest, ShownValuesBuildTheOrderBack)
{
    order_.StopPrice = 9900;
    order_.CondType = kCondStop;
    order_.StopType = 'U';
    order_.ValidType = 4;
    order_.SpecTime = static_cast<int32_t>(Today());
    // strncpy fills the rest of the field with zeros, which matters because the comparison below
    // covers every byte of the struct.
    std::strncpy(order_.Ref, "@SO1093000", sizeof order_.Ref);
    const TSmallOrderValues v = SmallValuesOf(order_);
    EXPECT_EQ(v.stopIndex, 1);
    EXPECT_EQ(
        std::memcmp(&order_, &static_cast<const TAccOrder&>(BuildSmallChange(order_, v)), sizeof order_), 0);

    TAccOrder auction = order_;
    auction.Price = INT32_MAX;
    auction.OrderType = kOrderTypeAuction;
    EXPECT_FALSE(SmallValuesOf(auction).priceEnabled);
    // The box shows a text that is no number. That works because a disabled price is not checked
    // on the way back.
    EXPECT_EQ(SmallValuesOf(auction).price, "AO");

    TAccOrder trailing = order_;
    trailing.CondType = kCondTrailingStop;
    EXPECT_TRUE(SmallValuesOf(trailing).stopChecked);
    // A trailing stop has no entry among the three types, so the box is checked with no selection.
    // Sent like that, the form is refused with "Invalid conditional type!".
    EXPECT_EQ(SmallValuesOf(trailing).stopIndex, -1);
}

struct ChangeCase {
    const char* name;
    // Gets the form object too, since allowAddQty lives there and not among the values.
    std::function<void(TSmallOrderValues&, TSmallOrderChange&)> edit;
    std::vector<std::string> seen;
    std::vector<Queued> queued;
};

// The order stands at 100. A raise to 150 at the same price is split off as a new order of 50, and
// the old order is changed only if something else differs, keeping its 100. With allowAddQty or a
// new price it goes out as one change for 150, whose difference is old less new: 100 - 150 = -50.
TEST_F(SmallChangeTest, WhatAChangeQueues)
{
    const ChangeCase cases[] = {
        {"unchanged", [](auto&, auto&) {}, {"error: No change to order!"}, {}},
        {"new price", [](auto& v, auto&) { v.price = "100.50"; }, {}, {{kReqChangeOrder, 7, 100, 10050, 0}}},
        {"raise at the same price adds an order",
         [](auto& v, auto&) { v.qty = "150"; },
         {"ask: Over your original quantity of 100,\nAdd a new order of quantity 50 instead?"},
         {{kReqAddOrder, 0, 50, 10000, 0}}},
        {"raise with a new reference adds and changes",
         [](auto& v, auto&) { v.qty = "150", v.ref = "mine"; },
         {"ask: Over your original quantity of 100,\nAdd a new order of quantity 50 instead?"},
         {{kReqAddOrder, 0, 50, 10000, 0}, {kReqChangeOrder, 7, 100, 10000, 0}}},
        {"raise allowed as a change",
         [](auto& v, auto& c) { v.qty = "150", c.allowAddQty = true; },
         {},
         {{kReqChangeOrder, 7, 150, 10000, -50}}},
        {"raise with a new price",
         [](auto& v, auto&) { v.qty = "150", v.price = "100.50"; },
         {},
         {{kReqChangeOrder, 7, 150, 10050, -50}}},
        {"trailing stop refused",
         [](auto& v, auto&) { v.stopChecked = true, v.stopIndex = -1, v.stopPrice = "99.00"; },
         {"error: Invalid conditional type!"},
         {}},
        {"order gone",
         [](auto&, auto&) {
             const int32_t no = 7;
             ClientAcc.AccOrderList->DeleteByKey(&no);
         },
         {"error: Order has been already deleted!"},
         {}},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit(values_, change_);
        const bool sent = !c.queued.empty();
        EXPECT_EQ(change_.SendChange(prompt_, values_), sent ? TSendResult::Sent : TSendResult::Refused);
        EXPECT_EQ(prompts_.seen, c.seen);
        EXPECT_EQ(TakeQueue(), c.queued);
        // A queued change leaves the buttons off until its reply comes. The fake starts with them
        // off, so finding them on after a refusal shows that the form switched them on.
        EXPECT_EQ(view_.buttons, !sent);
        prompts_.seen.clear();
        TearDown();
        SetUp();
    }
}

TEST_F(SmallChangeTest, RepliesAndUpdatesWhileOpen)
{
    // A fill of 30 takes the typed 100 to 70; one of 60 more than a typed 50 to 0.
    TAccOrder update = order_;
    update.Qty = 70;
    DeliverOrderUpdate(kReqChangeOrder, "ACC1", update);
    EXPECT_EQ(view_.typed, "70");
    EXPECT_EQ(change_.LiveQty(), 70);
    view_.typed = "50";
    update.Qty = 10;
    DeliverOrderUpdate(kReqChangeOrder, "ACC1", update);
    // 50 less the fill of 60 would be -10; the typed quantity stops at 0.
    EXPECT_EQ(view_.typed, "0");
    // The same order number under another account must be ignored, or the live quantity would jump
    // back to 100.
    DeliverOrderUpdate(kReqChangeOrder, "ACC2", order_);
    EXPECT_EQ(change_.LiveQty(), 10);

    // A refused change leaves the dialog open, a taken one closes it.
    *ClientAcc.AccOrderList->FindRecord(&order_.OrderNo) = update;
    values_.price = "100.50";
    values_.qty = "5";
    ASSERT_EQ(change_.SendChange(prompt_, values_), TSendResult::Sent);
    EXPECT_FALSE(view_.buttons);
    bool handled = false;
    // A code other than 0 is a refusal. The form enables its buttons and gives up the reply slot.
    DeliverOrderReply(kReqChangeOrder, "ACC1", update, -1, "refused", handled);
    EXPECT_TRUE(view_.buttons);
    EXPECT_TRUE(view_.closed.empty());
    EXPECT_FALSE(change_.HearsReplies());
    // The refused change altered nothing in the list, so the same values still count as a change.
    // The send has to take the reply slot again, or the closing reply would go unheard.
    ASSERT_EQ(change_.SendChange(prompt_, values_), TSendResult::Sent);
    DeliverOrderReply(kReqChangeOrder, "ACC1", update, 0, "", handled);
    EXPECT_EQ(view_.closed, std::vector<bool>{true});
}

TEST_F(SmallChangeTest, ADeleteUpdateClosesTheDialog)
{
    DeliverOrderUpdate(kReqDeleteOrder, "ACC1", order_);
    // Closed with false, as the order went away without a change being taken. The update slot is
    // released along with it.
    EXPECT_EQ(view_.closed, std::vector<bool>{false});
    EXPECT_FALSE(change_.HearsUpdates());
}

} // namespace
