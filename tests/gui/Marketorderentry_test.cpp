// The market order ticket against the loopback broker: a long position is
// closed at the market with its tolerance, and a close larger than the
// position is refused with nothing sent.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "orders/ui/Marketorderentry.h"
#include "platform/gui/Captionbtns.h"
#include "tests/gui/Ordersim.h"

namespace {

// Points into a static buffer, so the result stays valid after the return. The buffer starts out
// zeroed and each call writes the same code into it.
const char* HsiKey()
{
    static char key[kCodeSize];
    qm::CopyCode(key, "HSIF6");
    return key;
}

class MarketOrderTicket : public qm::test::OrderSimTest {
  protected:
    // Leaves the fixture with a filled long of 2 contracts bought at 20200, which the tests then
    // try to close. The ticket is created here but not shown; a test opens it with ShowOrder.
    void SetUp() override
    {
        OrderSimTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the order would be sent on a broken session. ticket_ is then still null.
        if (HasFatalFailure())
            return;
        SetRight(Right::StopMarket, true);
        WindowOptions.ShortSellAlert = false;
        ticket_ = new TfrmMarketOrderEntry;
        TAccOrder order{};
        qm::CopyCode(order.ProdCode, "HSIF6");
        order.BuySell = 'B';
        order.Qty = 2;
        order.Price = 20200;
        ASSERT_EQ(AddReq(kReqAddOrder, ClientAcc.AccNo, order, 0, 0, nullptr, 0), 0);
        // A zero from AddReq doesn't mean the order is filled. The position appears later, so the
        // fixture waits for it before any test body runs, and prints the collected messages if it
        // never comes.
        ASSERT_TRUE(PollUntil([] { return NetQty() == 2; })) << testing::PrintToString(messages_);
    }
    // Also runs when SetUp stopped early, where deleting the null ticket_ does nothing. The ticket
    // goes first, while the session set up by the base class still exists.
    void TearDown() override
    {
        delete ticket_;
        OrderSimTest::TearDown();
    }
    // Signed net position: a long of 2 gives 2, a short of 2 gives -2. A missing list or record
    // gives -1, the same value as a short of one, so the waits compare with 2 and 0. Reaching 0
    // therefore needs a record that is present and flat, not one that has vanished.
    static int64_t NetQty()
    {
        const TAccPos* pos = ClientAcc.AccPosList ? ClientAcc.AccPosList->FindRecord(HsiKey()) : nullptr;
        if (pos == nullptr)
            return -1;
        char side = 'B';
        int64_t qty = 0;
        int64_t amount = 0;
        GetNetPosition(*pos, &side, &qty, &amount);
        return side == 'B' ? qty : -qty;
    }

