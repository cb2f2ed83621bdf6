// The dealer windows as the program installs them, against the loopback
// broker: a dealer logs in through the program's own login and main loop,
// the AE orders of his accounts arrive, and Admin > Trade Confirmation shows
// them in its order grid.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextCursor>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/ui/Tradedlgs.h"
#include "app/Folders.h"
#include "base/registry/Reginifile.h"
#include "core/Commondata.h"
#include "dealer/Aeinfo.h"
#include "dealer/ui/Adminmsg.h"
#include "dealer/ui/Aetradebox.h"
#include "dealer/ui/Limitchange.h"
#include "dealer/ui/Orderapproval.h"
#include "dealer/ui/Orderapprove.h"
#include "dealer/ui/Orderdeal.h"
#include "links/Approvaldata.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Replymsg.h"
#include "links/Tcclink.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "services/Shareddlgs.h"
#include "shell/Mainloop.h"
#include "shell/ui/Mainwin.h"
#include "sim/Simcommand.h"
#include "sim/Simcontrol.h"
#include "sim/Simserver.h"
#include "sim/Simservice.h"
#include "tests/app/Programfixture.h"
#include "tests/integration/Simbroker.h"
#include "tests/support/Pollwait.h"
#include <QLineEdit>

namespace {

// Terminal and broker run in one process and on one thread, and the text below seeds the broker
// with a dealer, two accounts with an order apiece and two products. The fixture starts the
// broker, logs the dealer in and gives the tests PollUntil, which turns the terminal's main loop
// and the broker in step until a condition holds. Tests drive the real windows, mostly through the
// main menu, then check the grids as well as the broker's own records. Modal dialogs would block,
// so their answers are installed as callbacks before the click that opens them.
constexpr char kDealerWindowsData[] = R"([server]
system_id = DEALERSYS
[user DEALER1]
password = dealer1
rights = 0x18FC0C04, 0x08000000, 0, 0, 0, 0x8
accounts = ACC1, ACC2
[account ACC1]
currency = HKD
cash = 1000000
order = HSIF6 S 1 30000
[account ACC2]
currency = HKD
cash = 1000000
order = HSIF6 B 2 10000
[product HSIF6]
decimals = 0
last_price = 20150
[product HSIH7]
decimals = 0
last_price = 19950
manual = 1
)";

// The broker's answers as the reply pop-up would show them.
class DealerReplies : public TReplyMsgHost {
  public:
    void QueueMessage(std::string_view text, std::string_view, int32_t, int32_t, int32_t) override
    {
        // Just the text is kept; the string_view is copied into a string because the caller's
        // buffer need not outlive the call.
        texts.emplace_back(text);
    }
    // The order questions, answered Yes.
    int32_t ShowYesNo(TReplyPopup, std::string_view, std::string_view, int32_t) override
    {
        return kAnswerYes;
    }
    // Matches a part of a reply, as the text a broker sends can stand inside a longer message with
    // its code.
    bool Shown(const std::string& part) const
    {
        return std::any_of(texts.begin(), texts.end(),
                           [&part](const std::string& text) { return text.find(part) != std::string::npos; });
    }
    std::vector<std::string> texts;
    static constexpr int32_t kAnswerYes = 6;
};

