// The futures price window under a moving market, offscreen: list 1 holds
// 100 instruments and a thread has the in-process futures front push each
// one's depth 20 times a second (2,000 records a second). The session from
// the gateway's installation takes them through the bridge library and its
// market-data ring; every 50 ms this thread runs the data-change poll's
// share as the program does (the session poll, the window's refresh, the
// paint it asked for, the update flags cleared). Counters: p50 and p99 from
// the front's push to the first paint of its row ("paint_p50_ms",
// "paint_p99_ms"), the grid's paint events and rows painted per frame (one
// poll and its paint), cell paints per record pushed, the records pushed a second
// and the GUI thread's CPU per second. bench_pricelist's BM_PriceListBurst
// runs the Price Info list at the same 2,000 updates a second.
//
// Needs the GUI: it builds only in a bench configuration with QM_GUI on,
//   cmake -S . -B build/bench-gui -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQM_TESTS=OFF -DQM_GUI=ON -DQM_BENCH=ON
//   cmake --build build/bench-gui --target bench_ctpprice
//   QT_QPA_PLATFORM=offscreen build/bench-gui/bench/bench_ctpprice
#include <QAbstractScrollArea>
#include <QApplication>
#include <QMdiArea>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Ctpbenchsession.h"
#include "bench/Percentile.h"
#include "bench/Windowbench.h"
#include "ctp/ui/Ctpprice.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"

namespace {

using Clock = std::chrono::steady_clock;
using qm::bench::BenchInstrumentName;

constexpr int kRows = 100;
constexpr int kRecordsPerRowPerSecond = 20;
constexpr int kRecordsPerSecond = kRows * kRecordsPerRowPerSecond;
constexpr auto kFrame = std::chrono::milliseconds(qm::kLoopTimerCheckMs);
constexpr auto kRunTime = std::chrono::seconds(5);

int64_t NowNs()
{
    return Clock::now().time_since_epoch().count();
}

// The window open on list 1 of the session's instruments, every row's first
// price in.
class PriceDesk {
  public:
    explicit PriceDesk(qm::bench::CtpBenchSession& session) : session_(session), paintedSeq_(kRows, 0)
    {
        qm::bench::OffscreenApp("bench_ctpprice");
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1600, 2600); // every row on screen
        area_->show();
        qm::gui::SetMdiArea(area_.get());
        qm::gui::SetMainForm(area_.get());
        window_ = new TfrmCtpPrice(area_.get());
        window_->Setup();
        for (int i = 0; i < kRows; ++i)
            window_->Table().AddProduct(BenchInstrumentName(i));
        window_->Table().RefillRows(); // as the window does after an insert
        window_->Show();
        window_->SetWindowState(qm::gui::wsMaximized);
        session_.PollUntil([this] { return session_.Data().PriceList->Count() == kRows; });
        Watch();
        for (int i = 0; i < 20; ++i)
            Frame(); // first paint of everything
    }
    ~PriceDesk()
    {
        area_.reset();
        qm::gui::SetMdiArea(nullptr);
        qm::gui::SetMainForm(nullptr);
    }

    // One data-change poll with the paint it asks for.
    void Frame()
    {
        session_.Poll();
        window_->RefreshAll();
        QApplication::processEvents();
        CtpClearUpdateFlags();
    }

    void StartMeasuring(const std::vector<std::atomic<int64_t>>* sentAt)
    {
        sentAt_ = sentAt;
        mark_.paints = 0;
        rowsPainted = 0;
        cellPaints = 0;
    }
    int64_t Paints() const { return mark_.paints; }

    std::vector<int64_t> latencies;
    int64_t rowsPainted = 0;
    int64_t cellPaints = 0;

