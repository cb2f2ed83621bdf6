// The account tables' cell actions as the program installs them, against
// the demo broker: DEALER1 opens DEMO1 in Account Info. In the summary a
// double click or Enter on Cash Balance opens Cash In/Out, on Client Status
// or Ctrl Level Account Control, and on AE the Margin Check window takes the
// account's AE; in the cash balances Today In/Out, Unpresented and
// Withdrawal Req open the cash dialog and Unsettle the open trade report.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include <string>
#include <vector>

#include "accounts/Baltbl.h"
#include "accounts/Summarytbl.h"
#include "accounts/ui/Accbox.h"
#include "core/Rights.h"
#include "dealer/ui/Accmgnbox.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "services/Shareddlgs.h"
#include "services/Webhelp.h"
#include "services/Webopeners.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"
#include "tests/app/Demobroker.h"

namespace {

// Logs in as DEALER1 and gives the tests an Account Info window that already shows DEMO1. The
// login check is overridden because the user's own status is enough here: the account is accessed
// later, by OpenAccountInfo.
class AccountSummaryActions : public qm::apptest::DemoBrokerProgram {
  protected:
    const char* User() const override { return "DEALER1"; }
    std::string Password() const override { return "dealer1"; }
    // A dealer opens no account at the login.
    bool LoggedIn() const override { return UserLoginStatus == UserStatus::LoggedIn; }