// The program installed and started, a dealer logged in on the broker.
class DealerWindows : public ::testing::Test {
  protected:
    // Declared ahead of area_ and broker_, so it is destroyed after both of them.
    qm::Installation reinstalled_;
    void SetUp() override
    {
        InstallProgramOnce();
        // The windows open in an area on show, as in the shown main window.
        programArea_ = qm::gui::MdiArea();
        area_.show();
        // Windows opened from here on land in the fixture's area. The program's own area was noted
        // before and goes back in TearDown.
        qm::gui::SetMdiArea(&area_);
        ASSERT_EQ(broker_.Start("dealerwindows", kDealerWindowsData), "");
        // The broker's start reset the session's hooks: the program sets them
        // again, its consumers over the first installation's until the test ends.
        InstallFolders(reinstalled_);
        // Comes after the broker's start and InstallFolders, since that start clears hooks the
        // main loop is to find in place.
        MainLoopInit();
        // A global that some tests switch off. Setting it here gives each test the same start,
        // which the tests that click the box once rely on.
        AutoChangeAcc = true;
        // This just sends the request; the login completes during the polling below, when broker
        // and terminal get their turns.
        broker_.RequestLogin("DEALER1", "dealer1");
        ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::LoggedIn; }));
    }
    void TearDown() override
    {
        // Closes windows a test left open, class by class, until none is found, so the next test
        // does not meet them through FindMdiChild.
        for (const QMetaObject* windowClass :
             {&TfrmAETrade::staticMetaObject, &TfrmOrderApprove::staticMetaObject,
              &TfrmOrderDeal::staticMetaObject})
            while (qm::gui::Form* window = qm::gui::FindMdiChild(*windowClass)) {
                window->Close();
                // Carries out the deferred delete at once, so the next search looks at an area
                // without the window just closed.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        // Covers windows the tests closed themselves, whose deletes may still be waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // area_ dies with the fixture, so the registry must point back at the program's area
        // before that.
        qm::gui::SetMdiArea(programArea_);
        MainLoopFree();
    }
    // Admin > Trade Confirmation once the broker's AE orders are in.
    TfrmAETrade* OpenFromMenu()
    {
        // Two is one seeded order from each of ACC1 and ACC2. Opening earlier could show a grid
        // that is still filling.
        if (!PollUntil([] { return AEOrderList && AEOrderList->Count() == 2; }))
            return nullptr;
        QAction* item = frmMain->MenuItem("mnuTradeConfirm");
        if (!item || !item->isEnabled())
            return nullptr;
        item->trigger();
        // The newest MDI child is taken as the window just opened. The cast is unchecked, so the
        // class is compared before the pointer is used as a TfrmAETrade. Three rows are the title
        // row and the two orders.
        auto* window = static_cast<TfrmAETrade*>(qm::gui::MdiChildAt(qm::gui::MdiChildCount() - 1));
        if (!window || window->metaObject() != &TfrmAETrade::staticMetaObject ||
            !PollUntil([window] { return window->tblOrder->RowCount() == 3; }))
            return nullptr;
        return window;
    }
    // A line of the broker's command file, applied as quelmont-sim applies it.
    std::string BrokerCommand(const std::string& line)
    {
        // Gives an empty text on success and otherwise the reason, so callers can compare with ""
        // and see the reason when that fails.
        qm::sim::SimControl control;
        std::string error;
        // The parser can turn a line down without an error text; that must not come back as the
        // empty text that means success.
        if (!qm::sim::ParseControlCommand(line, control, error))
            return error.empty() ? "not a control line" : error;
        qm::sim::SimControls controls;
        // The controls are built anew for each line and know one server, the fixture's trade
        // server.
        controls.AddTradeServer("trade", broker_.Trade());
        return controls.Apply(control);
    }
    static std::string CurrentAccount()
    {
        // The account number may fill its field without a terminator, so the length is bounded at
        // 16. With no account accessed the result is empty and equals no account a test waits for.
        return AccLoginStatus == AccStatus::Accessed
                   ? std::string(ClientAcc.AccNo, strnlen(ClientAcc.AccNo, 16))
                   : std::string();
    }
    bool PollUntil(const std::function<bool()>& done)
    {
        // The full qualification is needed because this member has the same name and would hide
        // the free function.
        return qm::testsupport::PollUntil(
            done,
            [this] {
                // One round lets the terminal read what has come in and send its requests, then
                // lets the broker answer. A reply is therefore seen in a later round, which is why
                // tests wait for results instead of checking straight after a click.
                MainLoopPoll();
                MainLoopReqPoll();
                broker_.Trade().Poll();
            },
            30);
    }

    QMdiArea area_;
    QMdiArea* programArea_ = nullptr;
    qm::testsupport::SimBroker broker_;
};

TEST_F(DealerWindows, TradeConfirmationShowsTheAEOrdersOfTheDealersAccounts)
{
    TfrmAETrade* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    // Row 0 holds the titles, so the first order is in row 1.
    EXPECT_EQ(window->OrderTable().Rows().Cell(aoAcc, 1), "ACC1");
    EXPECT_EQ(window->OrderTable().Rows().Cell(aoAcc, 2), "ACC2");
    // Once every window has read them, the lists report no change, so a
    // quiet poll redraws nothing.
    EXPECT_TRUE(PollUntil([] { return !AEOrderList->IsChanged() && !AeTradeList->IsChanged(); }));

    // A fill shows in the trade grid at the next update interval.
    ASSERT_TRUE(broker_.Trade().FillPart("ACC2", 1002, 1));
    // The seeded accounts have no trades, so any row in the trade grid has to come from this fill.
    ASSERT_TRUE(PollUntil([window] { return window->TradeTable().Rows().HasRows(); }));
    EXPECT_EQ(window->TradeTable().Rows().AccountOfRow(1), "ACC2");
}

// Bulk Delete asks once, the broker deletes every listed order, and both
// grids follow its pushes.
TEST_F(DealerWindows, BulkDeleteAsksOnceAndTheOrdersLeave)
{
    TfrmAETrade* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    // With two orders listed, a question per order would count 2, so 1 proves a single question
    // for the lot.
    int questions = 0;
    qm::gui::ScopedDialogAnswers answers({.modalForm = [&questions](qm::gui::Form&) {
        ++questions;
        return int(qm::gui::mrYes);
    }});
    window->btnDeleteAll->click();
    EXPECT_EQ(questions, 1);
    // The click returns once the question is answered, but the rows go only as the broker's pushes
    // arrive, so this has to poll.
    ASSERT_TRUE(PollUntil([window] { return !window->OrderTable().Rows().HasOrders(); }));
    // An empty grid keeps two rows, the titles and one blank, so RowCount alone does not tell that
    // no orders are left.
    EXPECT_EQ(window->tblOrder->RowCount(), 2) << "the blank row";
    EXPECT_EQ(AEOrderList->Count(), 0);
}

