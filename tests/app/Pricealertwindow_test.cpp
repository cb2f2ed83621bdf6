// The price alerts as the program installs them: Tools > Price Alert opens
// the one Price Alert window for a logged-in user with the right, and while
// one of its alerts runs, the main window's close, logout and the system
// switches hold back.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <vector>

#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Loginstate.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Registry.h"
#include "prices/Pricealertdata.h"
#include "prices/ui/Pricealert.h"
#include "session/Multiswitch.h"
#include "session/Switchsystem.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"
#include "tests/app/Programfixture.h"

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
    ASSERT_TRUE(SwitchSystemHooks.switchAllowed);
    EXPECT_FALSE(SwitchSystemHooks.switchAllowed());
    EXPECT_FALSE(window->Close());
    EXPECT_EQ(boxes, std::vector<std::string>(3, GetLangText(txt::StopAllPriceAlertFirst)));
    PriceAlertList()->At(0)->Running = 0;
    EXPECT_FALSE(MainWindowHooks().priceAlertsActive());
    EXPECT_TRUE(MultiSwitchHooks.switchAllowed());

    ASSERT_TRUE(window->Close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PriceAlertFree();
    SetRight(Right::PriceAlert, false);
    UserLoginStatus = UserStatus::Idle;
}

} // namespace
