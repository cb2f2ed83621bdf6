// The spread windows as the program installs them. Spread orders holding
// the main window's close bring Spreader Info forward, whose buttons start,
// stop and delete them. Spreader Product adds a pair through the pair edit
// box and Trade Time Setting, makes it the current pair on a double click,
// keeps it in the user's settings, and every price reference the windows
// took is given back once they are all closed, in any order.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTimeEdit>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Folders.h"
#include "base/registry/Regtestdir.h"
#include "core/Codemask.h"
#include "core/Commonio.h"
#include "core/Kvtsslsock.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "ctp/Ctparbpairs.h"
#include "ctp/Ctparbtestkit.h"
#include "ctp/Ctpstore.h"
#include "ctp/Ctptratime.h"
#include "ctp/ui/Ctparbeditbox.h"
#include "ctp/ui/Ctparbevents.h"
#include "ctp/ui/Ctparborder2.h"
#include "ctp/ui/Ctparborderbox.h"
#include "ctp/ui/Ctparbproduct.h"
#include "ctp/ui/Ctpclosepos.h"
#include "ctp/ui/Ctptratimebox.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetestkit.h"
#include "links/Replymsg.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "services/Shareddlgs.h"
#include "session/Loginreq.h"
#include "session/Sessionreset.h"
#include "shell/Mainloop.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"
#include "tests/app/Demobroker.h"
#include "tests/app/Programfixture.h"
#include "tests/integration/Simbroker.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Simprocess.h"
#include "tests/support/Testpki.h"

namespace {

// Works the spread windows by clicking their buttons and setting their fields, then checks what
// changed in the spread order list, the pair list, the current pair and the price reference
// counts. One fixture uses its own settings, price link and clean lists; the other runs the same
// windows against the demo broker and polls until the trades show. Message, dialog and
// confirmation hosts record what the windows say and supply the answers. Tests clear the recorded
// texts before a step whose messages they compare. A closed window counts as gone only after the
// deferred deletes have run.
class SpreadAnswers final : public qm::TCommonioHost {
  public:
    // Popups, message boxes and questions share this list in the order they came, and questions
    // alone carry the "? " mark. Comparing the whole list therefore also proves that nothing else
    // was said.
    std::vector<std::string> said;
    // Reply given to yes/no questions. Set it to kIdNo before the click to decline; MessageBox
    // does not look at it.
    int answer = kIdYes;
    void QueuePopup(const std::string& text, const std::string& caption) override
    {
        said.push_back(caption + ": " + text);
    }
    int MessageBox(const std::string& text, const std::string& caption, int) override
    {
        said.push_back(caption + ": " + text);
        return kIdOk;
    }
    int AskYesNoPopup(const std::string& text, const std::string& caption) override
    {
        said.push_back("? " + caption + ": " + text);
        return answer;
    }

  private:
    static constexpr int kIdOk = 1;
};

// Takes a fresh order number on each call, so several orders can stand in the list and be found by
// key. The state is whatever the caller passes: the first test below also makes a triggered order
// with it.
TCTPArbOrder PausedSpread(int8_t state)
{
    TCTPArbOrder o = qm::ctptest::TestArbOrder("HSIZ6", "MHIZ6", NextArbOrderNo(), state);
    o.Side = '1';
    return o;
}

// Deletes now whatever is waiting for a deferred delete. A test body does not return to an event
// loop between its steps, so without this call a closed window could still be found by
// FindMdiChild and keep its price references.
void FreeClosed()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The account switches and market order tickets the windows ask for.
class SpreadDialogs final : public qm::wm::TSharedDialogHost {
  public:
    // Account switches and tickets go into one list in call order, each as a line of text that a
    // test can compare whole.
    std::vector<std::string> asked;
    int32_t MultiServerAskSwitch(const char* account, int32_t) override
    {
        asked.push_back(std::string("switch ") + account);
        return 0;
    }
    void MarketOrderEntryShowMode(int32_t mode, const char* product, char side, int32_t price,
                                  int32_t quantity, int32_t flag, int32_t) override
    {
        // The flag is printed as a character. Mode 0, side S, price 0, quantity 1 and flag C for
        // HSI19000L7 give "ticket 0 HSI19000L7 S 0 x1 C". A longer text would be cut at the
        // buffer's end, not written past it.
        char text[96];
        std::snprintf(text, sizeof text, "ticket %d %s %c %d x%d %c", mode, product, side, price, quantity,
                      static_cast<char>(flag));
        asked.push_back(text);
    }
};

// The spread order confirmation, answered Yes.
class SpreadConfirmation final : public TReplyMsgHost {
  public:
    std::vector<std::string> questions;
    // Keeps the question's text but not its caption, and answers at once. The number of texts kept
    // tells a test how often the user was asked.
    int32_t ShowYesNo(TReplyPopup, std::string_view text, std::string_view, int32_t) override
    {
        questions.emplace_back(text);
        return kYesAnswer;
    }