// Only one filter is on at a time, whichever box was checked last.
TEST_F(DealerWindows, TheOwnAndOnlyAEBoxesExcludeEachOther)
{
    TfrmAETrade* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    // Checked first so that the next click has something to clear; the second half of the test
    // repeats it the other way round.
    window->chkShowAE->setChecked(true);
    window->chkOwn->setChecked(true);
    EXPECT_FALSE(window->chkShowAE->isChecked());
    // The box is only the visible half: the row filters of both tables must follow, or the grids
    // would list by a filter that looks switched off.
    EXPECT_FALSE(window->OrderTable().Rows().onlyAE);
    EXPECT_TRUE(window->OrderTable().Rows().own);
    EXPECT_TRUE(window->TradeTable().Rows().own);
    // The broker's seeded orders were entered by nobody: Own lists none.
    EXPECT_FALSE(window->OrderTable().Rows().HasOrders());
    window->chkShowAE->setChecked(true);
    EXPECT_FALSE(window->chkOwn->isChecked());
    EXPECT_FALSE(window->OrderTable().Rows().own);
    EXPECT_FALSE(window->TradeTable().Rows().own);
}

// "Change Acc" takes the account of the grid clicked last, the order grid
// before any click.
TEST_F(DealerWindows, ChangeAccSwitchesToTheRowOfTheGridClickedLast)
{
    TfrmAETrade* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    // Order row 1 belongs to ACC1 and the new trade to ACC2, so the account reached below tells
    // which grid the button went by.
    ASSERT_TRUE(broker_.Trade().FillPart("ACC2", 1002, 1));
    ASSERT_TRUE(PollUntil([window] { return window->TradeTable().Rows().HasRows(); }));
    // SetUp left the setting on, so one click turns it off, and that is what makes the button
    // usable.
    window->chkAutoChgAcc->click();
    ASSERT_FALSE(AutoChangeAcc);
    EXPECT_TRUE(window->btnChangeAcc->isEnabled());

    // SetRow selects a row without reporting a click, so this step covers the state before any
    // click.
    window->tblOrder->SetRow(1);
    window->btnChangeAcc->click();
    ASSERT_TRUE(PollUntil([] { return CurrentAccount() == "ACC1"; }));

    window->tblTrade->SetRow(1);
    // Reports the click that makes the trade grid the last one used; the same button now leads to
    // ACC2.
    window->tblTrade->OnClickCell(2, 1);
    window->btnChangeAcc->click();
    ASSERT_TRUE(PollUntil([] { return CurrentAccount() == "ACC2"; }));

    // Switches the setting back on; changing by hand is then closed in the button and in the menu
    // alike.
    window->chkAutoChgAcc->click();
    EXPECT_TRUE(AutoChangeAcc);
    EXPECT_FALSE(window->btnChangeAcc->isEnabled());
    EXPECT_FALSE(window->mnuTradeChgAcc->isEnabled());
}

// The split position and the filters' window keys come back from a desktop;
// a desktop without AutoChangeAcc turns it on.
TEST_F(DealerWindows, TheSplitPositionSurvivesADesktopSaveAndLoad)
{
    TfrmAETrade* saved = OpenFromMenu();
    ASSERT_NE(saved, nullptr);
    saved->SetSplitPosition(150);
    // Lets the layout settle, so the position read next is the one really in use.
    QCoreApplication::processEvents();
    // The splitter may land a little off 150, so the value read back is kept. The loaded window is
    // compared with that exactly, and the two pixels of tolerance apply just here.
    const int position = saved->SplitPosition();
    EXPECT_NEAR(position, 150, 2);
    AutoChangeAcc = false;
    saved->HideConfirmedClicked(true);
    {
        TRegIniFile file("DealerWindowsTest");
        // Removes keys an earlier run may have left, so what is loaded later was written by this
        // save.
        file.EraseSection("AETrade");
        saved->SaveDesktop(file, "AETrade");
    }
    saved->Close();
    // The saved window must be gone before the menu item is used again, so that the desktop is
    // loaded into a new window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    TfrmAETrade* loaded = OpenFromMenu();
    ASSERT_NE(loaded, nullptr);
    {
        TRegIniFile file("DealerWindowsTest");
        loaded->LoadDesktop(file, "AETrade");
        QCoreApplication::processEvents();
        EXPECT_EQ(loaded->SplitPosition(), position);
        EXPECT_TRUE(loaded->TradeTable().HideConfirmed());
        EXPECT_TRUE(loaded->mnuHideConfirmedTrade->isChecked());
        EXPECT_FALSE(AutoChangeAcc);
        // Makes the section look like a desktop saved without this key. The global is false at
        // this point, so the true expected below must come from the load.
        file.DeleteKey("AETrade", "AutoChangeAcc");
        loaded->LoadDesktop(file, "AETrade");
        EXPECT_TRUE(AutoChangeAcc);
        EXPECT_TRUE(loaded->chkAutoChgAcc->isChecked());
        // The settings outlast the test, so the section is taken out again.
        file.EraseSection("AETrade");
    }
}

} // namespace

