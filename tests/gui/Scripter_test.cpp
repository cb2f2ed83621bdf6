// The strategy script window as the program installs it, against the
// loopback broker: Test > Strategy Program > Strategy Editor asks a name and
// shows the template, a compile error puts the caret at its place, a
// started script sends its one order to the broker from the window's poll,
// a paused debugger keeps the script from running again and ends cleanly
// when the window closes, and a strategy's window minimises on close and
// restarts its run timer from its risk settings.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>

#include "base/registry/Reginifile.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Loginstate.h"
#include "platform/basic/Scriptdebugger.h"
#include "platform/basic/Scripteditor.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Registry.h"
#include "services/Weblinks.h"
#include "shell/Mainloop.h"
#include "shell/ui/Autoforms.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Install.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"
#include "strategy/Install.h"
#include "strategy/Scriptercommonddata.h"
#include "strategy/ui/Addstrategybox.h"
#include "strategy/ui/Install.h"
#include "strategy/ui/Riskmanagerbox.h"
#include "strategy/ui/Scripterbox.h"
#include "tests/gui/Ordersim.h"

namespace {

using namespace qm::gui;

// The template as the editor holds it (its line ends are its own).
constexpr const char* kScriptTemplateText =
    "Sub Init\n\nEnd Sub\n\nSub Main\n\nEnd Sub\n\nSub Uninit\n\nEnd Sub";

// Logged in on the broker's ACC1 with the strategies' right, the windows
// installed as the program installs them; the name dialog answers `name`,
// the risk dialog is filled by `fillRisk`, message boxes are noted.
class ScripterWindow : public qm::test::OrderSimTest {
  protected:
    // Collects what the three install calls in SetUp put in place; TearDown hands it to
    // RestoreMainLoopSteps, so it has to live as long as the fixture.
    qm::Installation installed_;
    void SetUp() override
    {
        OrderSimTest::SetUp();
        qm::testing::ClearMainLoopSteps();
        SetRight(Right::Strategies, true);
        UserLoginStatus = UserStatus::LoggedIn;
        // The answers are in place before the main window is created, so no dialog waits for a
        // user. The lambdas read boxes, name and fillRisk through this at the moment a dialog
        // opens, which lets a test change name between two openings.
        answers_ = std::make_unique<ScopedDialogAnswers>(DialogAnswers{
            .messageBox =
                [this](const MessageBoxRequest& r) {
                    // Noted as caption, colon, text, for example "Warning: Please Log in the
                    // account!", so one comparison covers both parts and the order of the boxes.
                    boxes.push_back(r.caption.toStdString() + ": " + r.text.toStdString());
                    return int(mrOk);
                },
            .modalForm =
                [this](Form& form) {
                    if (auto* ask = qobject_cast<TfrmAddStrategy*>(&form)) {
                        ask->txtRef->setText(QString::fromStdString(name));
                        // An empty name stands for a user who cancels the question; any other name
                        // is typed in and confirmed.
                        return int(name.empty() ? mrCancel : mrOk);
                    }
                    // Without a fillRisk the risk dialog falls through to the general answer
                    // below, mrYes.
                    if (auto* risk = qobject_cast<TfrmRiskManager*>(&form); risk && fillRisk)
                        return fillRisk(*risk);
                    return int(mrYes); // the exit question of the main window
                },
        });
        auto* main = new TfrmMain;
        CreateAutoForms(main);
        InstallStrategy(installed_);
        InstallShellUi(installed_);
        InstallStrategyUi(installed_);
        main->Show();
        ASSERT_EQ(ScripterCommonDataInit(), 0);
        // Adds the windows' data poll to the fixture's polling; a started script gets its turns
        // from there while a test waits on the broker.
        afterPoll_ = [] { PollWindowsDataChg(); };
    }
    void TearDown() override
    {
        // Cleared first, so that no later poll reaches windows that are being closed.
        afterPoll_ = nullptr;
        // SetUp can stop at a failed assertion before there is a main window, so the pointer is
        // tested.
        if (frmMain)
            frmMain->Close();
        // Closing need not destroy the window at once. The wait lets its events run until frmMain
        // is null, for at most 5 seconds.
        EXPECT_TRUE(QTest::qWaitFor([] { return !frmMain; }, 5000));
        // Windows whose deletion is still queued go here, before ScripterCommonDataFree releases
        // the strategy data. The dialog answers stay until after the close, because the main
        // window asks its exit question through them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ScripterCommonDataFree();
        answers_.reset();
        UserLoginStatus = UserStatus::Idle;
        qm::testing::RestoreMainLoopSteps(installed_);
        OrderSimTest::TearDown();
    }

