// The Price Info window under a price burst, offscreen: 2,000 price updates a
// second over 400 products, shown by four windows of one page of 100 each.
// Two feeds:
//  - BM_PriceListFromBroker: the loopback broker's price server streams the
//    updates (from a process of its own) and the terminal takes them through its
//    logged-in price link; the latency runs from an update leaving the
//    broker to the first paint of its row's cells. The polls run as the main
//    window runs them (/loop_waker: a step when the link's socket wakes the
//    loop, the stream taken once a frame, the timer check between), and for
//    comparison on a 1 ms timer (/millisecond_poll);
//  - BM_PriceListBurst: the updates due by the clock are written into the
//    store directly before each 1 ms data-change poll, so the latency is the
//    windows' share alone.
// Each reports p50 and p99 of that latency, the GUI thread's CPU time and its
// wake-ups (voluntary context switches) per second, the updates delivered per
// second, the cell paints per update, and the growth over the run of the
// heap in use, of the resident memory, and of the resident memory once the
// allocator has given its free pages back (QM_BENCH_SECONDS for a longer
// run, e.g. 600).
//
// Needs the GUI: it builds only in a bench configuration with QM_GUI on,
//   cmake -S . -B build/bench-gui -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQM_TESTS=OFF -DQM_GUI=ON -DQM_BENCH=ON
//   cmake --build build/bench-gui --target bench_pricelist
//   QT_QPA_PLATFORM=offscreen build/bench-gui/bench/bench_pricelist
#include "bench/Percentile.h"
#include "bench/Pricebench.h"
#include "core/Commondata.h"
#include "core/Kvtsslsock.h"
#include "core/Regini.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Longpricedata.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"
#include "prices/ui/Install.h"
#include "prices/ui/Pricetbl.h"
#include "prices/ui/Treepricebox.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Pricelogin.h"
#include "session/Sessionreset.h"
#include "shell/Datachg.h"
#include "shell/Datachgtestkit.h"
#include "shell/Mainloop.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Loopwaker.h"
#include "sim/Pricesim.h"
#include "sim/Simserver.h"
#include "tests/support/Testpki.h"

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMdiArea>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kPages = 4;
constexpr int kRowsPerPage = 100;
constexpr int kProducts = kPages * kRowsPerPage;
constexpr int kUpdatesPerSecond = 2000;

// How the terminal's polls are driven.
enum class Polls { LoopWaker, EveryMillisecond };