// A request the broker pushes brings Order Approval up for the approver;
// Approve sends the choice and the broker's delete takes the row away.
TEST_F(DealerWindows, AnApprovalRequestPopsUpAndApproveTakesItAway)
{
    qm::sim::SimApproval request;
    request.account = "ACC1";
    request.order = {.orderNo = 901, .product = "HSIF6", .side = 'B', .qty = 1, .price = 19900};
    request.reason = "over limit";
    // The request goes into the broker's own list as well as out in the push below: the push shows
    // it to the dealer, and the list is where the approval is checked to have removed it.
    broker_.Trade().Logic().Approvals().push_back(request);
    const qm::sim::SimFrame push = qm::sim::ApprovalPush(request);
    broker_.Trade().SendToAll(push.id, push.msgClass, push.body);

    TfrmOrderApprove* window = nullptr;
    // The test opens nothing itself; the window appears during the polling. The lambda therefore
    // looks it up again each round and hands it out through the reference.
    ASSERT_TRUE(PollUntil([&window] {
        window = qm::gui::FindMdiChild<TfrmOrderApprove>();
        return window && window->Table().Rows().HasRows();
    }));
    EXPECT_TRUE(window->IsOrderKind());
    EXPECT_EQ(window->Caption(), "Order Approval (1)");
    EXPECT_EQ(window->Table().Rows().Cell(0, 1), "over limit");

    // Runs while the dialog is open: it fills in the reason, presses Approve and returns the
    // result the dialog then has. An unexpected form is cancelled, so the request would stay and
    // the later wait would fail.
    qm::gui::ScopedDialogAnswers answers({.modalForm = [](qm::gui::Form& form) {
        auto* dialog = qobject_cast<TfrmOrderApproval*>(&form);
        if (!dialog)
            return int(qm::gui::mrCancel);
        dialog->txtApprReason->setText("fine");
        dialog->btnApprove->click();
        return form.ModalResult();
    }});
    // A double click on the Acc cell only makes the request's account the
    // current one, and the request stays listed.
    window->Tbl->SetRow(1);
    window->Tbl->OnDblClickCell(1, 1);
    ASSERT_TRUE(PollUntil([] { return CurrentAccount() == "ACC1"; }));
    // The broker still holds the request, which shows that the first double click sent no
    // decision.
    EXPECT_TRUE(broker_.Trade().Logic().Approvals().size() == 1 && window->Table().Rows().HasRows());
    // Column 3 is outside the Acc column, so this double click opens the approval dialog answered
    // above.
    window->Tbl->OnDblClickCell(3, 1);
    ASSERT_TRUE(PollUntil([window] { return !window->Table().Rows().HasRows(); }));
    // The count in brackets is dropped when no request is left.
    EXPECT_EQ(window->Caption(), "Order Approval");
    EXPECT_TRUE(broker_.Trade().Logic().Approvals().empty());
}

// An order waiting for a dealer's hand shows in Admin > Manual Dealing; Lock,
// Done Reply (with the exchange's number) and Trade Reply walk it to a fill,
// and the filled order leaves the list.
TEST_F(DealerWindows, ManualDealingWalksAnOrderToAFill)
{
    qm::sim::SimOrder waiting;
    waiting.product = "HSIH7";
    waiting.side = 'B';
    waiting.qty = 1;
    waiting.price = 19950;
    // A waiting state: the window shows it as "Add Wait(M)", checked below, and offers Lock but
    // not yet Trade.
    waiting.status = 11;
    broker_.Trade().Logic().Accounts().SeedOrder("ACC2", waiting);

    QAction* item = frmMain->MenuItem("mnuManualDeal");
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    TfrmOrderDeal* window = nullptr;
    ASSERT_TRUE(PollUntil([&window] {
        window = qm::gui::FindMdiChild<TfrmOrderDeal>();
        return window && window->Rows().HasRows();
    }));
    EXPECT_EQ(window->Rows().Cell(dcStatus, 1), "Add Wait(M)");
    EXPECT_TRUE(window->btnHold->isEnabled());
    EXPECT_FALSE(window->btnTrade->isEnabled());
    // The dealer works on an account he accessed: a double click on the Acc cell.
    window->Tbl->OnDblClickCell(dcAcc, 1);
    // The account change is a request to the broker, so the dealing buttons are used only after it
    // has gone through.
    ASSERT_TRUE(PollUntil([] { return CurrentAccount() == "ACC2"; }));

    std::vector<QString> messages;
    // Message boxes are collected and closed with OK; forms are told apart by type. The order
    // number dialog and the trade dialog are filled in and confirmed, and any other form counts as
    // a confirmation answered Yes.
    qm::gui::ScopedDialogAnswers answers({.messageBox =
                                              [&messages](const qm::gui::MessageBoxRequest& r) {
                                                  messages.push_back(r.text);
                                                  return int(qm::gui::mrOk);
                                              },
                                          .modalForm =
                                              [](qm::gui::Form& form) {
                                                  if (auto* added =
                                                          qobject_cast<TfrmOrderDealInput*>(&form)) {
                                                      added->txtExtOrderNo->setText("12345");
                                                      added->btnOK->click();
                                                      return form.ModalResult();
                                                  }
                                                  if (auto* trade = qobject_cast<TfrmTradeOrder*>(&form)) {
                                                      trade->txtTradeQty->setText("1");
                                                      trade->btnTrade->click();
                                                      return form.ModalResult();
                                                  }
                                                  return int(qm::gui::mrYes); // the confirmation
                                              }});
    // Builds a condition for PollUntil on the status in row 1. It holds the window and the literal
    // by pointer, and both outlive the wait.
    const auto statusIs = [window](const char* status) {
        return [window, status] { return window->Rows().Cell(dcStatus, 1) == status; };
    };
    // Each button depends on the state the one before produced: Lock takes "Add Wait(M)" to
    // "Adding(M)", Done Reply takes that to "Working(M)", and a trade of 1 then fills the whole
    // order of 1. Hence the wait after every click.
    window->btnHold->click();
    ASSERT_TRUE(PollUntil(statusIs("Adding(M)")));
    EXPECT_FALSE(window->btnHold->isEnabled());
    window->btnAccept->click();
    ASSERT_TRUE(PollUntil(statusIs("Working(M)")));
    EXPECT_TRUE(window->btnTrade->isEnabled());
    window->btnTrade->click();
    ASSERT_TRUE(PollUntil([window] { return !window->Rows().HasRows(); }));
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty vector.
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
}