    // The editor from the menu, once its name question was answered.
    TfrmScripter* OpenFromMenu()
    {
        frmMain->MenuItem("mnuShowScripter")->trigger();
        // The window can be deleted while the events below run, as happens when the name is empty.
        // The QPointer then turns null and the caller gets nullptr instead of a dangling pointer.
        QPointer<TfrmScripter> window = qm::wm::LatestWindow<TfrmScripter>();
        QCoreApplication::processEvents();
        // Sent explicitly because processEvents can leave a deleteLater pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.data();
    }
    static std::string FirstLine(TfrmScripter& window)
    {
        // An empty list gives an empty string, since item(0) would be null there.
        return window.lbxError->count() ? window.lbxError->item(0)->text().toStdString() : std::string();
    }
    static int OrdersWithRef(const char* ref)
    {
        int count = 0;
        // Compares only the first strlen(ref) characters, so Ref needs no terminator, but a longer
        // reference with the same beginning counts too. With no order list the count is 0.
        for (int32_t i = 0; ClientAcc.AccOrderList && i < ClientAcc.AccOrderList->Count(); ++i)
            count += std::string(ClientAcc.AccOrderList->At(i)->Ref, std::strlen(ref)) == ref;
        return count;
    }

    // Reset in TearDown, before the members its lambdas read through this are destroyed.
    std::unique_ptr<ScopedDialogAnswers> answers_;
    std::vector<std::string> boxes;
    std::string name = "Demo";
    // Its return value becomes the risk dialog's modal result. Left empty, it does not touch the
    // dialog.
    std::function<int(TfrmRiskManager&)> fillRisk;
};

TEST_F(ScripterWindow, TheMenuAsksANameAndShowsTheTemplate)
{
    TfrmScripter* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Caption().toStdString(), "Strategy Editor-[Demo]");
    EXPECT_EQ(window->mmoSource->Text(),
              "Sub Init\n\nEnd Sub\n\nSub Main\n\nEnd Sub\n\nSub Uninit\n\nEnd Sub");
    EXPECT_TRUE(window->txtRunTimer->isVisible());
    EXPECT_EQ(window->btnStart->text().toStdString(), "Run");

    name.clear();
    EXPECT_EQ(OpenFromMenu(), nullptr) << "an empty name closes the window";
    // Only the editor of the first opening is left, so the cancelled one has really gone from the
    // main window.
    EXPECT_EQ(MdiChildCount(), 1);
}

TEST_F(ScripterWindow, ACompileErrorIsListedWithTheCaretAtItsPlace)
{
    TfrmScripter* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    window->mmoSource->SetText("Sub Main\n  x = = 1\nEnd Sub\n");
    window->btnCompile->click();
    EXPECT_EQ(FirstLine(*window).rfind("Compile Error: ", 0), 0u) << FirstLine(*window);
    // In "  x = = 1" the two blanks are columns 1 and 2, x is 3, the first equals sign 5 and the
    // second 7, so the error points at the second sign, counting from 1.
    EXPECT_NE(FirstLine(*window).find("at row 2, column 7"), std::string::npos) << FirstLine(*window);
    const QTextCursor caret = window->mmoSource->textCursor();
    // Qt counts blocks and positions from 0 and the message counts from 1, hence the added 1 on
    // both.
    EXPECT_EQ(caret.blockNumber() + 1, 2);
    EXPECT_EQ(caret.positionInBlock() + 1, 7);
}

TEST_F(ScripterWindow, AStartedScriptSendsItsOneOrderAndStopRunsUninit)
{
    TfrmScripter* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    // The variable sent is declared outside the subroutines, so it keeps its value between runs of
    // Main. The first run finds it equal to 0 and places the order, and later runs skip the
    // branch.
    window->mmoSource->SetText("Dim sent\n"
                               "Sub Init\nEnd Sub\n"
                               "Sub Main\n"
                               "  If sent = 0 Then\n"
                               "    sent = 1\n"
                               "    r = PlaceOrder(\"HSIF6\", \"B\", 20140, 1, \"SCRIPTER\", False)\n"
                               "  End If\n"
                               "End Sub\n"
                               "Sub Uninit\n  ShowDataByNo 1, \"Bye\", 1, 0\nEnd Sub\n");
    window->txtRunTimer->setText(QStringLiteral("100"));
    window->btnStart->click();
    ASSERT_TRUE(window->Running()) << FirstLine(*window);
    EXPECT_FALSE(window->btnCompile->isEnabled());
    ASSERT_TRUE(PollUntil([] { return OrdersWithRef("SCRIPTER") == 1; }))
        << "the broker never listed the order";
    // Main keeps running on its timer without a second order.
    for (int i = 0; i < 5; ++i) {
        // Five rounds of 100 ms give Main about half a second of further turns, in which a
        // repeated order would reach the list.
        QTest::qWait(100);
        Poll();
    }
    EXPECT_EQ(OrdersWithRef("SCRIPTER"), 1);

    window->btnStop->click();
    EXPECT_FALSE(window->Running());
    EXPECT_TRUE(window->btnCompile->isEnabled());
    EXPECT_NE(FirstLine(*window).find(": Strategy stops."), std::string::npos) << FirstLine(*window);
}

