// The Price Alert window and its setting dialog as the user works them: an
// alert added, run, hit, changed, and the window that keeps the alerts only
// while it is open and refuses to close while one runs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Loginstate.h"
#include "links/Pricetestkit.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "prices/Pricealertdata.h"
#include "prices/ui/Install.h"
#include "prices/ui/Pricealert.h"
#include "prices/ui/Pricealertsetting.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"
#include "tests/support/Recordingio.h"

namespace {

using qm::gui::DialogAnswers;
using qm::gui::Form;

// A new alert as the user enters it in the dialog.
struct TypedAlert {
    std::string code;
    // Index into the dialog's rbnSide buttons, so it must be one of the kAlertSide values.
    int side;
    std::string up;
    // Used directly as the row of the action box, which holds just the popup row while the user
    // lacks the right to activate orders.
    int action = kAlertActionPopup;
    bool autoStart = true;
};

class PriceAlertWindowTest : public qm::test::PriceStoreTest {
  protected:
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        // mkdtemp writes the directory's real name over the X characters, so this has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/qm-alerts-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Set ahead of the registry root and user, so that settings kept under the configuration
        // directory land in this test's own one.
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        SetRegRoot("quelmont");
        SetRegUser("alerts");
        SetLanguage(LANG_ENGLISH);
        InstallPricesUi(installed_);
        TfrmPriceAlert::Register(); // the saved program state forgets the classes after each test
        // The alert list has to exist before a window opens on it; PriceAlertFree in TearDown is
        // the counterpart.
        ASSERT_EQ(PriceAlertInit(), 0);
        commonioHost_ = qm::CommonioHost.Install(io_);
        area_.resize(1000, 700);
        area_.show();
        // Alert windows open as children of this area, and FindMdiChild searches it, so it is set
        // before the first Open.
        qm::gui::SetMdiArea(&area_);
        UserLoginStatus = UserStatus::LoggedIn;
        SetRight(Right::PriceAlert, true);
        // Points at the record inside the product store. Tests write prices straight through it,
        // and it is valid until the base TearDown.
        hsi_ = &Add(qm::test::MakeProduct("HSIZ6", 0));
        hsi_->TradePrice[0] = 20000;
    }
    void TearDown() override
    {
        // Three steps make this loop end. A running alert makes Close refuse, so the alerts are
        // stopped first; Close leaves the deletion as a posted event, so that event is delivered
        // at once. Without it the search could find the same window again.
        for (Form* window = qm::gui::FindMdiChild<TfrmPriceAlert>(); window;
             window = qm::gui::FindMdiChild<TfrmPriceAlert>()) {
            SetAllStopped();
            window->Close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        UserLoginStatus = UserStatus::Idle;
        // area_ is a member and dies only after TearDown, so the global pointer to it is dropped
        // while the area still exists.
        qm::gui::SetMdiArea(nullptr);
        // The token is declared before io_ and would otherwise outlive it, leaving the host
        // installed on a destroyed object.
        commonioHost_.Release();
        // Freed after the windows are gone, since they work on this list.
        PriceAlertFree();
        installed_.Clear();
        SetRegUser("");
        PriceStoreTest::TearDown();
        ASSERT_EQ(system(("rm -rf " + dir_).c_str()), 0);
    }

    static void SetAllStopped()
    {
        // Clears the flags in the records directly, past the window's own methods. The null test
        // covers a list that was never created or is already freed.
        for (int32_t i = 0; PriceAlertList() && i < PriceAlertList()->Count(); ++i)
            PriceAlertList()->At(i)->Running = 0;
    }
    static TfrmPriceAlert* Open() { return qm::wm::OpenWindow<TfrmPriceAlert>(); }
    // The dialog answered as the user would: entries typed, then Add.
    static std::function<int(Form&)> Enter(const TypedAlert& typed)
    {
        // Captures a copy because callers pass a temporary that is gone before the dialog runs the
        // closure.
        return [typed](Form& form) {
            auto& dialog = static_cast<TfrmPriceAlertSetting&>(form);
            dialog.txtProdCode->setText(QString::fromStdString(typed.code));
            // setText sends neither textEdited nor editingFinished, so the code is applied by
            // hand, before the side and the levels are filled in.
            dialog.ApplyProductCode();
            dialog.rbnSide[size_t(typed.side)]->click();
            dialog.txtUpLevel->setText(QString::fromStdString(typed.up));
            // Emptied because the dialog may still hold a level from an earlier use; an empty
            // level shows as 0 in the grid.
            dialog.txtDownLevel->clear();
            dialog.cboAction->setCurrentIndex(typed.action);
            // Choosing the action from code does not send the signal of a user's choice, so the
            // dependent controls are refreshed explicitly.
            dialog.UpdateOrderControls();
            dialog.chkStopStatus->setChecked(typed.autoStart);
            dialog.btnAdd->click();
            // Stays 0 when Add was refused and the dialog remains open, which the full list test
            // relies on.
            return dialog.ModalResult();
        };
    }
    // Texts of a grid row from left to right. Row 0 is the header, so the first alert is row 1; in
    // the result, index 0 is the alert's number, 5 its price and 9 its state.
    static std::vector<std::string> Row(qm::gui::Grid* grid, int row)
    {
        std::vector<std::string> cells;
        for (int col = 0; col < grid->ColCount(); ++col)
            cells.push_back(grid->Cell(col, row).toStdString());
        return cells;
    }

    qm::Installation installed_;
    qm::SeamToken commonioHost_;
    std::string dir_;
    // Must stay above io_, which is built from it: members are initialised in the order of their
    // declaration.
    std::vector<std::string> said_;
    qm::test::RecordingIo io_{said_, qm::test::RecordingIo::kBoxes};
    QMdiArea area_;
    TProduct* hsi_ = nullptr;
};

TEST_F(PriceAlertWindowTest, AnAlertAddedRunsHitsAndMovesToTheLowerGrid)
{
    TfrmPriceAlert* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Caption().toStdString(), "Price Alert");
    EXPECT_EQ(window->tblPriceAlert->RowCount(), 2) << "the header and one empty row";
    for (const qm::gui::Grid* grid : {window->tblPriceAlert, window->tblPriceAlerted}) {
        const QPalette colors = grid->palette();
        EXPECT_NE(colors.color(QPalette::Highlight), colors.color(QPalette::HighlightedText))
            << "the selected alert can be read";
    }
    {
        DialogAnswers answers;
        answers.modalForm = Enter({"HSIZ6", kAlertSideLast, "20100"});
        qm::gui::ScopedDialogAnswers scope(answers);
        window->mnuAddClick();
    }
    hsi_->TradePrice[0] = 20000; // the new subscription waits for its first price
    window->ReloadGrids();
    EXPECT_EQ(Row(window->tblPriceAlert, 1),
              (std::vector<std::string>{"1", "HSIZ6", "20100", "0", "Last", "20000", "", "Popup Message", "",
                                        "Running"}));
    EXPECT_FALSE(window->Close()) << "an alert runs";
    EXPECT_EQ(said_, std::vector<std::string>{GetLangText(txt::StopAllPriceAlertFirst)});

