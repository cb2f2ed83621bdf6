// The program's futures session against the demo's futures front, run
// in-process on a fake clock: the session store made, the bridge library
// found beside the program, the front started with the statement already
// confirmed, and the futures flow files kept in a folder of their own. The
// test files that include it define QM_CTP_BRIDGE_FOLDER and QM_SIM_DEMO_DATA.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "ctp/Ctpbridge.h"
#include "ctp/Ctprequests.h"
#include "ctp/Ctpsession.h"
#include "ctp/Ctpstore.h"
#include "shell/Datachg.h"
#include "sim/Simctpfront.h"
#include "sim/Simdata.h"

namespace qm::apptest {

class CtpDemoSession {
  public:
    // Error() says why when it could not start.
    explicit CtpDemoSession(const std::string& flowName, const qm::sim::SimCtpOptions& options = {})
        : scopedClock_(clock), dataFolder_(GetDataFolder()),
          flow_(std::filesystem::temp_directory_path() / (flowName + "-" + std::to_string(getpid())))
    {
        data = CtpData();
        if (!data) {
            error_ = "no session store";
            return;
        }
        if (!data->ListsMade && CtpDataInit() != 0) {
            error_ = "the session's lists could not be made";
            return;
        }
        std::filesystem::create_directories(flow_);
        SetDataFolder(flow_.string());
        error_ = qm::sim::LoadSimData(QM_SIM_DEMO_DATA, demo);
        if (!error_.empty())
            return;
        front = std::make_unique<qm::sim::SimCtpFront>(demo.ctp);
        error_ = front->Start(options);
        front->SetConfirmed(true);
    }
    // A test that stopped half-way leaves no session running into the next
    // test; it ends before the front it talks to.
    ~CtpDemoSession()
    {
        if (IsCtpBridgeLoaded())
            CtpShutdown();
        SetDataFolder(dataFolder_);
        std::error_code ignored;
        std::filesystem::remove_all(flow_, ignored);
    }
    CtpDemoSession(const CtpDemoSession&) = delete;
    CtpDemoSession& operator=(const CtpDemoSession&) = delete;

    const std::string& Error() const { return error_; }

    // What the login box sets and starts at Login, for the demo's user
    // DEMOF1; "" or why not.
    std::string Login()
    {
        CtpClearData();
        qm::ctpapi::SetText(data->BrokerId, demo.ctp.brokerId.c_str());
        qm::ctpapi::SetText(data->UserId, "DEMOF1");
        qm::ctpapi::SetText(data->Password, "demof1");
        data->TradeFronts = {"tcp://127.0.0.1:" + std::to_string(front->TradePort())};
        data->PriceFronts = {"tcp://127.0.0.1:" + std::to_string(front->MdPort())};
        if (LoadCtpBridge() != 0)
            return data->Bridge.Error();
        CtpStartTimers();
        CtpTraderStart();
        return "";
    }

    // 50 ms on the clock, then one pass of the data-change poll.
    void Poll()
    {
        clock.AdvanceMilliseconds(50);
        PollDataChg();
    }

    qm::FakeClock clock;
    TCtpDataLink* data = nullptr;
    qm::sim::SimData demo;
    std::unique_ptr<qm::sim::SimCtpFront> front;

  private:
    class BridgeFolder final : public TCtpBridgeFolderHost {
      public:
        std::string Folder() override { return QM_CTP_BRIDGE_FOLDER; }
    };

    qm::ScopedClock scopedClock_;
    BridgeFolder folder_;
    qm::SeamToken folderToken_ = CtpBridgeFolder.Install(folder_);
    std::string dataFolder_;
    std::filesystem::path flow_;
    std::string error_;
};

} // namespace qm::apptest