TEST_F(ScripterWindow, StartWithoutAnAccountWarns)
{
    TfrmScripter* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    // The status is put back straight after the click, before any check, so the rest of the test
    // and TearDown see the real login state.
    const AccStatus saved = AccLoginStatus;
    AccLoginStatus = AccStatus::Released;
    window->btnStart->click();
    AccLoginStatus = saved;
    EXPECT_FALSE(window->Running());
    // Comparing the whole vector also proves that no second box followed the warning.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Warning: Please Log in the account!"}));
}

TEST_F(ScripterWindow, APausedDebuggerRefusesReentryAndClosingEndsTheRun)
{
    // Held by QPointer because the window is deleted during the test, and the last check asks
    // whether that happened.
    QPointer<TfrmScripter> window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    window->mmoSource->SetText("Sub Main\n  ShowDataByNo 1, \"Main\", 1, 0\nEnd Sub\nx = 1\nCall Main\n");
    std::vector<std::string> seen;
    QTimer whilePaused;
    // The click on Debug returns only when the run has ended, so everything done during the pause
    // has to come from this timer, which fires in the event loop running meanwhile. It is
    // therefore started before the click.
    QObject::connect(&whilePaused, &QTimer::timeout, [&] {
        if (!window || !window->ScripterDebugger->Paused())
            return;
        // Stopped before the steps below, because a further timeout while they run would enter
        // this code again and add to seen twice.
        whilePaused.stop();
        // Rows 1 to 3 only define Main, so the first statement to execute is "x = 1" on row 4, and
        // the debugger pauses there.
        seen.push_back("paused at " + std::to_string(window->mmoSource->CurrentRow()));
        PollWindowsDataChg();          // the links and windows keep polling
        window->RunSubroutine("Main"); // a value button
        // The message follows ten characters of prefix in the list; cutting them leaves text that
        // can be compared exactly.
        seen.push_back(FirstLine(*window).substr(10));
        window->Close();
    });
    whilePaused.start(0);
    window->btnDebug->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "paused at 4", "Subroutine (Main) Error, The script is paused in the debugger"}));
    EXPECT_TRUE(window.isNull()) << "the window closes once the run has ended";
}

TEST_F(ScripterWindow, TheDesktopRestoresTheScriptWithoutAskingItsName)
{
    TfrmScripter* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    window->mmoSource->SetText("Sub Main\n  x = 1\nEnd Sub\n");
    window->txtRunTimer->setText(QStringLiteral("250"));
    TRegIniFile ini("ScripterDesktopTest");
    qm::wm::SaveDesktopEvent save{&ini, "Form1"};
    // The window answers the save event by writing its script, name and timer under the section
    // "Form1"; the load event further down reads the same section.
    ASSERT_TRUE(qm::wm::Deliver(*window, save));
    window->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // If the name were asked again, the fixture would answer with this text and the caption would
    // show it instead of Demo.
    name = "never asked";
    auto* restored = static_cast<TfrmScripter*>(qm::wm::OpenWindow("TfrmScripter"));
    ASSERT_NE(restored, nullptr);
    qm::wm::LoadDesktopEvent load{&ini, "Form1"};
    ASSERT_TRUE(qm::wm::Deliver(*restored, load));
    // The menu path answers its name question by the time events have been processed, so they are
    // processed here too before the caption is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(restored->Caption().toStdString(), "Strategy Editor-[Demo]");
    EXPECT_EQ(restored->mmoSource->Text(), "Sub Main\n  x = 1\nEnd Sub\n");
    EXPECT_EQ(restored->txtRunTimer->text().toStdString(), "250");
    EXPECT_EQ(ini.ReadString("Form1", "SingleModeTimer", ""), "250");
}