    // The price now equals the upper level of 20100 exactly, so this also fixes that reaching the
    // level is a hit; it need not be passed.
    hsi_->TradePrice[0] = 20100;
    PriceAlertPoll();
    // RowCount is 2 for no alerts as well as for one, because an empty list keeps a blank row. The
    // empty first cell is what shows that the alert has left.
    EXPECT_EQ(window->tblPriceAlert->RowCount(), 2);
    EXPECT_EQ(window->tblPriceAlert->Cell(0, 1).toStdString(), "");
    EXPECT_EQ(Row(window->tblPriceAlerted, 1)[5], "20100");
    EXPECT_TRUE(window->Close()) << "the triggered alert runs no more";
}

// Follows one alert through its whole life: numbered 2, left alone when number 1 is removed,
// stopped by the change dialog, started again, saved as the program ends, and shown stopped as
// number 1 by the next window.
TEST_F(PriceAlertWindowTest, ChangeStopsARunningAlertAndReopeningShowsTheAlertsStoppedAndRenumbered)
{
    TfrmPriceAlert* window = Open();
    ASSERT_NE(window, nullptr);
    {
        DialogAnswers answers;
        answers.modalForm = Enter({"HSIZ6", kAlertSideLast, "20100"});
        qm::gui::ScopedDialogAnswers scope(answers);
        window->mnuAddClick();
        // Differs from the first alert in side, level and start, so the rows below show which of
        // the two survived.
        answers.modalForm = Enter({"HSIZ6", kAlertSideAsk, "20300", kAlertActionPopup, false});
        qm::gui::ScopedDialogAnswers second(answers);
        window->mnuAddClick();
    }
    ASSERT_EQ(PriceAlertList()->Count(), 2);
    // The argument is the alert's number, not its index: number 1 goes, and the survivor at index
    // 0 keeps its number 2 while the window is open.
    RemovePriceAlert(*PriceAlertList(), 1);
    window->ReloadGrids();
    ASSERT_EQ(Row(window->tblPriceAlert, 1)[0], "2");
    window->SetSelectedRunning(1);
    // Starts at a value the flag never has, so the check below also fails if the dialog was not
    // shown at all.
    int runningUnderDialog = -1;
    {
        DialogAnswers answers;
        answers.modalForm = [&](Form& form) {
            auto& dialog = static_cast<TfrmPriceAlertSetting&>(form);
            runningUnderDialog = PriceAlertList()->At(0)->Running;
            EXPECT_FALSE(dialog.txtProdCode->isEnabled());
            EXPECT_EQ(dialog.txtUpLevel->text().toStdString(), "20300");
            EXPECT_TRUE(dialog.rbnSide[kAlertSideAsk]->isChecked());
            EXPECT_EQ(dialog.btnAdd->text().toStdString(), "Change");
            EXPECT_EQ(dialog.focusWidget(), dialog.txtUpLevel) << "the code of a change is fixed";
            return int(qm::gui::mrCancel);
        };
        qm::gui::ScopedDialogAnswers scope(answers);
        window->ChangeRow(1);
    }
    EXPECT_EQ(runningUnderDialog, 0) << "an alert is never changed while it runs";
    EXPECT_EQ(Row(window->tblPriceAlert, 1)[9], "Stop") << "cancelling leaves it stopped";

    window->SetAllRunning(1);
    EXPECT_FALSE(window->Close());
    // Drops the box raised by the refused Close, so that the emptiness checked below speaks for
    // the next Close alone.
    said_.clear();
    MainFormClosing = 1; // the program ends on a stop request
    // The result is kept and checked after the flag is back at 0. Asserting on Close directly
    // could leave the test early with the program still marked as closing.
    const bool closedAtTheEnd = window->Close();
    MainFormClosing = 0;
    ASSERT_TRUE(closedAtTheEnd);
    EXPECT_TRUE(said_.empty()) << "no box holds the end up";
    // Delivers the window's pending deletion, so the list is checked after the window is really
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(PriceAlertList()->Count(), 0) << "the alerts live only with their window";

    window = Open();
    ASSERT_NE(window, nullptr);
    // The alert returns as number 1 and stopped, though it was number 2 and running when the
    // window closed. The price is 0 because the new subscription has had no price yet.
    EXPECT_EQ(Row(window->tblPriceAlert, 1), (std::vector<std::string>{"1", "HSIZ6", "20300", "0", "Ask", "0",
                                                                       "", "Popup Message", "", "Stop"}));
}

