// The order entry window against the loopback broker: orders typed into the
// form are checked, built and sent through the request queue; the broker
// fills them or refuses them with its own text; the price keys follow the
// product's tick table across a band.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "orders/Proddevdata.h"
#include "orders/ui/Easyorderbox.h"
#include "orders/ui/Orderentry2.h"
#include "orders/ui/Orderentry3.h"
#include "platform/gui/Form.h"
#include "services/Shareddlgs.h"
#include "session/Loginkey.h"
#include "session/Loginreply.h"
#include "session/Sessionreset.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"
#include "sim/Simserver.h"
#include "tests/gui/Ordersim.h"
#include "tests/gui/Textfit.h"

namespace {

// The order sim's broker and logged-in link with a stock beside its future,
// the trades and order replies of the link recorded, and Enter Order open.
class OrderEntry : public qm::test::OrderSimTest {
  protected:
    void SetUp() override
    {
        OrderSimTest::SetUp();
        if (HasFatalFailure())
            return;
        // Paired with ProdDevFree in TearDown, which runs only after the form is gone.
        ProdDevCreate();
        // The future trades in steps of one point; the stock adds a tick table with bands and a
        // board lot for the key, wheel and Max tests.
        ASSERT_EQ(PriceList->AddRecord(OrderSimStock("0700.HK")), 0);
        TTccDataHooks& dataHooks = link_.Data();
        // Both hooks capture the fixture and fill its vectors while a test polls. Of an order
        // reply only the code and the text are kept.
        dataHooks.addClearTrade.Connect([this](const TTradeLogData& trade) { trades_.push_back(trade); });
        dataHooks.showOrderReply = [this](uint8_t, const char*, const TAccOrder&, int32_t code,
                                          const char* text) { replies_.emplace_back(code, text); };

        form_ = new TfrmOrderEntry3;
        form_->Show();
        // The account was loaded before this form existed, so the form is told by hand.
        form_->AccountLoaded();
    }

    void TearDown() override
    {
        delete form_;
        ProdDevFree();
        OrderSimTest::TearDown();
    }

    // Types an order into the form the way a user does.
    void Type(const char* product, const char* price, const char* qty)
    {
        // Setting text from code does not end an edit as leaving the box would, so the two steps
        // that follow it are called directly. The product is settled before the price and quantity
        // go in.
        form_->txtProdCode->setText(QString::fromLatin1(product));
        form_->NormalizeProduct();
        form_->UpdateControls();
        form_->txtPrice->setText(QString::fromLatin1(price));
        form_->txtQty->setText(QString::fromLatin1(qty));
    }