TEST_F(ScripterWindow, TheHelpPaneInsertsOnlyWhatItsOwnPagesSend)
{
    TfrmScripter* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    const std::string savedLink = WebCategoryLinks[kWebHelpLink];
    const int width = window->Width();
    window->btnHelp->click();
    EXPECT_FALSE(window->btnHelp->isChecked()) << "no help address: no pane";
    EXPECT_EQ(window->webHelp, nullptr);

    // The page does not have to load: the test calls webHelpTitleChange itself with the titles a
    // page would send.
    WebCategoryLinks[kWebHelpLink] = "http://127.0.0.1:9/scripthelp.php";
    window->btnHelp->click();
    ASSERT_NE(window->webHelp, nullptr);
    EXPECT_EQ(window->Width(), width + 250);
    // Row 6 is the blank line inside Sub Main of the template, so the inserted call lands in that
    // body.
    window->mmoSource->MoveCaret(6, 1);
    // Only the first of these three calls changes the text. It comes from the help link's host and
    // port, though from another page; the second comes from another host, and the third has
    // nothing after the prefix.
    window->webHelpTitleChange("SCRIPTERPAGE:OpenLong 0, 1", "http://127.0.0.1:9/functions.php");
    window->webHelpTitleChange("SCRIPTERPAGE:DeleteAllOrder", "http://127.0.0.2:9/functions.php");
    window->webHelpTitleChange("SCRIPTERPAGE:", "http://127.0.0.1:9/functions.php");
    EXPECT_EQ(window->mmoSource->Text(),
              "Sub Init\n\nEnd Sub\n\nSub Main\nOpenLong 0, 1\nEnd Sub\n\nSub Uninit\n\nEnd Sub");
    EXPECT_EQ(window->mmoSource->textCursor().selectedText().toStdString(), "OpenLong 0, 1");
    EXPECT_EQ(FirstLine(*window), "") << "nothing was compiled or run";
    // A single undo brings the template back, so the insertion is one step in the editor's
    // history.
    window->mmoSource->undo();
    EXPECT_EQ(window->mmoSource->Text(), kScriptTemplateText);

    window->btnHelp->click();
    EXPECT_EQ(window->Width(), width);
    // The link table is global and outlives the test, so the earlier address is put back.
    WebCategoryLinks[kWebHelpLink] = savedLink;
}

TEST_F(ScripterWindow, AStrategyWindowMinimisesOnCloseAndItsTimerFollowsTheRiskDialog)
{
    TStrategyNode node{};
    node.StrategyNo = 4;
    ASSERT_EQ(StrategyList->AddRecord(node), 0);
    auto* window = new TfrmScripter(nullptr, 4);
    window->ProdCode = "HSIF6";
    window->SetUp();
    window->Show();
    // In a strategy's window the timer field is hidden, unlike in the menu's editor, and the
    // interval comes from the risk dialog.
    EXPECT_FALSE(window->txtRunTimer->isVisible());

    // A new strategy's dialog stays open until its settings pass.
    std::vector<std::string> refusals;
    fillRisk = [&](TfrmRiskManager& risk) {
        // Cancel does not end the dialog, which goes on to take the settings below. It raises no
        // box either, as refusals holds a single entry.
        risk.btnCancel->click();
        // Equal sizes are refused: with 5 and 5 the maximum is not larger than the minimum.
        risk.txtTradeSizeMax->setText(QStringLiteral("5"));
        risk.txtTradeSizeMin->setText(QStringLiteral("5"));
        risk.btnConfirm->click();
        refusals = boxes;
        // A maximum of 0 passes although the minimum is still 5, so zero is not held to the
        // comparison.
        risk.txtTradeSizeMax->setText(QStringLiteral("0"));
        risk.cbxRunType->setCurrentIndex(kRunTimer);
        risk.txtRunInterval->setText(QStringLiteral("3"));
        risk.btnConfirm->click();
        return risk.ModalResult();
    };
    {
        TfrmRiskManager dialog(window);
        EXPECT_EQ(dialog.Execute(*window, false), int(mrOk));
    }
    EXPECT_EQ(refusals, (std::vector<std::string>{
                            "Error: The max per trade size should be larger than min per trade size!"}));
    ASSERT_NE(FindScriptOrder(4), nullptr);
    EXPECT_EQ(window->Runner().RunIntervalType(), kRunTimer);
    EXPECT_EQ(window->Runner().RunTimeInterval(), 3);

    window->Close();
    EXPECT_EQ(window->WindowState(), wsMinimized);
    EXPECT_TRUE(qm::gui::FindMdiChild(TfrmScripter::staticMetaObject) == window);
    // Without this flag Close only minimises the window, as just checked; with it the second Close
    // destroys the window once the deferred delete is sent.
    window->CloseAllowed = true;
    window->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FindScriptOrder(4), nullptr) << "the strategy's record goes with its window";
}

} // namespace
