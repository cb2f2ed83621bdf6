// The click-to-trade ladder under a busy book: one Click To Trade window of
// 40 price rows whose product takes 2,000 depth updates a second (written at
// each 1 ms main-loop poll, as many as the clock says are due, each changing
// the quantity of one of the ten bid or ask levels on screen), written into the store directly. It reports
// p50 and p99 of the time from an update to the first paint of its level's quantity cell, the GUI thread's
// CPU time per second and the cell paints per update (QM_BENCH_SECONDS for a longer run).
//
// Beside it the same window on a futures instrument (tick 0.2, its ladder on
// integer ticks) under 200 depth updates a second written into the futures
// price list, with the same figures.
//
// Needs the GUI: it builds only in a bench configuration with QM_GUI on,
//   cmake -S . -B build/bench-gui -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQM_TESTS=OFF -DQM_GUI=ON -DQM_BENCH=ON
//   cmake --build build/bench-gui --target bench_clicktrade
//   QT_QPA_PLATFORM=offscreen build/bench-gui/bench/bench_clicktrade
#include "accounts/ui/Mousetrade.h"
#include "base/seam/Installation.h"
#include "bench/Percentile.h"
#include "bench/Windowbench.h"
#include "core/Commondata.h"
#include "ctp/Ctpstore.h"
#include "ctp/Install.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMdiArea>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kDataRows = 40;
constexpr int kLevels = 5; // each side; ten levels on screen
constexpr int64_t kUpdatesPerSecond = 2000;
constexpr int32_t kTick = 5;
constexpr int32_t kBestBid = 20150; // the ask one tick above
const char* const kCode = "HSIF6";
// The futures instrument: tick 0.2, one decimal, best bid 3500.0.
constexpr int64_t kCtpUpdatesPerSecond = 200;
constexpr int32_t kCtpTick = 2;
constexpr int32_t kCtpBestBid = 35000;
const char* const kCtpCode = "IF2601";

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

int BenchSeconds()
{
    const char* seconds = std::getenv("QM_BENCH_SECONDS");
    return seconds ? std::max(1, std::atoi(seconds)) : 10;
}

class LadderDesk {
  public:
    explicit LadderDesk(bool ctp = false) : ctp_(ctp)
    {
        qm::bench::OffscreenApp("bench_clicktrade");
        InitPriceData();
        if (ctp_)
            FuturesStore();
        TTradeClassData tradeClass{};
        qm::CopyCode(tradeClass.InstrumentCode, "HSI");
        TradeClassList->AddRecord(tradeClass);
        TProduct p{};
        qm::CopyCode(p.ProductCode, kCode);
        qm::CopyCode(p.InstrumentCode, "HSI");
        p.ProductType = kProdFuture;
        p.TickSize = kTick;
        p.LotSize = 1;
        p.StaticLoaded = 1;
        PriceList->AddRecord(p);

        area_ = std::make_unique<QMdiArea>();
        area_->resize(1200, 1400);
        area_->show();
        qm::gui::SetMdiArea(area_.get());
        qm::gui::SetMainForm(area_.get());
        window_ = new TfrmMouseTrade(area_.get());
        window_->Show();
        window_->SetProduct(ctp_ ? kCtpCode : kCode);
        FitRows();
        if (ctp_)
            FirstCtpQuotes();
        else
            FirstQuotes();
        window_->Ladder().Centre();
        window_->ShowLadder();
        Watch();
        Run(300); // first paint of everything
    }
    ~LadderDesk()
    {
        area_.reset();
        qm::gui::SetMdiArea(nullptr);
        qm::gui::SetMainForm(nullptr);
        FreePriceData();
        if (ctp_)
            CtpDataFree();
    }