// The broker's switch "dealer refuse <code> <text>" answers the Manual
// Dealing window's Lock and an admin message with its code and text, which
// reach the dealer while the order stays as it was; "dealer accept" lets the
// Lock through again.
TEST_F(DealerWindows, TheBrokersRefusalOfDealerMessagesReachesTheDealerWithItsText)
{
    qm::sim::SimOrder waiting;
    waiting.product = "HSIH7";
    waiting.side = 'S';
    waiting.qty = 1;
    waiting.price = 19960;
    waiting.status = 11;
    broker_.Trade().Logic().Accounts().SeedOrder("ACC2", waiting);
    QAction* item = frmMain->MenuItem("mnuManualDeal");
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    TfrmOrderDeal* window = nullptr;
    ASSERT_TRUE(PollUntil([&window] {
        window = qm::gui::FindMdiChild<TfrmOrderDeal>();
        return window && window->Rows().HasRows();
    }));
    window->Tbl->OnDblClickCell(dcAcc, 1);
    ASSERT_TRUE(PollUntil([] { return CurrentAccount() == "ACC2"; }));
    DealerReplies replies;
    // The token keeps the recorder installed while it is in scope. It is declared after replies,
    // so the host is released before replies is destroyed.
    qm::SeamToken repliesToken = ReplyMsgHost.Install(replies);

    ASSERT_EQ(BrokerCommand("dealer refuse -77 Dealer desk closed"), "");
    window->btnHold->click();
    // The refusal text must have arrived before the status is checked; straight after the click an
    // unchanged status would prove nothing.
    ASSERT_TRUE(PollUntil([&replies] { return replies.Shown("Dealer desk closed"); }));
    EXPECT_EQ(window->Rows().Cell(dcStatus, 1), "Add Wait(M)");

    QAction* admin = frmMain->MenuItem("mnuAdmin");
    ASSERT_TRUE(admin && admin->menu());
    // Triggering an item from code does not open its menu, so the signal that prepares the menu's
    // items is sent by hand.
    emit admin->menu()->aboutToShow();
    frmMain->MenuItem("mnuAdminMsg")->trigger();
    // This window is a child of the main window and not an MDI child, so FindMdiChild is not used
    // for it.
    auto* message = frmMain->findChild<TfrmAdminMsg*>();
    ASSERT_NE(message, nullptr);
    message->txtUserId->setText("DEALER1");
    message->mmoMsg->setPlainText("The desk closes at four");
    message->btnSend->click();
    // Start and end of the line are compared apart, which leaves out what stands between "Error:"
    // and the broker's text. The exclamation mark is not part of the text given to the broker.
    ASSERT_TRUE(PollUntil([message] { return message->sbStatus->currentMessage().startsWith("Error:"); }));
    EXPECT_TRUE(message->sbStatus->currentMessage().endsWith(" - Dealer desk closed!"))
        << message->sbStatus->currentMessage().toStdString();
    message->Close();

    ASSERT_EQ(BrokerCommand("dealer accept"), "");
    // The same button on the same row: the refused Lock must have left the order in a state from
    // which it can still be locked.
    window->btnHold->click();
    EXPECT_TRUE(PollUntil([window] { return window->Rows().Cell(dcStatus, 1) == "Adding(M)"; }));
}