// Four Price Info windows tiled so that every row is painted, each showing
// one page of 100 of the 400 products. With a broker, the terminal logs in
// and takes the products and their prices from it; without one, the
// products are made here and the updates written into the store.
class Desk {
  public:
    explicit Desk(BenchPriceBroker* broker)
        : broker_(broker), changedNs_(kProducts, 0), firstPaintNs_(kProducts, 0), paintedSeq_(kProducts, 0)
    {
        PriceBenchApp("bench_pricelist");
        if (broker_)
            folder_ = LogInToBenchBroker(*broker_, dialog_, loginReq_, "bench-pricelist");
        else
            MakeProducts();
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
                codes.push_back(BenchCode(page * kRowsPerPage + r));
            window->ReplacePageProducts(codes, std::to_string(page + 1));
            window->ShowTree(false);
            window->Show();
            Watch(window->Table());
            windows_.push_back(window);
        }
        area_->tileSubWindows();
        if (!broker_)
            FirstQuotes();
        qm::testing::RestoreDataChgSteps(); // the product stores' flags are cleared after the walk
        walk_.Install(PollWindowsDataChg);
        Run(300); // first paint of everything
    }
    ~Desk()
    {
        area_.reset();
        qm::gui::SetMdiArea(nullptr);
        qm::gui::SetMainForm(nullptr);
        walk_.Remove();
        if (broker_) {
            CliCallFree();
            FreeLongPriceData();
            LoginStatusSink = nullptr;
            qm::testing::ResetSession();
        }
        FreePriceData();
    }

    // Runs the event loop for `ms`. With a broker the polls run as `polls`
    // says; without one, a 1 ms tick writes the updates due by the clock
    // (kUpdatesPerSecond) before its data-change poll.
    void Run(int ms, Polls polls = Polls::EveryMillisecond)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        if (broker_ && polls == Polls::LoopWaker) {
            RunAsTheMainLoop(loop);
            return;
        }
        QTimer poll;
        poll.setTimerType(Qt::PreciseTimer);
        poll.setInterval(1);
        const int64_t startNs = BenchNowNs();
        int64_t written = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (broker_) {
                PollBenchLinks();
            } else {
                // A late tick writes what fell due meanwhile, at most a second's worth.
                const int64_t due = (BenchNowNs() - startNs) * kUpdatesPerSecond / 1000000000;
                for (int64_t i = 0; i < std::min<int64_t>(due - written, kUpdatesPerSecond); ++i)
                    WriteUpdate();
                written = due;
            }
            PollDataChg();
        });
        poll.start();
        loop.exec();
    }

    void StartMeasuring()
    {
        measuring_ = true;
        sentBefore_ = broker_ ? broker_->Sent() : 0;
    }
    // The updates since the measuring began: sent by the broker, or written.
    int64_t Updates() const { return broker_ ? broker_->Sent() - sentBefore_ : updates_; }

    int64_t cellPaints = 0;
    std::vector<int64_t> latenciesNs;

  private:
    // The main window's waking: a step when a watched socket wakes the loop
    // (queued, as its poll timer runs it), the streams taken at the frame,
    // and the timer check restarted by every step.
    static void RunAsTheMainLoop(QEventLoop& loop)
    {
        QTimer check;
        check.setTimerType(Qt::PreciseTimer);
        check.setInterval(qm::kLoopTimerCheckMs);
        QTimer wake;
        wake.setSingleShot(true);
        wake.setInterval(0);
        qm::wm::LoopWaker* waker = nullptr;
        const auto step = [&] {
            PollBenchLinks();
            PollDataChg();
            waker->Watch(MainLoopSockets());
            check.start();
        };
        qm::wm::LoopWaker loopWaker([&] { wake.start(); }, step);
        waker = &loopWaker;
        QObject::connect(&check, &QTimer::timeout, step);
        QObject::connect(&wake, &QTimer::timeout, step);
        step();
        loop.exec();
        loopWaker.Clear();
    }

    void MakeProducts()
    {
        InitPriceData();
        TTradeClassData tradeClass{};
        qm::CopyCode(tradeClass.InstrumentCode, "HSI");
        TradeClassList->AddRecord(tradeClass);
        for (int i = 0; i < kProducts; ++i) {
            TProduct p{};
            qm::CopyCode(p.ProductCode, BenchCode(i).c_str());
            qm::CopyCode(p.InstrumentCode, "HSI");
            p.ProductType = kProdFuture;
            p.TickSize = 1;
            p.LotSize = 1;
            p.StaticLoaded = 1;
            PriceList->AddRecord(p);
        }
    }

    void FirstQuotes()
    {
        for (int i = 0; i < kProducts; ++i) {
            TProduct* p = FindProduct(BenchCode(i).c_str());
            p->BidPrice[0] = 20000 + i;
            p->BidQty[0] = 1;
            p->AskPrice[0] = 20001 + i;
            p->AskQty[0] = 1;
        }
        PriceList->ClearAllFlags();
    }

    void WriteUpdate()
    {
        const int index = int(random_() % kProducts);
        char key[kCodeSize];
        qm::CopyCode(key, BenchCode(index).c_str());
        TProduct* p = PriceList->FindRecordForUpdate(key);
        p->BidPrice[0] += 1;
        p->Volume += 1;
        changedNs_[size_t(index)] = BenchNowNs();
        updates_ += measuring_ ? 1 : 0;
    }

    // Wraps the grid's cell text event: the first paint of a product's row
    // after its update gives the latency; every data cell painted is counted.
    void Watch(TPriceTbl& table)
    {
        qm::gui::Grid* grid = table.Grid();
        grid->viewport()->installEventFilter(&benchPaintMark_);
        for (QAbstractScrollArea* view : grid->findChildren<QAbstractScrollArea*>()) // the fixed parts
            view->viewport()->installEventFilter(&benchPaintMark_);
        auto inner = grid->OnGetCellText;
        grid->OnGetCellText = [this, inner, &table](int col, int row) {
            if (measuring_ && BenchPaintMark::painting && row >= 1 &&
                size_t(row) <= table.Products().size()) {
                ++cellPaints;
                const std::string& code = table.Products()[size_t(row - 1)];
                const auto index = size_t(BenchProductIndex(code));
                if (broker_)
                    TimeBrokerUpdate(code, index);
                else if (changedNs_[index] > firstPaintNs_[index]) {
                    latenciesNs.push_back(BenchNowNs() - changedNs_[index]);
                    firstPaintNs_[index] = changedNs_[index];
                }
            }
            return inner(col, row);
        };
    }

    // The product's newest sequence, painted for the first time: the time
    // since the broker sent it. Every update the terminal received counts.
    void TimeBrokerUpdate(const std::string& code, size_t index)
    {
        const TProduct* p = FindProduct(code.c_str());
        if (!p || p->UpdateSeq <= paintedSeq_[index])
            return;
        const int64_t sent = broker_->SentNs(p->UpdateSeq);
        if (sent > 0)
            latenciesNs.push_back(BenchNowNs() - sent);
        paintedSeq_[index] = p->UpdateSeq;
    }

    BenchPriceBroker* broker_;
    BenchPaintMark benchPaintMark_;
    bool measuring_ = false;
    int64_t sentBefore_ = 0;
    int64_t updates_ = 0;
    std::filesystem::path folder_;
    BenchSilentLogin dialog_;
    qm::Installation loginReq_;
    std::vector<int64_t> changedNs_;
    std::vector<int64_t> firstPaintNs_;
    std::vector<int32_t> paintedSeq_;
    std::unique_ptr<QMdiArea> area_;
    qm::testing::DataChgWalk walk_;
    std::vector<TfrmTreePriceBox*> windows_;
    std::mt19937 random_{42};
};

// One iteration is one second of the burst.
void BM_PriceListFromBroker(benchmark::State& state, Polls polls)
{
    BenchPriceBroker broker(kProducts, kUpdatesPerSecond);
    Desk desk(&broker);
    MeasureBurst(state, desk, polls);
}
BENCHMARK_CAPTURE(BM_PriceListFromBroker, loop_waker, Polls::LoopWaker)
    ->Iterations(PriceBenchSeconds())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PriceListFromBroker, millisecond_poll, Polls::EveryMillisecond)
    ->Iterations(PriceBenchSeconds())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PriceListBurst(benchmark::State& state)
{
    Desk desk(nullptr);
    MeasureBurst(state, desk, Polls::EveryMillisecond);
}
BENCHMARK(BM_PriceListBurst)->Iterations(PriceBenchSeconds())->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
