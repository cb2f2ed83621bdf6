// Changing a combo order: the close type and values shown for each close
// code, what may change, the checks of the typed values, the changed order
// and the send, which never raises the quantity.
#include "orders/Combochange.h"

#include "core/Options.h"
#include "links/Multireq.h"
#include "links/Pricetext.h"
#include "links/Replymsg.h"
#include "links/Tcctestkit.h"
#include "orders/Orderchange.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using qm::test::Queued;
using qm::test::TakeQueue;

// Notes the calls the dialog logic makes on its window. An empty `closed` means the dialog is
// still open.
class FakeComboView : public TOrderChangeView {
  public:
    void EnableButtons(bool on) override { buttons = on; }
    void CloseForm() override { closed = "changed"; }
    void CloseAsDeleted() override { closed = "deleted"; }

    bool buttons = false;
    std::string closed;
};

// `change` works on `view`, which must stay declared ahead of it because members are constructed
// in declaration order and destroyed in reverse.
class ComboChangeTest : public qm::test::OrderCheckTest {
  protected:
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        AddStock("HK1", 100);
        AccLoginStatus = AccStatus::Accessed;
        ASSERT_EQ(InitMultiReq(), 0);
        SetOrderLink(&tcc_);
        WindowOptions.OrderConfirm = false;
        change.closeWhenApprovalNeeded = false;
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse. The link points at `tcc_`, a member of this fixture, so it is
        // detached before the object goes away.
        SetOrderLink(nullptr);
        FreeMultiReq();
        AccLoginStatus = AccStatus::Released;
        OrderCheckTest::TearDown();
    }

    // A combo order of HK1 (2 decimals) with the four condition values.
    static TAccOrder Combo(char kind, char side, int32_t code, int32_t v2, int32_t v3, int32_t v4)
    {
        // Order number 7 with a quantity of 1000. Prices are whole numbers in units of the last
        // decimal: with DecInPrice 2, 950 stands for 9.50.
        TAccOrder order = qm::test::MakeOrder("HK1", side, 1000, 1000, 7);
        order.Status = kOrderStatusWorking;
        order.DecInPrice = 2;
        order.CondType = kind;
        // The close code decides how the three values after it are read. With kCloseOcoPoints, 30,
        // 20 and 5 are profit, loss and loss tolerance; with the trailing codes the first of them
        // is the trailing step.
        order.UpLevel = code;
        order.UpPrice = v2;
        order.DownLevel = v3;
        order.DownPrice = v4;
        return order;
    }
    static TComboValues Shown(const TAccOrder& order)
    {
        TComboValues values = ComboValuesOf(order, "ACC1");
        ApplyComboFieldStates(values, ComboEditable(values));
        return values;
    }

    qm::test::RecordingTccLink tcc_;
    FakeComboView view;
    TOrderChange change{view};
};

