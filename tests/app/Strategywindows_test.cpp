// The strategy windows as the program installs them: Test > Strategy
// Program > Strategy Message opens the shared value table, for a logged-in
// user with the strategies' right, and the script-value forwards reach it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>

#include "core/Commondata.h"
#include "core/Rights.h"
#include "links/Loginstate.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Registry.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"
#include "strategy/ui/Addstrategybox.h"
#include "strategy/ui/Scripterbox.h"
#include "strategy/ui/Vqmessagebox.h"
#include "tests/app/Programfixture.h"

namespace {

TEST(StrategyWindows, TheTestMenuOpensTheStrategyMessageWindowThatTheForwardsReach)
{
    InstallProgramOnce();
    ASSERT_TRUE(qm::wm::IsWindowClassBuilt("TfrmMsgBox"));
    QAction* item = frmMain->MenuItem("mnuStrategyMessage");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());

    UserLoginStatus = UserStatus::LoggedIn;
    SetRight(Right::Strategies, true);
    item->trigger();
    auto* window = static_cast<TfrmMsgBox*>(qm::gui::FindMdiChild(TfrmMsgBox::staticMetaObject));
    ASSERT_NE(window, nullptr);
    // A second trigger while the window is open must find that same window again, so the child
    // count stays at one.
    item->trigger();
    EXPECT_EQ(qm::gui::MdiChildCount(), 1);
    // The forwards are called with no reference to the window. Key 7 takes the text "1.25", which
    // comes back as the number 1.25, while the label comes back through the out parameter with 0
    // as the return value.
    ShowScriptValue(7, "Signal", "1.25");
    EXPECT_EQ(GetScriptValue(7), 1.25);
    std::string label;
    EXPECT_EQ(GetScriptLabel(7, label), 0);
    EXPECT_EQ(label, "Signal");

    // Close leaves the object to a deferred delete. No event loop runs here, so that event is
    // delivered by hand, or the window would live on into the next test.
    window->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The right and the login status are globals shared by the tests of this process, so both are
    // put back.
    SetRight(Right::Strategies, false);
    UserLoginStatus = UserStatus::Idle;
}

TEST(StrategyWindows, TheTestMenuOpensANamedStrategyEditor)
{
    InstallProgramOnce();
    ASSERT_TRUE(qm::wm::IsWindowClassBuilt("TfrmScripter"));
    QAction* item = frmMain->MenuItem("mnuShowScripter");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());

    // The editor asks for a name in a modal form. This handler plays the user: it types "Breakout"
    // and answers OK, and the caption checked below must carry that name.
    qm::gui::ScopedDialogAnswers answers({.modalForm = [](qm::gui::Form& form) {
        static_cast<TfrmAddStrategy&>(form).txtRef->setText(QStringLiteral("Breakout"));
        return int(qm::gui::mrOk);
    }});
    UserLoginStatus = UserStatus::LoggedIn;
    SetRight(Right::Strategies, true);
    item->trigger();
    QCoreApplication::processEvents();
    auto* window = static_cast<TfrmScripter*>(qm::gui::FindMdiChild(TfrmScripter::staticMetaObject));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Caption().toStdString(), "Strategy Editor-[Breakout]");

    window->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetRight(Right::Strategies, false);
    UserLoginStatus = UserStatus::Idle;
}

} // namespace