  private:
    // Wraps the grid's cell text: the first paint of a row after its newest
    // record gives the latency (the record's number rides in the bid volume).
    void Watch()
    {
        qm::gui::Grid* grid = window_->tblPrice;
        grid->viewport()->installEventFilter(&mark_);
        for (QAbstractScrollArea* view : grid->findChildren<QAbstractScrollArea*>()) // the fixed parts
            view->viewport()->installEventFilter(&mark_);
        auto inner = grid->OnGetCellText;
        grid->OnGetCellText = [this, inner](int col, int row) {
            if (sentAt_ && qm::bench::PaintMark::painting && row >= 1 && row <= kRows)
                Painted(row - 1);
            return inner(col, row);
        };
    }
    void Painted(int dataRow)
    {
        ++cellPaints;
        const std::string code = window_->Table().CodeOfRow(dataRow);
        const int index = std::atoi(code.c_str() + 1);
        char key[kCtpCodeSize] = {};
        qm::ctpapi::SetText(key, code.c_str());
        const TCtpProduct* price = session_.Data().PriceList->FindRecord(key);
        if (!price || index < 0 || index >= kRows)
            return;
        const int sequence = price->Depth.BidVolume1;
        if (sequence <= paintedSeq_[size_t(index)] || size_t(sequence) >= sentAt_->size())
            return;
        paintedSeq_[size_t(index)] = sequence;
        ++rowsPainted;
        const int64_t sent = (*sentAt_)[size_t(sequence)].load(std::memory_order_relaxed);
        if (sent > 0)
            latencies.push_back(NowNs() - sent);
    }

    qm::bench::CtpBenchSession& session_;
    std::unique_ptr<QMdiArea> area_;
    TfrmCtpPrice* window_ = nullptr;
    qm::bench::PaintMark mark_;
    const std::vector<std::atomic<int64_t>>* sentAt_ = nullptr;
    std::vector<int> paintedSeq_;
};

void BM_CtpPriceWindowFromFront(benchmark::State& state)
{
    qm::bench::OffscreenApp("bench_ctpprice");
    qm::bench::CtpBenchSession session(kRows);
    PriceDesk desk(session);
    const size_t pushes = size_t(kRecordsPerSecond) * size_t(std::chrono::seconds(kRunTime).count());
    // Record numbers start above the first prices' bid volumes.
    constexpr int kFirstRecord = 1000;
    std::vector<std::atomic<int64_t>> sentAt(pushes + kFirstRecord + 1);
    int64_t frames = 0;
    int64_t cpu = 0;
    for (auto _ : state) {
        desk.StartMeasuring(&sentAt);
        std::atomic<bool> done{false};
        std::thread pusher([&] {
            const auto start = Clock::now();
            for (size_t n = 1; n <= pushes; ++n) {
                std::this_thread::sleep_until(start +
                                              std::chrono::microseconds(1000000 * n / kRecordsPerSecond));
                const size_t record = n + kFirstRecord;
                sentAt[record].store(NowNs(), std::memory_order_relaxed);
                session.Front().SetDepth(BenchInstrumentName(int(n % kRows)), 99.8, int(record), 100.2, 1,
                                         100 + double(n % 7) * 0.2);
            }
            done = true;
        });
        const auto settleAfter = Clock::now() + kRunTime + std::chrono::milliseconds(500);
        while (!done || Clock::now() < settleAfter) {
            const auto next = Clock::now() + kFrame;
            const int64_t before = qm::bench::ThreadCpuNs();
            desk.Frame();
            cpu += qm::bench::ThreadCpuNs() - before;
            ++frames;
            std::this_thread::sleep_until(next);
        }
        pusher.join();
    }
    const double seconds = double(std::chrono::seconds(kRunTime).count()) * double(state.iterations());
    const double records = double(pushes) * double(state.iterations());
    state.counters["paint_p50_ms"] = Percentile(desk.latencies, 0.50) / 1e6;
    state.counters["paint_p99_ms"] = Percentile(desk.latencies, 0.99) / 1e6;
    state.counters["paint_events_per_frame"] = double(desk.Paints()) / double(std::max<int64_t>(frames, 1));
    state.counters["rows_painted_per_frame"] =
        double(desk.rowsPainted) / double(std::max<int64_t>(frames, 1));
    state.counters["cell_paints_per_record"] = double(desk.cellPaints) / records;
    state.counters["pushed_per_s"] = records / seconds;
    state.counters["cpu_ms_per_s"] = double(cpu) / 1e6 / seconds;
}
BENCHMARK(BM_CtpPriceWindowFromFront)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