  private:
    static constexpr int32_t kYesAnswer = 6;
};

// A pair traded all day, Y against X one for one.
TCTPArbPrice SpreadPairOf(const char* y, const char* x)
{
    // Fields not set below stay zero, and snprintf cuts a code that is too long, so both codes
    // always end in a zero byte.
    TCTPArbPrice pair{};
    std::snprintf(pair.YProdCode, sizeof pair.YProdCode, "%s", y);
    std::snprintf(pair.XProdCode, sizeof pair.XProdCode, "%s", x);
    pair.YQty = 1;
    pair.XQty = 1;
    pair.MValue = 1;
    pair.ExchangeRate = 1;
    // Both ends of the first period get the whole day mark; the other periods stay zero.
    pair.TimeZone[0][0] = pair.TimeZone[0][1] = kArbWholeDay;
    return pair;
}

class SpreadWindows : public ::testing::Test {
  protected:
    // The order matters: the program is installed first because it brings the spread store and its
    // own message host, which is then covered by the recording one. Settings, login state and
    // price link follow, and leftover windows are closed last, when everything their closing may
    // touch is in place.
    void SetUp() override
    {
        InstallProgramOnce();
        // Over the shell's own answers, which the first installation puts in.
        answersToken_ = qm::CommonioHost.Install(answers_);
        store_ = CtpArbData();
        ASSERT_NE(store_, nullptr);
        // The old root and user are read before they are replaced, so that TearDown can put them
        // back for tests outside this fixture.
        regRoot_ = GetRegRoot();
        regUser_ = GetRegUser();
        SetRegRoot("quelmont");
        SetRegUser("SPREAD1");
        UserLoginStatus = UserStatus::LoggedIn;
        // The price references are counted in the own price store, which
        // needs its lists and a price link.
        if (!PriceReqList) {
            // Made only when no lists exist yet. The flag remembers who made them, so TearDown
            // frees the price data only if this fixture created it.
            ASSERT_EQ(InitPriceData(), 0);
            ownPriceData_ = true;
        }
        previousLink_ = PriceLink();
        SetPriceLink(&priceLink_);
        // What an earlier test left open (a refused close opens Spreader Info).
        CloseSpreadWindows();
    }
    // Looks again for the same kind after each close, because several Spreader Order windows can
    // be open at once. The loop ends when no window of the kind is found, so each closed window
    // must be freed before the next search.
    static void CloseSpreadWindows()
    {
        for (const QMetaObject* kind :
             {&TfrmCtpArbOrderBox::staticMetaObject, &TfrmCtpArbProductEntry::staticMetaObject,
              &TfrmCtpArbOrderEntry2::staticMetaObject})
            while (qm::gui::Form* window = qm::gui::FindMdiChild(*kind)) {
                window->Close();
                FreeClosed();
            }
    }
    // Undoes SetUp from the users down to what they use: windows and the current pair give their
    // price references back while the price lists and the recording link are still there. After
    // that the link is restored and the price data freed.
    void TearDown() override
    {
        CloseSpreadWindows();
        DropCurrentArbPair();
        // Runs from the last order to the first, since deleting an entry would move the later ones
        // down and a rising index would skip some.
        for (int32_t i = store_->OrderList->Count() - 1; i >= 0; --i)
            (void)store_->OrderList->Delete(i);
        SetPriceLink(previousLink_);
        if (ownPriceData_)
            FreePriceData();
        UserLoginStatus = UserStatus::Idle;
        SetRegUser(regUser_);
        SetRegRoot(regRoot_);
    }
    // Selects the order's row in the working grid.
    static void SelectOrder(TfrmCtpArbOrderBox& box, int32_t orderNo)
    {
        // Row 0 holds the column headings, so the search starts at row 1 and compares the key
        // column's text with the order number. If no row matches, the selection stays where it
        // was, and the next button click acts on that row.
        qm::gui::Grid* grid = box.tblArbOrder;
        for (int row = 1; row < grid->RowCount(); ++row)
            if (grid->Cell(box.Grids().Working().KeyColumn(), row).toStdString() == std::to_string(orderNo))
                grid->SetRow(row);
    }
    int8_t StateOf(int32_t orderNo) const
    {
        // Finds the order by its number at every call, as it may have been deleted since. An order
        // no longer in the list gives -1, so a comparison fails without reading a missing record.
        const TCTPArbOrder* order = store_->OrderList->FindRecord(&orderNo);
        return order ? order->State : int8_t{-1};
    }