TEST_F(PriceAlertWindowTest, TheDialogKeepsItsLinkedOrderBoxesInARunAndRefusesAFullList)
{
    TfrmPriceAlert* window = Open();
    ASSERT_NE(window, nullptr);
    // The dialog is one shared object, so the callbacks below use this reference, and what one
    // show leaves in it can reach the next.
    TfrmPriceAlertSetting& dialog = PriceAlertSettingDialog();
    std::vector<std::string> actions;
    std::vector<std::string> boxes;
    DialogAnswers answers;
    answers.messageBox = [&](const qm::gui::MessageBoxRequest& request) {
        boxes.push_back(request.text.toStdString());
        return int(qm::gui::mrOk);
    };
    answers.modalForm = [&](Form&) {
        for (int i = 0; i < dialog.cboAction->count(); ++i)
            actions.push_back(dialog.cboAction->itemText(i).toStdString());
        // A bare number is taken as a stock code: 5 is padded to four digits and given its suffix,
        // making 0005.HK.
        dialog.txtProdCode->setText("5");
        dialog.ApplyProductCode();
        EXPECT_EQ(dialog.txtProdCode->text().toStdString(), "0005.HK");
        EXPECT_EQ(dialog.HeldCode(), "0005.HK");
        // Leaves the focus on Cancel on purpose, so that the next show has to move it back to the
        // code edit.
        dialog.btnCancel->setFocus();
        return int(qm::gui::mrCancel);
    };
    qm::gui::ScopedDialogAnswers scope(answers);
    window->mnuAddClick();
    EXPECT_EQ(actions, std::vector<std::string>{"Popup Message"}) << "without the right to activate orders";

    // Granted between two shows of the same dialog, so the list of actions has to be built anew at
    // each show.
    SetRight(Right::AlertOrderActivation, true);
    answers.modalForm = [&](Form&) {
        EXPECT_EQ(dialog.focusWidget(), dialog.txtProdCode) << "not the button that closed it last";
        dialog.cboAction->setCurrentIndex(kAlertActionActivate);
        dialog.UpdateOrderControls();
        EXPECT_TRUE(dialog.cbxOrder[0]->isChecked());
        dialog.cbxOrder[0]->click();
        EXPECT_TRUE(dialog.cbxOrder[0]->isChecked()) << "the first place is always taken";
        // The boxes form a chain: a place can be ticked once the one before it is. With the first
        // ticked, the second is open and the third still closed.
        EXPECT_TRUE(dialog.cbxOrder[1]->isEnabled());
        EXPECT_FALSE(dialog.cbxOrder[2]->isEnabled());
        dialog.cbxOrder[1]->click();
        dialog.cbxOrder[2]->click();
        EXPECT_TRUE(dialog.txtLinkedOrder[2]->isEnabled());
        // Unticks the second place while the third is ticked; leaving the third alone would make a
        // gap in the chain.
        dialog.cbxOrder[1]->click();
        EXPECT_FALSE(dialog.cbxOrder[2]->isChecked()) << "unticking the second unticks the rest";
        EXPECT_FALSE(dialog.cbxOrder[2]->isEnabled());
        return int(qm::gui::mrCancel);
    };
    qm::gui::ScopedDialogAnswers chain(answers);
    window->mnuAddClick();
    SetRight(Right::AlertOrderActivation, false);

    // An entry of -1 marks a place without a linked order.
    const int32_t none[kAlertLinkedOrders] = {-1, -1, -1, -1, -1};
    for (int i = 0; i < kPriceAlertCapacity; ++i)
        ASSERT_EQ(AddPriceAlert(-1, "HSIZ6", 20100, 0, 0, 0, none, 0, 1, 0), 0);
    bool stayedOpen = false;
    answers.modalForm = [&](Form& form) {
        const int result = Enter({"HSIZ6", kAlertSideLast, "20200"})(form);
        // A result of 0 means that Add did not end the dialog. The callback then returns mrCancel
        // itself, or the modal show would have no answer.
        stayedOpen = result == 0;
        return int(qm::gui::mrCancel);
    };
    qm::gui::ScopedDialogAnswers full(answers);
    boxes.clear();
    window->mnuAddClick();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(boxes, std::vector<std::string>{GetLangText(txt::PriceAlertListFull)});
    EXPECT_EQ(PriceAlertList()->Count(), kPriceAlertCapacity);
}

TEST_F(PriceAlertWindowTest, AddPriceAlertFromAPriceListWorksOnlyWhileTheWindowIsOpen)
{
    int opened = 0;
    DialogAnswers answers;
    answers.modalForm = [&](Form& form) {
        ++opened;
        EXPECT_EQ(static_cast<TfrmPriceAlertSetting&>(form).txtProdCode->text().toStdString(), "HSIZ6");
        return int(qm::gui::mrCancel);
    };
    qm::gui::ScopedDialogAnswers scope(answers);
    // With no alert window open, the call must neither show the dialog nor open a window for it.
    OpenPriceAlertSettingFor("HSIZ6");
    EXPECT_EQ(opened, 0);
    ASSERT_NE(Open(), nullptr);
    OpenPriceAlertSettingFor("HSIZ6");
    EXPECT_EQ(opened, 1);
    (void)link_.Take();
    // The link's earlier traffic was taken just before, so a subscription still held by the dialog
    // would appear here as a new request.
    SendPriceRequests();
    EXPECT_TRUE(link_.Take().empty()) << "the cancelled dialog gave its subscription back";
}

} // namespace
