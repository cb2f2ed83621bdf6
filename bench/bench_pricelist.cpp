// The Price Info window under a price burst, offscreen: 2,000 price updates a
// second over 400 products, shown by four windows of one page of 100 each,
// through the 1 ms data-change poll. Reports the time from an update to the
// first paint of its row's cells (p50, p99), the CPU time per second of
// burst, the cell paints per update, and the growth of the resident memory
// over the run (--benchmark_min_time or QM_BENCH_SECONDS for a longer one).
//
// Needs the GUI: it builds only in a bench configuration with QM_GUI on,
//   cmake -S . -B build/bench-gui -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQM_TESTS=OFF -DQM_GUI=ON -DQM_BENCH=ON
//   cmake --build build/bench-gui --target bench_pricelist
//   QT_QPA_PLATFORM=offscreen build/bench-gui/bench/bench_pricelist
#include "core/Commondata.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"
#include "prices/ui/Install.h"
#include "prices/ui/Pricetbl.h"
#include "prices/ui/Treepricebox.h"
#include "shell/Datachg.h"
#include "shell/ui/Fanout.h"

#include <QApplication>
#include <QEventLoop>
#include <QMdiArea>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kPages = 4;
constexpr int kRowsPerPage = 100;
constexpr int kProducts = kPages * kRowsPerPage;
constexpr int kUpdatesPerTick = 2; // 1 ms ticks: 2,000 updates a second

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

int64_t ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atoll(line.c_str() + 6);
    return 0;
}

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_pricelist";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* application = new QApplication(argc, argv);
        InstallPricesUi();
        return application;
    }();
    return *app;
}

std::string Code(int index)
{
    char code[16];
    std::snprintf(code, sizeof code, "P%04d", index);
    return code;
}

// Four Price Info windows tiled so that every row is painted, each showing
// one page of 100 of the 400 products.
class Desk {
  public:
    Desk() : changedNs_(kProducts, 0), firstPaintNs_(kProducts, 0)
    {
        App();
        InitPriceData();
        TTradeClassData tradeClass{};
        qm::CopyCode(tradeClass.InstrumentCode, "HSI");
        TradeClassList->AddRecord(tradeClass);
        for (int i = 0; i < kProducts; ++i) {
            TProduct p{};
            qm::CopyCode(p.ProductCode, Code(i).c_str());
            qm::CopyCode(p.InstrumentCode, "HSI");
            p.ProductType = kProdFuture;
            p.TickSize = 1;
            p.LotSize = 1;
            p.StaticLoaded = 1;
            PriceList->AddRecord(p);
        }
        area_ = std::make_unique<QMdiArea>();
        area_->resize(3000, 2400);
        area_->show();
        qm::gui::SetMdiArea(area_.get());
        qm::gui::SetMainForm(area_.get());
        for (int page = 0; page < kPages; ++page) {
            auto* window = new TfrmTreePriceBox(area_.get());
            window->SetListMode(0);
            window->ApplyDisplaySettings();
            window->ShowFirstPage();
            std::vector<std::string> codes;
            for (int r = 0; r < kRowsPerPage; ++r)
                codes.push_back(Code(page * kRowsPerPage + r));
            window->ReplacePageProducts(codes, std::to_string(page + 1));
            window->ShowTree(false);
            window->Show();
            Watch(window->Table());
            windows_.push_back(window);
        }
        area_->tileSubWindows();
        for (int i = 0; i < kProducts; ++i) {
            TProduct* p = FindProduct(Code(i).c_str());
            p->BidPrice[0] = 20000 + i;
            p->BidQty[0] = 1;
            p->AskPrice[0] = 20001 + i;
            p->AskQty[0] = 1;
        }
        PriceList->ClearAllFlags();
        SetDataChgWindowWalk(PollWindowsDataChg);
        SetDataChgSharedStep(TDataChgSharedSlot::ClearPriceList, [] { PriceList->ClearAllFlags(); });
        SetDataChgSharedStep(TDataChgSharedSlot::ClearOptionList, [] { OptionList->ClearAllFlags(); });
        Run(300); // first paint of everything
    }
    ~Desk()
    {
        area_.reset();
        qm::gui::SetMdiArea(nullptr);
        qm::gui::SetMainForm(nullptr);
        FreePriceData();
    }

    // Runs the event loop for `ms` with the 1 ms poll and `updatesPerTick`
    // price updates before each poll.
    void Run(int ms, int updatesPerTick = 0)
    {
        QTimer poll;
        poll.setTimerType(Qt::PreciseTimer);
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (int i = 0; i < updatesPerTick; ++i) {
                const int index = int(random_() % kProducts);
                char key[kCodeSize];
                qm::CopyCode(key, Code(index).c_str());
                TProduct* p = PriceList->FindRecordForUpdate(key);
                p->BidPrice[0] += 1;
                p->Volume += 1;
                changedNs_[size_t(index)] = NowNs();
                ++updates;
            }
            PollDataChg();
        });
        poll.start();
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    bool measuring = false;
    int64_t updates = 0;
    int64_t cellPaints = 0;
    std::vector<int64_t> latenciesNs;

  private:
    // Wraps the grid's cell text event: the first paint of a product's row
    // after its update gives the latency; every data cell painted is counted.
    void Watch(TPriceTbl& table)
    {
        qm::gui::Grid* grid = table.Grid();
        auto inner = grid->OnGetCellText;
        grid->OnGetCellText = [this, inner, &table](int col, int row) {
            if (measuring && row >= 1 && size_t(row) <= table.Products().size()) {
                ++cellPaints;
                const int index = std::atoi(table.Products()[size_t(row - 1)].c_str() + 1);
                const int64_t changed = changedNs_[size_t(index)];
                if (changed > firstPaintNs_[size_t(index)]) {
                    latenciesNs.push_back(NowNs() - changed);
                    firstPaintNs_[size_t(index)] = changed;
                }
            }
            return inner(col, row);
        };
    }

    std::vector<int64_t> changedNs_;
    std::vector<int64_t> firstPaintNs_;
    std::unique_ptr<QMdiArea> area_;
    std::vector<TfrmTreePriceBox*> windows_;
    std::mt19937 random_{42};
};

double Percentile(std::vector<int64_t> values, double share)
{
    if (values.empty())
        return 0;
    const auto at = size_t(share * double(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(at), values.end());
    return double(values[at]);
}

// One iteration is one second of the burst.
void BM_PriceListBurst(benchmark::State& state)
{
    Desk desk;
    desk.Run(2000, kUpdatesPerTick); // warm up: caches, fonts, allocator
    desk.measuring = true;
    const int64_t rssBefore = ResidentKb();
    double cpu = 0;
    for (auto _ : state) {
        const double before = CpuSeconds();
        desk.Run(1000, kUpdatesPerTick);
        cpu += CpuSeconds() - before;
    }
    const double seconds = double(state.iterations());
    state.counters["cpu_ms_per_s"] = cpu * 1000 / seconds;
    state.counters["paint_p50_ms"] = Percentile(desk.latenciesNs, 0.50) / 1e6;
    state.counters["paint_p99_ms"] = Percentile(desk.latenciesNs, 0.99) / 1e6;
    state.counters["updates_per_s"] = double(desk.updates) / seconds;
    state.counters["cell_paints_per_update"] =
        double(desk.cellPaints) / double(std::max<int64_t>(desk.updates, 1));
    state.counters["rss_growth_kb"] = double(ResidentKb() - rssBefore);
}
BENCHMARK(BM_PriceListBurst)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