    qm::testing::TempSettingsDir settings_;
    TCtpArbStore* store_ = nullptr;
    // Declared before its token, so the token is destroyed first, while the host it was issued for
    // still exists.
    SpreadAnswers answers_;
    qm::SeamToken answersToken_;
    std::string regRoot_;
    std::string regUser_;
    // Must not stay installed beyond the test: TearDown sets the previous link again before this
    // member is destroyed.
    qm::test::RecordingPriceLink priceLink_;
    TPriceLinkPort* previousLink_ = nullptr;
    bool ownPriceData_ = false;
};

TEST_F(SpreadWindows, OrdersHoldingTheCloseBringSpreaderInfoForwardWithButtonsActingOnThem)
{
    ASSERT_EQ(qm::gui::FindMdiChild<TfrmCtpArbOrderBox>(), nullptr);
    const TMainWindowHooks& hooks = MainWindowHooks();
    EXPECT_FALSE(hooks.ctpSpreadOrdersWorking()) << "no spread order: the close goes on";

    TCTPArbOrder stopped = PausedSpread(kArbStopped);
    TCTPArbOrder triggered = PausedSpread(kArbTriggered);
    ASSERT_GE(CtpArbAddOrder(stopped), 0);
    ASSERT_GE(CtpArbAddOrder(triggered), 0);
    EXPECT_TRUE(hooks.ctpSpreadOrdersWorking());
    auto* box = qm::gui::FindMdiChild<TfrmCtpArbOrderBox>();
    ASSERT_NE(box, nullptr) << "the refused close opens Spreader Info";
    EXPECT_EQ(box->Caption().toStdString(), "Spreader Info");
    // Three rows are the heading and the two orders. The completed grid below has its heading
    // alone.
    EXPECT_EQ(box->tblArbOrder->RowCount(), 3);
    EXPECT_EQ(box->tblArbComTrade->RowCount(), 1) << "no completed order";
    EXPECT_EQ(box->btnStart->text().toStdString(), "Start");

    // Stop on the triggered order is refused; Start runs the stopped one
    // again, Stop stops it once more.
    SelectOrder(*box, triggered.OrderNo);
    // The refused close has already left its own message in the list, so it is emptied before the
    // click whose message is compared.
    answers_.said.clear();
    box->btnStop->click();
    EXPECT_EQ(answers_.said, std::vector<std::string>{"CTP: Order Cannot Pause At This Time."});
    SelectOrder(*box, stopped.OrderNo);
    box->btnStart->click();
    EXPECT_EQ(StateOf(stopped.OrderNo), kArbNew);
    // No row is selected again here: Start must have left the selection on the same order for Stop
    // to reach it.
    box->btnStop->click();
    EXPECT_EQ(StateOf(stopped.OrderNo), kArbStopped);

    // Closed, the window comes back at the next refused close; open, it is
    // brought forward and keeps its place.
    box->Close();
    FreeClosed();
    ASSERT_EQ(qm::gui::FindMdiChild<TfrmCtpArbOrderBox>(), nullptr);
    EXPECT_TRUE(hooks.ctpSpreadOrdersWorking());
    box = qm::gui::FindMdiChild<TfrmCtpArbOrderBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(hooks.ctpSpreadOrdersWorking());
    // The same pointer as before shows that the open window was reused and no second one was made.
    EXPECT_EQ(qm::gui::FindMdiChild<TfrmCtpArbOrderBox>(), box);

    // Deleting the triggered order asks first; No keeps it.
    box->RefreshAll();
    // The box found here is a new window, so the selection made in the closed one is gone and the
    // row must be chosen again.
    SelectOrder(*box, triggered.OrderNo);
    answers_.answer = kIdNo;
    box->btnDeleteOrder->click();
    EXPECT_EQ(StateOf(triggered.OrderNo), kArbTriggered);
    answers_.answer = kIdYes;
    // With Yes as the answer, both orders go, the stopped one and the triggered one, whatever row
    // is selected. An empty list then lets the close go on.
    box->btnDeleteAllOrder->click();
    EXPECT_EQ(store_->OrderList->Count(), 0);
    EXPECT_FALSE(hooks.ctpSpreadOrdersWorking());
    box->RefreshAll();
    EXPECT_EQ(box->tblArbOrder->RowCount(), 2) << "one empty row";
}

TEST_F(SpreadWindows, APairAddedThroughTheEditBoxBecomesCurrentAndComesBackWithItsReferencesBalanced)
{
    ASSERT_EQ(ArbPairCount(), 0);
    // Counts are compared with this starting value, so a reference that was already held on the
    // product does not disturb the check.
    const int32_t startX = PriceRefCount("HSIZ6");
    auto* entry = qm::wm::OpenWindow<TfrmCtpArbProductEntry>();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Caption().toStdString(), "Spreader Product");
    EXPECT_EQ(entry->tblArbitrage->RowCount(), 2);

    // Add: the box's legs and factors, its trade time set to one period,
    // then Add and Yes.
    std::vector<std::string> shownDialogs;
    // Called for each modal form in place of the user. It runs nested: pressing the edit box's
    // time button opens the time form while the call for the edit box has not returned. That is
    // why the class names are recorded as edit box first, then time form.
    qm::gui::ScopedDialogAnswers dialogs({.modalForm = [&](qm::gui::Form& form) {
        shownDialogs.push_back(form.metaObject()->className());
        if (auto* times = qobject_cast<TfrmCtpTraTime*>(&form)) {
            times->cboSendTraTimeCount->setCurrentIndex(0);
            times->ShowPeriodCount(1);
            times->dtpOpenTime[0]->setTime(QTime(9, 15, 0));
            times->dtpCloseTime[0]->setTime(QTime(16, 30, 0));
            times->btnConSend->click();
            return int(times->ModalResult());
        }
        // A dialog that is neither of the two expected ones is cancelled, so it cannot hold up the
        // test; its name in shownDialogs then makes the comparison fail.
        auto* box = qobject_cast<TfrmCtpArbEditBox*>(&form);
        if (!box)
            return int(qm::gui::mrCancel);
        box->txtYId->setText("MHIZ6");
        box->txtXId->setText("HSIZ6");
        box->txtYQty->setText("5");
        box->txtAMath->setText("0.2");
        box->txtXTimeBreak->setText("50");
        box->btnSetTime->click();
        box->btnAdd->click();
        return int(box->ModalResult());
    }});
    entry->mnuAddClick();
    EXPECT_EQ(shownDialogs, (std::vector<std::string>{"TfrmCtpArbEditBox", "TfrmCtpTraTime"}));
    ASSERT_EQ(ArbPairCount(), 1);
    const TCTPArbPrice added = ArbPairAt(0);
    EXPECT_EQ(added.YQty, 5);
    EXPECT_EQ(added.MValue, 0.2);
    EXPECT_EQ(added.XTimeBreak, 100) << "a break below 100 is raised";
    EXPECT_NE(added.TimeZone[0][0], 0);
    ASSERT_FALSE(answers_.said.empty());
    // rfind with position 0 looks at the start of the text alone, so a result of 0 means that the
    // question begins with these words.
    EXPECT_EQ(
        answers_.said.back().rfind("? Spreader Product Setting: Add Spreader Product:\nLeg 1: MHIZ6\n", 0),
        0u)
        << answers_.said.back();
    // The 0.2 typed as the factor must reach the formula in the question, where (1) and (2) name
    // the legs.
    EXPECT_NE(answers_.said.back().find("PD = (1) - 1*0.2*(2)"), std::string::npos);
    entry->RefreshAll();
    EXPECT_EQ(entry->tblArbitrage->Cell(0, 1).toStdString(), "MHIZ6");

