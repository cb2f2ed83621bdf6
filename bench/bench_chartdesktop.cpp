// A desktop of chart windows loaded again: 1 or 10 plain chart windows, each
// on its own product at one-minute bars, saved with the desktop; one pass
// reopens them from the desktop and ends when every window has its chart
// loaded from quelmont-sim's chart data service (over TLS, as the terminal
// asks it) and painted once. The figure is the pass, p50 and p99; the
// desktop of 10 beside the desktop of 1 shows what a window adds.
#include "bench/Percentile.h"
#include "bench/Windowbench.h"
#include "charts/Chartport.h"
#include "charts/Newvqchart.h"
#include "charts/Newvqchartgraph.h"
#include "charts/ui/Chartwidget.h"
#include "charts/ui/Chartwindows.h"
#include "charts/ui/Install.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Kvtsslsock.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "platform/gui/Registry.h"
#include "shell/ui/Desktop.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Windowfactory.h"
#include "tests/support/Simprocess.h"
#include "tests/support/Testpki.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiArea>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kProducts[] = {"HSIZ6",      "HSIH7",      "0005.HK",    "12345.HK",   "HSI20000L7",
                                     "HSI19000L7", "HSI19000X7", "HSI19200L7", "HSI19200X7", "HSI19400L7"};
constexpr int kPassSeconds = 60;

// The chart data service of the sim the bench started.
class SimChartLink final : public TChartLinkHost {
  public:
    std::string base;
    std::string ChartDataUrl() override { return base; }
    std::string UserId() override { return "BENCH"; }
};

// The program's chart windows beside quelmont-sim, a user whose settings
// live in a folder of the bench's own, and the sim's products in the store.
class DesktopScene {
  public:
    DesktopScene()
    {
        qm::bench::OffscreenApp("bench_chartdesktop");
        char folder[] = "/tmp/qm-bench-desktop-XXXXXX";
        if (!mkdtemp(folder))
            return;
        folder_ = folder;
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        SetRegRoot("quelmont-bench");
        SetRegUser("BENCH@desktop");
        SetDataFolder(folder_);
        // The user as after a login with the chart right.
        UserRights.Set(static_cast<int>(Right::ProChart), true);
        UserLoginStatus = UserStatus::LoggedIn;
        const qm::testsupport::TestCert cert = pki_.IssueLoopbackServer();
        SetBrokerCaFile(pki_.CaFile().c_str());
        sim_ = std::make_unique<qm::testsupport::SimProcess>(
            QM_SIM_PROGRAM,
            std::vector<std::string>{"--data", QM_SIM_DEMO_DATA, "--cert", cert.certFile, "--key",
                                     cert.keyFile, "--trade-port", "0", "--web-port", "0"});
        const std::string line = sim_->ReadLine();
        const size_t web = line.find(" web=");
        if (web == std::string::npos)
            return;
        link_.base = "https://" + line.substr(web + 5, line.find(' ', web + 5) - web - 5) + "/chart";
        linkToken_ = ChartLinkHost.Install(link_);
        InitPriceData();
        // Products of a trade class the user may see, as after the login.
        TTradeClassData tradeClass{};
        qm::CopyCode(tradeClass.InstrumentCode, "BENCH");
        TradeClassList->AddRecord(tradeClass);
        for (const char* code : kProducts) {
            TProduct product{};
            qm::CopyCode(product.ProductCode, code);
            qm::CopyCode(product.InstrumentCode, "BENCH");
            product.ProductType = 1;
            product.TickSize = 1;
            PriceList->AddRecord(product);
        }
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1600, 900);
        area_->show();
        qm::gui::SetMdiArea(area_.get());
        InstallChartsUi(program_);
        ready_ = true;
    }
    ~DesktopScene()
    {
        CloseAll();
        qm::gui::SetMdiArea(nullptr);
        linkToken_.Release();
        FreePriceData();
        SetBrokerCaFile("");
        SetRegUser("");
        std::error_code ignored;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ignored);
    }
    bool Ready() const { return ready_; }

    // Saves a desktop of `count` chart windows, each on its own product.
    void SaveDesktopOf(int count)
    {
        CloseAll();
        for (int w = 0; w < count; ++w)
            if (TChartFrame* frame = ChartFrameOf(qm::wm::OpenWindow("TfrmNewVQChart2")))
                frame->ProductBox()->setText(QString::fromLatin1(kProducts[w]));
        SaveAllDesktop(false, false);
        CloseAll();
    }
    // Reopens the saved desktop; true once every window has loaded and
    // painted its chart.
    bool LoadAndPaint(int count)
    {
        LoadAllDesktop(true);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kPassSeconds);
        std::vector<TChartFrame*> frames;
        while (std::chrono::steady_clock::now() < deadline) {
            PollWindowsDataChg();
            QCoreApplication::processEvents();
            frames = Frames();
            if (int(frames.size()) == count && AllLoaded(frames))
                break;
        }
        if (int(frames.size()) != count || !AllLoaded(frames))
            return false;
        for (TChartFrame* frame : frames)
            frame->ChartWidget()->grab();
        return true;
    }
    void CloseAll()
    {
        for (int i = qm::gui::MdiChildCount() - 1; i >= 0; --i)
            if (qm::gui::Form* window = qm::gui::MdiChildAt(i))
                window->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

  private:
    static std::vector<TChartFrame*> Frames()
    {
        std::vector<TChartFrame*> frames;
        for (int i = 0; i < qm::gui::MdiChildCount(); ++i)
            if (TChartFrame* frame = ChartFrameOf(qm::gui::MdiChildAt(i)))
                frames.push_back(frame);
        return frames;
    }
    static bool AllLoaded(const std::vector<TChartFrame*>& frames)
    {
        for (const TChartFrame* frame : frames) {
            const TNewVQChart& chart = *frame->Chart();
            if (chart.LoadState != ChartLoadState::Idle || chart.ProdCode.empty() ||
                chart.Graph->BarCount() == 0)
                return false;
        }
        return true;
    }

    std::string folder_;
    qm::testsupport::TestPki pki_;
    std::unique_ptr<qm::testsupport::SimProcess> sim_;
    SimChartLink link_;
    qm::SeamToken linkToken_;
    std::unique_ptr<QMdiArea> area_;
    qm::Installation program_;
    bool ready_ = false;
};

void BM_DesktopLoadToPaintedCharts(benchmark::State& state)
{
    DesktopScene scene;
    if (!scene.Ready()) {
        state.SkipWithError("quelmont-sim did not start");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    scene.SaveDesktopOf(count);
    std::vector<int64_t> passes;
    for (auto _ : state) {
        state.PauseTiming();
        scene.CloseAll();
        state.ResumeTiming();
        const int64_t start = BenchNowNs();
        if (!scene.LoadAndPaint(count)) {
            state.SkipWithError("the desktop's charts did not all load");
            return;
        }
        passes.push_back(BenchNowNs() - start);
    }
    state.counters["p50_ms"] = Percentile(passes, 0.5) / 1e6;
    state.counters["p99_ms"] = Percentile(passes, 0.99) / 1e6;
}
BENCHMARK(BM_DesktopLoadToPaintedCharts)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