    TfrmOrderEntry3* form_ = nullptr;
    std::vector<TTradeLogData> trades_;
    std::vector<std::pair<int32_t, std::string>> replies_;
};

TEST_F(OrderEntry, BuyAndSellAtLimitAreFilledAndReachTheAccount)
{
    // A buy at 20200 and later a sell at 20100 lie on either side of the last price of 20150, so
    // each is filled at once and comes back as a trade.
    Type("HSIF6", "20200", "2");
    QTest::mouseClick(form_->btnBuy, Qt::LeftButton);
    ASSERT_TRUE(PollUntil([this] { return trades_.size() == 1; })) << testing::PrintToString(messages_);
    EXPECT_EQ(trades_[0].Order.BuySell, 'B');
    EXPECT_EQ(trades_[0].Order.Qty, 2);
    EXPECT_TRUE(form_->txtRef->text().isEmpty()) << "the form resets after a send";

    Type("HSIF6", "20100", "1");
    QTest::mouseClick(form_->btnSell, Qt::LeftButton);
    ASSERT_TRUE(PollUntil([this] { return trades_.size() == 2; }));
    EXPECT_EQ(trades_[1].Order.BuySell, 'S');
    // Buying 2 and selling 1 of the same product leaves one row in the position list, not two.
    ASSERT_TRUE(PollUntil([] { return ClientAcc.AccPosList && ClientAcc.AccPosList->Count() == 1; }));
    EXPECT_TRUE(messages_.empty()) << testing::PrintToString(messages_);
}

TEST_F(OrderEntry, RefusedFieldsSendNothingAndTheBrokersRejectionComesBack)
{
    Type("HSIF6", "20200", "0");
    QTest::mouseClick(form_->btnBuy, Qt::LeftButton);
    EXPECT_EQ(messages_, std::vector<std::string>{"Invalid quantity!"});
    // The quantity is refused before a request is made, so the queue is still empty and there is
    // nothing to poll for.
    EXPECT_EQ(GetMRListCount(), 0);

    // Has to be set before the click, since it applies to the next order. This order passes the
    // form's own checks, so the code and text in the reply are the broker's.
    server_->Logic().Accounts().RejectNextOrder(-16001234, "Credit limit exceeded");
    Type("HSIF6", "20150", "1");
    QTest::mouseClick(form_->btnSell, Qt::LeftButton);
    ASSERT_TRUE(PollUntil([this] { return !replies_.empty(); }));
    EXPECT_EQ(replies_[0].first, -16001234);
    EXPECT_EQ(replies_[0].second, "Credit limit exceeded");
    EXPECT_TRUE(trades_.empty());
}

TEST_F(OrderEntry, AuctionOrderGoesOutAtTheAuctionMark)
{
    Type("HSIF6", "", "1");
    form_->chkAuctionOrder->setChecked(true);
    form_->UpdateControls();
    EXPECT_FALSE(form_->txtPrice->isEnabled());
    EXPECT_EQ(form_->txtPrice->text().toStdString(), GetLangText(txt::Auction));
    // The order is built straight from the form's values without sending it, which lets the test
    // look at the fields that would go out.
    const TOrderEntryValues values = form_->Values();
    char account[16];
    TAccOrder order{};
    bool inactive = false;
    ASSERT_EQ(BuildOrder(TCheckPrompt{}, values, 'B', true, account, order, &inactive), 0);
    // An auction order carries the largest 32-bit value as its price; the word shown in the price
    // box is never read as a number.
    EXPECT_EQ(order.Price, INT32_MAX);
    EXPECT_EQ(order.OrderType, kOrderTypeAuction);
}

// A market order leaves an empty price box behind it, not its "Market"
// mark, which the next order would read as its price.
TEST_F(OrderEntry, AMarketOrderLeavesNoMarkInThePriceBox)
{
    SetRight(Right::MarketOrder, true);
    // With the reset on, the whole form would be cleared after the send and a mark left in the
    // price box would go unnoticed.
    OrderRequest.ResetAfterSend = false;
    Type("HSIF6", "", "1");
    // click() acts as the user does and also emits clicked, which setChecked would not.
    form_->chkMarketOrder->click();
    ASSERT_EQ(form_->txtPrice->text().toStdString(), GetLangText(txt::MarketOrder));
    QTest::mouseClick(form_->btnSell, Qt::LeftButton);
    ASSERT_TRUE(PollUntil([this] { return !replies_.empty(); })) << testing::PrintToString(messages_);
    EXPECT_FALSE(form_->chkMarketOrder->isChecked());
    EXPECT_TRUE(form_->txtPrice->isEnabled());
    EXPECT_EQ(form_->txtPrice->text(), QString()) << "the mark stayed after the send";

    // Unticked by hand or by Esc alike.
    form_->chkMarketOrder->click();
    // The second click unticks the box again, with no order sent in between.
    form_->chkMarketOrder->click();
    EXPECT_EQ(form_->txtPrice->text(), QString());
    form_->chkMarketOrder->click();
    QTest::keyClick(form_->txtQty, Qt::Key_Escape);
    EXPECT_EQ(form_->txtPrice->text(), QString()) << "the mark stayed after Esc";
    // Rights outlive the form, so this one is taken back for the tests that follow.
    SetRight(Right::MarketOrder, false);
}

TEST_F(OrderEntry, PriceKeysFollowTheTickTableAcrossABand)
{
    Type("0700.HK", "9.990", "100");
    form_->txtPrice->setFocus();
    // Below 10 the tick is 0.010 and from 10 on it is 0.020: 9.990 goes to 10.000, then to 10.020
    // and 10.040.
    const char* expected[] = {"10.000", "10.020", "10.040"};
    for (const char* text : expected) {
        QTest::keyClick(form_->txtPrice, Qt::Key_Up);
        EXPECT_EQ(form_->txtPrice->text().toStdString(), text);
    }
    // Three steps down pass 10.020 and 10.000. The last one must use the tick of the band below,
    // 0.010, to return to 9.990; the upper band's 0.020 would give 9.980.
    QTest::keyClick(form_->txtPrice, Qt::Key_Down);
    QTest::keyClick(form_->txtPrice, Qt::Key_Down);
    QTest::keyClick(form_->txtPrice, Qt::Key_Down);
    EXPECT_EQ(form_->txtPrice->text().toStdString(), "9.990");
    form_->txtQty->setFocus();
    QTest::keyClick(form_->txtQty, Qt::Key_Up);
    EXPECT_EQ(form_->txtQty->text().toStdString(), "200") << "one lot";
    // K multiplies the quantity by a thousand, 200 to 200,000, and the result is written with its
    // separator.
    QTest::keyClick(form_->txtQty, Qt::Key_K);
    EXPECT_EQ(form_->txtQty->text().toStdString(), "200,000");
}

TEST_F(OrderEntry, SpeaksThreeLanguagesAndRegisters)
{
    TfrmOrderEntry3::Register();
    EXPECT_TRUE(qm::wm::IsWindowClassBuilt("TfrmOrderEntry3"));
    // The language is shared by the whole program, so the loop ends on 0 and leaves that one set.
    for (int language : {1, 2, 0}) {
        SetLanguage(language);
        form_->UpdateLanguage();
        EXPECT_EQ(form_->btnBuy->text().toStdString(), FindLangText(language, txt::BuyUpper));
        EXPECT_FALSE(form_->lblPrice->text().isEmpty());
    }
}

// The account's name that arrives while the form shows sits between the
// lock and the caption buttons: whole where the room allows, else cut with
// the whole name in its hint.
TEST_F(OrderEntry, TheAccountsNameShowsClearOfTheLockAndTheCaptionButtons)
{
    const struct {
        const char* name;
        bool whole;
    } cases[] = {
        {"Chan", true},
        {"Demo Account One", true},
        {"A Name Far Wider Than The Ticket Allows", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TAccInfo* info = ClientAcc.Info();
        ASSERT_NE(info, nullptr);
        // The name is a field of fixed size written in place. Clearing it first keeps the tail of
        // a longer name from showing after a shorter one, and the copy is limited to the field's
        // size.
        std::memset(info->Name, 0, sizeof info->Name);
        std::memcpy(info->Name, c.name, std::min(std::strlen(c.name), sizeof info->Name));
        form_->AccountLoaded();
        // Holds for the long name too: the form shortens the text itself, so nothing is left that
        // its label would cut off.
        EXPECT_EQ(qm::testing::CutTexts(form_), std::vector<std::string>{});
        if (c.whole) {
            EXPECT_EQ(form_->lblAccName->text().toStdString(), c.name);
            EXPECT_TRUE(form_->lblAccName->toolTip().isEmpty());
        } else {
            // The character 0x2026 is the ellipsis that marks a shortened name.
            EXPECT_TRUE(form_->lblAccName->text().endsWith(QChar(0x2026)))
                << form_->lblAccName->text().toStdString();
            EXPECT_EQ(form_->lblAccName->toolTip().toStdString(), c.name);
        }
    }
}

TEST_F(OrderEntry, MaxFillsWhatTheCashBuysInWholeLotsOfSecurities)
{
    Type("HSIF6", "20150", "");
    // isHidden asks about the button's own state, so the answer does not depend on whether its
    // parents are showing.
    EXPECT_TRUE(form_->btnMaxQty->isHidden()) << "a future has no Max";
    Type("0700.HK", "10.5", "");
    ASSERT_FALSE(form_->btnMaxQty->isHidden());
    QTest::mouseClick(form_->btnMaxQty, Qt::LeftButton);
    // The cash of 1,000,000 and the loopback broker's credit line of 10,000,000.
    EXPECT_EQ(form_->txtQty->text(), QStringLiteral("1047600")) << "11,000,000 at 10.5 in lots of 100";

    // Without a price there is nothing to divide the cash by, so the click must leave the typed
    // 300 alone.
    form_->txtPrice->clear();
    form_->txtQty->setText(QStringLiteral("300"));
    QTest::mouseClick(form_->btnMaxQty, Qt::LeftButton);
    EXPECT_EQ(form_->txtQty->text(), QStringLiteral("300")) << "no price: the quantity stays";
}

TEST_F(OrderEntry, TheWheelStepsTheFocusedPriceOrQuantityAndTurnsNothingElse)
{
    struct Case {
        const char* name;
        bool option;
        QLineEdit* focus;
        int delta;
        const char* price;
        const char* qty;
    };
    // Each row names the box that has the focus and the values expected after one notch. From
    // 9.990 a tick up gives 10.000 and a tick down 9.980; a lot up takes 100 to 200.
    const Case cases[] = {
        {"option off", false, form_->txtPrice, 120, "9.990", "100"},
        {"price up a tick", true, form_->txtPrice, 120, "10.000", "100"},
        {"price down a tick", true, form_->txtPrice, -120, "9.980", "100"},
        {"quantity up a lot", true, form_->txtQty, 120, "9.990", "200"},
        {"neither focused", true, form_->txtRef, -120, "9.990", "100"},
    };
    for (const Case& c : cases) {
        // Typed afresh for every row, so a step made in one row does not carry over into the next.
        Type("0700.HK", "9.990", "100");
        WindowOptions.EnablePriceWheel = c.option;
        c.focus->setFocus();
        // Turned over the validity list, which would change its item.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, c.delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form_->cboValidType, &wheel);
        EXPECT_EQ(form_->txtPrice->text().toStdString(), c.price) << c.name;
        EXPECT_EQ(form_->txtQty->text().toStdString(), c.qty) << c.name;
        EXPECT_EQ(form_->cboValidType->currentIndex(), 0) << c.name;
    }
}

TEST_F(OrderEntry, ADoubleClickOnThePriceSelectsItsLastTwoDigits)
{
    Type("0700.HK", "9.990", "100");
    QTest::mouseDClick(form_->txtPrice, Qt::LeftButton);
    // A plain text box would select a whole word on a double click; here only the digits usually
    // retyped, the 90 of 9.990, are marked.
    EXPECT_EQ(form_->txtPrice->selectedText(), QStringLiteral("90"));
}

// Records the accounts the entry windows ask to make current.
class AccountSwitches : public qm::wm::TSharedDialogHost {
  public:
    int32_t SendAccAccessReq(char* account, int32_t) override
    {
        requested.emplace_back(account);
        // The status is moved on although nothing is sent, so the windows see a request under way.
        // The answer comes only when a test calls OnAccAccessResult.
        AccLoginStatus = AccStatus::Requested; // as the program's request does
        return 0;
    }
    std::vector<std::string> requested;
};

// Two entry windows in the main window's area, the second one on top, each
// typed on an account other than the current one.
class OrderEntryWindows : public OrderEntry {
  protected:
    qm::SeamToken sharedDialogsToken_;
    void SetUp() override
    {
        OrderEntry::SetUp();
        // A main window closed by an earlier test leaves this set.
        MainFormClosing = 0;
        area_.resize(900, 700);
        area_.show();
        // Set before the two windows are made, so that they open inside this area and one can come
        // in front of the other.
        qm::gui::SetMdiArea(&area_);
        sharedDialogsToken_ = qm::wm::SharedDialogs.Install(switches_);
        first_ = new TfrmOrderEntry3;
        first_->Show();
        second_ = new TfrmOrderEntry3;
        second_->Show();
        first_->cboAccNo->setCurrentText(QStringLiteral("ACC2"));
        second_->cboAccNo->setCurrentText(QStringLiteral("ACC3"));
        // Drops whatever was asked for while the windows were opened and typed into, so the tests
        // count only their own requests.
        switches_.requested.clear();
    }
    void TearDown() override
    {
        // The windows go first, while the area and the dialog host they use still exist. The token
        // is released before the base tear-down, as the installed host is a member of this
        // fixture.
        delete first_;
        delete second_;
        qm::gui::SetMdiArea(nullptr);
        sharedDialogsToken_.Release();
        MainFormClosing = 0;
        OrderEntry::TearDown();
    }

    static void MoveMouseOver(QWidget* widget)
    {
        // Carries no pressed button, so it is a plain hover and not a click that would activate
        // the window anyway.
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

    QMdiArea area_;
    AccountSwitches switches_;
    TfrmOrderEntry3* first_ = nullptr;
    TfrmOrderEntry3* second_ = nullptr;
};

TEST_F(OrderEntryWindows, AWindowComingForwardMakesItsTypedAccountCurrent)
{
    // The second window was shown last and is in front, so this call really changes the order of
    // the two.
    first_->BringToFront();
    EXPECT_EQ(switches_.requested, std::vector<std::string>{"ACC2"});
    second_->BringToFront();
    EXPECT_EQ(switches_.requested, (std::vector<std::string>{"ACC2", "ACC3"}));

    MainFormClosing = 1;
    first_->BringToFront();
    // The count stays at 2: the window may come forward, but no third request is made.
    EXPECT_EQ(switches_.requested.size(), 2u) << "the closing main window switches nothing";
}

// The broker's refusal of a typed account reaches the user in the error box
// of the window that asked for it, once; a refusal nobody here asked for
// shows nothing.
TEST_F(OrderEntryWindows, TheBrokersRefusalOfATypedAccountShowsInTheWindowThatAskedForIt)
{
    first_->BringToFront();
    ASSERT_EQ(switches_.requested, std::vector<std::string>{"ACC2"});
    messages_.clear();
    TAccAccessResult refused{};
    refused.returnCode = -1005;
    std::snprintf(refused.resultText, sizeof refused.resultText, "Account not found");
    // ACC9 was asked for by no window and shows nothing. The first ACC2 answers the open request
    // and gives the box; the second finds no request waiting and must add none.
    for (const char* account : {"ACC9", "ACC2", "ACC2"}) {
        std::snprintf(refused.account, sizeof refused.account, "%s", account);
        OnAccAccessResult(refused);
    }
    // The box comes from the event loop, after the reply's handling.
    ASSERT_TRUE(PollUntil([this] {
        QCoreApplication::processEvents();
        return !messages_.empty();
    }));
    // A second box would also come from the event loop, so some more rounds are run before the
    // messages are compared; checked at once, a late duplicate would be missed.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(messages_, std::vector<std::string>{"Account Login Error -1005:Account not found!"});
}

// The small-style entry and the easy order box show the refusal of the
// account typed into them as Enter Order does.
TEST_F(OrderEntryWindows, TheSmallEntryAndTheEasyOrderBoxShowTheRefusalOfTheirTypedAccount)
{
    struct Case {
        const char* name;
        // The two forms share no base that has the account box, so each opener passes its own box
        // out through the reference and returns the form as a plain Form.
        std::function<std::unique_ptr<qm::gui::Form>(QComboBox*&)> open;
    };
    const Case cases[] = {
        {"small entry",
         [](QComboBox*& box) {
             auto form = std::make_unique<TfrmOrderEntry2>();
             box = form->cboAccNo;
             return form;
         }},
        {"easy order box",
         [](QComboBox*& box) {
             auto form = std::make_unique<TfrmEasyOrderBox>();
             box = form->cboAccNo;
             return form;
         }},
    };
    // The old value is kept and put back at the end, as the right is shared with the other tests.
    const bool administrator = HasRight(Right::Administrator); // a dealer's account box
    SetRight(Right::Administrator, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QComboBox* box = nullptr;
        std::unique_ptr<qm::gui::Form> form = c.open(box);
        form->Show();
        // Cleared after Show, so that a request made on opening is not counted as one made by
        // Enter.
        switches_.requested.clear();
        box->setCurrentText(QStringLiteral("ACC7"));
        // The key goes to the line edit inside the combo box, which is where a typed account is
        // confirmed. One entry in the list shows that setting the text and pressing Enter do not
        // both ask.
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(switches_.requested, std::vector<std::string>{"ACC7"}) << "Enter asks once";
        messages_.clear();
        TAccAccessResult refused{};
        refused.returnCode = -1005;
        std::snprintf(refused.resultText, sizeof refused.resultText, "Account not found");
        std::snprintf(refused.account, sizeof refused.account, "ACC7");
        OnAccAccessResult(refused);
        ASSERT_TRUE(PollUntil([this] {
            QCoreApplication::processEvents();
            return !messages_.empty();
        }));
        EXPECT_EQ(messages_, std::vector<std::string>{"Account Login Error -1005:Account not found!"});
    }
    SetRight(Right::Administrator, administrator);
}

TEST_F(OrderEntryWindows, TheMouseBringsAnInactiveWindowForwardWhenTheOptionSaysSo)
{
    struct Case {
        const char* name;
        bool option;
        bool anyAccount;
        bool forward;
    };
    // The option alone is not enough: in the second row it is on, but the right to use any account
    // keeps the window where it is. Only the option without that right brings it forward.
    const Case cases[] = {
        {"option off", false, false, false},
        {"a dealer picks windows himself", true, true, false},
        {"option on", true, false, true},
    };
    for (const Case& c : cases) {
        // Every row starts with the second window in front; otherwise the first could still be
        // active from an earlier row and the check would prove nothing.
        second_->BringToFront();
        WindowOptions.CursorActivateOrderBox = c.option;
        SetRight(Right::Administrator, c.anyAccount);
        MoveMouseOver(first_);
        EXPECT_EQ(static_cast<QWidget*>(area_.activeSubWindow()) == first_->Frame(), c.forward) << c.name;
    }
}

} // namespace
