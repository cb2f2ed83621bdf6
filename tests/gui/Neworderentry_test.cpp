// The Advance Order ticket against the loopback broker: its tabs and pages
// keep what was typed and show their texts whole, its normal page sends
// limit and inactive orders that the broker fills or keeps, its market page
// prices hit and join orders from the book, its stop page sends a stop that
// waits for the market, and the X buttons delete the product's orders under
// one question; the OCO and open/close pages send orders that carry their
// exits and wait.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <string>
#include <vector>

#include "core/Codemask.h"
#include "core/Rights.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "orders/Orderchange.h"
#include "orders/ui/Neworderentry.h"
#include "tests/gui/Ordersim.h"
#include "tests/gui/Textfit.h"

namespace {

// Drives a real TfrmNewOrderEntry through its widgets while a simulated broker answers over the
// link. SetUp builds the form on top of the base fixture. A test then names a product, fills a
// page and clicks. What was sent can be read from MRList straight after the click, but the
// broker's answer only shows after PollUntil, in the account's order list or in trades_. Message
// texts are compared through messages_, so an unexpected box fails a test as surely as a missing
// one.
class AdvanceOrder : public qm::test::OrderSimTest {
  protected:
    void SetUp() override
    {
        // The base goes first because link_ is used below. A fatal assertion inside it only leaves
        // that function, so HasFatalFailure is needed to stop this one from building a form on a
        // half-made fixture.
        OrderSimTest::SetUp();
        if (HasFatalFailure())
            return;
        // Connected before the form exists, so no fill of a test can be missed. Fills are appended
        // in arrival order, which lets trades_[0] stand for the first one.
        link_.Data().addClearTrade.Connect([this](const TTradeLogData& trade) { trades_.push_back(trade); });
        // Granted before the form is built, so that the constructor and InitWindow already run
        // with the right in place.
        SetRight(Right::AdvanceOrder, true);
        form_ = new TfrmNewOrderEntry;
        form_->InitWindow();
        form_->Show();
        form_->AccountLoaded();
    }
    void TearDown() override
    {
        // The form goes before the base takes down what it works with. Deleting null does nothing,
        // which covers both a SetUp that returned early and a test that has already deleted the
        // form.
        delete form_;
        OrderSimTest::TearDown();
    }

    // Types a product and leaves its edit, as a user does.
    void Product(const char* code)
    {
        // QLineEdit::setText does not emit editingFinished, so the signal is emitted by hand.
        // Without it the form would hold the text but never take it for a product.
        form_->txtProdCode->setText(QString::fromLatin1(code));
        emit form_->txtProdCode->editingFinished();
    }
    // Fills the normal page only. Unlike Product it emits no editingFinished, so the values are
    // read when a button is clicked.
    void Type(const char* price, const char* qty)
    {
        form_->txtPrice->setText(QString::fromLatin1(price));
        form_->txtQty->setText(QString::fromLatin1(qty));
    }
    // Counts the orders of one side, 'B' or 'S', that are still working. A missing order list
    // gives 0, because the loop condition tests the pointer before it asks for the count. The
    // method is static so that PollUntil lambdas without a capture can call it.
    static int32_t WorkingOrders(char side)
    {
        int32_t n = 0;
        for (int32_t i = 0; ClientAcc.AccOrderList && i < ClientAcc.AccOrderList->Count(); ++i) {
            const TAccOrder& order = *ClientAcc.AccOrderList->At(i);
            n += order.BuySell == side && order.Status == kOrderStatusWorking;
        }
        return n;
    }

    // Passed to PollUntil as a plain function, hence static. Until the newest order is in the list
    // the lookup gives null, which counts as not yet working and keeps the poll going.
    static bool NewestOrderWorks()
    {
        const TAccOrder* order = ListedOrder(NewestOrderNo());
        return order && order->Status == kOrderStatusWorking;
    }