    // A double click makes it the current pair.
    entry->tblArbitrage->OnDblClickCell(0, 1);
    EXPECT_STREQ(CurrentArbPair().XProdCode, "HSIZ6");
    // One reference comes from the listed pair and one from the current pair. Closing the window
    // takes the first away, opening it again brings it back, the second close removes it, and
    // dropping the current pair removes the other, which ends at startX.
    EXPECT_EQ(PriceRefCount("HSIZ6"), startX + 2) << "the list's reference and the current pair's";

    // Closed, the pair is saved; opened again, it is back.
    entry->Close();
    FreeClosed();
    // Closing empties the pair list in memory, so the pair seen after the next opening must have
    // come from the settings.
    EXPECT_EQ(ArbPairCount(), 0);
    EXPECT_EQ(PriceRefCount("HSIZ6"), startX + 1) << "the current pair keeps its own reference";
    entry = qm::wm::OpenWindow<TfrmCtpArbProductEntry>();
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(ArbPairCount(), 1);
    EXPECT_STREQ(ArbPairAt(0).YProdCode, "MHIZ6");
    entry->Close();
    FreeClosed();
    DropCurrentArbPair();
    EXPECT_EQ(PriceRefCount("HSIZ6"), startX);
    EXPECT_EQ(PriceRefCount("MHIZ6"), 0);
}

TEST_F(SpreadWindows, TheEditBoxRefusesInTheCheckOrderAndRunsTheRatioTextsTogether)
{
    auto* entry = qm::wm::OpenWindow<TfrmCtpArbProductEntry>();
    ASSERT_NE(entry, nullptr);
    // Each case breaks one rule and names the single message expected. "hsiz6" against "HSIZ6"
    // shows that the legs are compared without regard to case, and a quantity of "x" is refused
    // with the same text as 0.
    struct Case {
        const char* x;
        const char* y;
        const char* yQty;
        const char* said;
    } cases[] = {
        {"", "MHIZ6", "1", "Spreader Product Setting: Invalid Leg 2!"},
        {"HSIZ6", "hsiz6", "1", "Spreader Product Setting: Leg(2) and Leg(1) cannot be the same product."},
        {"HSIZ6", "MHIZ6", "0", "Spreader Product Setting: Leg 1 RatioInvalid quantity!"},
        {"HSIZ6", "MHIZ6", "x", "Spreader Product Setting: Leg 1 RatioInvalid quantity!"},
    };
    // The periods are shared by the program and not owned by the box, so the test sets them back
    // to zeros at its end. The rows not given here are zero as well.
    int32_t periods[4][2] = {{36000, 39600}};
    SetCtpTradingPeriods(periods);
    for (const Case& c : cases) {
        answers_.said.clear();
        qm::gui::ScopedDialogAnswers dialogs({.modalForm = [&](qm::gui::Form& form) {
            auto* box = qobject_cast<TfrmCtpArbEditBox*>(&form);
            box->txtXId->setText(c.x);
            box->txtYId->setText(c.y);
            box->txtYQty->setText(c.yQty);
            // Calls the check directly to see its result. The form then returns Cancel, and the
            // pair count after the loop confirms that no refused input was stored.
            EXPECT_FALSE(box->Apply(box->Mode()));
            return int(qm::gui::mrCancel);
        }});
        entry->mnuAddClick();
        EXPECT_EQ(answers_.said, std::vector<std::string>{c.said}) << c.x << "/" << c.y << " " << c.yQty;
    }
    EXPECT_EQ(ArbPairCount(), 0);
    int32_t none[4][2] = {};
    SetCtpTradingPeriods(none);
}