    // Paced by the clock, not by the poll count: a late poll writes the
    // updates it owes, so the rate holds whatever the timer's slack.
    void Run(int ms, int64_t updatesPerSecond = 0)
    {
        const int64_t startNs = NowNs();
        int64_t written = 0;
        QTimer poll;
        poll.setTimerType(Qt::PreciseTimer);
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const int64_t due = (NowNs() - startNs) * updatesPerSecond / 1'000'000'000;
            for (; written < due; ++written)
                WriteUpdate();
            window_->PollDataChg();
            PriceList->ClearAllFlags();
            if (ctp_)
                CtpClearUpdateFlags();
        });
        poll.start();
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    void StartMeasuring() { measuring_ = true; }
    int64_t Updates() const { return updates_; }
    int Rows() const { return window_->Ladder().DataRowCount(); }

    int64_t cellPaints = 0;
    std::vector<int64_t> latenciesNs;

  private:
    // Grows the window until the grid holds the ladder's 40 price rows.
    void FitRows()
    {
        for (int height = 600; height < 1400 && Rows() < kDataRows; height += 10) {
            auto* frame = window_->parentWidget() ? window_->parentWidget() : window_;
            frame->resize(480, height);
            QCoreApplication::processEvents();
        }
    }

    void FirstQuotes()
    {
        TProduct* p = FindProduct(kCode);
        p->BidLevels = p->AskLevels = kLevels;
        for (int level = 0; level < kLevels; ++level) {
            p->BidPrice[level] = kBestBid - level * kTick;
            p->BidQty[level] = 10;
            p->AskPrice[level] = kBestBid + (level + 1) * kTick;
            p->AskQty[level] = 10;
        }
        p->TradePrice[0] = kBestBid;
        p->TradeQty[0] = 1;
        PriceList->ClearAllFlags();
    }

    // The futures session as the program installs it, running, with the
    // instrument listed.
    void FuturesStore()
    {
        InstallCtp(program_);
        CtpDataInit();
        TCtpDataLink* data = CtpData();
        data->SessionState = 17;
        TCtpInstCodeData instrument{};
        qm::ctpapi::SetText(instrument.Code, kCtpCode);
        qm::ctpapi::SetText(instrument.Instrument.InstrumentID, kCtpCode);
        instrument.Instrument.PriceTick = 0.2;
        instrument.Instrument.VolumeMultiple = 300;
        data->InstrumentList->AddRecord(instrument);
        TCtpProduct product{};
        qm::ctpapi::SetText(product.Code, kCtpCode);
        qm::ctpapi::SetText(product.Depth.InstrumentID, kCtpCode);
        data->PriceList->AddRecord(product);
    }

    void FirstCtpQuotes()
    {
        char key[kCtpCodeSize] = {};
        qm::ctpapi::SetText(key, kCtpCode);
        CThostFtdcDepthMarketDataField& d = CtpData()->PriceList->FindRecordForUpdate(key)->Depth;
        for (int level = 0; level < kLevels; ++level) {
            *CtpBid(d, level) = IntToPrice(kCtpBestBid - level * kCtpTick, 1, false);
            *CtpAsk(d, level) = IntToPrice(kCtpBestBid + (level + 1) * kCtpTick, 1, false);
            *CtpBidVolume(d, level) = *CtpAskVolume(d, level) = 10;
        }
        d.LastPrice = IntToPrice(kCtpBestBid, 1, false);
        CtpClearUpdateFlags();
    }
    static double* CtpBid(CThostFtdcDepthMarketDataField& d, int level)
    {
        double* prices[] = {&d.BidPrice1, &d.BidPrice2, &d.BidPrice3, &d.BidPrice4, &d.BidPrice5};
        return prices[level];
    }
    static double* CtpAsk(CThostFtdcDepthMarketDataField& d, int level)
    {
        double* prices[] = {&d.AskPrice1, &d.AskPrice2, &d.AskPrice3, &d.AskPrice4, &d.AskPrice5};
        return prices[level];
    }
    static int* CtpBidVolume(CThostFtdcDepthMarketDataField& d, int level)
    {
        int* volumes[] = {&d.BidVolume1, &d.BidVolume2, &d.BidVolume3, &d.BidVolume4, &d.BidVolume5};
        return volumes[level];
    }
    static int* CtpAskVolume(CThostFtdcDepthMarketDataField& d, int level)
    {
        int* volumes[] = {&d.AskVolume1, &d.AskVolume2, &d.AskVolume3, &d.AskVolume4, &d.AskVolume5};
        return volumes[level];
    }

    // Index of a level: 0..4 bids, 5..9 asks.
    void WriteUpdate()
    {
        if (ctp_) {
            WriteCtpUpdate();
            return;
        }
        const int slot = int(random_() % (2 * kLevels));
        char key[kCodeSize];
        qm::CopyCode(key, kCode);
        TProduct* p = PriceList->FindRecordForUpdate(key);
        int32_t& qty = slot < kLevels ? p->BidQty[slot] : p->AskQty[slot - kLevels];
        qty = qty % 500 + 1;
        changedNs_[slot] = NowNs();
        updates_ += measuring_ ? 1 : 0;
    }

    void WriteCtpUpdate()
    {
        const int slot = int(random_() % (2 * kLevels));
        char key[kCtpCodeSize] = {};
        qm::ctpapi::SetText(key, kCtpCode);
        CThostFtdcDepthMarketDataField& d = CtpData()->PriceList->FindRecordForUpdate(key)->Depth;
        int& volume = slot < kLevels ? *CtpBidVolume(d, slot) : *CtpAskVolume(d, slot - kLevels);
        volume = volume % 500 + 1;
        changedNs_[slot] = NowNs();
        updates_ += measuring_ ? 1 : 0;
    }

    int SlotOfCell(int col, int row) const
    {
        if (col != lcBid && col != lcAsk)
            return -1;
        const int32_t tick = ctp_ ? kCtpTick : kTick;
        const int32_t best = ctp_ ? kCtpBestBid : kBestBid;
        const int32_t price =
            ctp_ ? PriceToInt(window_->Ladder().RowPriceCtp(row), 1) : window_->Ladder().RowPrice(row);
        const int32_t steps = col == lcBid ? (best - price) / tick : (price - best) / tick - 1;
        if (steps < 0 || steps >= kLevels)
            return -1;
        return col == lcBid ? steps : kLevels + steps;
    }

    void Watch()
    {
        qm::gui::Grid* grid = window_->tblMouseTrade;
        grid->viewport()->installEventFilter(&paintMark_);
        for (QAbstractScrollArea* view : grid->findChildren<QAbstractScrollArea*>())
            view->viewport()->installEventFilter(&paintMark_);
        auto inner = grid->OnGetCellText;
        grid->OnGetCellText = [this, inner](int col, int row) {
            if (measuring_ && qm::bench::PaintMark::painting && row >= kLadderFixedRows) {
                ++cellPaints;
                const int slot = SlotOfCell(col, row);
                if (slot >= 0 && changedNs_[slot] > firstPaintNs_[slot]) {
                    latenciesNs.push_back(NowNs() - changedNs_[slot]);
                    firstPaintNs_[slot] = changedNs_[slot];
                }
            }
            return inner(col, row);
        };
    }

    bool ctp_ = false;
    qm::Installation program_;
    qm::bench::PaintMark paintMark_;
    bool measuring_ = false;
    int64_t updates_ = 0;
    int64_t changedNs_[2 * kLevels] = {};
    int64_t firstPaintNs_[2 * kLevels] = {};
    std::unique_ptr<QMdiArea> area_;
    TfrmMouseTrade* window_ = nullptr;
    std::mt19937 random_{42};
};