    // HSIF6 in a trade class the store knows, so that its prices show.
    static void PriceTheFuture()
    {
        TTradeClassData futures{};
        qm::CopyCode(futures.InstrumentCode, "HSI");
        // Adding only when the lookup finds nothing keeps the class from being entered twice. The
        // assertion returns from this helper alone; the calling test runs on.
        if (!TradeClassList->FindRecord(futures.InstrumentCode)) { // the trade server may have named it
            ASSERT_EQ(TradeClassList->AddRecord(futures), 0);
        }
        // HSIF6 must already be in PriceList when this runs, since the record is written to
        // directly. Tests call this before Product, so the link to the class is there when the
        // form takes up the product.
        char key[kCodeSize];
        qm::CopyCode(key, "HSIF6");
        qm::CopyCode(PriceList->FindRecord(key)->InstrumentCode, "HSI");
    }

    // Owned by the fixture: made in SetUp, deleted in TearDown. A test that deletes it earlier
    // must set it to null.
    TfrmNewOrderEntry* form_ = nullptr;
    // Every trade reported since SetUp. Its size is what tests wait on, so a second fill is
    // awaited as size 2, not 1.
    std::vector<TTradeLogData> trades_;
};

// Checks the state before any input. The number on a tab is only its placeholder, and it appears
// in the product box and the caption until a product is named.
TEST_F(AdvanceOrder, AFreshTicketHasFiveTabsAndTheNormalPage)
{
    ASSERT_EQ(form_->tabProduct->count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(form_->tabProduct->tabText(i), QString::number(i + 1));
    EXPECT_EQ(form_->tabProduct->currentIndex(), 0);
    EXPECT_EQ(form_->txtProdCode->text(), QStringLiteral("1"));
    EXPECT_EQ(form_->Caption(), QStringLiteral("Advance Order - 1"));
    EXPECT_TRUE(form_->pnlGeneral->isVisible());
    for (const char* panel : {"pnlMarket", "pnlStopOrder", "pnlOCO", "pnlClosePos", "pnlOpenClose1"})
        EXPECT_FALSE(form_->Control(panel)->isVisible()) << panel;
    // The button is there but disabled. The open/close test grants the right and expects the same
    // button enabled.
    EXPECT_FALSE(form_->Control("btnOpenClosePos")->isEnabled()) << "without right 118";
    EXPECT_EQ(form_->cboAccNo->currentText(), QStringLiteral("ACC1"));
    EXPECT_STREQ(form_->Items().At(2)->Normal[2].Name, "+5") << "the quantity presets";
}

// A tab's placeholder Id left as it stands is no stock number: leaving the
// box keeps it, and no price of it is asked for, then or at the close.
TEST_F(AdvanceOrder, ThePlaceholderIdIsNeverTakenForAProduct)
{
    ASSERT_EQ(form_->txtProdCode->text(), QStringLiteral("1"));
    emit form_->txtProdCode->editingFinished();
    EXPECT_EQ(form_->txtProdCode->text(), QStringLiteral("1"));
    EXPECT_EQ(form_->tabProduct->tabText(0), QStringLiteral("1"));
    // Both spellings are checked because a typed number is turned into a stock code: were the
    // placeholder taken for a product, "1" would become "0001.HK", just as "5" becomes "0005.HK"
    // in a later test.
    for (const char* code : {"1", "0001.HK"})
        EXPECT_EQ(PriceRefCount(code), 0) << code;
    // Closing the form is part of the test, so it is deleted here and not left to TearDown.
    // Setting the pointer to null keeps TearDown from deleting it a second time.
    delete form_;
    form_ = nullptr;
    // Searches for a part of each text, so other messages are allowed and only a price error
    // fails.
    for (const std::string& message : messages_)
        EXPECT_EQ(message.find("Price Error"), std::string::npos) << message;
}

// Walks through the pages twice, without and with hot keys, because the key names make captions
// longer: the hit button, for one, gains a second line with "(F5)". Rights, product and language
// are set first so that every page is measured in the same state.
TEST_F(AdvanceOrder, EveryPageShowsItsTextsWhole)
{
    for (Right right : {Right::Oco, Right::EnhancedStop, Right::QuickOrderEntry, Right::OpenClosePage,
                        Right::StopMarket, Right::TPlus1, Right::Derivatives})
        SetRight(right, true);
    Product("HSIF6");
    form_->UpdateLanguage();
    for (bool hotKeys : {false, true}) {
        form_->chkHotKey->setChecked(hotKeys);
        // setChecked emits no clicked signal, so the captions are brought up to date by an
        // explicit call.
        form_->UpdateHotKeyCaptions();
        for (int32_t page = 0; page < kTicketPageCount; ++page) {
            form_->SwitchPage(page);
            // Lets pending layout and show events run. Measured before that, the widgets could
            // still have the geometry of the previous page.
            QCoreApplication::processEvents();
            // A non-fatal failure for each cut text, so one run lists them all with their page.
            for (const std::string& cut : qm::testing::CutTexts(form_))
                ADD_FAILURE() << "page " << page << (hotKeys ? " with hot keys: " : ": ") << cut;
        }
    }
    // Taken once, after the last page of the walk above, and then compared after each switch. A
    // page that stretches or shrinks the ticket is thus found by its number.
    const QSize size = form_->size();
    for (int32_t page = 0; page < kTicketPageCount; ++page) {
        form_->SwitchPage(page);
        QCoreApplication::processEvents();
        EXPECT_EQ(form_->size(), size) << "page " << page << " keeps the ticket's size";
    }
}

// Switches away and back, first between tabs and then between pages, and expects the first tab's
// entries unchanged both times.
TEST_F(AdvanceOrder, TabsAndPagesKeepWhatWasTyped)
{
    Product("HSIF6");
    EXPECT_EQ(form_->Caption(), QStringLiteral("Advance Order - Index Future(HSIF6)"));
    EXPECT_EQ(form_->tabProduct->tabText(0), QStringLiteral("HSIF6"));
    Type("20100", "3");
    form_->txtReference->setText(QStringLiteral("mine"));

    form_->tabProduct->setCurrentIndex(1);
    // The second tab starts from its own placeholder and an empty reference, so nothing has leaked
    // over from the first.
    EXPECT_EQ(form_->txtProdCode->text(), QStringLiteral("2"));
    EXPECT_TRUE(form_->txtReference->text().isEmpty());
    form_->tabProduct->setCurrentIndex(0);
    EXPECT_EQ(form_->txtPrice->text(), QStringLiteral("20100"));
    EXPECT_EQ(form_->txtQty->text(), QStringLiteral("3"));
    EXPECT_EQ(form_->txtReference->text(), QStringLiteral("mine"));

    SetRight(Right::OrderValueLimit, false);
    form_->SwitchPage(kPageMarket);
    EXPECT_TRUE(form_->Control("pnlMarket")->isVisible());
    EXPECT_FALSE(form_->pnlGeneral->isVisible());
    form_->SwitchPage(kPageNormal);
    EXPECT_EQ(form_->txtPrice->text(), QStringLiteral("20100"));
    EXPECT_EQ(form_->txtReference->text(), QStringLiteral("mine"));

    // A code of digits is a stock code; a product held by another tab selects it.
    form_->tabProduct->setCurrentIndex(1);
    // Typed into the second tab, "5" is padded to four digits and given the suffix, making
    // 0005.HK.
    Product("5");
    EXPECT_EQ(form_->tabProduct->tabText(1), QStringLiteral("0005.HK"));
    EXPECT_EQ(form_->Caption(), QStringLiteral("Advance Order - 0005.HK")) << "unknown: the code alone";
    // Still typed into the second tab, but the first one holds HSIF6. The form moves to that tab,
    // and the quantity 3 typed there earlier shows that it is the old entry and not a new one.
    Product("HSIF6");
    EXPECT_EQ(form_->tabProduct->currentIndex(), 0);
    EXPECT_EQ(form_->txtQty->text(), QStringLiteral("3"));
}

// The simulated market stands at 20140 bid and 20150 ask. A buy at 20200 and a sell at 20100 both
// cross it and so fill without waiting for a price move.
TEST_F(AdvanceOrder, BuyAndSellFillAndAnInactiveOrderWaits)
{
    Product("HSIF6");
    Type("20200", "2");
    QTest::mouseClick(form_->btnBuy, Qt::LeftButton);
    // Fatal, because trades_[0] is read next. The recorded messages are printed since a refused
    // order would explain why no fill came.
    ASSERT_TRUE(PollUntil([this] { return trades_.size() == 1; })) << testing::PrintToString(messages_);
    EXPECT_EQ(trades_[0].Order.BuySell, 'B');
    EXPECT_EQ(trades_[0].Order.Qty, 2);
    EXPECT_EQ(form_->txtPrice->text(), QStringLiteral("20200")) << "the send keeps price and quantity";

    Type("20100", "1");
    QTest::mouseClick(form_->btnSell, Qt::LeftButton);
    ASSERT_TRUE(PollUntil([this] { return trades_.size() == 2; }));
    EXPECT_EQ(trades_[1].Order.BuySell, 'S');

    // The send keeps price and quantity, so this order goes out with the 20100 and 1 of the sell
    // before it. As a buy below the ask it would not fill anyway; the inactive status is the check
    // that tells it from an ordinary resting order.
    form_->chkInactive->setChecked(true);
    QTest::mouseClick(form_->btnBuy, Qt::LeftButton);
    ASSERT_TRUE(PollUntil([] {
        const TAccOrder* order = ListedOrder(NewestOrderNo());
        return order && order->Status == kOrderStatusInactive;
    })) << "an inactive add (request type 10) stays inactive";
    EXPECT_EQ(trades_.size(), 2u);
    // Clearing after a send takes away the inactive tick but not price and quantity. The next
    // order is therefore an active one unless the box is ticked again.
    EXPECT_FALSE(form_->chkInactive->isChecked()) << "the page is cleared after the send";
    EXPECT_TRUE(messages_.empty()) << testing::PrintToString(messages_);
}

// The hit price is the ask plus the tick count, 20150 + 1 = 20151, while the join price is the bid
// itself, 20140.
TEST_F(AdvanceOrder, HitBuyGoesItsTicksPastTheAskAndFills)
{
    PriceTheFuture();
    Product("HSIF6");
    form_->SwitchPage(kPageMarket);
    auto* ticks = form_->Named<QLineEdit>("txtHitTicks");
    auto* hitBuy = form_->Named<QPushButton>("btnHitBuy");
    ticks->setText(QStringLiteral("1"));
    // setText alone does not tell the form that editing has ended. The signal makes it work out
    // the button captions that are checked next.
    emit ticks->editingFinished();
    EXPECT_EQ(hitBuy->text(), QStringLiteral("Hit BUY 20151"));
    EXPECT_EQ(form_->Named<QLabel>("lblHitBuy")->text(), QStringLiteral("Ask 20150"));
    EXPECT_EQ(form_->Named<QPushButton>("btnJoinBuy")->text(), QStringLiteral("Join BUY 20140"));
    form_->chkHotKey->click();
    EXPECT_EQ(hitBuy->text(), QStringLiteral("Hit BUY 20151\n            (F5)"))
        << "the order key below the price";

    form_->Named<QLineEdit>("txtQty1")->setText(QStringLiteral("2"));
    QTest::mouseClick(hitBuy, Qt::LeftButton);
    // Read before any polling, while the request is as the form sent it. This checks the price
    // asked for, which a fill alone would not prove.
    ASSERT_EQ(GetMRListCount(), 1);
    EXPECT_EQ(MRList->At(0)->Order.Price, 20151) << "one tick over the ask";
    ASSERT_TRUE(PollUntil([this] { return trades_.size() == 1; })) << testing::PrintToString(messages_);
    EXPECT_EQ(trades_[0].Order.BuySell, 'B');
    EXPECT_EQ(trades_[0].Order.Qty, 2);
    EXPECT_TRUE(messages_.empty()) << testing::PrintToString(messages_);
}

// Two kinds of bad input are treated differently: letters are refused and the old number restored,
// while a number beyond the range is cut to its limit and the order goes out.
TEST_F(AdvanceOrder, ABadTickTextIsPutBackAndNothingIsSent)
{
    Product("HSIF6");
    form_->SwitchPage(kPageMarket);
    form_->Named<QLineEdit>("txtQty1")->setText(QStringLiteral("1"));
    auto* ticks = form_->Named<QLineEdit>("txtHitTicks");
    ticks->setText(QStringLiteral("2"));
    ticks->setFocus();
    // With the old text selected, the typed letters replace it. The "2" found afterwards was
    // therefore put back by the form, with the cursor behind its one digit.
    ticks->selectAll();
    QTest::keyClicks(ticks, QStringLiteral("abc"));
    QTest::mouseClick(form_->Named<QPushButton>("btnHitBuy"), Qt::LeftButton);
    EXPECT_EQ(messages_, std::vector<std::string>{"Invalid price!"});
    EXPECT_EQ(ticks->text(), QStringLiteral("2"));
    EXPECT_EQ(ticks->cursorPosition(), 1);
    EXPECT_EQ(GetMRListCount(), 0);

    ticks->setText(QStringLiteral("150"));
    // Emptied so that the printout below holds only what the second click caused.
    messages_.clear();
    QTest::mouseClick(form_->Named<QPushButton>("btnHitSell"), Qt::LeftButton);
    EXPECT_EQ(ticks->text(), QStringLiteral("100")) << "clamped to the range";
    ASSERT_EQ(GetMRListCount(), 1) << testing::PrintToString(messages_);
    EXPECT_EQ(MRList->At(0)->Order.BuySell, 'S');
    // The 150 was cut to 100 before the price was worked out: 20140 - 100 = 20040. Using 150 would
    // have given 19990.
    EXPECT_EQ(MRList->At(0)->Order.Price, 20040) << "the bid less 100 ticks";
}

// The level is the price that sets the stop off and the tolerance widens its limit. For a buy the
// limit lies above: 20200 + 5 = 20205.
TEST_F(AdvanceOrder, AStopBuyShowsItsLevelsAndWaitsForTheMarket)
{
    SetRight(Right::EnhancedStop, true);
    Product("HSIF6");
    form_->SwitchPage(kPageStop);
    auto* confirm = form_->Named<QPushButton>("btnStopConfirm");
    form_->Named<QLineEdit>("txtStopLevel")->setText(QStringLiteral("20200"));
    form_->Named<QLineEdit>("txtStopTol")->setText(QStringLiteral("5"));
    form_->Named<QLineEdit>("txtQty2")->setText(QStringLiteral("1"));
    // No side is chosen yet, so the click must end in a message. The caption stays plain until
    // there is a side to name in it.
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_EQ(messages_, std::vector<std::string>{"Select Buy or Sell first!"});
    EXPECT_EQ(confirm->text(), QStringLiteral("Confirm"));

    auto* sides = form_->Named<TRadioGroup>("rgpBuySell");
    // The first radio button of the group is Buy, as the caption "Confirm(Buy)" below confirms.
    sides->findChildren<QRadioButton*>().at(0)->click();
    EXPECT_EQ(form_->Named<QLabel>("lblStopValue")->text(),
              QStringLiteral("Stop Loss: 20200\nMost Loss: 20205"));
    EXPECT_EQ(confirm->text(), QStringLiteral("Confirm(Buy)"));
    messages_.clear();
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(PollUntil(NewestOrderWorks)) << testing::PrintToString(messages_);
    // A copy, so that the checks do not depend on the list entry staying as it is.
    const TAccOrder working = *ListedOrder(NewestOrderNo());
    EXPECT_EQ(working.StopPrice, 20200);
    EXPECT_EQ(working.Price, 20205);
    EXPECT_EQ(working.CondType, 1);
    // The limit of 20205 is above the ask of 20150, so a plain limit order would have filled at
    // once. An empty list shows that the broker holds the order back for its stop level.
    EXPECT_TRUE(trades_.empty()) << "the stop waits for the market";

    // A last price equal to the level is enough to set the stop off; it need not be passed.
    ASSERT_TRUE(server_->SetLastPrice("HSIF6", 20200));
    ASSERT_TRUE(PollUntil([this] { return trades_.size() == 1; }));
    EXPECT_EQ(trades_[0].Order.BuySell, 'B');
}

// For a buy the profit price lies below and the loss price above. The order rests at the profit
// price, 20100, and carries the loss as an upper level of 20300 with its limit at 20300 + 5 =
// 20305. The lower pair stays zero.
TEST_F(AdvanceOrder, AnOcoOnAFutureShowsItsPricesAndWaits)
{
    SetRight(Right::Oco, true);
    Product("HSIF6");
    form_->SwitchPage(kPageOco);
    EXPECT_EQ(form_->Named<QLabel>("lblTips2")->text(), QStringLiteral("(Price)"));
    form_->Named<QLineEdit>("txtProfit")->setText(QStringLiteral("20100"));
    form_->Named<QLineEdit>("txtLoss")->setText(QStringLiteral("20300"));
    form_->Named<QLineEdit>("txtLossTol")->setText(QStringLiteral("5"));
    form_->Named<QLineEdit>("txtQty3")->setText(QStringLiteral("1"));
    form_->Named<TRadioGroup>("rgpBuySell1")->findChildren<QRadioButton*>().at(0)->click();
    EXPECT_EQ(form_->Named<QLabel>("lblOcoValue")->text(),
              QStringLiteral("Stop Profit: 20100\nStop Loss: 20300\nMost Loss: 20305"));
    EXPECT_EQ(form_->Named<QPushButton>("btnOcoConfirm")->text(), QStringLiteral("Confirm(Buy)"));

    QTest::mouseClick(form_->Named<QPushButton>("btnOcoConfirm"), Qt::LeftButton);
    ASSERT_TRUE(PollUntil(NewestOrderWorks)) << testing::PrintToString(messages_);
    const TAccOrder working = *ListedOrder(NewestOrderNo());
    // Seven fields are compared as one vector, so a mismatch prints them all side by side.
    EXPECT_EQ((std::vector<int32_t>{working.BuySell, working.Price, working.CondType, working.UpLevel,
                                    working.UpPrice, working.DownLevel, working.DownPrice}),
              (std::vector<int32_t>{'B', 20100, 4, 20300, 20305, 0, 0}))
        << "the stop loss and its limit ride above a buy";
    EXPECT_TRUE(form_->Named<QLineEdit>("txtProfit")->text().isEmpty())
        << "the page is cleared after the send";
    EXPECT_TRUE(trades_.empty());
}

// Sends two orders from the same page. The first gives its exit in points and needs no side
// beforehand, as the button decides it. The second gives the exit as a price and is refused until
// a side is chosen.
TEST_F(AdvanceOrder, OpenCloseSendsItsExitAndAPriceExitNeedsASide)
{
    SetRight(Right::OpenClosePage, true);
    Product("HSIF6");
    form_->SwitchPage(kPageOpenClose);
    EXPECT_TRUE(form_->Control("btnOpenClosePos")->isEnabled()) << "with right 118";
    EXPECT_EQ(form_->Named<QLabel>("lblProfit1")->text(), QStringLiteral("Profit(Pts)"));
    EXPECT_FALSE(form_->Control("rbtBuy")->isVisible()) << "a points exit follows the button's side";
    const std::pair<const char*, const char*> typed[] = {{"txtOpenPrice", "20100"},
                                                         {"txtQty5", "1"},
                                                         {"txtProfit1", "50"},
                                                         {"txtLoss1", "30"},
                                                         {"txtLossTol1", "5"}};
    for (const auto& [edit, text] : typed)
        form_->Named<QLineEdit>(edit)->setText(QString::fromLatin1(text));
    QTest::mouseClick(form_->Named<QPushButton>("btnBuy1"), Qt::LeftButton);
    ASSERT_TRUE(PollUntil(NewestOrderWorks)) << testing::PrintToString(messages_);
    const TAccOrder working = *ListedOrder(NewestOrderNo());
    // With CondType 8 the fields do not hold an upper and a lower price pair as in the OCO order.
    // UpLevel is 4 here and 11 for the second order, UpPrice takes the profit of 50, DownLevel the
    // loss of 30 and DownPrice the tolerance of 5.
    EXPECT_EQ((std::vector<int32_t>{working.BuySell, working.Price, working.CondType, working.UpLevel,
                                    working.UpPrice, working.DownLevel, working.DownPrice}),
              (std::vector<int32_t>{'B', 20100, 8, 4, 50, 30, 5}));

    auto* types = form_->Named<QComboBox>("cboOpenCloseType");
    types->setCurrentIndex(4);
    // QComboBox emits activated only when a user picks an entry, not for setCurrentIndex, so it is
    // emitted here.
    emit types->activated(4);
    EXPECT_EQ(form_->Named<QLabel>("lblStopLoss")->text(), QStringLiteral("Loss(Prc)"));
    EXPECT_TRUE(form_->Control("rbtBuy")->isVisible());
    for (const auto& [edit, text] : {std::pair{"txtOpenPrice", "20100"}, std::pair{"txtQty5", "1"},
                                     std::pair{"txtStopLoss", "20000"}, std::pair{"txtStopLossTol", "5"}})
        form_->Named<QLineEdit>(edit)->setText(QString::fromLatin1(text));
    messages_.clear();
    // Refused even though the button clicked is a buy button: the side has to come from the radio
    // buttons.
    QTest::mouseClick(form_->Named<QPushButton>("btnBuy1"), Qt::LeftButton);
    EXPECT_EQ(messages_, std::vector<std::string>{"Select Buy or Sell first!"});
    form_->Named<QRadioButton>("rbtBuy")->click();
    EXPECT_FALSE(form_->Control("btnSell1")->isVisible()) << "a chosen side leaves its own button";
    messages_.clear();
    QTest::mouseClick(form_->Named<QPushButton>("btnBuy1"), Qt::LeftButton);
    // NewestOrderWorks would not do here, since the first order is already working and could end
    // the wait too soon. Asking for UpLevel 11 accepts only the second order.
    ASSERT_TRUE(PollUntil([] {
        const TAccOrder* order = ListedOrder(NewestOrderNo());
        return order && order->CondType == 8 && order->UpLevel == 11;
    })) << testing::PrintToString(messages_);
    EXPECT_EQ(ListedOrder(NewestOrderNo())->DownLevel, 20000) << "Stop(Price): the stop level as a price";
}

// Quantity and reference are both bad at first, yet only the quantity is reported: checking stops
// at the first refusal. Once the quantity is mended, the same click reaches the reference.
TEST_F(AdvanceOrder, RefusalsKeepTheEntry)
{
    Product("HSIF6");
    Type("20100", "1000000000");
    form_->txtReference->setText(QStringLiteral("_x"));
    QTest::mouseClick(form_->btnBuy, Qt::LeftButton);
    EXPECT_EQ(messages_, std::vector<std::string>{"Invalid quantity!"});
    form_->txtQty->setText(QStringLiteral("1"));
    messages_.clear();
    QTest::mouseClick(form_->btnBuy, Qt::LeftButton);
    EXPECT_EQ(messages_, std::vector<std::string>{"Reference cannot start with special charater!"});
    EXPECT_EQ(form_->txtReference->text(), QStringLiteral("_x"));
    EXPECT_EQ(GetMRListCount(), 0);
}

TEST_F(AdvanceOrder, XBuyAsksOnceAndDeletesTheWorkingBuys)
{
    Product("HSIF6");
    // Buys at 20000 and 20010 are below the ask and the sell at 20400 is above the bid, so all
    // three rest and can be deleted.
    for (const char* price : {"20000", "20010"}) {
        Type(price, "1");
        QTest::mouseClick(form_->btnBuy, Qt::LeftButton);
    }
    Type("20400", "1");
    QTest::mouseClick(form_->btnSell, Qt::LeftButton);
    // All three must be working before the click, so that a single question really has two buys to
    // cover.
    ASSERT_TRUE(PollUntil([] { return WorkingOrders('B') == 2 && WorkingOrders('S') == 1; }));

    WindowOptions.OrderConfirm = true;
    std::vector<std::string> asked;
    qm::test::RecordingIo questions(asked, qm::test::RecordingIo::kQuestions,
                                    qm::test::RecordingIo::Caption::Kept);
    // Released first because the right side of the assignment runs before the old token is
    // replaced; otherwise the second host would be installed while the first still was.
    commonioToken_.Release();
    commonioToken_ = qm::CommonioHost.Install(questions);
    QTest::mouseClick(form_->btnXBuy, Qt::LeftButton);
    EXPECT_EQ(asked, std::vector<std::string>{"Advance Order: Delete Buy Orders"});
    ASSERT_TRUE(PollUntil([] { return WorkingOrders('B') == 0; }));
    // The sell is the control: deleting by product alone would have taken it too.
    EXPECT_EQ(WorkingOrders('S'), 1);
    // The local host ends with this test body, before TearDown runs, so the fixture's own host is
    // put back here.
    commonioToken_.Release();
    commonioToken_ = qm::CommonioHost.Install(io_);
}

// Follows one order entered by keyboard alone. F5 sets price and side, then Enter moves from price
// to quantity, from quantity to the buy button, and there sends.
TEST_F(AdvanceOrder, F5FillsTheAskLocksBuyAndEnterWalksToTheSend)
{
    PriceTheFuture();
    Product("HSIF6");
    QTest::keyClick(form_->txtPrice, Qt::Key_F5);
    EXPECT_TRUE(form_->txtPrice->text().isEmpty()) << "the follow keys act only in hot-key mode";
    form_->chkHotKey->click();
    form_->txtPrice->setFocus();
    QTest::keyClick(form_->txtPrice, Qt::Key_F5);
    EXPECT_EQ(form_->txtPrice->text(), QStringLiteral("20150")) << "the best ask";
    EXPECT_EQ(form_->SideLock(), 'B');
    // isVisibleTo asks whether the button itself is hidden within the form, whatever the state of
    // the form's own window.
    EXPECT_TRUE(form_->btnBuy->isVisibleTo(form_));
    EXPECT_FALSE(form_->btnSell->isVisibleTo(form_));
    EXPECT_FALSE(form_->chkHotKey->isEnabled()) << "the mode stays while a side is locked";

    QTest::keyClick(form_->txtPrice, Qt::Key_Return);
    // Fatal, because the next keys are aimed at the widget that should now have the focus; going
    // on would test a path no user could take.
    ASSERT_EQ(form_->focusWidget(), form_->txtQty);
    QTest::keyClicks(form_->txtQty, QStringLiteral("2"));
    QTest::keyClick(form_->txtQty, Qt::Key_Return);
    ASSERT_EQ(form_->focusWidget(), form_->btnBuy);
    QTest::keyClick(form_->btnBuy, Qt::Key_Return);
    ASSERT_EQ(GetMRListCount(), 1) << testing::PrintToString(messages_);
    const TAccOrder& sent = MRList->At(0)->Order;
    EXPECT_EQ((std::vector<int32_t>{sent.BuySell, sent.Price, sent.Qty}),
              (std::vector<int32_t>{'B', 20150, 2}));
    // The side lock is looked at only after the order is listed, so the check covers a completed
    // send.
    ASSERT_TRUE(PollUntil([] { return ListedOrder(NewestOrderNo()) != nullptr; })) << "the broker took it";
    EXPECT_EQ(form_->SideLock(), 0) << "the send unlocks the side";
    EXPECT_TRUE(form_->btnSell->isVisibleTo(form_));
    EXPECT_TRUE(messages_.empty()) << testing::PrintToString(messages_);
}

TEST_F(AdvanceOrder, EscUnlocksTheSideAndF11AndF3TravelOnOutsideHotKeyMode)
{
    PriceTheFuture();
    Product("HSIF6");
    form_->chkHotKey->click();
    QTest::keyClick(form_->txtPrice, Qt::Key_F8);
    EXPECT_EQ(form_->txtPrice->text(), QStringLiteral("20140")) << "sell at the bid";
    EXPECT_FALSE(form_->btnBuy->isVisibleTo(form_));
    // Escape undoes all that F8 did: the lock, the price it filled in and the hidden buy button.
    QTest::keyClick(form_->txtPrice, Qt::Key_Escape);
    EXPECT_EQ(form_->SideLock(), 0);
    EXPECT_TRUE(form_->txtPrice->text().isEmpty());
    EXPECT_TRUE(form_->btnBuy->isVisibleTo(form_));
    // Works only because Escape has released the side. While one is locked the box is disabled,
    // and click() on a disabled button does nothing.
    form_->chkHotKey->click();
    // A disabled action does not take its key, which leaves the key to whoever else handles it.
    for (const char* action : {"delLast", "actRev", "actFollowBuy"})
        EXPECT_FALSE(form_->Actions().Find(action)->Enabled()) << action;
}

} // namespace