TEST_F(SpreadWindows, SpreaderOrderWindowsShowTheChosenPairAndGiveNoReferenceOfItBack)
{
    const int32_t startX = PriceRefCount("HSIZ6");
    auto* first = qm::wm::OpenWindow<TfrmCtpArbOrderEntry2>();
    auto* second = qm::wm::OpenWindow<TfrmCtpArbOrderEntry2>();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, first) << "a new window on every call";
    EXPECT_EQ(first->Caption().toStdString(), "Spreader Order");
    EXPECT_EQ(first->lblTotalPL->text().toStdString(), "Total P/L") << "no pair: the total alone";

    // The edit box's pair reaches the first window's grid; a double click
    // there makes it the pair of both windows.
    TCTPArbPrice pair = SpreadPairOf("MHIZ6", "HSIZ6");
    pair.YQty = 2;
    pair.XQty = 0;
    AddOrChangeSpreadPair(kArbPairAdd, pair);
    ASSERT_EQ(ArbPairCount(), 1);
    // The pair was added without the window's help, so its grid is filled first; the double click
    // then has a row 1 to act on.
    first->RefreshAll();
    first->tblArbitrage->OnDblClickCell(0, 1);
    // The double click was made in the first window alone. Seeing the same texts in the second
    // shows that a new current pair reaches each open Spreader Order window.
    for (TfrmCtpArbOrderEntry2* window : {first, second}) {
        EXPECT_EQ(window->txtYProd->text().toStdString(), "MHIZ6");
        EXPECT_EQ(window->txtXProd->text().toStdString(), "HSIZ6");
        EXPECT_EQ(window->grbNo1->title().toStdString(), "Leg 1 MHIZ6");
        EXPECT_EQ(window->txtProp->text().toStdString(), "2: ") << "an X quantity of 0 shows as nothing";
        EXPECT_EQ(window->txtQty->text().toStdString(), "1");
        EXPECT_TRUE(window->btnYClosePos2->isHidden()) << "an own Y leg has one close button";
    }
    EXPECT_EQ(PriceRefCount("HSIZ6"), startX + 2) << "the list's reference and the current pair's";

    // Without a current account the order is refused before anything is
    // asked; nothing is stored.
    UserLoginStatus = UserStatus::LoggedIn;
    // A quantity of 0 is wrong too, yet the account message is the only one expected. This pins
    // the order of the checks: account first, quantity later.
    second->txtQty->setText("0");
    second->txtSellPrice->setText("5");
    answers_.said.clear();
    second->btnBuy->click();
    EXPECT_EQ(answers_.said, std::vector<std::string>{"Spreader Order: VQ Acc not Logged in"});
    EXPECT_EQ(store_->OrderList->Count(), 0);

    // Closing the windows keeps the current pair's references.
    first->Close();
    FreeClosed();
    // The two windows share one list reference for the pair: closing the first changes nothing,
    // and closing the second takes the count from startX + 2 to startX + 1.
    EXPECT_EQ(PriceRefCount("HSIZ6"), startX + 2) << "the other window still shows the list";
    second->Close();
    FreeClosed();
    EXPECT_EQ(PriceRefCount("HSIZ6"), startX + 1) << "the current pair keeps its own";
    EXPECT_STREQ(CurrentArbPair().YProdCode, "MHIZ6");
    DropCurrentArbPair();
    EXPECT_EQ(PriceRefCount("HSIZ6"), startX);
}

// Prices that reach a pair after its columns were sized to the "--" of a
// pair not yet priced show whole at once in each window listing the pairs,
// not cut ("15…") until the sizing a second later.
TEST_F(SpreadWindows, PairPricesArrivingAfterTheColumnsWereSizedShowWhole)
{
    auto* order = qm::wm::OpenWindow<TfrmCtpArbOrderEntry2>();
    auto* product = qm::wm::OpenWindow<TfrmCtpArbProductEntry>();
    ASSERT_NE(order, nullptr);
    ASSERT_NE(product, nullptr);
    AddOrChangeSpreadPair(kArbPairAdd, SpreadPairOf("MHIZ6", "HSIZ6"));
    ASSERT_EQ(ArbPairCount(), 1);
    // Ties each window's name to its grid and its refresh, so both go through the same checks and
    // a failure tells which window it came from.
    struct Listing {
        const char* window;
        qm::gui::Grid* grid;
        std::function<void()> refresh;
    };
    const Listing listings[] = {
        {"Spreader Order", order->tblArbitrage, [order] { order->RefreshAll(); }},
        {"Spreader Product", product->tblArbitrage, [product] { product->RefreshAll(); }}};
    for (const Listing& l : listings) {
        l.refresh();
        ASSERT_EQ(l.grid->RowCount(), 2) << l.window;
        // Fixes the column widths while the pair has no price. Nothing below calls the sizing
        // again, so wider columns later can only come from the refresh itself.
        l.grid->AutoSizeColumns(true, 4);
    }

    // Replaces the product's whole record if it is already listed, otherwise adds it, and marks it
    // as updated. A failed add leaves this lambda only: the test is marked as failed but goes on.
    const auto quote = [](const char* code, int32_t bid, int32_t ask) {
        TProduct p = qm::test::MakeProduct(code, 1);
        p.ProductType = 1;
        p.BidPrice[0] = bid;
        p.AskPrice[0] = ask;
        p.BidQty[0] = 5;
        p.AskQty[0] = 7;
        if (TProduct* existing = PriceList->FindRecordForUpdate(p.ProductCode))
            *existing = p;
        else
            ASSERT_GE(PriceList->AddRecord(p), 0);
        PriceList->MarkUpdatedByKey(qm::test::Key(code));
    };
    quote("MHIZ6", 351040, 351120);
    quote("HSIZ6", 200012, 200134);
    for (const Listing& l : listings) {
        l.refresh();
        // Without this guard the width check could pass on a pair that still shows "--", which
        // fitted from the start.
        ASSERT_NE(l.grid->Cell(3, 1).toStdString(), "--") << l.window << ": the pair is priced";
        for (int col = 0; col < l.grid->ColCount(); ++col) {
            const QString text = l.grid->Cell(col, 1);
            EXPECT_LE(l.grid->TextWidth(text), l.grid->ColWidth(col))
                << l.window << ": '" << text.toStdString() << "' under '"
                << l.grid->Cell(col, 0).toStdString() << "'";
        }
    }
}