TEST_F(ComboChangeTest, EachCloseCodeShowsItsCloseTypeAndBuildsBackUnchanged)
{
    struct Case {
        const char* name;
        TAccOrder order;
        int32_t closeType;
    };
    TAccOrder triggered = Combo(kCondOpenClose, 'B', kCloseOcoPoints, 30, 20, 5);
    triggered.StopType = 'D';
    triggered.StopPrice = 990;
    TAccOrder closingStop = Combo(kCondTriggerFollowUp, 'S', kCloseTrailPoints, 10, 0, 0);
    // A closing sell has its limit below the stop: 1000 less a tolerance of 5 gives 995. The
    // values show the limit as a tolerance, and the build must bring 995 back.
    closingStop.StopPrice = 1000;
    closingStop.Price = 995;
    TAccOrder timed = Combo(kCondOpenClose, 'S', kCloseStopPrice, 0, 950, 5);
    // Cuts off the 20 seconds past the minute, leaving 1699999980, so the byte comparison does not
    // depend on seconds surviving the trip through the values.
    timed.SchedTime = 1700000000 - 1700000000 % 60;
    // The close code alone does not fix the close type. Under kCloseOcoPoints, 30, 0, 0 is profit
    // only and 30, 20, 5 is OCO. The trailing codes share the close type of the plain stops. A
    // kCondTriggerFollowUp order reads kCloseOcoPoints as ccOcoPrice, its 950 being a price and
    // not an offset.
    const Case cases[] = {
        {"profit only in points", Combo(kCondOpenClose, 'B', kCloseOcoPoints, 30, 0, 0), ccProfitPoints},
        {"OCO in points, triggered", triggered, ccOcoPoints},
        {"profit only in prices", Combo(kCondOpenClose, 'B', kCloseOcoPrice, 1100, 0, 0), ccProfitPrice},
        {"OCO in prices", Combo(kCondOpenClose, 'B', kCloseOcoPrice, 1100, 950, 5), ccOcoPrice},
        {"stop in points", Combo(kCondOpenClose, 'B', kCloseStopPoints, 0, 20, 5), ccStopPoints},
        {"trailing stop in points", Combo(kCondOpenClose, 'B', kCloseTrailPoints, 10, 20, 5), ccStopPoints},
        {"stop in prices with a time to close", timed, ccStopPrice},
        {"trailing stop in prices", Combo(kCondOpenClose, 'B', kCloseTrailPrice, 10, 950, 5), ccStopPrice},
        {"closing OCO", Combo(kCondTriggerFollowUp, 'B', kCloseOcoPoints, 0, 950, 5), ccOcoPrice},
        {"closing trailing stop", closingStop, ccStopPrice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TComboValues values = Shown(c.order);
        EXPECT_EQ(values.closeType, c.closeType);
        const TAccOrder built = BuildComboChange(c.order, values);
        // Compares the whole record byte by byte, so a field the build drops or alters is caught
        // even when the failure text does not print it.
        EXPECT_EQ(std::memcmp(&built, &c.order, sizeof built), 0)
            << "price " << built.Price << " stop " << built.StopPrice << " values " << built.UpLevel << ","
            << built.UpPrice << "," << built.DownLevel << "," << built.DownPrice;
    }
    EXPECT_EQ(ComboCloseTypeOf(Combo(kCondOpenClose, 'B', 3, 0, 0, 0)), -1);
}

TEST_F(ComboChangeTest, OnlyTheValuesOfTheCloseTypeMayChange)
{
    TComboValues oco = Shown(Combo(kCondOpenClose, 'B', kCloseOcoPoints, 30, 20, 5));
    EXPECT_TRUE(oco.profit.enabled && oco.loss.enabled && oco.lossTol.enabled && oco.openPrice.enabled);
    EXPECT_FALSE(oco.stopLoss.enabled || oco.trailStop.enabled || oco.stopPrice.enabled);

    // With loss and tolerance at 0 the order has no loss leg, and the dialog does not let one be
    // added.
    TComboValues profitOnly = Shown(Combo(kCondOpenClose, 'B', kCloseOcoPrice, 1100, 0, 0));
    EXPECT_TRUE(profitOnly.profit.enabled);
    EXPECT_FALSE(profitOnly.loss.enabled || profitOnly.lossTol.enabled || profitOnly.marketEnabled);

    // A closing order has no price to type: its limit follows from the stop and the tolerance, so
    // those two open instead.
    TComboValues closingStop = Shown(Combo(kCondTriggerFollowUp, 'B', kCloseStopPoints, 0, 0, 0));
    EXPECT_FALSE(closingStop.openPrice.enabled || closingStop.profit.enabled || closingStop.marketEnabled);
    EXPECT_TRUE(closingStop.stopLoss.enabled && closingStop.stopLossTol.enabled);

    TAccOrder inactive = Combo(kCondOpenClose, 'B', kCloseStopPoints, 0, 20, 5);
    inactive.Status = kOrderStatusInactive;
    TComboValues values = ComboValuesOf(inactive, "ACC1");
    // Ticked beforehand to show that applying the states also clears the tick. Passing true for
    // editable leaves the inactive status as the sole reason.
    values.marketChecked = true;
    ApplyComboFieldStates(values, true);
    EXPECT_FALSE(values.marketEnabled || values.marketChecked) << "an inactive order keeps its price";

    TComboValues unknown = ComboValuesOf(Combo(kCondOpenClose, 'B', kCloseOcoPoints, 30, 20, 5), "ACC1");
    unknown.prodCode = "NOSUCH";
    EXPECT_FALSE(ComboEditable(unknown));
}

TEST_F(ComboChangeTest, MarketPricingTakesTheOtherSidePlusTheTolerance)
{
    const TAccOrder order = Combo(kCondOpenClose, 'B', kCloseOcoPoints, 30, 20, 5);
    TComboValues values = ComboValuesOf(order, "ACC1");
    values.marketChecked = true;
    values.marketTol.text = "0.05";
    ApplyComboFieldStates(values, true);
    EXPECT_TRUE(values.marketTol.enabled);
    EXPECT_FALSE(values.openPrice.enabled);
    EXPECT_EQ(values.openPrice.text, "") << "a market-priced opening order shows no price";
    int32_t ask = 0;
    // The ask is read from the store with side 'S'. The buy order is then priced at that ask plus
    // 5, which is 0.05 at 2 decimals.
    ASSERT_EQ(GetDefaultOrderPrice("HK1", 'S', &ask, 0), 0);
    EXPECT_EQ(BuildComboChange(order, values).Price, ask + 5);
}

TEST_F(ComboChangeTest, AClosingStopCarriesItsToleranceInTheLimitPrice)
{
    TAccOrder order = Combo(kCondTriggerFollowUp, 'B', kCloseTrailPoints, 10, 0, 0);
    // The condition values hold no tolerance here: 102 less 100 gives 2, shown as "0.02". Once
    // 0.03 is typed the limit becomes 1.00 + 0.03 = 1.03, stored as 103, while the stop stays at
    // 100.
    order.StopPrice = 100;
    order.Price = 102;
    TComboValues values = Shown(order);
    EXPECT_EQ(values.stopLossTol.text, "0.02");
    values.stopLossTol.text = "0.03";
    values.openPrice.text = ComboStopLimitText(values);
    EXPECT_EQ(values.openPrice.text, "1.03");
    const TAccOrder built = BuildComboChange(order, values);
    EXPECT_EQ(built.StopPrice, 100);
    EXPECT_EQ(built.Price, 103);
    EXPECT_EQ(built.UpLevel, kCloseTrailPoints);

    // A tolerance that cannot be read gives an empty limit text instead of the last good one.
    values.stopLossTol.text = "x";
    EXPECT_EQ(ComboStopLimitText(values), "");
}

TEST_F(ComboChangeTest, TypedValuesAreCheckedInTheDialogsOrder)
{
    struct Case {
        const char* name;
        void (*edit)(TComboValues&);
        const char* message;
    };
    // Each row spoils one value of an otherwise valid set, so exactly one message is expected.
    // Zero is refused for profit and loss, and "1x" must not pass as 1.
    const Case cases[] = {
        {"bad price", [](TComboValues& v) { v.openPrice.text = "abc"; }, "popup: Invalid price!"},
        {"profit of 0", [](TComboValues& v) { v.profit.text = "0"; }, "popup: Invalid profit!"},
        {"loss of 0", [](TComboValues& v) { v.loss.text = "0"; }, "popup: Invalid loss!"},
        {"negative loss tolerance", [](TComboValues& v) { v.lossTol.text = "-0.05"; },
         "popup: Invalid loss tolerance!"},
        {"no quantity", [](TComboValues& v) { v.qty.text = "0"; }, "popup: Invalid quantity!"},
        {"quantity not a number", [](TComboValues& v) { v.qty.text = "1x"; }, "popup: Invalid quantity!"},
        {"another account", [](TComboValues& v) { v.accNo = "ACC2"; }, "popup: Change account first!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts_.seen.clear();
        TComboValues values = Shown(Combo(kCondOpenClose, 'B', kCloseOcoPoints, 30, 20, 5));
        c.edit(values);
        EXPECT_FALSE(CheckComboFields(TCheckPrompt{"Advance Order"}, values));
        EXPECT_EQ(prompts_.seen, std::vector<std::string>{c.message});
    }
    prompts_.seen.clear();
    TComboValues trailing = Shown(Combo(kCondOpenClose, 'B', kCloseTrailPrice, 10, 950, 5));
    trailing.qty.text = "500";
    EXPECT_TRUE(CheckComboFields(TCheckPrompt{"Advance Order"}, trailing));
    // The streamed text is evaluated on failure alone, so front() is not reached with an empty
    // list.
    EXPECT_TRUE(prompts_.seen.empty()) << prompts_.seen.front();
    trailing.trailStop.text = "0";
    EXPECT_FALSE(CheckComboFields(TCheckPrompt{"Advance Order"}, trailing));
    EXPECT_EQ(prompts_.seen, std::vector<std::string>{"popup: Invalid trailing stop step size!"});
}

TEST_F(ComboChangeTest, TheQuantityMayBeLoweredButNeverRaised)
{
    const TAccOrder order = Combo(kCondOpenClose, 'B', kCloseOcoPoints, 30, 20, 5);
    ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(order), 0);
    ASSERT_EQ(change.ShowForOrder(order), TChangeShow::Shown);
    TAccOrder raised = order;
    // 1100 against the 1000 on the order: refused before anything is queued.
    raised.Qty = 1100;
    EXPECT_EQ(change.SendComboChange({}, raised), -1);
    EXPECT_TRUE(TakeQueue().empty());
    EXPECT_EQ(prompts_.seen.back(),
              "popup: The remaining qty has been changed or partially traded again, this request is aborted");

    TAccOrder lowered = order;
    lowered.Qty = 900;
    // Changes a condition value along with the quantity; both must go out as one change request.
    lowered.DownLevel = 25;
    EXPECT_EQ(change.SendComboChange({}, lowered), 0);
    const std::vector<Queued> expected = {{kReqChangeOrder, 7, 900, 1000, 100}};
    EXPECT_EQ(TakeQueue(), expected);
    EXPECT_FALSE(view.buttons);
}

TEST_F(ComboChangeTest, TheReplyOrAnOrderDeleteEndsTheDialog)
{
    TAccOrder order = Combo(kCondOpenClose, 'B', kCloseOcoPoints, 30, 20, 5);
    ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(order), 0);
    ASSERT_EQ(change.ShowForOrder(order), TChangeShow::Shown);
    TAccOrder lowered = order;
    lowered.Qty = 900;
    ASSERT_EQ(change.SendComboChange({}, lowered), 0);
    bool handled = false;
    // Set after `lowered` was copied, so the flag reaches the dialog through the reply and the
    // next ShowForOrder, not through the change sent.
    order.Flags = kOrderFlagNeedsApproval;
    DeliverOrderReply(kReqChangeOrder, "ACC1", order, -1, "refused", handled);
    EXPECT_EQ(view.closed, "") << "a refused change leaves the dialog open, approval or not";
    EXPECT_TRUE(view.buttons);

    ASSERT_EQ(change.ShowForOrder(order), TChangeShow::Shown);
    ASSERT_EQ(change.SendComboChange({}, lowered), 0);
    DeliverOrderReply(kReqChangeOrder, "ACC1", order, 0, "", handled);
    EXPECT_EQ(view.closed, "changed");

    view.closed.clear();
    ASSERT_EQ(change.ShowForOrder(order), TChangeShow::Shown);
    // No request is outstanding here: a delete that arrives as an order update must still close
    // the dialog, and by the other callback.
    DeliverOrderUpdate(kActionDelete, "ACC1", order);
    EXPECT_EQ(view.closed, "deleted");
}

} // namespace