// One iteration is one second of updates.
void BM_LadderDepthUpdates(benchmark::State& state)
{
    LadderDesk desk;
    desk.Run(2000, kUpdatesPerSecond); // warm up: caches, fonts, allocator
    desk.latenciesNs.reserve(size_t(state.max_iterations) * 4000);
    desk.StartMeasuring();
    double cpu = 0;
    for (auto _ : state) {
        const double before = CpuSeconds();
        desk.Run(1000, kUpdatesPerSecond);
        cpu += CpuSeconds() - before;
    }
    const double seconds = double(state.iterations());
    state.counters["rows"] = desk.Rows();
    state.counters["cpu_ms_per_s"] = cpu * 1000 / seconds;
    state.counters["paint_p50_ms"] = Percentile(desk.latenciesNs, 0.50) / 1e6;
    state.counters["paint_p99_ms"] = Percentile(desk.latenciesNs, 0.99) / 1e6;
    state.counters["updates_per_s"] = double(desk.Updates()) / seconds;
    state.counters["cell_paints_per_update"] =
        double(desk.cellPaints) / double(std::max<int64_t>(desk.Updates(), 1));
}
BENCHMARK(BM_LadderDepthUpdates)->Iterations(BenchSeconds())->Unit(benchmark::kMillisecond)->UseRealTime();

// The futures ladder at 200 depth updates a second.
void BM_CtpLadderDepthUpdates(benchmark::State& state)
{
    LadderDesk desk(true);
    desk.Run(2000, kCtpUpdatesPerSecond);
    desk.latenciesNs.reserve(size_t(state.max_iterations) * 400);
    desk.StartMeasuring();
    double cpu = 0;
    for (auto _ : state) {
        const double before = CpuSeconds();
        desk.Run(1000, kCtpUpdatesPerSecond);
        cpu += CpuSeconds() - before;
    }
    const double seconds = double(state.iterations());
    state.counters["rows"] = desk.Rows();
    state.counters["cpu_ms_per_s"] = cpu * 1000 / seconds;
    state.counters["paint_p50_ms"] = Percentile(desk.latenciesNs, 0.50) / 1e6;
    state.counters["paint_p99_ms"] = Percentile(desk.latenciesNs, 0.99) / 1e6;
    state.counters["updates_per_s"] = double(desk.Updates()) / seconds;
    state.counters["cell_paints_per_update"] =
        double(desk.cellPaints) / double(std::max<int64_t>(desk.Updates(), 1));
}
BENCHMARK(BM_CtpLadderDepthUpdates)->Iterations(BenchSeconds())->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