TEST_F(SpreadWindows, TheAccountBoxCompletesATypedAccountAndSwitchesToIt)
{
    // The account mask the box loads is the program's: the tests after this
    // one type their accounts without it.
    struct MaskCleared {
        // Done in a destructor so that the mask is also cleared when an ASSERT leaves the test
        // early.
        ~MaskCleared() { SetAccountMask({}); }
    } maskCleared;
    const auto rights = UserRights;
    SetRight(Right::Administrator, true);
    SetRight(Right::MultiServerSwitch, true);
    SpreadDialogs dialogs;
    qm::SeamToken dialogsToken = qm::wm::SharedDialogs.Install(dialogs);
    {
        // The block closes the settings file before the window is opened, so the window reads
        // finished values when it loads the mask.
        TRegIniPtr ini = OpenUserIni();
        ASSERT_NE(ini, nullptr);
        ini->WriteString("General", "AccMaskPrefix", "A");
        ini->WriteString("General", "AccMaskLength", "6");
        ini->WriteInteger("AccountList", "Count", 1);
        ini->WriteString("AccountList", "1", "77");
        ASSERT_TRUE(CloseIni(std::move(ini)));
    }
    auto* window = qm::wm::OpenWindow<TfrmCtpArbOrderEntry2>();
    ASSERT_NE(window, nullptr);
    window->LoadAccMaskSettings();
    // With prefix A and length 6, "123" is filled with zeros to 000123 and becomes A000123. "77"
    // is in the saved account list and stays as typed, and so does "A5", which already starts with
    // the prefix.
    struct Case {
        const char* typed;
        const char* box;
    } cases[] = {
        {"123", "A000123"},
        {"77", "77"},
        {"A5", "A5"},
    };
    for (const Case& c : cases) {
        dialogs.asked.clear();
        window->cboAccNo->setEditText(c.typed);
        // Setting the text from code does not move the focus, so the exit handler is called by
        // hand. One exit must ask for exactly one switch, to the account as completed.
        window->cboAccNoExit();
        EXPECT_EQ(window->cboAccNo->currentText().toStdString(), c.box) << c.typed;
        EXPECT_EQ(dialogs.asked, std::vector<std::string>{std::string("switch ") + c.box}) << c.typed;
    }

    // Activated again while the box names another account, the window
    // switches to it once more.
    dialogs.asked.clear();
    window->FormActivate();
    EXPECT_EQ(dialogs.asked, std::vector<std::string>{"switch A5"});

    // A locked box is silver, cannot be typed in and keeps its account
    // when the current account changes.
    window->chkLockAccNo->setChecked(true);
    window->AccountChanged();
    EXPECT_EQ(window->cboAccNo->currentText().toStdString(), "A5");
    EXPECT_FALSE(window->cboAccNo->isEnabled());
    EXPECT_EQ(window->cboAccNo->palette().color(QPalette::Base), QColor(192, 192, 192));
    window->chkLockAccNo->setChecked(false);
    window->AccountChanged();
    EXPECT_EQ(window->cboAccNo->currentText().toStdString(), "") << "no current account";
    UserRights = rights;
}

TEST_F(SpreadWindows, AFuturesLegClosesThroughTheCloseBoxOnceTheFuturesSessionRuns)
{
    TCtpDataLink* data = CtpData();
    ASSERT_NE(data, nullptr);
    if (!data->ListsMade) {
        ASSERT_EQ(CtpDataInit(), 0);
    }
    // The futures store outlives a test, so it is emptied here and again at the end, or the
    // position added below would be seen by others.
    CtpClearData();
    auto* window = qm::wm::OpenWindow<TfrmCtpArbOrderEntry2>();
    ASSERT_NE(window, nullptr);
    TCTPArbPrice pair = SpreadPairOf("IF2601", "HSIZ6");
    pair.YCodeType = kArbSourceCtp;
    // Two steps: the pair first becomes the program's current one, then the open windows are told
    // to show it.
    ASSERT_TRUE(ChooseArbPair(pair));
    SelectSpreadPair(CurrentArbPair());
    EXPECT_FALSE(window->btnYClosePos2->isHidden()) << "a futures leg closes long and short apart";
    EXPECT_EQ(window->txtYAcc->text().toStdString(), "Not Logged in");
    EXPECT_EQ(window->lblYAcc->text().toStdString(), "CTP Acc");
    EXPECT_EQ(window->btnYClosePos->text().toStdString(), "CloseL");

    answers_.said.clear();
    window->btnYClosePos->click();
    EXPECT_EQ(answers_.said, std::vector<std::string>{"Close Position: CTP Account Not Login!"});

    // Running, with two long yesterday and one today: the close box sells three.
    data->SessionState = 17;
    // Two from yesterday and one from today add up to the quantity "3" expected in the ticket.
    TCTPAccPos held{};
    qm::ctpapi::SetText(held.Code, "IF2601");
    held.PosDirection = '2';
    held.YdPosition = 2;
    held.TodayPosition = 1;
    ASSERT_GE(data->AccPosList->AddRecord(held), 0);
    window->btnYClosePos->click();
    auto* box = qm::wm::LatestWindow<TfrmCtpClosePositionBox>();
    ASSERT_NE(box, nullptr) << (answers_.said.empty() ? "" : answers_.said.back());
    EXPECT_EQ(box->Ticket().prodCode, "IF2601");
    EXPECT_EQ(box->Ticket().Direction(), '1') << "a long position is sold";
    EXPECT_EQ(box->Ticket().qty, "3");
    box->hide();

    // Nothing short: the code and side with the message.
    answers_.said.clear();
    // The second button closes the short side. The record held is long, so it must not be counted
    // here.
    window->btnYClosePos2->click();
    EXPECT_EQ(answers_.said,
              std::vector<std::string>{"Close Position Order: IF2601 Short No position to close!"});
    CtpClearData();
}

