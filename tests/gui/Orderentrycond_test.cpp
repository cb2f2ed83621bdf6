// The order entry window's conditions against the loopback broker: an order
// of each condition is typed into its panel, sent with Buy or Sell, and the
// broker holds the condition's values as the form built them.
#include "tests/gui/Ordersim.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <climits>
#include <functional>
#include <string>

#include "base/registry/Reginifile.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "orders/ui/Accountlist.h"
#include "orders/ui/Orderentry3.h"
#include "orders/ui/Sideradios.h"
#include "platform/gui/Vcltypes.h"

namespace {

using qm::sim::SimOrder;

// Drives one order entry form as a trader would and compares what it sent with what the simulated
// broker holds. The base fixture brings up the broker session, then each test gets a fresh form
// with the condition rights already granted. Tests fill the form's public widgets through Type and
// Set, press Buy or Sell, and read the result back through BrokerOrder. Refusals show up as texts
// in messages_, so a test either waits for an order or looks at the last message.
class OrderEntryConditions : public qm::test::OrderSimTest {
  protected:
    void SetUp() override
    {
        OrderSimTest::SetUp();
        // The rights are set before the form is constructed, so its constructor and AccountLoaded
        // already run with all six in place.
        for (Right right : {Right::Oco, Right::TimeToSend, Right::BullBear, Right::EnhancedStop,
                            Right::Iceberg, Right::MarketOrder})
            SetRight(right, true);
        form_ = new TfrmOrderEntry3;
        form_->Show();
        form_->AccountLoaded();
    }
    void TearDown() override
    {
        // The form goes first, so its destructor still runs while the session set up by the base
        // fixture exists.
        delete form_;
        OrderSimTest::TearDown();
    }

    // Fills the fields that the conditions share and leaves the side and the condition's own
    // fields to the caller. The product is normalised before the condition is chosen, and price
    // and quantity come last, so they are typed into the form as the chosen condition has left it.
    void Type(int32_t code, const char* price, const char* qty)
    {
        form_->txtProdCode->setText(QStringLiteral("HSIF6"));
        form_->NormalizeProduct();
        // The combo box wants a list position, not a condition code, so the form's own condition
        // list translates one into the other.
        form_->cboCond->setCurrentIndex(form_->Conditions().IndexOfCondition(code));
        form_->txtPrice->setText(QString::fromLatin1(price));
        form_->txtQty->setText(QString::fromLatin1(qty));
    }
    // Qt emits editingFinished on Enter or loss of focus, not on setText. Emitting it by hand runs
    // the form's handlers, without which values derived from the field, such as the OCO tolerance
    // price, would not follow the typed text.
    static void Set(QLineEdit* edit, const char* text)
    {
        edit->setText(QString::fromLatin1(text));
        emit edit->editingFinished();
    }
    // The broker's newest order of the account, once it holds `count`.
    const SimOrder* BrokerOrder(size_t count)
    {
        // The book is looked up again on each call, because the broker may have none for the
        // account yet; the null check in the poll depends on this.
        const auto book = [this] { return server_->Logic().Accounts().Book("ACC1"); };
        // The count must match exactly: it is the total of orders the test has sent so far, not
        // the number of new ones. A book with one order too many fails the wait just as a missing
        // order does, and the caller gets null.
        if (!PollUntil([&] { return book() != nullptr && book()->orders.size() == count; }))
            return nullptr;
        // Takes the entry with the highest key, which is the newest order as long as keys grow
        // with each order. The pointer leads into the broker's own container, so the caller must
        // not keep it or free it.
        return &book()->orders.rbegin()->second;
    }