// Every other dealer message the broker refuses shows its text: the
// replies the terminal shows, and the broker's message for market control
// and confirmation marks, which have none. Nothing changes meanwhile.
TEST_F(DealerWindows, EachDealerMessageTheBrokerRefusesShowsItsText)
{
    qm::sim::SimApproval waiting;
    waiting.account = "ACC1";
    waiting.order = {.orderNo = 902, .product = "HSIF6", .side = 'B', .qty = 1, .price = 19900};
    // Put in the broker's list without a push, so no approval window is prompted; the entry is
    // there for the approval case and for the count at the end.
    broker_.Trade().Logic().Approvals().push_back(waiting);
    // The terminal's record of order 902, filled to match the broker's entry, since the approval
    // message is built from it.
    TAccOrder approved{};
    approved.OrderNo = 902;
    // Six bytes are the five letters and the terminator.
    std::memcpy(approved.ProdCode, "HSIF6", 6);
    approved.BuySell = 'B';
    approved.Qty = 1;
    approved.Price = 19900;
    DealerReplies replies;
    qm::SeamToken repliesToken = ReplyMsgHost.Install(replies);
    ASSERT_EQ(BrokerCommand("dealer refuse -78 Desk closed for the day"), "");

    // Every entry sends one kind of message straight through the link, without its window, so the
    // loop can treat them alike.
    const struct {
        const char* name;
        std::function<int32_t()> send;
    } cases[] = {
        {"market control", [] { return TccLink->SendMarketControl(1); }},
        {"trade input",
         [] { return TccLink->SendTradeAction("ACC1", 21, 'B', "HSIF6", 1, 20150, 0, 0, "", 0, 0, ""); }},
        {"reallocation",
         [] {
             return TccLink->SendReallocTrade("ACC1", "ACC2", 'B', "HSIF6", 1, 20150, 0, 1001, "", "", 0,
                                              5000001);
         }},
        {"approval",
         [&approved] { return TccLink->SendApprovalAction("DEALER1", 1, 'O', "ACC1", approved, 0, "fine"); }},
        {"confirmation mark", [] { return TccLink->SendTradeConfMark(5000001, "HSIF6", 'B', "", 1); }},
    };
    for (const auto& c : cases) {
        // Names the message in a failure; the lines below are the same for all cases.
        SCOPED_TRACE(c.name);
        // All cases are refused with the same text, so a reply left from the case before would
        // pass for this one's.
        replies.texts.clear();
        // Zero says that the message was sent; the refusal comes back later as a reply.
        ASSERT_EQ(c.send(), 0);
        EXPECT_TRUE(PollUntil([&replies] { return replies.Shown("Desk closed for the day"); }));
        EXPECT_TRUE(replies.Shown("-78"));
    }
    // The approval is still waiting and ACC1 has no trades, so neither the approval nor the trade
    // input took effect.
    EXPECT_EQ(broker_.Trade().Logic().Approvals().size(), 1u);
    EXPECT_TRUE(broker_.Trade().Logic().Accounts().Book("ACC1")->trades.empty());
    ASSERT_EQ(BrokerCommand("dealer accept"), "");
}

// The account's credit granted changes from Admin > Credit Granted Change:
// the typed amount shows grouped, a third decimal is not taken, and the
// broker's new figure reaches the account.
TEST_F(DealerWindows, CreditGrantedChangeSendsTheTypedAmountAndTheAccountShowsIt)
{
    ASSERT_EQ(qm::wm::SwitchAccount("ACC1", 0), 0);
    // The dialog shows the account's figures, so the test waits for the account data as well as
    // for the login.
    ASSERT_TRUE(PollUntil([] { return CurrentAccount() == "ACC1" && ClientAcc.Info() != nullptr; }));
    // The dialog runs inside trigger() below, so its texts are copied out here and compared after
    // it has closed.
    QString caption, existing, typed, third;
    // Starts as true so that the check below fails if the callback never reached the dialog.
    bool unlimitedShown = true;
    qm::gui::ScopedDialogAnswers answers({.modalForm = [&](qm::gui::Form& form) {
        auto* dialog = qobject_cast<TfrmLimitChange*>(&form);
        if (!dialog)
            return int(qm::gui::mrCancel);
        caption = dialog->Caption();
        existing = dialog->txtExistingLimit->text();
        // isHidden tells whether the box itself was hidden, whereas isVisible would also depend on
        // the windows around it.
        unlimitedShown = !dialog->chkNoLimit->isHidden();
        // Sent as single key strokes, so the field's handling of typing is what gets tested:
        // "250000.5" becomes "250,000.5" on the way.
        QTest::keyClicks(dialog->txtNewLimit, "250000.5");
        typed = dialog->txtNewLimit->text();
        // The 5 is taken as the second decimal and the 7 would be a third, so the field ends at
        // "250,000.55".
        QTest::keyClicks(dialog->txtNewLimit, "57");
        third = dialog->txtNewLimit->text();
        dialog->btnChange->click();
        return form.ModalResult();
    }});
    QAction* item = frmMain->MenuItem("mnuCreditChange");
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    EXPECT_EQ(caption, "Change Credit Granted");
    EXPECT_EQ(existing, "10,000,000");
    EXPECT_FALSE(unlimitedShown);
    EXPECT_EQ(typed, "250,000.5");
    EXPECT_EQ(third, "250,000.55");
    ASSERT_TRUE(PollUntil([] { return ClientAcc.Info() && ClientAcc.Info()->CreditGranted == 250000.55; }));
}