TEST_F(SpreadWindows, ADesktopBringsBackThePairTheBoxesAndAnAEsLockedAccount)
{
    const auto rights = UserRights;
    SetRight(Right::Administrator, true);
    TRegIniPtr ini = OpenUserIni();
    ASSERT_NE(ini, nullptr);
    auto* empty = qm::wm::OpenWindow<TfrmCtpArbOrderEntry2>();
    ASSERT_NE(empty, nullptr);
    empty->SaveDesktop(*ini, "Empty");
    // The default passed is true, so reading false proves the value was really written. The pair's
    // code is the opposite case: getting the default "none" back shows that nothing was saved for
    // it.
    EXPECT_FALSE(ini->ReadBool("Empty", "IsExisted", true)) << "no pair chosen";
    EXPECT_EQ(ini->ReadString("Empty", "YProdCode", "none"), "none");

    TCTPArbPrice pair = SpreadPairOf("MHIZ6", "HSIZ6");
    pair.YCodeType = kArbSourceOwn;
    pair.YQty = 3;
    ASSERT_TRUE(ChooseArbPair(pair));
    SelectSpreadPair(CurrentArbPair());
    empty->txtHitTicks->setText("2");
    empty->cboAccNo->setEditText("AE7");
    empty->chkLockAccNo->setChecked(true);
    // Switches the pair grid off before saving; the restored window must come up without it.
    empty->mnuShowSpreaderProductClick();
    empty->SaveDesktop(*ini, "Saved");
    empty->Close();
    FreeClosed();
    // The window is gone and the current pair dropped, so what the new window shows can only come
    // from the saved section.
    DropCurrentArbPair();

    auto* restored = qm::wm::OpenWindow<TfrmCtpArbOrderEntry2>();
    ASSERT_NE(restored, nullptr);
    restored->LoadDesktop(*ini, "Saved");
    EXPECT_STREQ(CurrentArbPair().YProdCode, "MHIZ6") << "the restored pair becomes the current one";
    EXPECT_EQ(CurrentArbPair().YQty, 3);
    EXPECT_EQ(restored->txtYProd->text().toStdString(), "MHIZ6");
    EXPECT_EQ(restored->txtHitTicks->text().toStdString(), "2");
    EXPECT_EQ(restored->txtProp->text().toStdString(), "3: 1");
    EXPECT_TRUE(restored->chkLockAccNo->isChecked());
    EXPECT_EQ(restored->cboAccNo->currentText().toStdString(), "AE7") << "an AE's locked account";
    EXPECT_FALSE(restored->PairGridShown());
    EXPECT_TRUE(restored->tblArbitrage->isHidden());
    UserRights = rights;
}

// DEMO1 logged in to the demo broker through the program's main loop.
class SpreadWindowsAtTheBroker : public qm::apptest::DemoBrokerProgram {
  protected:
    void Reinstalled() override
    {
        // Over the shell's own answers, which the installation put back.
        answersToken_ = qm::CommonioHost.Install(answers_);
    }
    // Empties the order list before the base class takes the program down, so that no order left
    // by a failed test holds the close or reaches the next test.
    void TearDown() override
    {
        if (TCtpArbStore* store = CtpArbData())
            for (int32_t i = store->OrderList->Count() - 1; i >= 0; --i)
                (void)store->OrderList->Delete(i);
        DemoBrokerProgram::TearDown();
    }
    static bool Poll(const std::function<bool()>& done) { return PollProgram(done); }

    SpreadAnswers answers_;
    qm::SeamToken answersToken_;
};

TEST_F(SpreadWindowsAtTheBroker, AddedSpreadOrdersShowRunStopAndCompleteIntoTheCompletedGrid)
{
    TCtpArbStore* store = CtpArbData();
    ASSERT_NE(store, nullptr);
    // One spread stopped, and one that buys the spread at once: its
    // difference limit lies far above the market's.
    TCTPArbOrder held = qm::ctptest::TestArbOrder("HSI19000L7", "HSIZ6", NextArbOrderNo(), kArbStopped);
    TCTPArbOrder buying = qm::ctptest::TestArbOrder("HSI19000L7", "HSIZ6", NextArbOrderNo(), kArbStopped);
    for (TCTPArbOrder* order : {&held, &buying}) {
        // Copies the five letters without an ending zero, which relies on the rest of the field
        // being zero already.
        std::memcpy(order->XAccNo, "DEMO1", 5);
        std::memcpy(order->YAccNo, "DEMO1", 5);
        order->OrderPD = 1000000;
        ASSERT_GE(CtpArbAddOrder(*order), 0);
    }

    // The main window's close is held, and Spreader Info comes forward.
    EXPECT_TRUE(MainWindowHooks().ctpSpreadOrdersWorking());
    auto* box = qm::gui::FindMdiChild<TfrmCtpArbOrderBox>();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(Poll([box] { return box->tblArbOrder->RowCount() == 3; }));

    // Start on the second order: it runs, trades both legs and moves to
    // the completed grid; the first stays stopped.
    qm::gui::Grid* working = box->tblArbOrder;
    const int keyColumn = box->Grids().Working().KeyColumn();
    for (int row = 1; row < working->RowCount(); ++row)
        if (working->Cell(keyColumn, row).toStdString() == std::to_string(buying.OrderNo))
            working->SetRow(row);
    box->btnStart->click();
    // Two rows are the heading and one completed order. On a timeout the last message said is
    // added to the failure text, as it may tell why the spread stopped.
    ASSERT_TRUE(Poll([box] { return box->tblArbComTrade->RowCount() == 2; }))
        << "the spread did not complete: " << (answers_.said.empty() ? "" : answers_.said.back());
    EXPECT_EQ(box->tblArbComTrade->Cell(0, 1).toStdString(), std::to_string(buying.OrderNo));
    EXPECT_EQ(box->tblArbComTrade->Cell(1, 1).toStdString(), "Both Traded");
    ASSERT_TRUE(Poll([box] { return box->tblArbOrder->RowCount() == 2; }));
    // The row count alone is not enough, since an empty working grid also shows two rows; the
    // order number proves that the stopped order is still there.
    EXPECT_EQ(box->tblArbOrder->Cell(keyColumn, 1).toStdString(), std::to_string(held.OrderNo));

    // Delete takes the stopped one without asking; the close may go on.
    box->tblArbOrder->SetRow(1);
    box->btnDeleteOrder->click();
    EXPECT_EQ(store->OrderList->Count(), 0);
    EXPECT_FALSE(MainWindowHooks().ctpSpreadOrdersWorking());
}