    TfrmOrderEntry3* form_ = nullptr;
};

// QDateTime reads a date and time without a zone as local time, so the result is midnight on this
// machine's clock and not UTC midnight.
time_t LocalMidnight(const QDate& date)
{
    return QDateTime(date, QTime(0, 0)).toSecsSinceEpoch();
}

// One form and one account serve the whole table. Each row is typed, filled, sent, awaited at the
// broker and checked, so a row also relies on the form having been reset after the row before it.
TEST_F(OrderEntryConditions, EachConditionReachesTheBrokerWithItsValues)
{
    const QDate tomorrow = QDate::currentDate().addDays(1);
    struct Case {
        const char* name;
        int32_t code;
        const char* price;
        // A pointer to member lets the table name a button before any form is involved; the loop
        // binds it to form_ when it clicks.
        QPushButton* TfrmOrderEntry3::*button;
        std::function<void(TfrmOrderEntry3&)> fill;
        std::function<void(const SimOrder&)> check;
    };
    const Case cases[] = {
        {"enhanced stop sell: the limit follows level minus tolerance", ocEnhancedStop, "",
         &TfrmOrderEntry3::btnSell,
         [](TfrmOrderEntry3& f) {
             Set(f.txtStopLevel, "20000");
             // click() is used instead of setChecked because only a click emits Qt's clicked
             // signal as well as changing the box.
             f.chkStopTol->click();
             Set(f.txtStopTol, "10");
             f.rgpStopBuySell->sell->click();
         },
         [](const SimOrder& o) {
             EXPECT_EQ(o.condType, kCondStop);
             EXPECT_EQ(o.stopType, 'L');
             EXPECT_EQ(o.stopPrice, 20000);
             // The row types no price at all, so this value has to come from the form: level 20000
             // minus tolerance 10 gives 19990.
             EXPECT_EQ(o.price, 19990);
         }},
        {"trailing enhanced stop buy, good till a date", ocEnhancedStop, "20310", &TfrmOrderEntry3::btnBuy,
         [&](TfrmOrderEntry3& f) {
             f.rgpStopBuySell->buy->click();
             Set(f.txtStopLevel, "20300");
             f.chkTrailStop->click();
             Set(f.txtTrailStep, "5");
             f.chkStopGTD->click();
             f.dtpStopSchedDate->setDate(tomorrow);
             // The limit is typed again as the last step, because filling the side and stop fields
             // can replace the price that Type entered.
             f.txtPrice->setText(QStringLiteral("20310"));
         },
         [&](const SimOrder& o) {
             EXPECT_EQ(o.condType, kCondTrailingStop);
             // The messages number the values from 1 while the array starts at 0, so value 2 is
             // condValues[1]. The stop of 20300 and the step of 5 were typed; the reference 20150
             // was not, the form takes it from the market price.
             EXPECT_EQ(o.condValues[1], 20300) << "the stop in value 2";
             EXPECT_EQ(o.condValues[0], 20150) << "the last price as reference in value 1";
             EXPECT_EQ(o.condValues[2], 5) << "the step in value 3";
             EXPECT_EQ(o.validType, 4);
             EXPECT_EQ(o.specTime, LocalMidnight(tomorrow));
         }},
        {"OCO buy", ocOco, "20000", &TfrmOrderEntry3::btnBuy,
         [](TfrmOrderEntry3& f) {
             f.rgpOCOBuySell->buy->click();
             Set(f.txtOCOLevel, "20300");
             Set(f.txtOCOTol, "10");
             // For a buy the tolerance is added to the stop, 20300 + 10 = 20310. The label shows
             // it before sending, and the same number must arrive at the broker as condValues[1].
             EXPECT_EQ(f.lblOCOTolPrice->text().toStdString(), "20310");
         },
         [](const SimOrder& o) {
             EXPECT_EQ(o.condType, kCondOco);
             EXPECT_EQ(o.condValues[0], 20300);
             EXPECT_EQ(o.condValues[1], 20310);
             EXPECT_EQ(o.condValues[2], 0);
         }},
        {"time to send", ocTimeToSend, "20300", &TfrmOrderEntry3::btnSell,
         [&](TfrmOrderEntry3& f) {
             f.dtpSchedDate->setDate(tomorrow);
             // The 30 seconds do not survive: the broker is expected to hold 9:45:00 of the chosen
             // day.
             f.dtpSchedTime->setTime(QTime(9, 45, 30));
         },
         [&](const SimOrder& o) {
             EXPECT_EQ(o.condType, kCondTime);
             EXPECT_EQ(o.schedTime, QDateTime(tomorrow, QTime(9, 45)).toSecsSinceEpoch())
                 << "minute precision";
         }},
        {"iceberg", ocIceberg, "20000", &TfrmOrderEntry3::btnBuy,
         [](TfrmOrderEntry3& f) { f.txtVisibleQty->setText(QStringLiteral("2")); },
         [](const SimOrder& o) {
             EXPECT_EQ(o.condType, 7);
             // For this condition schedTime carries no time but the visible quantity, here the 2
             // typed into txtVisibleQty.
             EXPECT_EQ(o.schedTime, 2);
         }},
        {"bull and bear buy", ocBullBear, "20000", &TfrmOrderEntry3::btnBuy,
         [](TfrmOrderEntry3& f) {
             Set(f.txtProfit, "100");
             Set(f.txtLoss, "50");
             Set(f.txtLossTol, "10");
         },
         [](const SimOrder& o) {
             EXPECT_EQ(o.condType, kCondNone);
             // The four values are prices worked out from the order price of 20000. The profit of
             // 100 gives 20100 in the first two, the loss of 50 gives 19950, and the loss
             // tolerance of 10 lies below that at 19940. The condition type itself stays
             // kCondNone.
             EXPECT_EQ(o.condValues[0], 20100);
             EXPECT_EQ(o.condValues[1], 20100);
             EXPECT_EQ(o.condValues[2], 19950);
             EXPECT_EQ(o.condValues[3], 19940);
         }},
    };
    // Orders stay in the broker's book from row to row, so the expected count goes up by one with
    // each send and is never set back.
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Type(c.code, c.price, "10");
        c.fill(*form_);
        QTest::mouseClick(form_->*c.button, Qt::LeftButton);
        const SimOrder* order = BrokerOrder(++sent);
        // A missing order ends the whole test: the pointer is used right below, and the counts
        // expected by the following rows would no longer fit.
        ASSERT_NE(order, nullptr) << testing::PrintToString(messages_);
        EXPECT_EQ(order->qty, 10);
        c.check(*order);
        // This tells most for the enhanced stop rows, which fill the level. Left in place, it
        // would be carried into the next row on the same form.
        EXPECT_EQ(form_->txtStopLevel->text(), QString()) << "the form resets after a send";
    }
}

