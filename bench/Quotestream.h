// What the quote-window benchmarks share: a price store of products with ten
// levels a side, a trade at the touch written into it, the 1 ms tick that
// writes the updates due by the clock before the windows' data-change poll,
// and the count of a window's paints that times the first paint after an
// update of its product.
#pragma once

#include "base/seam/Installation.h"
#include "bench/Percentile.h"
#include "links/Pricedata.h"
#include "platform/gui/Form.h"
#include "shell/ui/Fanout.h"

#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtWidgets/QMdiArea>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qm::bench {

// The run's seconds: QM_BENCH_SECONDS, else 10.
inline int QuoteBenchSeconds()
{
    const char* text = std::getenv("QM_BENCH_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 10;
}

// The price store with `count` futures around 20000, named by `code`.
inline void MakeQuoteProducts(int count, const std::function<std::string(int)>& code)
{
    InitPriceData();
    TTradeClassData tradeClass{};
    qm::CopyCode(tradeClass.InstrumentCode, "HSI");
    TradeClassList->AddRecord(tradeClass);
    for (int i = 0; i < count; ++i) {
        TProduct p{};
        qm::CopyCode(p.ProductCode, code(i).c_str());
        qm::CopyCode(p.InstrumentCode, "HSI");
        p.ProductType = kProdFuture;
        p.TickSize = 1;
        p.LotSize = 1;
        p.StaticLoaded = 1;
        p.PrevClose = 20000;
        p.BidLevels = 10;
        p.AskLevels = 10;
        for (int level = 0; level < 10; ++level) {
            p.BidPrice[level] = 20000 - level;
            p.AskPrice[level] = 20001 + level;
            p.BidQty[level] = 10 + level;
            p.AskQty[level] = 10 + level;
        }
        PriceList->AddRecord(p);
    }
    PriceList->ClearAllFlags();
}

// A trade at the touch: the book shifts, the best quantities, the last
// trade and the volume move.
inline void WriteTouchTrade(const std::string& code, std::mt19937& random)
{
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    TProduct* p = PriceList->FindRecordForUpdate(key);
    const int32_t step = int32_t(random() % 3) - 1;
    for (int level = 0; level < 10; ++level) {
        p->BidPrice[level] += step;
        p->AskPrice[level] += step;
    }
    p->BidQty[0] = 1 + int32_t(random() % 50);
    p->AskQty[0] = 1 + int32_t(random() % 50);
    p->TradePrice[0] = p->BidPrice[0];
    p->TradeQty[0] = 1;
    p->Volume += 1;
}

// The event loop for `ms`, a 1 ms tick calling `writeOne` for each update due
// by the clock (`updatesPerSecond`, at most a second's worth at once) before
// the windows' data-change poll.
inline void RunQuoteTicks(int ms, int updatesPerSecond, const std::function<void()>& writeOne)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    const int64_t startNs = BenchNowNs();
    int64_t written = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const int64_t due = (BenchNowNs() - startNs) * updatesPerSecond / 1000000000;
        for (int64_t i = 0; i < std::min<int64_t>(due - written, updatesPerSecond); ++i)
            writeOne();
        written = due;
        PollWindowsDataChg();
        PriceList->ClearAllFlags();
    });
    tick.start();
    loop.exec();
}

// Installed on a window's grids: counts their paints while measuring; the
// first after an update of the shown product (at `changedNs`) gives the
// latency.
class FirstPaints : public QObject {
  public:
    FirstPaints(std::vector<int64_t>& latencies, const int64_t& changedNs, const bool& measuring)
        : latencies_(latencies), changedNs_(changedNs), measuring_(measuring)
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && measuring_) {
            ++paints;
            if (changedNs_ > paintedNs_) {
                latencies_.push_back(BenchNowNs() - changedNs_);
                paintedNs_ = changedNs_;
            }
        }
        return false;
    }
    int64_t paints = 0;

  private:
    std::vector<int64_t>& latencies_;
    const int64_t& changedNs_;
    const bool& measuring_;
    int64_t paintedNs_ = 0;
};

// One iteration a second of the stream, QuoteBenchSeconds of them, timed
// in real time: the runs of a stream benchmark (`->Apply(QuoteBurstRuns)`).
inline void QuoteBurstRuns(benchmark::internal::Benchmark* run)
{
    run->Iterations(QuoteBenchSeconds())->Unit(benchmark::kMillisecond)->UseRealTime();
}

// A desk of windows in an MDI area of its own whose grids' first paints
// after an update of a watched product give the latency, over one stream:
// the part MeasureQuoteBurst reads. The desk installs PaintFilter on its
// grids' viewports, runs its stream through Run and calls MarkUpdate for
// each update it watches; it closes the area before freeing its stores.
class GridPaintDesk {
  public:
    GridPaintDesk() : paints_(latenciesNs, changedNs_, measuring_) {}
    ~GridPaintDesk() { CloseArea(); }
    GridPaintDesk(const GridPaintDesk&) = delete;
    GridPaintDesk& operator=(const GridPaintDesk&) = delete;

    void StartMeasuring()
    {
        measuring_ = true;
        updates_ = 0;
        paints_.paints = 0;
    }
    // The watched updates.
    int64_t Updates() const { return updates_; }
    int64_t Paints() const { return paints_.paints; }

    std::vector<int64_t> latenciesNs;

  protected:
    void MarkUpdate()
    {
        changedNs_ = BenchNowNs();
        updates_ += measuring_ ? 1 : 0;
    }
    QObject* PaintFilter() { return &paints_; }
    void OpenArea()
    {
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1600, 1000);
        area_->show();
        qm::gui::SetMdiArea(area_.get());
    }
    // The windows go with it.
    void CloseArea()
    {
        if (!area_)
            return;
        area_.reset();
        qm::gui::SetMdiArea(nullptr);
    }

    qm::Installation program_;
    std::mt19937 random_{42};

  private:
    int64_t changedNs_ = 0;
    bool measuring_ = false;
    FirstPaints paints_;
    int64_t updates_ = 0;
    std::unique_ptr<QMdiArea> area_;
};

// A stream benchmark of one kind of `Desk`: one iteration a second.
template <class Desk, class Kind> void BM_DeskUnderStream(benchmark::State& state, Kind kind)
{
    Desk desk(kind);
    MeasureQuoteBurst(state, desk, "grid_paints_per_s");
}

// Warms `desk` up, then runs one second of its stream an iteration and
// reports p50 and p99 of its latencies, the GUI thread's CPU per second, the
// desk's updates per second and its paints per second (named `paintsName`).
template <class Desk> void MeasureQuoteBurst(benchmark::State& state, Desk& desk, const char* paintsName)
{
    const auto threadCpuNs = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    };
    desk.Run(2000); // warm up: caches, fonts, allocator
    desk.latenciesNs.reserve(size_t(state.max_iterations) * 1000);
    desk.StartMeasuring();
    int64_t cpuNs = 0;
    for (auto _ : state) {
        const int64_t before = threadCpuNs();
        desk.Run(1000);
        cpuNs += threadCpuNs() - before;
    }
    const double seconds = double(state.iterations());
    state.counters["cpu_ms_per_s"] = double(cpuNs) / 1e6 / seconds;
    state.counters["paint_p50_ms"] = Percentile(desk.latenciesNs, 0.50) / 1e6;
    state.counters["paint_p99_ms"] = Percentile(desk.latenciesNs, 0.99) / 1e6;
    state.counters["updates_per_s"] = double(desk.Updates()) / seconds;
    state.counters[paintsName] = double(desk.Paints()) / seconds;
}

} // namespace qm::bench