    // Account Info from its menu item, DEMO1 accessed and its AE shown.
    TfrmAccBox* OpenAccountInfo()
    {
        // A zero result from SwitchAccount is not yet an accessed account, so the program is
        // polled until the status says so and the client's information exists. Only then is the
        // menu item tried.
        if (qm::wm::SwitchAccount("DEMO1", 0) != 0 ||
            !PollProgram([] { return AccLoginStatus == AccStatus::Accessed && ClientAcc.Info() != nullptr; }))
            return nullptr;
        QAction* item = frmMain->MenuItem("mnuAccountInfo");
        // Each failed step returns null, which the tests turn into a fatal assertion before they
        // use the window.
        if (!item || !item->isEnabled())
            return nullptr;
        item->trigger();
        auto* window = qm::wm::LatestWindow<TfrmAccBox>();
        // The window can exist before its summary is filled. Waiting for AE02 in the AE row keeps
        // the tests from clicking on rows without data.
        if (!window || !PollProgram([window] { return SummaryText(*window, srAE) == "AE02"; }))
            return nullptr;
        return window;
    }
    static std::string SummaryText(TfrmAccBox& window, TSummaryRow kind)
    {
        // RowOf is negative for a row that is not shown, which reads as empty text, so the poll in
        // OpenAccountInfo simply goes on. Cell takes the column first; column 1 holds the value.
        const int row = window.Summary().RowOf(kind);
        return row < 0 ? std::string() : window.tblMkt->Cell(1, row).toStdString();
    }
};

TEST_F(AccountSummaryActions, ADoubleClickOrEnterOnARowOpensItsDialog)
{
    TfrmAccBox* window = OpenAccountInfo();
    ASSERT_NE(window, nullptr);
    std::vector<std::string> opened;
    // Each modal form is noted by its class name and answered with cancel, so no dialog waits for
    // a user and the test can go on.
    qm::gui::ScopedDialogAnswers answers({.modalForm = [&opened](qm::gui::Form& form) {
        opened.emplace_back(form.metaObject()->className());
        return int(qm::gui::mrCancel);
    }});
    struct Case {
        TSummaryRow row;
        bool byEnter;
        std::vector<std::string> dialogs;
    };
    // Cash Balance is tried both ways, to show that mouse and keyboard lead to the same dialog.
    // The srNAV case expects an empty list: a row without an action must open nothing.
    const Case cases[] = {
        {srCashBalance, false, {"TfrmCashBox"}},
        {srCashBalance, true, {"TfrmCashBox"}},
        {srClientStatus, false, {"TfrmAccCtrl"}},
        {srCtrlLevel, true, {"TfrmAccCtrl"}},
        {srNAV, false, {}},
    };
    for (const Case& c : cases) {
        const int row = window->Summary().RowOf(c.row);
        ASSERT_GE(row, 0) << window->Summary().Caption(c.row);
        // The list is shared by all cases, so it is emptied before each action.
        opened.clear();
        if (c.byEnter) {
            // The key press carries no cell, so the row must be made current first; the double
            // click is given its cell directly.
            window->tblMkt->SetRow(row);
            QTest::keyClick(window->tblMkt, Qt::Key_Return);
        } else {
            window->tblMkt->OnDblClickCell(1, row);
        }
        EXPECT_EQ(opened, c.dialogs) << window->Summary().Caption(c.row) << (c.byEnter ? " by Enter" : "");
    }
    // Shift+Enter is not the row's action.
    opened.clear();
    // This row opened TfrmCashBox on a plain Enter above, so an empty list here is due to the
    // Shift key.
    window->tblMkt->SetRow(window->Summary().RowOf(srCashBalance));
    QTest::keyClick(window->tblMkt, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(opened.empty());
}

TEST_F(AccountSummaryActions, TheAERowHandsTheAccountsAEToTheMarginCheckWindows)
{
    QAction* margin = frmMain->MenuItem("mnuMarginCheck");
    ASSERT_TRUE(margin && margin->isEnabled());
    // The Margin Check window is opened before Account Info, so that it is already there to
    // receive the AE when the row is double-clicked.
    margin->trigger();
    auto* check = qm::wm::LatestWindow<TfrmAccMgn>();
    ASSERT_NE(check, nullptr);
    TfrmAccBox* window = OpenAccountInfo();
    ASSERT_NE(window, nullptr);
    // The code must differ beforehand, or the check after the double click would pass without any
    // change.
    ASSERT_NE(check->AECode(), "AE02");
    window->tblMkt->OnDblClickCell(1, window->Summary().RowOf(srAE));
    EXPECT_EQ(check->AECode(), "AE02");
    EXPECT_EQ(check->Caption().toStdString(), "Margin Check - AE02");
}

TEST_F(AccountSummaryActions, ABalanceCellOpensTheCashDialogOrTheOpenTradeReportOfItsCurrency)
{
    TfrmAccBox* window = OpenAccountInfo();
    ASSERT_NE(window, nullptr);
    // The test chooses its own columns, so every case has a column to click. The currency comes
    // first, which is why column 0 is read below.
    window->Balances().SetColumns({bcCcy, bcTodayInOut, bcUnpresented, bcWithdrawalReq, bcUnsettled}, false);
    window->RefreshAll(true);
    // Row 1 is used for every click that follows, so the test waits until it holds the HKD
    // balance.
    ASSERT_TRUE(PollProgram([window] { return window->tblBal->Cell(0, 1) == "HKD"; }));
    std::vector<std::string> opened;
    qm::gui::ScopedDialogAnswers answers({.modalForm = [&opened](qm::gui::Form& form) {
        opened.emplace_back(form.metaObject()->className());
        return int(qm::gui::mrCancel);
    }});
    // Web pages go into the same list as the modal forms, with "page " in front, so one comparison
    // covers both kinds and also shows that nothing else opened.
    struct RecordingWebHost : TWebPageHost {
        void ShowHelpPage(const TWebHelpPage& page) override { opened->push_back("page " + page.debugLabel); }
        std::vector<std::string>* opened = nullptr;
    } web;
    web.opened = &opened;
    // The token is declared after the host and the list, so it is destroyed before them.
    qm::SeamToken webToken = WebPageHost.Install(web);
    struct Case {
        TBalColumn column;
        Right right; // given for the case, taken away after it
        std::vector<std::string> opens;
    };
    // Each case names the right its action depends on. The currency column opens nothing even
    // while a right is given.
    const Case cases[] = {
        {bcTodayInOut, Right::CashInOut, {"TfrmCashBox"}},
        {bcUnpresented, Right::UnpresentedChange, {"TfrmCashBox"}},
        {bcWithdrawalReq, Right::CashInOut, {"TfrmCashBox"}},
        {bcUnsettled, Right::OpenTradeReport, {"page OpenTradeReport:"}},
        {bcCcy, Right::CashInOut, {}},
    };
    for (const Case& c : cases) {
        const int col = window->Balances().PosOfColumn(c.column);
        ASSERT_GE(col, 0) << BalColumnTitle(c.column);
        // The right's earlier value is kept and put back at the end of the case, since CashInOut
        // serves several cases.
        const bool had = HasRight(c.right);
        SetRight(c.right, true);
        opened.clear();
        window->tblBal->OnDblClickCell(col, 1);
        EXPECT_EQ(opened, c.opens) << BalColumnTitle(c.column);
        // The second half takes the right away and uses Enter instead of the double click; the
        // same cell must then open nothing.
        SetRight(c.right, false);
        opened.clear();
        window->tblBal->SetRow(1);
        // Enter acts on the current cell, so both row and column are set; the column decides which
        // action would run.
        window->tblBal->SetCol(col);
        QTest::keyClick(window->tblBal, Qt::Key_Return);
        EXPECT_TRUE(opened.empty()) << BalColumnTitle(c.column) << " without its right";
        SetRight(c.right, had);
    }
}

} // namespace
