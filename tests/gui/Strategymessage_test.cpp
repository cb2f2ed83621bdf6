// The "Strategy Message" window as the program installs it, against the
// loopback broker: Test > Strategy Program > Strategy Message opens it for a
// logged-in user with the strategies' right (one window, restored), its cells
// edit through the input box, and a script run with the real script
// functions publishes its values there and sends its order to the broker.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <string>

#include "core/Commonio.h"
#include "core/Rights.h"
#include "links/Loginstate.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Registry.h"
#include "shell/Mainloop.h"
#include "shell/ui/Autoforms.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Install.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"
#include "strategy/Install.h"
#include "strategy/Scriptapi.h"
#include "strategy/ui/Install.h"
#include "strategy/ui/Scriptlink.h"
#include "strategy/ui/Vqmessagebox.h"
#include "tests/gui/Ordersim.h"

namespace {

using namespace qm::gui;

// Logged in on the broker's ACC1 with the strategies' right, the main window
// and the strategy windows installed as the program installs them, the
// input box answered by `typed`.
class StrategyMessageWindow : public qm::test::OrderSimTest {
  protected:
    qm::Installation installed_;
    void SetUp() override
    {
        // The base fixture has to run first: its links and lists are what the steps cleared next
        // would otherwise make again.
        OrderSimTest::SetUp();
        // The fixture made the links and lists the program's own steps would make.
        qm::testing::ClearMainLoopSteps();
        SetRight(Right::Strategies, true);
        UserLoginStatus = UserStatus::LoggedIn;
        answers_ = std::make_unique<ScopedDialogAnswers>(DialogAnswers{
            .messageBox = [](const MessageBoxRequest&) { return int(mrOk); },
            .input =
                [this](InputRequest& request) {
                    // Caption, prompt and the proposed value are joined with bars, so a test can
                    // compare a whole request as one string.
                    prompts.push_back(request.caption.toStdString() + "|" + request.prompt.toStdString() +
                                      "|" + request.value.toStdString());
                    // Read at the moment of the request, so a test can change `typed` between two
                    // edits.
                    request.value = QString::fromStdString(typed);
                    return true;
                },
            .modalForm = [](Form&) { return int(mrYes); },
        });
        // No pointer is kept here. The tests reach the window through frmMain, and TearDown takes
        // a null frmMain as the sign that it is gone.
        auto* main = new TfrmMain;
        CreateAutoForms(main);
        InstallStrategy(installed_);
        InstallShellUi(installed_);
        InstallStrategyUi(installed_);
        main->Show();
    }
    void TearDown() override
    {
        if (frmMain)
            frmMain->Close();
        // Closing finishes through the event loop, so this keeps it running for up to five seconds
        // until the main window has gone.
        EXPECT_TRUE(QTest::qWaitFor([] { return !frmMain; }, 5000));
        // Objects queued with deleteLater are destroyed now, while the dialog answers and the base
        // fixture's state still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        answers_.reset();
        UserLoginStatus = UserStatus::Idle;
        qm::testing::RestoreMainLoopSteps(installed_);
        OrderSimTest::TearDown();
    }

    // Returns the newest message window, or null if there is none, which is how the test without
    // the right sees that nothing opened.
    static TfrmMsgBox* OpenFromMenu()
    {
        frmMain->MenuItem("mnuStrategyMessage")->trigger();
        return qm::wm::LatestWindow<TfrmMsgBox>();
    }
    // Takes the column first, like OnDblClickCell, while the model's index takes the row first;
    // the two are swapped here. Row 0 holds the headings.
    static std::string Shown(TfrmMsgBox& window, int col, int row)
    {
        QAbstractItemModel* model = window.tblMsgBox->Model();
        return model->data(model->index(row, col)).toString().toStdString();
    }

