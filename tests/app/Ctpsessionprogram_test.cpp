// The futures session as the program installs it: with the session values
// the login box sets, the program's own data-change poll drives a session
// against the loopback futures front to its running state, and Tools > CTP >
// CTP Logout releases both API objects and unloads the bridge.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <filesystem>
#include <memory>
#include <string>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "ctp/Ctpbridge.h"
#include "ctp/Ctprequests.h"
#include "ctp/Ctpstore.h"
#include "ctp/ui/Ctpmain.h"
#include "platform/gui/Registry.h"
#include "shell/Datachg.h"
#include "shell/ui/Mainwin.h"
#include "sim/Simctpfront.h"
#include "sim/Simdata.h"
#include "tests/app/Ctpdemosession.h"
#include "tests/app/Programfixture.h"
#include "tests/support/Pollwait.h"

namespace {

TEST(CtpSessionProgram, TheProgramsPollRunsASessionThatToolsCtpLogoutEnds)
{
    InstallProgramOnce();
    qm::apptest::CtpDemoSession session("qm-ctpprogram");
    ASSERT_EQ(session.Error(), "");
    TCtpDataLink* data = session.data;
    qm::sim::SimCtpFront& front = *session.front;

    // Without a session there is nothing to log out of.
    QAction* logout = frmMain->MenuItem("mnuLogoutCTP");
    ASSERT_NE(logout, nullptr);
    const auto openMenu = [logout] {
        for (QObject* menu : logout->associatedObjects())
            if (auto* shown = qobject_cast<QMenu*>(menu))
                emit shown->aboutToShow();
    };
    openMenu();
    EXPECT_FALSE(logout->isEnabled());
    EXPECT_FALSE(logout->toolTip().isEmpty());

    // The account window, open before the login as a user may have it.
    QAction* accountItem = frmMain->MenuItem("mnuCTPAccInfo");
    ASSERT_NE(accountItem, nullptr);
    for (QObject* menu : accountItem->associatedObjects())
        if (auto* shown = qobject_cast<QMenu*>(menu))
            emit shown->aboutToShow();
    accountItem->trigger();
    auto* account = qm::gui::FindMdiChild<TfrmCTPMain>();
    ASSERT_NE(account, nullptr);

    // What the login box sets and starts at Login.
    ASSERT_EQ(session.Login(), "");

    const auto poll = [&session] { session.Poll(); };
    ASSERT_TRUE(qm::testsupport::PollUntil(
        [&] { return data->SessionState == 17 && data->InstrumentsLoaded && front.MdConnections() == 1; },
        poll));
    EXPECT_EQ(front.TradeConnections(), 1);
    // The account window's status line follows a language switch.
    ASSERT_TRUE(qm::testsupport::PollUntil([account] { return account->StatusText() == "CTP Ready"; }, poll));
    SetLanguage(LANG_TRADITIONAL);
    EXPECT_EQ(account->StatusText().toStdString(), "CTP 就緒");
    SetLanguage(LANG_ENGLISH);
    EXPECT_EQ(account->StatusText().toStdString(), "CTP Ready");

    openMenu();
    ASSERT_TRUE(logout->isEnabled());
    logout->trigger();
    EXPECT_EQ(data->SessionState, 0);
    EXPECT_EQ(data->MdStarted, 0);
    EXPECT_FALSE(IsCtpBridgeLoaded());
    EXPECT_EQ(data->InstrumentList->Count(), 0);
    EXPECT_TRUE(qm::testsupport::PollUntil(
        [&] { return front.TradeConnections() == 0 && front.MdConnections() == 0; }, [] {}));
    openMenu();
    EXPECT_FALSE(logout->isEnabled()) << "nothing left to log out of";
    // The logout leaves the account window open and not logged in.
    ASSERT_EQ(qm::gui::FindMdiChild<TfrmCTPMain>(), account);
    PollDataChg();
    EXPECT_EQ(account->Caption().toStdString(), "CTP Account Info [NOT LOGGED IN]");
    account->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