// Each row makes one field unacceptable and presses Buy. The refusal has to show in two ways: the
// expected text is the last message, and GetMRListCount stays at 0 because no request was made.
TEST_F(OrderEntryConditions, RefusedConditionFieldsSendNothing)
{
    struct Case {
        int32_t code;
        const char* price;
        std::function<void(TfrmOrderEntry3&)> fill;
        const char* message;
    };
    const Case cases[] = {
        // Without a side the form empties the limit, so the price check stops it.
        {ocEnhancedStop, "20310", [](TfrmOrderEntry3& f) { Set(f.txtStopLevel, "20300"); }, "Invalid price!"},
        {ocEnhancedStop, "20290",
         [](TfrmOrderEntry3& f) {
             f.rgpStopBuySell->buy->click();
             Set(f.txtStopLevel, "20300");
             // Retyped after the stop level, so that the limit of 20290 really stands below the
             // trigger of 20300 when Buy is pressed. For a buy stop that order of prices is
             // refused.
             f.txtPrice->setText(QStringLiteral("20290"));
         },
         "Limit price cannot below trigger price!"},
        {ocOco, "20000",
         [](TfrmOrderEntry3& f) {
             f.rgpOCOBuySell->buy->click();
             Set(f.txtOCOLevel, "abc");
         },
         "Invalid OCO stop!"},
        {ocBullBear, "20000", [](TfrmOrderEntry3& f) { Set(f.txtProfit, "0"); }, "Invalid profit!"},
        {ocIceberg, "20000", [](TfrmOrderEntry3& f) { f.txtQty->setText(QStringLiteral("0")); },
         "Invalid quantity!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Emptied for each row, otherwise a message left by the row before could satisfy the
        // checks below.
        messages_.clear();
        Type(c.code, c.price, "10");
        c.fill(*form_);
        QTest::mouseClick(form_->btnBuy, Qt::LeftButton);
        ASSERT_FALSE(messages_.empty());
        EXPECT_EQ(messages_.back(), c.message);
        EXPECT_EQ(GetMRListCount(), 0);
        // Nothing was sent, so the reset that follows a send cannot be relied on here. Without
        // this call the refused values could leak into the next row.
        form_->ResetFields();
    }
}

TEST_F(OrderEntryConditions, PanelsFollowTheChosenCondition)
{
    Type(ocNormal, "20000", "1");
    EXPECT_TRUE(form_->pnlGeneral->isVisible());
    EXPECT_FALSE(form_->pnlOCO->isVisible());
    form_->cboCond->setCurrentIndex(form_->Conditions().IndexOfCondition(ocOco));
    EXPECT_FALSE(form_->pnlGeneral->isVisible());
    EXPECT_TRUE(form_->pnlOCO->isVisible());
    EXPECT_FALSE(form_->chkInactive->isVisible()) << "inactive is for normal and bull-and-bear orders";

    form_->cboCond->setCurrentIndex(form_->Conditions().IndexOfCondition(ocBullBear));
    EXPECT_TRUE(form_->pnlHighLow->isVisible());
    EXPECT_TRUE(form_->chkInactive->isEnabled());
    form_->SelectSide('B');
    // Opening at the market takes the price out of the trader's hands: the typed 20000 gives way
    // to 20150, the price box is disabled and the opening tolerance becomes available. The side
    // has to be chosen first, because it decides which market price is shown.
    form_->chkBBMarket->click();
    EXPECT_FALSE(form_->chkInactive->isEnabled());
    EXPECT_FALSE(form_->txtPrice->isEnabled());
    EXPECT_EQ(form_->txtPrice->text().toStdString(), "20150") << "a buy opens at the ask";
    EXPECT_TRUE(form_->txtOpenTol->isEnabled());
}

TEST_F(OrderEntryConditions, MarketOrderGoesOutWithoutAPrice)
{
    Type(ocNormal, "", "3");
    ASSERT_TRUE(form_->chkMarketOrder->isVisible());
    form_->chkMarketOrder->click();
    // The price box now holds a word in the current language and no number. The order must
    // therefore be marked by its type, kOrderTypeMarket, and reach the broker with price 0.
    EXPECT_EQ(form_->txtPrice->text().toStdString(), GetLangText(txt::MarketOrder));
    QTest::mouseClick(form_->btnBuy, Qt::LeftButton);
    const SimOrder* order = BrokerOrder(1);
    ASSERT_NE(order, nullptr) << testing::PrintToString(messages_);
    EXPECT_EQ(order->orderType, kOrderTypeMarket);
    EXPECT_EQ(order->price, 0);
    EXPECT_EQ(order->qty, 3);
}

TEST_F(OrderEntryConditions, SimpleModeNarrowsTheFormAndKeepsOnlyLockedFields)
{
    // Measured before the price panel opens. Leaving simple mode must come back to this width,
    // since simple mode has closed the panel in the meantime.
    const int normal = form_->ClientWidth();
    form_->ShowPricePanel(true);
    Type(ocNormal, "20000", "2");
    // Only the product is locked, so the switch to simple mode keeps HSIF6 and clears the price of
    // 20000.
    form_->chkLockId->setChecked(true);
    form_->SetSimpleMode(true, false);
    EXPECT_TRUE(form_->SimpleMode());
    EXPECT_EQ(form_->ClientWidth(), 175);
    EXPECT_FALSE(form_->PricePanelShown());
    EXPECT_FALSE(form_->mnuShowPriceDepth->isVisible());
    EXPECT_EQ(form_->txtProdCode->text(), QStringLiteral("HSIF6")) << "the locked product stays";
    EXPECT_TRUE(form_->txtPrice->text().isEmpty());
    EXPECT_EQ(form_->Caption(), QStringLiteral("Index Future(HSIF6)"));

    form_->SetSimpleMode(false, false);
    EXPECT_EQ(form_->ClientWidth(), normal);
    EXPECT_TRUE(form_->mnuShowPriceDepth->isVisible());
}

TEST_F(OrderEntryConditions, TheAccountListComesWithTheMaskAndTypedAccountsAreMasked)
{
    // The root and user select whose settings OpenUserIni opens, so both are set before the file
    // is written and before the form reads it.
    SetRegRoot("quelmont");
    SetRegUser("entry@test");
    {
        TRegIniPtr ini = OpenUserIni();
        ASSERT_TRUE(ini);
        ini->WriteString("General", "AccMaskPrefix", "AC");
        ini->WriteString("General", "AccMaskLength", "4");
        ini->WriteInteger("AccountList", "Count", 3);
        ini->WriteString("AccountList", "1", "SAVED1");
        // The count of 3 includes this empty entry. Loading skips it, which leaves two items in
        // the box.
        ini->WriteString("AccountList", "2", "");
        ini->WriteString("AccountList", "3", "7");
        // CloseIni takes over the handle. The settings are closed before LoadAccountList runs, so
        // the form does not read them while they are still being written.
        ASSERT_TRUE(CloseIni(std::move(ini)));
    }
    SetRight(Right::AccountList, true);
    form_->LoadAccountList();
    QStringList items;
    for (int i = 0; i < form_->cboAccNo->count(); ++i)
        items << form_->cboAccNo->itemText(i);
    EXPECT_EQ(items, (QStringList{"SAVED1", "7"}));
    form_->UpdateControls();
    EXPECT_TRUE(form_->cboAccNo->isEnabled()) << "the account list right opens the box";
    EXPECT_FALSE(form_->chkLockAccNo->isVisible());

    struct Case {
        const char* typed;
        const char* account;
    };
    // With prefix AC and length 4, a typed 12 is padded to 0012 and becomes AC0012. A saved
    // account is taken as it stands, which is why 7 does not turn into AC0007, and an account that
    // already has the full form is not masked twice.
    const Case cases[] = {{"SAVED1", "SAVED1"}, {"7", "7"}, {"12", "AC0012"}, {"AC0012", "AC0012"}};
    for (const Case& c : cases) {
        form_->cboAccNo->setCurrentText(QString::fromLatin1(c.typed));
        form_->NormalizeAccount();
        EXPECT_EQ(form_->cboAccNo->currentText().toStdString(), c.account) << c.typed;
    }
}

// The form's focus is on the control or inside it (an editable list's edit).
bool FocusIn(const QWidget* form, const QWidget* control)
{
    // QWidget::focusWidget gives the child that has or would get the focus within this window, so
    // the check also holds when the test window is not the active one.
    const QWidget* focused = form->focusWidget();
    return focused == control || control->isAncestorOf(focused);
}

TEST_F(OrderEntryConditions, EnterMovesFromFieldToFieldAndTheNextEnterSends)
{
    SetRight(Right::AccountList, true); // the account box is open
    form_->UpdateControls();
    // In an editable combo box the keyboard input belongs to the inner line edit, so the key is
    // sent there.
    QTest::keyClick(form_->cboAccNo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(form_->focusWidget(), form_->txtProdCode);
    form_->txtProdCode->setText(QStringLiteral("HSIF6"));
    QTest::keyClick(form_->txtProdCode, Qt::Key_Return);
    // The test never calls NormalizeProduct here; Enter in the product field has to take the typed
    // code over by itself.
    EXPECT_EQ(form_->CurrentProduct(), "HSIF6");
    EXPECT_EQ(form_->focusWidget(), form_->txtPrice);
    form_->txtPrice->setText(QStringLiteral("20200"));
    QTest::keyClick(form_->txtPrice, Qt::Key_Return);
    EXPECT_EQ(form_->focusWidget(), form_->txtQty);
    form_->txtQty->setText(QStringLiteral("2"));
    QTest::keyClick(form_->txtQty, Qt::Key_Return);
    EXPECT_EQ(form_->focusWidget(), form_->txtRef);
    QTest::keyClick(form_->txtRef, Qt::Key_Return);
    EXPECT_EQ(form_->focusWidget(), form_->btnBuy) << "no side chosen: Buy comes first";
    EXPECT_EQ(GetMRListCount(), 0) << "moving to the button sends nothing";

    QTest::keyClick(form_->btnBuy, Qt::Key_Return);
    const SimOrder* order = BrokerOrder(1);
    ASSERT_NE(order, nullptr) << testing::PrintToString(messages_);
    EXPECT_EQ(order->side, 'B');
    EXPECT_EQ(order->price, 20200);
    EXPECT_EQ(order->qty, 2);
    EXPECT_TRUE(FocusIn(form_, form_->cboAccNo)) << "the next order starts at the account";

    // The reference is filled to show how far starting over goes: Enter on the account empties the
    // product but leaves R1 alone.
    form_->txtRef->setText(QStringLiteral("R1"));
    QTest::keyClick(form_->cboAccNo->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(form_->txtProdCode->text().isEmpty()) << "Enter on the account starts the order over";
    EXPECT_EQ(form_->txtRef->text(), QStringLiteral("R1"));

    Type(ocNormal, "20100", "1");
    form_->SelectSide('S');
    QTest::keyClick(form_->txtRef, Qt::Key_Return);
    EXPECT_EQ(form_->focusWidget(), form_->btnSell) << "with Sell chosen the Buy button is hidden";
}

// Trade bookings stand out in lime, whatever resets the fields, and Enter
// runs through the two broker ids before the reference.
TEST_F(OrderEntryConditions, ATradeBookingIsLimeAndEnterPassesItsBrokerIds)
{
    // Granted before the second form is built, so that it knows the right from the start. This
    // form is local and is gone before TearDown deletes form_.
    SetRight(Right::TradeBooking, true);
    TfrmOrderEntry3 booking;
    booking.Show();
    const TColor normal = DesktopColors.orderEntryBackground;
    EXPECT_EQ(booking.Color(), normal);
    booking.txtProdCode->setText(QStringLiteral("HSIF6"));
    booking.NormalizeProduct();
    booking.cboCond->setCurrentIndex(booking.Conditions().IndexOfCondition(ocTradeBooking));
    EXPECT_EQ(booking.Color(), qm::gui::clLime);
    booking.ResetFields();
    booking.ApplyDisplaySettings();
    EXPECT_EQ(booking.Color(), qm::gui::clLime) << "still a booking";

    booking.UpdateControls();
    QTest::keyClick(booking.txtQty, Qt::Key_Return);
    EXPECT_EQ(booking.focusWidget(), booking.txtExecBrokerId);
    QTest::keyClick(booking.txtExecBrokerId, Qt::Key_Return);
    EXPECT_EQ(booking.focusWidget(), booking.txtClearBrokerId);
    QTest::keyClick(booking.txtClearBrokerId, Qt::Key_Return);
    EXPECT_EQ(booking.focusWidget(), booking.txtRef);

    booking.cboCond->setCurrentIndex(booking.Conditions().IndexOfCondition(ocNormal));
    EXPECT_EQ(booking.Color(), normal);
}

TEST_F(OrderEntryConditions, TheAccountButtonAndTheLockFollowRightsAndNetBasis)
{
    // isVisibleTo asks whether the widget would show if the form did, so the answer depends on the
    // form's own hiding and not on the state of the window.
    EXPECT_FALSE(form_->btnAccInfo->isVisibleTo(form_));
    EXPECT_FALSE(form_->chkLockAccNo->isVisibleTo(form_));

    SetRight(Right::Administrator, true);
    form_->UpdateControls();
    EXPECT_TRUE(form_->btnAccInfo->isVisibleTo(form_));
    EXPECT_TRUE(form_->chkLockAccNo->isVisibleTo(form_));
    EXPECT_TRUE(form_->chkLockAccNo->isEnabled());

    std::string asked;
    // The opener is a shared hook that stands in for the account page and answers at once with
    // ACC1. It refers to the local variable asked, so it has to be emptied before the test ends.
    AccInfoPageOpener() = [&](const std::string& account, std::function<void(const std::string&)> picked) {
        asked = account;
        picked("ACC1");
    };
    // The focus is first put somewhere else, otherwise the later check could not tell that picking
    // an account moved it.
    form_->txtProdCode->setFocus();
    QTest::mouseClick(form_->btnAccInfo, Qt::LeftButton);
    AccInfoPageOpener() = {};
    EXPECT_EQ(asked, "ACC1");
    EXPECT_EQ(form_->cboAccNo->currentText(), QStringLiteral("ACC1"));
    EXPECT_TRUE(FocusIn(form_, form_->cboAccNo)) << "the picked account takes the focus";

    TRegIniFile file("EntryLockDesktop");
    form_->chkLockAccNo->setChecked(true);
    form_->SaveDesktop(file, "ENTERORDER");
    // The saved account is changed to one the form does not show. Whether LoadDesktop restored it
    // can then be read from the box: ACC1 means it was ignored, OTHER1 means it was loaded.
    file.WriteString("ENTERORDER", "AccNo", "OTHER1");
    AccessedAsAE = true; // an AE code's snapshot in net basis
    form_->UpdateControls();
    EXPECT_FALSE(form_->chkLockAccNo->isVisibleTo(form_));
    EXPECT_FALSE(form_->chkLockAccNo->isEnabled());
    form_->LoadDesktop(file, "ENTERORDER");
    EXPECT_EQ(form_->cboAccNo->currentText(), QStringLiteral("ACC1")) << "no locked account in net basis";
    // AccessedAsAE is global, so it is set back here, both for the second load and for tests that
    // run later.
    AccessedAsAE = false;
    form_->LoadDesktop(file, "ENTERORDER");
    EXPECT_EQ(form_->cboAccNo->currentText(), QStringLiteral("OTHER1"));
}

TEST_F(OrderEntryConditions, AChosenSideColoursTheFieldsAndLeavesTheWayBackInTheOtherButtonsPlace)
{
    WindowOptions.BuySellHotKey = true;
    // The button texts are built in UpdateLanguage, so the hot key option shows only after this
    // call.
    form_->UpdateLanguage();
    EXPECT_EQ(form_->btnBuy->text(), QStringLiteral("BUY(+)"));
    EXPECT_EQ(form_->btnSell->text(), QStringLiteral("SELL(-)"));

    Type(ocNormal, "20000", "1");
    form_->SelectSide('S');
    EXPECT_FALSE(form_->btnBuy->isVisibleTo(form_));
    EXPECT_TRUE(form_->lblEscBuy->isVisibleTo(form_));
    // The label covers exactly the place of the hidden button, so the way back appears where Buy
    // was.
    EXPECT_EQ(form_->lblEscBuy->geometry(), form_->btnBuy->geometry());
    EXPECT_EQ(form_->lblEscBuy->text(), QStringLiteral("[Esc] to\nunlock Sell"));
    for (QLineEdit* edit : {form_->txtPrice, form_->txtQty})
        EXPECT_EQ(edit->palette().color(QPalette::Base), qm::gui::ToQColor(DesktopColors.sellBackground));

    // Escape in a field releases the side: Side() returns to 0, the Buy button comes back and the
    // field loses its sell colour.
    QTest::keyClick(form_->txtQty, Qt::Key_Escape);
    EXPECT_EQ(form_->Side(), 0);
    EXPECT_TRUE(form_->btnBuy->isVisibleTo(form_));
    EXPECT_EQ(form_->txtQty->palette().color(QPalette::Base), qm::gui::ToQColor(qm::gui::clWindow));
}

} // namespace