    std::unique_ptr<ScopedDialogAnswers> answers_;
    std::vector<std::string> prompts;
    std::string typed;
};

TEST_F(StrategyMessageWindow, OpensOnceFromTheTestMenuForTheStrategiesRight)
{
    SetRight(Right::Strategies, false);
    EXPECT_EQ(OpenFromMenu(), nullptr);
    SetRight(Right::Strategies, true);
    TfrmMsgBox* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Caption().toStdString(), "Strategy Message");
    EXPECT_EQ(Shown(*window, 0, 0), "No.");
    EXPECT_EQ(Shown(*window, 0, 20), "20");
    // The second trigger has to give back the same pointer, and the child count of 1 shows that no
    // further window was made behind it.
    EXPECT_EQ(OpenFromMenu(), window);
    EXPECT_EQ(MdiChildCount(), 1);
}

TEST_F(StrategyMessageWindow, CellsEditThroughTheInputBox)
{
    TfrmMsgBox* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    typed = "Target";
    window->tblMsgBox->OnDblClickCell(1, 2);
    typed = "20100.5";
    window->tblMsgBox->OnDblClickCell(2, 2);
    // Column 0 holds the row numbers and can't be edited. `typed` is still set, so a request here
    // would show up as a third entry in `prompts`.
    window->tblMsgBox->OnDblClickCell(0, 2);
    EXPECT_EQ(prompts, (std::vector<std::string>{"Input|Please input the label:|",
                                                 "Input|Please input the data(digital only):|"}));
    EXPECT_EQ(Shown(*window, 1, 2), "Target");
    EXPECT_EQ(Shown(*window, 2, 2), "20100.5");
    // The edited number also reaches the values shared with the scripts, under the number of its
    // row.
    EXPECT_EQ(GetScriptValue(2), 20100.5);
}

TEST_F(StrategyMessageWindow, AScriptPublishesItsValueAndSendsItsOrder)
{
    TfrmMsgBox* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    // Declared before the engine, so the link is destroyed after the engine it is registered with.
    TProgramScriptLink link;
    qm::basic::Engine engine;
    RegisterScriptApi(engine, link, {});
    // Row 3 gets the last price, row 4 the result of PlaceOrder, where 0 is expected, and row 5
    // the label and value of row 3 read back through the script functions, giving \"Last 20150\".
    engine.SetSource("ShowDataByNo 3, \"Last\", GetProductPrice(\"HSIF6\", \"L1\"), 1\n"
                     "result = PlaceOrder(\"HSIF6\", \"B\", 20140, 2, \"SCRIPT1\", False)\n"
                     "ShowDataByNo 4, \"Sent\", result, 1\n"
                     "ShowDataByNo 5, \"Read back\", GetLabelByNo(3, 1) & \" \" & GetDataByNo(3, 1), 1\n");
    ASSERT_TRUE(engine.Compile()) << engine.LastError().message;
    ASSERT_TRUE(engine.ExecuteMain()) << engine.LastError().message;

    // The cells are checked only after this poll, which brings the values published by the script
    // into the window.
    PollWindowsDataChg();
    EXPECT_EQ(Shown(*window, 1, 3), "Last");
    EXPECT_EQ(Shown(*window, 2, 3), "20150");
    EXPECT_EQ(Shown(*window, 2, 4), "0");
    EXPECT_EQ(Shown(*window, 2, 5), "Last 20150");

    // The order comes back from the broker some time after the script has ended, hence the
    // polling. The list may still be null and is tested on each pass; exactly seven characters of
    // Ref are compared, so anything after SCRIPT1 is ignored.
    ASSERT_TRUE(PollUntil([] {
        for (int32_t i = 0; ClientAcc.AccOrderList && i < ClientAcc.AccOrderList->Count(); ++i)
            if (std::string(ClientAcc.AccOrderList->At(i)->Ref, 7) == "SCRIPT1")
                return true;
        return false;
    })) << "the broker never listed the script's order";
    const TAccOrder* order = ListedOrder(NewestOrderNo());
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->Qty, 2);
    EXPECT_EQ(order->Price, 20140);
    EXPECT_EQ(order->BuySell, 'B');

    window->Close();
    // Close alone leaves the window waiting for its deferred deletion. Forcing that now makes the
    // next check see the state after the window is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(GetScriptValue(3), 0) << "the shared values go with the window";
}

} // namespace
