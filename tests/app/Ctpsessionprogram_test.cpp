// The futures session as the program installs it: with the session values
// the login box sets, the program's own data-change poll drives a session
// against the loopback futures front to its running state, and Tools > CTP >
// CTP Logout releases both API objects and unloads the bridge.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QAction>
#include <QMenu>

#include <filesystem>
#include <memory>
#include <string>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "ctp/Ctpbridge.h"
#include "ctp/Ctprequests.h"
#include "ctp/Ctpstore.h"
#include "shell/Datachg.h"
#include "shell/ui/Mainwin.h"
#include "sim/Simctpfront.h"
#include "sim/Simdata.h"
#include "tests/app/Programfixture.h"
#include "tests/support/Pollwait.h"

namespace {

using qm::ctpapi::SetText;

class ProgramBridgeFolder final : public TCtpBridgeFolderHost {
  public:
    std::string Folder() override { return QM_CTP_BRIDGE_FOLDER; }
};

TEST(CtpSessionProgram, TheProgramsPollRunsASessionThatToolsCtpLogoutEnds)
{
    InstallProgramOnce();
    TCtpDataLink* data = CtpData();
    ASSERT_NE(data, nullptr);
    if (!data->ListsMade) {
        ASSERT_EQ(CtpDataInit(), 0);
    }
    ProgramBridgeFolder folder;
    qm::SeamToken folderToken = CtpBridgeFolder.Install(folder);
    qm::FakeClock clock;
    qm::ScopedClock scopedClock(clock);
    const std::string dataFolder = GetDataFolder();
    const std::filesystem::path flow =
        std::filesystem::temp_directory_path() / ("qm-ctpprogram-" + std::to_string(getpid()));
    std::filesystem::create_directories(flow);
    SetDataFolder(flow.string());

    qm::sim::SimData demo;
    ASSERT_EQ(qm::sim::LoadSimData(QM_SIM_DEMO_DATA, demo), "");
    qm::sim::SimCtpFront front(demo.ctp);
    ASSERT_EQ(front.Start({}), "");
    front.SetConfirmed(true);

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

    // What the login box sets and starts at Login.
    CtpClearData();
    SetText(data->BrokerId, demo.ctp.brokerId.c_str());
    SetText(data->UserId, "DEMOF1");
    SetText(data->Password, "demof1");
    data->TradeFronts = {"tcp://127.0.0.1:" + std::to_string(front.TradePort())};
    data->PriceFronts = {"tcp://127.0.0.1:" + std::to_string(front.MdPort())};
    ASSERT_EQ(LoadCtpBridge(), 0) << data->Bridge.Error();
    CtpStartTimers();
    CtpTraderStart();

    const auto poll = [&clock] {
        clock.AdvanceMilliseconds(50);
        PollDataChg();
    };
    ASSERT_TRUE(qm::testsupport::PollUntil(
        [&] { return data->SessionState == 17 && data->InstrumentsLoaded && front.MdConnections() == 1; },
        poll));
    EXPECT_EQ(front.TradeConnections(), 1);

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

    SetDataFolder(dataFolder);
    std::filesystem::remove_all(flow);
}

} // namespace
