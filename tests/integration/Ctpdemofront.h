// The demo's futures front in-process for the tests of the futures session:
// the bridge library beside the program, a data folder of the test's own for
// the API objects' flow files, and the session values the login box sets at
// Login. A test source that includes it defines QM_CTP_BRIDGE_FOLDER and
// QM_SIM_DEMO_DATA.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/seam/Installation.h"
#include "core/Commonio.h"
#include "ctp/Ctpbridge.h"
#include "ctp/Ctprequests.h"
#include "ctp/Ctpsession.h"
#include "ctp/Ctpstore.h"
#include "ctp/Install.h"
#include "sim/Simctpfront.h"
#include "sim/Simdata.h"

namespace qm::testsupport {

class CtpBridgeBesideProgram final : public TCtpBridgeFolderHost {
  public:
    std::string Folder() override { return QM_CTP_BRIDGE_FOLDER; }
};

// The gateway from its own installation, the bridge beside the program.
class CtpGatewayInstall {
  public:
    // Installs it and makes the store: the store, or null.
    TCtpDataLink* Install()
    {
        InstallCtp(program);
        program.Install(CtpBridgeFolder, folder);
        return CtpDataInit() == 0 ? CtpData() : nullptr;
    }

    qm::Installation program;
    CtpBridgeBesideProgram folder;
};

class CtpDemoFront {
  public:
    CtpDemoFront() = default;
    CtpDemoFront(const CtpDemoFront&) = delete;
    CtpDemoFront& operator=(const CtpDemoFront&) = delete;
    ~CtpDemoFront() { Stop(); }

    // The folder "<tmp>/qm-<name>-<pid>" as the data folder and the front on
    // the demo data, its depth records at `priceRate` a second (-1: the
    // data's). Empty on success, else why not.
    std::string Start(const std::string& name, int priceRate = -1)
    {
        dataFolder_ = GetDataFolder();
        flow_ = std::filesystem::temp_directory_path() / ("qm-" + name + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(flow_);
        SetDataFolder(flow_.string());
        sim::SimData data;
        if (std::string error = sim::LoadSimData(QM_SIM_DEMO_DATA, data); !error.empty())
            return error;
        demo = data.ctp;
        if (priceRate >= 0)
            demo.priceRate = priceRate;
        front = std::make_unique<sim::SimCtpFront>(demo);
        return front->Start({});
    }
    // The front goes and the data folder is the one before Start.
    void Stop()
    {
        front.reset();
        if (flow_.empty())
            return;
        SetDataFolder(dataFolder_);
        std::filesystem::remove_all(flow_);
        flow_.clear();
    }

    // What the login box does at Login for the demo's futures user: the
    // session values, the bridge, the timers and the trader. 0, or the
    // bridge's failure.
    int StartSession(TCtpDataLink& data, const char* user = "DEMOF1", const char* password = "demof1")
    {
        CtpClearData();
        ctpapi::SetText(data.BrokerId, demo.brokerId.c_str());
        ctpapi::SetText(data.UserId, user);
        ctpapi::SetText(data.Password, password);
        data.TradeFronts = {"tcp://127.0.0.1:" + std::to_string(front->TradePort())};
        data.PriceFronts = {"tcp://127.0.0.1:" + std::to_string(front->MdPort())};
        if (const int result = LoadCtpBridge(); result != 0)
            return result;
        CtpStartTimers();
        CtpTraderStart();
        return 0;
    }

    sim::SimCtpData demo;
    std::unique_ptr<sim::SimCtpFront> front;

  private:
    std::string dataFolder_;
    std::filesystem::path flow_;
};

} // namespace qm::testsupport