TEST_F(SpreadWindowsAtTheBroker, SpreaderOrderFromItsMenuBuysASpreadThatTradesBothLegs)
{
    TCtpArbStore* store = CtpArbData();
    ASSERT_NE(store, nullptr);
    SpreadConfirmation confirmation;
    qm::SeamToken confirmationToken = ReplyMsgHost.Install(confirmation);
    SpreadDialogs dialogs;
    qm::SeamToken dialogsToken = qm::wm::SharedDialogs.Install(dialogs);
    const bool confirm = WindowOptions.OrderConfirm;
    // Switched on so that Buy has to ask, which the question count below relies on. The user's own
    // setting is put back at the end.
    WindowOptions.OrderConfirm = true;

    ASSERT_NE(frmMain, nullptr);
    QAction* item = frmMain->MenuItem("mnuCtpArbOrderEntry2");
    ASSERT_NE(item, nullptr);
    item->trigger();
    auto* window = qm::gui::FindMdiChild<TfrmCtpArbOrderEntry2>();
    ASSERT_NE(window, nullptr) << "Orders > Spreader Order opens the window";
    EXPECT_EQ(window->cboAccNo->currentText().toStdString(), "DEMO1");
    EXPECT_FALSE(window->cboAccNo->parentWidget()->isEnabled()) << "a client's box is not typed in";

    AddOrChangeSpreadPair(kArbPairAdd, SpreadPairOf("HSI19000L7", "HSIZ6"));
    window->RefreshAll();
    window->tblArbitrage->OnDblClickCell(0, 1);
    EXPECT_EQ(window->txtYAcc->text().toStdString(), "DEMO1");
    // Each try refreshes the window itself, as the condition reads its text. Both an empty field
    // and "0" count as not priced yet.
    ASSERT_TRUE(Poll([window] {
        window->RefreshAll();
        return !window->txtHighAsk->text().isEmpty() && window->txtHighAsk->text() != "0";
    })) << "the legs' prices";

    // Buy one lot far above the market: asked, then sent and traded.
    window->txtSellPrice->setText("1000000");
    window->btnBuy->click();
    ASSERT_EQ(confirmation.questions.size(), 1u) << (answers_.said.empty() ? "" : answers_.said.back());
    EXPECT_NE(confirmation.questions[0].find("HSI19000L7"), std::string::npos) << confirmation.questions[0];
    ASSERT_EQ(store->OrderList->Count(), 1);
    // A copy, because the running order leaves the working list once it completes, and a pointer
    // into the list would not outlast that.
    const TCTPArbOrder sent = *store->OrderList->At(0);
    EXPECT_EQ(sent.Side, '0');
    EXPECT_EQ(sent.Lots, 1);
    EXPECT_STREQ(sent.XAccNo, "DEMO1");

    window->btnShowCTPOrderBox->click();
    auto* info = qm::gui::FindMdiChild<TfrmCtpArbOrderBox>();
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(Poll([info] { return info->tblArbComTrade->RowCount() == 2; }))
        << "the spread did not complete: " << (answers_.said.empty() ? "" : answers_.said.back());
    EXPECT_EQ(info->tblArbComTrade->Cell(1, 1).toStdString(), "Both Traded");

    // The bought Y leg shows on its close button and closes through the
    // market order ticket on the sell side; the X leg (DEMO1 held two
    // long and works a sell) is already covered by that working order.
    ASSERT_TRUE(Poll([window] {
        window->RefreshAll();
        return window->btnYClosePos->text() == "Close 1";
    })) << window->btnYClosePos->text().toStdString();
    window->btnYClosePos->click();
    EXPECT_EQ(dialogs.asked.back(), "ticket 0 HSI19000L7 S 0 x1 C");
    answers_.said.clear();
    window->btnXClosePos->click();
    // The list was emptied just before, so this also shows that the X button said nothing else.
    EXPECT_EQ(answers_.said,
              std::vector<std::string>{
                  "Close Position: There are some order(s) can be close out position, please check!"});
    WindowOptions.OrderConfirm = confirm;
}

} // namespace