    TfrmMarketOrderEntry* ticket_ = nullptr;
};

// With the bid at 20140 and a tolerance of 5, the selling price is 20140 - 5 = 20135. The same
// figure must show in the ticket and arrive in the broker's order.
TEST_F(MarketOrderTicket, ClosesTheLongPositionAtTheBidLessItsTolerance)
{
    ticket_->ShowOrder(kMarketEntryClose, "HSIF6", 'S', 0, 2, 'C', false);
    ASSERT_TRUE(ticket_->isVisible());
    EXPECT_TRUE(ticket_->Caption().startsWith(QString::fromUtf8(GetLangText(txt::ClosePositionOrder))));
    EXPECT_EQ(ticket_->btnSend->text(), QString::fromUtf8(GetLangText(txt::MarketEntrySell)));
    EXPECT_TRUE(ticket_->chkMarketOrder->isChecked());
    EXPECT_EQ(ticket_->cboValidType->currentIndex(), 1) << "FaK without a stored validity";
    EXPECT_EQ(ticket_->txtQty->text(), QStringLiteral("2"));
    EXPECT_EQ(ticket_->txtMarketPrice->text(), QStringLiteral("20135"));
    QTest::mouseClick(ticket_->btnSend, Qt::LeftButton);
    EXPECT_FALSE(ticket_->isVisible());
    // The ticket hides as soon as the send is done, before the fill is known, so the flat position
    // has to be polled for.
    ASSERT_TRUE(PollUntil([] { return NetQty() == 0; })) << testing::PrintToString(messages_);
    // Filled against the bids, the close left the working list: the broker's book keeps it.
    const qm::sim::SimBook* book = server_->Logic().Accounts().Book("ACC1");
    ASSERT_NE(book, nullptr);
    // The opening buy is in this book too. The last entry by key is taken as the close, being the
    // later order.
    const qm::sim::SimOrder& close = book->orders.rbegin()->second;
    EXPECT_EQ(close.price, 20135);
    // Nine characters is the length of "@CLOSEPOS", so this compares the prefix and leaves
    // whatever follows it unchecked.
    EXPECT_EQ(close.ref.substr(0, 9), "@CLOSEPOS");
    EXPECT_EQ(close.status, 9);
}

// Asks to sell 3 against the 2 held. The ticket must stay open with its button enabled, so the
// user can correct the quantity and send again.
TEST_F(MarketOrderTicket, ACloseLargerThanThePositionIsRefused)
{
    ticket_->ShowOrder(kMarketEntryClose, "HSIF6", 'S', 0, 2, 'C', false);
    ticket_->txtQty->setText(QStringLiteral("3"));
    QTest::mouseClick(ticket_->btnSend, Qt::LeftButton);
    // Comparing the whole vector also proves that nothing else was reported, neither during SetUp
    // nor by the refusal.
    EXPECT_EQ(messages_, std::vector<std::string>{"Qty Cannot Exceed Position!"});
    EXPECT_TRUE(ticket_->isVisible());
    EXPECT_TRUE(ticket_->btnSend->isEnabled());
    EXPECT_EQ(GetMRListCount(), 0);
}

// One ticket is used throughout, so each expected value builds on the step before: quantity goes
// 2, 3, 4 and price 20140, 20139, 20140.
TEST_F(MarketOrderTicket, ArrowsAndTheWheelStepToleranceQuantityAndPrice)
{
    OrderRequest.MaxQty = 0;
    ticket_->ShowOrder(kMarketEntryClose, "HSIF6", 'S', 0, 2, 'C', false);
    // Finds the arrows through the edit's parent widget, so the index counts the tool buttons
    // under that parent. Index 0 steps up and index 1 steps down.
    const auto arrow = [](QLineEdit* edit, int index) {
        return edit->parentWidget()->findChildren<QToolButton*>().at(index);
    };
    QTest::mouseClick(arrow(ticket_->txtMktTol, 0), Qt::LeftButton);
    EXPECT_EQ(ticket_->txtMktTol->text(), QStringLiteral("6"));
    // One more point of tolerance lowers the selling price by one: 20140 - 6 = 20134.
    EXPECT_EQ(ticket_->txtMarketPrice->text(), QStringLiteral("20134"));
    QTest::mouseClick(arrow(ticket_->txtQty, 0), Qt::LeftButton);
    EXPECT_EQ(ticket_->txtQty->text(), QStringLiteral("3"));

    // The box is checked when the ticket opens, so this click clears it before a price is typed by
    // hand.
    ticket_->chkMarketOrder->click();
    ticket_->txtPrice->setText(QStringLiteral("20140"));
    QTest::mouseClick(arrow(ticket_->txtPrice, 1), Qt::LeftButton);
    EXPECT_EQ(ticket_->txtPrice->text(), QStringLiteral("20139"));

    // As the edit passes it on: the wheel reaches the ticket with the edit focused.
    const auto wheelUp = [this](QLineEdit* edit) {
        edit->setFocus();
        // An angle delta of 120 is one notch of an ordinary wheel, upwards. The event goes to the
        // ticket itself, which has to pick the field from the focus set above.
        QWheelEvent wheel(QPointF(4, 4), ticket_->mapToGlobal(QPointF(4, 4)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(ticket_, &wheel);
        // Holds for the call with EnablePriceWheel off as well: the ticket consumes the wheel even
        // when it changes nothing.
        EXPECT_TRUE(wheel.isAccepted());
    };
    wheelUp(ticket_->txtQty);
    EXPECT_EQ(ticket_->txtQty->text(), QStringLiteral("3")) << "the wheel steps only with EnablePriceWheel";
    WindowOptions.EnablePriceWheel = true;
    wheelUp(ticket_->txtQty);
    EXPECT_EQ(ticket_->txtQty->text(), QStringLiteral("4"));
    wheelUp(ticket_->txtPrice);
    EXPECT_EQ(ticket_->txtPrice->text(), QStringLiteral("20140"));
}

TEST_F(MarketOrderTicket, ItsPinTakesItOffTopAndPutsItBack)
{
    ticket_->ShowOrder(kMarketEntryClose, "HSIF6", 'S', 0, 2, 'C', false);
    EXPECT_TRUE(ticket_->windowFlags() & Qt::WindowStaysOnTopHint);
    ticket_->captionButtons->Click(0);
    EXPECT_FALSE(ticket_->windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a window when its flags are changed through setWindowFlags, so the ticket has to be
    // shown again after the pin toggles the hint.
    EXPECT_TRUE(ticket_->isVisible());
    ticket_->captionButtons->Click(0);
    EXPECT_TRUE(ticket_->windowFlags() & Qt::WindowStaysOnTopHint);
}

} // namespace