// A maximum loan limit under 1 is refused and the dialog stays; Unlimited
// sends 0.
TEST_F(DealerWindows, AMaxLoanLimitOfAHalfIsRefusedAndUnlimitedSendsZero)
{
    ASSERT_EQ(qm::wm::SwitchAccount("ACC1", 0), 0);
    ASSERT_TRUE(PollUntil([] { return CurrentAccount() == "ACC1" && ClientAcc.Info() != nullptr; }));
    std::vector<QString> messages;
    // Starts at -1 because 0 is the expected result; a dialog that never opened would otherwise
    // pass.
    int stayed = -1;
    qm::gui::ScopedDialogAnswers answers({.messageBox =
                                              [&messages](const qm::gui::MessageBoxRequest& r) {
                                                  messages.push_back(r.caption + ": " + r.text);
                                                  return int(qm::gui::mrOk);
                                              },
                                          .modalForm =
                                              [&stayed](qm::gui::Form& form) {
                                                  auto* dialog = qobject_cast<TfrmLimitChange*>(&form);
                                                  if (!dialog)
                                                      return int(qm::gui::mrCancel);
                                                  QTest::keyClicks(dialog->txtNewLimit, "0.5");
                                                  dialog->btnChange->click();
                                                  // A modal result still at 0 means that the refused
                                                  // click did not close the dialog.
                                                  stayed = form.ModalResult();
                                                  // The 0.5 is still in the field; with Unlimited
                                                  // checked it no longer stops the change.
                                                  dialog->chkNoLimit->click();
                                                  dialog->btnChange->click();
                                                  return form.ModalResult();
                                              }});
    // Forgets what the broker received before, so the message found below belongs to this dialog.
    broker_.Trade().Logic().ClearReceived();
    qm::wm::ShowMaxLoanLimitChange();
    EXPECT_EQ(stayed, 0);
    EXPECT_EQ(messages, std::vector<QString>{"Change Max Loan Limit: Invalid Amount!"});
    // Waits for message 3136, which this dialog sends, and passes only if the broker recorded no
    // refusal for it.
    ASSERT_TRUE(PollUntil([this] {
        for (const qm::sim::SimReceived& received : broker_.Trade().Logic().Received())
            if (received.id == 3136)
                return received.refusal.empty();
        return false;
    }));
}

// A limit item that cannot open says why: the dealer lacks the right the
// kind of limit needs, or no client account is accessed.
TEST_F(DealerWindows, ALimitItemThatCannotOpenSaysWhy)
{
    std::vector<std::string> messages;
    int dialogs = 0;
    qm::gui::ScopedDialogAnswers answers({.messageBox =
                                              [&messages](const qm::gui::MessageBoxRequest& r) {
                                                  messages.push_back(r.text.toStdString());
                                                  return int(qm::gui::mrOk);
                                              },
                                          .modalForm =
                                              [&dialogs](qm::gui::Form&) {
                                                  ++dialogs;
                                                  return int(qm::gui::mrCancel);
                                              }});
    // SetUp logs in the dealer but accesses no client account, so this call meets the missing
    // account.
    qm::wm::ShowMaxLoanLimitChange();
    EXPECT_EQ(messages, std::vector<std::string>{"Account not logged in!"});

    // With an account accessed, the missing right is the one reason left for the second refusal.
    ASSERT_EQ(qm::wm::SwitchAccount("ACC1", 0), 0);
    ASSERT_TRUE(PollUntil([] { return CurrentAccount() == "ACC1" && ClientAcc.Info() != nullptr; }));
    messages.clear();
    // Rights are shared state, so the old value is kept and put back at the end.
    const bool securities = HasRight(Right::Securities);
    SetRight(Right::Securities, false);
    frmMain->MenuItem("mnuMaxLoanLimitChange")->trigger();
    EXPECT_EQ(messages, std::vector<std::string>{"Current User Not Allowed"});
    // Covers both attempts: the message took the place of the dialog and did not come on top of
    // it.
    EXPECT_EQ(dialogs, 0);
    SetRight(Right::Securities, securities);
}

