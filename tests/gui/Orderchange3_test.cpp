// The full change dialog against the loopback broker: a stop order's level
// and tolerance changed with the limit that follows them, the mouse wheel
// on the price, and a form that waits for the account before anything may
// change.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "core/Rights.h"
#include "orders/Ordercells.h"
#include "orders/Orderchecks.h"
#include "orders/ui/Orderchange3.h"
#include "tests/gui/Ordersim.h"

namespace {

// Each test gets a form of its own, made only once the base set-up has held. A test first rests an
// order through Place and then gives the listed order to ShowForOrder, so the form works on an
// order the broker has numbered, not on a made-up record.
class ChangeForm : public qm::test::OrderSimTest {
  protected:
    void SetUp() override
    {
        OrderSimTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before a form is built on it.
        if (HasFatalFailure())
            return;
        SetRight(Right::EnhancedStop, true); // enhanced stops
        form_ = new TfrmOrderChange3;
    }
    void TearDown() override
    {
        delete form_;
        OrderSimTest::TearDown();
    }

    // A buy of 2 HSIF6 at `price` that rests below the ask.
    int32_t Place(int32_t price, char condType = 0, char stopType = 0, int32_t stopPrice = 0)
    {
        TAccOrder order{};
        qm::CopyCode(order.ProdCode, "HSIF6");
        order.BuySell = 'B';
        order.Qty = 2;
        order.Price = price;
        order.CondType = condType;
        order.StopType = stopType;
        order.StopPrice = stopPrice;
        // A result of 0 only says the request was taken; the number comes with a later poll. The
        // wait is for any number other than 0, so a second Place in one test could end on the
        // first order.
        EXPECT_EQ(AddReq(kReqAddOrder, ClientAcc.AccNo, order, 0, 0, nullptr, 0), 0);
        EXPECT_TRUE(PollUntil([] { return NewestOrderNo() != 0; })) << testing::PrintToString(messages_);
        return NewestOrderNo();
    }

    static void Wheel(QWidget* target, int delta)
    {
        // The angle delta is 120 for one notch. sendEvent delivers at once, so the result can be
        // checked right after the call.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    }

    TfrmOrderChange3* form_ = nullptr;
};

TEST_F(ChangeForm, AStopsLevelAndToleranceGoOutChangedWithTheLimitThatFollows)
{
    // A buy stop above the market (last 20150): it waits for the price to rise.
    const int32_t orderNo = Place(20305, 1, 'L', 20300);
    ASSERT_NE(ListedOrder(orderNo), nullptr);
    messages_.clear();
    form_->ShowForOrder(*ListedOrder(orderNo));
    EXPECT_TRUE(form_->pnlStopOrder->isVisibleTo(form_));
    EXPECT_FALSE(form_->pnlOCO->isVisibleTo(form_));
    EXPECT_EQ(form_->txtStopLevel->text(), QStringLiteral("20300"));
    EXPECT_EQ(form_->txtStopTol->text(), QStringLiteral("5"));
    EXPECT_FALSE(form_->txtPrice->isEnabled()) << "a stop's limit follows its level";

    form_->txtStopLevel->setText(QStringLiteral("20290"));
    // Return commits the typed level: 20290 plus the tolerance of 5 gives a limit of 20295. The
    // step to a tolerance of 6 below then gives 20296.
    QTest::keyClick(form_->txtStopLevel, Qt::Key_Return);
    EXPECT_EQ(form_->txtPrice->text(), QStringLiteral("20295"));
    form_->StepEdit(form_->txtStopTol, kStepUp);
    EXPECT_EQ(form_->txtStopTol->text(), QStringLiteral("6"));
    EXPECT_EQ(form_->txtPrice->text(), QStringLiteral("20296"));

    QTest::mouseClick(form_->btnChange, Qt::LeftButton);
    // Waits on the account's order list instead of the form, so it passes only when the change has
    // come back.
    ASSERT_TRUE(PollUntil([&] { return ListedOrder(orderNo)->StopPrice == 20290; }))
        << testing::PrintToString(messages_);
    EXPECT_EQ(ListedOrder(orderNo)->Price, 20296);
    EXPECT_EQ(ListedOrder(orderNo)->CondType, 1);
}

TEST_F(ChangeForm, TheWheelStepsThePriceOnlyWhenAskedAndWithThePriceFocused)
{
    const int32_t orderNo = Place(20000);
    ASSERT_NE(ListedOrder(orderNo), nullptr);
    struct Case {
        const char* name;
        bool option;
        bool priceFocused;
        int delta;
        const char* expected;
    };
    // Every row starts again from the order's own 20000, because ShowForOrder reloads it and
    // Change is never pressed. Only the rows with both the option and the price focus move the
    // price, by 1 a notch.
    const Case cases[] = {
        {"up", true, true, 120, "20001"},
        {"down", true, true, -120, "19999"},
        {"option off", false, true, 120, "20000"},
        {"quantity focused", true, false, 120, "20000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowOptions.EnablePriceWheel = c.option;
        form_->ShowForOrder(*ListedOrder(orderNo));
        (c.priceFocused ? form_->txtPrice : form_->txtQty)->setFocus();
        // The wheel turns over the quantity box in every row, so a price that moves shows that the
        // focus picks the target and not the mouse position.
        Wheel(form_->txtQty, c.delta);
        EXPECT_EQ(form_->txtPrice->text(), QString::fromLatin1(c.expected));
        EXPECT_EQ(form_->txtQty->text(), QStringLiteral("2")) << "the wheel scrolls nothing else";
        form_->Hide();
    }
}

TEST_F(ChangeForm, NothingMayChangeUntilTheAccountMayBeUsedAgain)
{
    const int32_t orderNo = Place(20000);
    ASSERT_NE(ListedOrder(orderNo), nullptr);
    // Has to be set before the form is filled: ShowForOrder then leaves the fields disabled and
    // tmrPoll running.
    OrderListState.accountAccessFlag = 1;
    form_->ShowForOrder(*ListedOrder(orderNo));
    EXPECT_FALSE(form_->txtPrice->isEnabled());
    EXPECT_FALSE(form_->txtQty->isEnabled());
    EXPECT_TRUE(form_->tmrPoll->isActive());
    OrderListState.accountAccessFlag = 0;
    // qWaitFor keeps the event loop going, without which the timer could not fire. It returns as
    // soon as the price box opens; 30 seconds is only the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form_->txtPrice->isEnabled(); }, 30000));
    EXPECT_TRUE(form_->txtQty->isEnabled());
    EXPECT_FALSE(form_->tmrPoll->isActive());
}

} // namespace
