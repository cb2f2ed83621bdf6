// The price alerts as the program installs them: Tools > Price Alert opens
// the one Price Alert window for a logged-in user with the right, and while
// one of its alerts runs, the main window's close, logout and the system
// switches hold back. Against the loopback broker, an alert linked to an
// inactive order pops up and has the broker activate the order when the
// broker's price command moves the market to its level.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/Folders.h"
#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Updateacc.h"
#include "orders/Orderchange.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "prices/Pricealertdata.h"
#include "prices/ui/Pricealert.h"
#include "prices/ui/Pricealertsetting.h"
#include "session/Switchguard.h"
#include "shell/Mainloop.h"
#include "shell/ui/Autoforms.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Popupmsg.h"
#include "shell/ui/Windowfactory.h"
#include "sim/Simcommand.h"
#include "sim/Simcontrol.h"
#include "tests/app/Programfixture.h"
#include "tests/integration/Simbroker.h"
#include "tests/support/Pollwait.h"

namespace {

TEST(PriceAlertProgram, ToolsPriceAlertOpensTheWindowThatHoldsTheSessionWhileAnAlertRuns)
{
    InstallProgramOnce();
    ASSERT_TRUE(qm::wm::IsWindowClassBuilt("TfrmPriceAlert"));
    ASSERT_EQ(PriceAlertInit(), 0);
    QAction* item = frmMain->MenuItem("mnuPriceAlert");
    ASSERT_NE(item, nullptr);

    UserLoginStatus = UserStatus::LoggedIn;
    SetRight(Right::PriceAlert, true);
    item->trigger();
    auto* window = qm::gui::FindMdiChild<TfrmPriceAlert>();
    ASSERT_NE(window, nullptr);
    item->trigger();
    EXPECT_EQ(qm::gui::MdiChildCount(), 1) << "one window, brought forward";

    std::vector<std::string> boxes;
    qm::gui::ScopedDialogAnswers answers({.messageBox = [&boxes](const qm::gui::MessageBoxRequest& box) {
        boxes.push_back(box.text.toStdString());
        return int(qm::gui::mrOk);
    }});
    const int32_t none[kAlertLinkedOrders] = {-1, -1, -1, -1, -1};
    ASSERT_EQ(AddPriceAlert(-1, "HSIZ6", 20100, 0, 0, 0, none, 0, 1, 1), 0);
    ASSERT_TRUE(MainWindowHooks().priceAlertsActive);
    EXPECT_TRUE(MainWindowHooks().priceAlertsActive());
    ASSERT_TRUE(SessionEndGuard.Installed());
    EXPECT_FALSE(SessionEndGuard->SessionMayEnd());
    EXPECT_FALSE(window->Close());
    EXPECT_EQ(boxes, std::vector<std::string>(3, GetLangText(txt::StopAllPriceAlertFirst)));
    PriceAlertList()->At(0)->Running = 0;
    EXPECT_FALSE(MainWindowHooks().priceAlertsActive());
    EXPECT_TRUE(SessionEndGuard->SessionMayEnd());

    ASSERT_TRUE(window->Close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PriceAlertFree();
    SetRight(Right::PriceAlert, false);
    UserLoginStatus = UserStatus::Idle;
}

// ALERT1 may open the window (104.0) and have alerts activate orders
// (113.4); HSIZ6 stands at 20000 until the broker's price command moves it.
constexpr char kPriceAlertData[] = R"([server]
system_id = ALERTSYS
[user ALERT1]
password = alert1
rights = 0, 0x00000001, 0, 0x00001000, 0, 0
accounts = ACC1
open_account = ACC1
[account ACC1]
currency = HKD
cash = 1000000
[product HSIZ6]
name = Index Future Dec
instrument = HSI
market = FUTX
decimals = 0
type = 1
last_price = 20000
)";

// The program installed and started, ALERT1 logged in with ACC1 accessed
// and the price link up, through the program's main loop.
class PriceAlertsAtTheBroker : public ::testing::Test {
  protected:
    void SetUp() override
    {
        InstallProgramOnce();
        programArea_ = qm::gui::MdiArea();
        area_.resize(1000, 700);
        area_.show();
        qm::gui::SetMdiArea(&area_);
        ASSERT_EQ(broker_.Start("pricealerts", kPriceAlertData), "");
        ASSERT_EQ(broker_.StartPrices(), "");
        // The broker's start reset the session's hooks: the program sets them
        // again, over the first installation's until the test ends.
        InstallFolders(reinstalled_);
        MainLoopInit();
        // Notices the earlier tests of the program left are not this test's.
        if (frmPopupMsg)
            frmPopupMsg->CloseAndClearQueue();
        broker_.RequestLogin("ALERT1", "alert1");
        ASSERT_TRUE(PollUntil([] {
            return UserLoginStatus == UserStatus::LoggedIn && AccLoginStatus == AccStatus::Accessed &&
                   ClientAcc.AccOrderList && LinkLoginStatus[kLinkPrice] == LinkStatus::LoggedIn &&
                   PriceList && PriceList->FindRecord("HSIZ6");
        })) << int(UserLoginStatus)
            << " " << int(AccLoginStatus) << " " << int(LinkLoginStatus[kLinkPrice]);
    }
    void TearDown() override
    {
        if (frmPopupMsg)
            frmPopupMsg->CloseAndClearQueue();
        for (int32_t i = 0; PriceAlertList() && i < PriceAlertList()->Count(); ++i)
            PriceAlertList()->At(i)->Running = 0;
        while (qm::gui::Form* window = qm::gui::FindMdiChild<TfrmPriceAlert>()) {
            window->Close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        qm::gui::SetMdiArea(programArea_);
        MainLoopFree();
    }
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done,
            [this] {
                MainLoopPoll();
                MainLoopReqPoll();
                broker_.Poll();
                QCoreApplication::processEvents();
            },
            30);
    }
    // The broker's status of ACC1's order; 0 when it has none of that number.
    uint8_t BrokerStatus(int32_t orderNo)
    {
        if (const qm::sim::SimBook* book = broker_.Trade().Logic().Accounts().Book("ACC1"))
            if (const auto found = book->orders.find(orderNo); found != book->orders.end())
                return found->second.status;
        return 0;
    }
    // The terminal's only order of ACC1 once the broker has answered it.
    static const TAccOrder* OnlyOrder()
    {
        return ClientAcc.AccOrderList && ClientAcc.AccOrderList->Count() == 1 ? ClientAcc.AccOrderList->At(0)
                                                                              : nullptr;
    }