// The limit dialog closes unchanged by Cancel or Esc, sending nothing; a
// second limit item chosen while it is open brings the open one forward
// with what was typed in it.
TEST_F(DealerWindows, TheLimitDialogLeavesByCancelOrEscAndStaysTheOneOpen)
{
    ASSERT_EQ(qm::wm::SwitchAccount("ACC1", 0), 0);
    ASSERT_TRUE(PollUntil([] { return CurrentAccount() == "ACC1" && ClientAcc.Info() != nullptr; }));
    struct Case {
        const char* name;
        std::function<void(TfrmLimitChange&)> leave;
    };
    // Esc is sent to the edit field, where the focus is while typing, so the key has to get from
    // there to the dialog.
    const Case cases[] = {
        {"Cancel", [](TfrmLimitChange& dialog) { dialog.btnCancel->click(); }},
        {"Esc", [](TfrmLimitChange& dialog) { QTest::keyClick(dialog.txtNewLimit, Qt::Key_Escape); }},
    };
    broker_.Trade().Logic().ClearReceived();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int result = -1;
        QString second;
        // Installed anew for each way of leaving and released at the end of the round, as it
        // refers to that round's variables.
        qm::gui::ScopedDialogAnswers answers({.modalForm = [&](qm::gui::Form& form) {
            auto* dialog = qobject_cast<TfrmLimitChange*>(&form);
            if (!dialog)
                return int(qm::gui::mrCancel);
            QTest::keyClicks(dialog->txtNewLimit, "5000");
            // Chosen from inside the open dialog's callback, which is how a second item is picked
            // while the first is still up.
            frmMain->MenuItem("mnuCreditChange")->trigger();
            // The caption must still name the loan limit and the field still hold the 5000 typed,
            // grouped; a dialog opened for credit would show another caption.
            second = dialog->Caption() + " " + dialog->txtNewLimit->text();
            c.leave(*dialog);
            result = form.ModalResult();
            return result;
        }});
        // Returns only after the callback has left the dialog, so result and second are set when
        // they are compared.
        qm::wm::ShowMaxLoanLimitChange();
        EXPECT_EQ(result, qm::gui::mrCancel);
        EXPECT_EQ(second, "Change Max Loan Limit 5,000");
    }
    // A change sent after them is the first the broker sees.
    qm::gui::ScopedDialogAnswers answers({.modalForm = [](qm::gui::Form& form) {
        auto* dialog = qobject_cast<TfrmLimitChange*>(&form);
        if (!dialog)
            return int(qm::gui::mrCancel);
        QTest::keyClicks(dialog->txtNewLimit, "7000");
        dialog->btnChange->click();
        return form.ModalResult();
    }});
    frmMain->MenuItem("mnuCreditChange")->trigger();
    std::vector<uint16_t> received;
    ASSERT_TRUE(PollUntil([&] {
        // The list is rebuilt each round, or a message seen in two rounds would be counted twice.
        received.clear();
        for (const qm::sim::SimReceived& r : broker_.Trade().Logic().Received())
            if (r.id == 3132 || r.id == 3136)
                received.push_back(r.id);
        return !received.empty();
    }));
    // 3132 is the credit change and 3136 the loan limit change. The cancelled dialogs came first,
    // so a message from them would stand in the list ahead of 3132.
    EXPECT_EQ(received, std::vector<uint16_t>{3132}) << "a cancelled change went out";
}

// Admin > Admin Message sends to one user; the broker's answer shows in the
// status bar; 1000 characters are refused, 999 go.
TEST_F(DealerWindows, AdminMessageSendsAndShowsTheBrokersAnswer)
{
    // Opening the Admin menu asks who answers for its items.
    QAction* admin = frmMain->MenuItem("mnuAdmin");
    ASSERT_TRUE(admin && admin->menu());
    emit admin->menu()->aboutToShow();
    QAction* item = frmMain->MenuItem("mnuAdminMsg");
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    auto* window = frmMain->findChild<TfrmAdminMsg*>();
    ASSERT_TRUE(window != nullptr);
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->Caption(), "Admin Message");
    // Nothing has been entered yet, and Send stays off until then.
    EXPECT_FALSE(window->btnSend->isEnabled());

    std::vector<QString> messages;
    // The process id in the name keeps test runs side by side from sharing the file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("qm-adminmsg-" + std::to_string(::getpid()) + ".txt");
    // The unnamed stream closes at the end of this statement, so the file is complete before Load
    // reads it.
    std::ofstream(path) << std::string(1000, 'x');
    const QString longFile = QString::fromStdString(path.string());
    // The file dialog is answered with the long file as if the user had picked it; true stands for
    // a choice made.
    qm::gui::ScopedDialogAnswers answers({.messageBox =
                                              [&messages](const qm::gui::MessageBoxRequest& r) {
                                                  messages.push_back(r.text);
                                                  return int(qm::gui::mrOk);
                                              },
                                          .file =
                                              [&longFile](qm::gui::FileRequest& request) {
                                                  request.fileName = longFile;
                                                  return true;
                                              }});
    window->btnLoad->click();
    EXPECT_EQ(window->mmoMsg->toPlainText().size(), 1000) << "a loaded text may be longer than typing allows";
    window->txtUserId->setText("DEALER1");
    broker_.Trade().Logic().ClearReceived();
    window->btnSend->click();
    std::filesystem::remove(path);
    EXPECT_EQ(messages, std::vector<QString>{"Message Too Long (Exceed 1000 Letters)!"});

    // Typing stops at 999 characters.
    window->btnClear->click();
    // With 998 characters in place, z is the 999th and is taken, while a would be the 1000th and
    // is dropped.
    window->mmoMsg->setPlainText(QString(998, 'y'));
    // setPlainText leaves the cursor at the start; without this move the typed letter would go in
    // front of the text.
    window->mmoMsg->moveCursor(QTextCursor::End);
    QTest::keyClicks(window->mmoMsg, "za");
    EXPECT_EQ(window->mmoMsg->toPlainText(), QString(998, 'y') + "z");
    window->btnSend->click();
    ASSERT_TRUE(PollUntil([window] { return !window->sbStatus->currentMessage().isEmpty(); }));
    EXPECT_EQ(window->sbStatus->currentMessage(), "OK!");
    // Still the one message from the long text: the accepted send answers in the status bar and
    // raises no box.
    EXPECT_EQ(messages.size(), 1u);

    window->txtUserId->setText("NOBODY");
    window->btnSend->click();
    // The bar still shows "OK!" from the send before, so waiting for any text would end too early;
    // the wait is for the error itself.
    ASSERT_TRUE(PollUntil([window] { return window->sbStatus->currentMessage().startsWith("Error:"); }));
    EXPECT_TRUE(window->sbStatus->currentMessage().endsWith(" - User not found!"));
    window->Close();
}
