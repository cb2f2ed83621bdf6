// A futures session from the gateway's own installation, through the bridge
// library, against an in-process futures front whose instruments ("B000",
// "B001", ...) move only when the benchmark pushes their depth: logged in,
// its instruments loaded and the market-data front connected. The session
// poll runs on a fake clock moved by the program's poll interval. The
// programs that include it define QM_CTP_BRIDGE_FOLDER.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "base/seam/Installation.h"
#include "core/Clock.h"
#include "core/Commonio.h"
#include "ctp/Ctpbridge.h"
#include "ctp/Ctprequests.h"
#include "ctp/Ctpsession.h"
#include "ctp/Ctpstore.h"
#include "ctp/Install.h"
#include "shell/Mainloop.h"
#include "sim/Simctpfront.h"

namespace qm::bench {

inline std::string BenchInstrumentName(int index)
{
    return "B" + std::to_string(1000 + index).substr(1);
}

class BenchBridgeFolder final : public TCtpBridgeFolderHost {
  public:
    std::string Folder() override { return QM_CTP_BRIDGE_FOLDER; }
};

class CtpBenchSession {
  public:
    explicit CtpBenchSession(int instruments) : front_(FrontData(instruments)), scopedClock_(clock_)
    {
        InstallCtp(program_);
        program_.Install(CtpBridgeFolder, folder_);
        flow_ = std::filesystem::temp_directory_path() / ("qm-benchctp-" + std::to_string(getpid()));
        std::filesystem::create_directories(flow_);
        SetDataFolder(flow_.string());
        if (CtpDataInit() != 0 || !front_.Start({}).empty())
            std::abort();
        data_ = CtpData();
        qm::ctpapi::SetText(data_->BrokerId, "1");
        qm::ctpapi::SetText(data_->UserId, "U1");
        qm::ctpapi::SetText(data_->Password, "p");
        data_->TradeFronts = {"tcp://127.0.0.1:" + std::to_string(front_.TradePort())};
        data_->PriceFronts = {"tcp://127.0.0.1:" + std::to_string(front_.MdPort())};
        if (LoadCtpBridge() != 0)
            std::abort();
        CtpStartTimers();
        CtpTraderStart();
        PollUntil(
            [this] { return data_->SessionState == 17 && data_->InstrumentsLoaded && data_->MdConnected; });
    }
    ~CtpBenchSession()
    {
        CtpShutdown();
        front_.Stop();
        CtpDataFree();
        std::filesystem::remove_all(flow_);
    }
    CtpBenchSession(const CtpBenchSession&) = delete;
    CtpBenchSession& operator=(const CtpBenchSession&) = delete;

    // The session poll as the program runs it; the session's timers follow.
    void Poll()
    {
        clock_.AdvanceMilliseconds(qm::kLoopTimerCheckMs);
        CtpSessionPoll();
    }
    template <class Done> void PollUntil(Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ReportStall();
                std::abort();
            }
            Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    qm::sim::SimCtpFront& Front() { return front_; }
    TCtpDataLink& Data() { return *data_; }

  private:
    // What the session had reached when a wait ran out, for the log.
    void ReportStall() const
    {
        std::fprintf(
            stderr, "session stalled: state %d, instruments %d (loaded %d), md connected %d, prices %d\n",
            static_cast<int>(data_->SessionState.load()), static_cast<int>(data_->InstrumentList->Count()),
            static_cast<int>(data_->InstrumentsLoaded.load()), static_cast<int>(data_->MdConnected.load()),
            static_cast<int>(data_->PriceList->Count()));
        for (int ring = 0; ring < kCtpRingCount; ++ring)
            std::fprintf(stderr, "ring %d dropped %u\n", ring,
                         static_cast<unsigned>(data_->RingDrops[ring].load()));
    }

    static qm::sim::SimCtpData FrontData(int instruments)
    {
        qm::sim::SimCtpData data;
        data.brokerId = "1";
        data.confirmed = true;
        data.priceRate = 0; // only the benchmark's pushes
        qm::sim::SimCtpUser user;
        user.id = "U1";
        user.password = "p";
        data.users["U1"] = user;
        for (int i = 0; i < instruments; ++i) {
            qm::sim::SimCtpInstrument instrument;
            instrument.id = BenchInstrumentName(i);
            instrument.product = "B";
            instrument.prices = {100};
            data.instruments[instrument.id] = instrument;
        }
        return data;
    }

    qm::sim::SimCtpFront front_;
    qm::FakeClock clock_;
    qm::ScopedClock scopedClock_;
    qm::Installation program_;
    BenchBridgeFolder folder_;
    std::filesystem::path flow_;
    TCtpDataLink* data_ = nullptr;
};

} // namespace qm::bench