    qm::Installation reinstalled_;
    QMdiArea area_;
    QMdiArea* programArea_ = nullptr;
    qm::testsupport::SimBroker broker_;
};

TEST_F(PriceAlertsAtTheBroker, TheBrokersPriceHitsAnAlertThatPopsUpAndActivatesItsLinkedOrder)
{
    constexpr uint8_t kBrokerWorking = 1;
    constexpr uint8_t kBrokerInactive = 2;
    TAccOrder buy{};
    qm::CopyCode(buy.ProdCode, "HSIZ6");
    buy.BuySell = 'B';
    buy.Price = 19900;
    buy.Qty = 1;
    buy.OrderType = kOrderTypeLimit;
    std::vector<std::string> boxes;
    qm::gui::DialogAnswers answers;
    answers.messageBox = [&boxes](const qm::gui::MessageBoxRequest& box) {
        boxes.push_back(box.text.toStdString());
        return int(qm::gui::mrYes);
    };
    qm::gui::ScopedDialogAnswers confirmations(answers);
    ASSERT_GE(AddReq(kReqAddInactive, ClientAcc.AccNo, buy, 0, 0, nullptr, 0), 0);
    ASSERT_TRUE(PollUntil([] { return OnlyOrder() && OnlyOrder()->Status == kOrderStatusInactive; }));
    const int32_t orderNo = OnlyOrder()->OrderNo;
    ASSERT_EQ(BrokerStatus(orderNo), kBrokerInactive);
    // The order's reply pops up first; the user closes it.
    ASSERT_TRUE(PollUntil([] { return frmPopupMsg && frmPopupMsg->IsQueueShowing(); }));
    frmPopupMsg->btnOK->click();
    ASSERT_FALSE(frmPopupMsg->IsQueueShowing());

    QAction* item = frmMain->MenuItem("mnuPriceAlert");
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    auto* window = qm::gui::FindMdiChild<TfrmPriceAlert>();
    ASSERT_NE(window, nullptr);
    answers.modalForm = [&](qm::gui::Form& form) {
        auto& dialog = static_cast<TfrmPriceAlertSetting&>(form);
        dialog.txtProdCode->setText("HSIZ6");
        dialog.ApplyProductCode();
        // The live last price comes from the price link's new subscription.
        EXPECT_TRUE(PollUntil([&dialog] { return dialog.lblFigure[kAlertSideLast]->text() == "20000"; }))
            << dialog.lblFigure[kAlertSideLast]->text().toStdString();
        dialog.rbnSide[kAlertSideLast]->click();
        dialog.txtUpLevel->setText("20100");
        dialog.txtDownLevel->clear();
        dialog.cboAction->setCurrentIndex(kAlertActionPopupAndActivate);
        dialog.UpdateOrderControls();
        EXPECT_EQ(dialog.cbxLinkOrder->count(), 1) << "the account's one inactive order of the product";
        dialog.cbxLinkOrder->setCurrentIndex(0);
        dialog.chkStopStatus->setChecked(true);
        dialog.btnAdd->click();
        return dialog.ModalResult();
    };
    {
        qm::gui::ScopedDialogAnswers entry(answers);
        window->mnuAddClick();
    }
    ASSERT_EQ(PriceAlertList()->Count(), 1) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(window->tblPriceAlert->Cell(9, 1).toStdString(), "Running");
    EXPECT_EQ(window->tblPriceAlert->Cell(8, 1).toStdString(), std::to_string(orderNo));

    qm::sim::SimControl control;
    std::string error;
    ASSERT_TRUE(qm::sim::ParseControlCommand("price HSIZ6 20100", control, error)) << error;
    qm::sim::SimControls controls;
    controls.AddTradeServer("trade", broker_.Trade());
    ASSERT_EQ(controls.Apply(control), "");

    ASSERT_TRUE(PollUntil([&] {
        return frmPopupMsg && frmPopupMsg->IsQueueShowing() && BrokerStatus(orderNo) == kBrokerWorking &&
               OnlyOrder() && OnlyOrder()->Status != kOrderStatusInactive;
    })) << int(BrokerStatus(orderNo));
    EXPECT_EQ(frmPopupMsg->lblText->text().toStdString(), "Id: HSIZ6\nLast: 20100\nAbove or Equal: 20100\n");
    EXPECT_EQ(PriceAlertList()->Count(), 0);
    ASSERT_EQ(PriceAlertedList()->Count(), 1);
    EXPECT_EQ(window->tblPriceAlerted->Cell(1, 1).toStdString(), "HSIZ6");
    EXPECT_EQ(window->tblPriceAlert->Cell(0, 1).toStdString(), "") << "no active alert left";

    // Another running alert holds the session: File > Logout only asks to stop it.
    answers.modalForm = [](qm::gui::Form& form) {
        auto& dialog = static_cast<TfrmPriceAlertSetting&>(form);
        dialog.txtProdCode->setText("HSIZ6");
        dialog.ApplyProductCode();
        dialog.rbnSide[kAlertSideLast]->click();
        dialog.txtUpLevel->setText("20500");
        dialog.txtDownLevel->clear();
        dialog.cboAction->setCurrentIndex(kAlertActionPopup);
        dialog.chkStopStatus->setChecked(true);
        dialog.btnAdd->click();
        return dialog.ModalResult();
    };
    {
        qm::gui::ScopedDialogAnswers entry(answers);
        window->mnuAddClick();
    }
    ASSERT_EQ(PriceAlertList()->Count(), 1);
    boxes.clear();
    frmMain->MenuItem("mnuLogout")->trigger();
    EXPECT_EQ(boxes, std::vector<std::string>{GetLangText(txt::StopAllPriceAlertFirst)});
    EXPECT_EQ(UserLoginStatus, UserStatus::LoggedIn);
}

} // namespace
