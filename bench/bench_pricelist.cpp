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

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The GUI thread's CPU: the terminal's work.
double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The times the GUI thread went to sleep and was woken again.
int64_t Wakes()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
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

// The bytes the allocator has handed out and not taken back: unlike the
// resident size, it does not count the pages a freed block leaves behind.
int64_t HeapInUseKb()
{
    const struct mallinfo2 info = ::mallinfo2();
    return int64_t((info.uordblks + info.hblkhd) / 1024);
}

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_pricelist";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* application = new QApplication(argc, argv);
        static qm::Installation installed;
        InstallPricesUi(installed);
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

int ProductIndex(const std::string& code)
{
    return std::atoi(code.c_str() + 1);
}

int BenchSeconds()
{
    const char* seconds = std::getenv("QM_BENCH_SECONDS");
    return seconds ? std::max(1, std::atoi(seconds)) : 10;
}

// The loopback broker in a process of its own, so that the terminal's
// resident memory and CPU are measured alone: the trade server for the login
// and the three price slots, the price slot streaming 2,000 updates a second
// over whatever is subscribed. Each update's send time is kept by its
// sequence in memory shared with the terminal, which stores the sequence in
// the product.
class Broker {
  public:
    static constexpr size_t kSequences = size_t(1) << 21;

    Broker()
    {
        cert_ = pki_.IssueLoopbackServer();
        SetBrokerCaFile(pki_.CaFile().c_str());
        void* shared =
            ::mmap(nullptr, sizeof(SendTimes), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED)
            Fail("no shared memory for the send times");
        times_ = new (shared) SendTimes(); // touches every page now, before any measure
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            Fail("no pipe to the broker process");
        pid_ = ::fork();
        if (pid_ < 0)
            Fail("the broker process did not start");
        if (pid_ == 0) {
            ::close(pipeFds[0]);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            Serve(pipeFds[1]);
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        const bool started = ::read(pipeFds[0], &tradePort_, sizeof tradePort_) == ssize_t(sizeof tradePort_);
        ::close(pipeFds[0]);
        if (!started)
            Fail("the broker process did not open its servers");
    }
    ~Broker()
    {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        times_->~SendTimes();
        ::munmap(times_, sizeof(SendTimes));
        SetBrokerCaFile("");
    }

    uint16_t TradePort() const { return tradePort_; }
    int64_t Sent() const { return times_->sent.load(std::memory_order_relaxed); }
    int64_t SentNs(int32_t sequence) const
    {
        return times_->ns[size_t(sequence) % kSequences].load(std::memory_order_relaxed);
    }

  private:
    struct SendTimes {
        std::atomic<int64_t> sent{0};
        std::array<std::atomic<int64_t>, kSequences> ns{};
    };
    static_assert(std::atomic<int64_t>::is_always_lock_free, "shared between processes");

    [[noreturn]] static void Fail(const std::string& error)
    {
        std::fprintf(stderr, "bench_pricelist: %s\n", error.c_str());
        std::exit(1);
    }
    static void Check(const std::string& error)
    {
        if (!error.empty())
            Fail(error);
    }

    // The broker process: opens the servers, tells the terminal the trade
    // port through `portFd` and serves until it is killed.
    void Serve(int portFd)
    {
        std::string text = "[server]\nsystem_id = SYSBENCH\n[user USER01]\npassword = secret01\n"
                           "rights = 0, 0, 0, 0, 0, 0\naccounts = ACC1\n[account ACC1]\nname = Bench\n";
        for (int i = 0; i < kProducts; ++i)
            text += "[product " + Code(i) + "]\nname = Bench " + Code(i) +
                    "\ninstrument = HSI\nmarket = FUTX\ntype = 1\nlast_price = " + std::to_string(20000 + i) +
                    "\n";
        qm::sim::SimData data;
        Check(qm::sim::ParseSimData(text, data));
        qm::sim::SimTradeServer trade(data);
        qm::sim::SimServerOptions options;
        options.certFile = cert_.certFile;
        options.keyFile = cert_.keyFile;
        Check(trade.Start(options));
        std::vector<std::unique_ptr<qm::sim::SimPriceServer>> prices;
        const qm::sim::SimPriceRole roles[] = {qm::sim::SimPriceRole::Price, qm::sim::SimPriceRole::LongPrice,
                                               qm::sim::SimPriceRole::Information};
        const int codes[] = {kLinkCodePrice, kLinkCodeLongPrice, kLinkCodeInformation};
        for (int slot = 0; slot < 3; ++slot) {
            qm::sim::SimPriceOptions price;
            price.role = roles[slot];
            price.updatesPerSecond = slot == 0 ? kUpdatesPerSecond : 0;
            price.countedStamps = true;
            price.onPriceUpdate = [this](const std::string&, int32_t sequence) {
                times_->ns[size_t(sequence) % kSequences].store(NowNs(), std::memory_order_relaxed);
                times_->sent.fetch_add(1, std::memory_order_relaxed);
            };
            prices.push_back(std::make_unique<qm::sim::SimPriceServer>(data, price));
            Check(prices.back()->Start());
            trade.Logic().SetAddresses(codes[slot], {{"127.0.0.1", prices.back()->Port()}});
        }
        const uint16_t port = trade.Port();
        if (::write(portFd, &port, sizeof port) != ssize_t(sizeof port))
            Fail("the terminal did not take the trade port");
        ::close(portFd);
        std::vector<pollfd> fds;
        for (;;) {
            fds.clear();
            trade.AddPollFds(fds);
            for (const auto& server : prices)
                server->AddPollFds(fds);
            (void)::poll(fds.data(), fds.size(), 1);
            trade.Poll();
            for (const auto& server : prices)
                server->Poll();
        }
    }

    qm::testsupport::TestPki pki_;
    qm::testsupport::TestCert cert_;
    SendTimes* times_ = nullptr;
    pid_t pid_ = -1;
    uint16_t tradePort_ = 0;
};

class SilentLogin : public TLoginStatusSink {
  public:
    void SetStatus(const char*, int32_t) override {}
    void SetProgress(TLoginStep) override {}
    void CloseLoggedIn() override {}
    bool ShowLogin(const char*, bool, bool) override { return false; }
    void OnLoginRequest() override {}
    bool IsDemoLogin() const override { return false; }
};

// Four Price Info windows tiled so that every row is painted, each showing
// one page of 100 of the 400 products. With a broker, the terminal logs in
// and takes the products and their prices from it; without one, the
// products are made here and the updates written into the store.
class Desk {
  public:
    explicit Desk(Broker* broker)
        : broker_(broker), changedNs_(kProducts, 0), firstPaintNs_(kProducts, 0), paintedSeq_(kProducts, 0)
    {
        App();
        if (broker_)
            LogIn();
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
                codes.push_back(Code(page * kRowsPerPage + r));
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
        SetDataChgWindowWalk(PollWindowsDataChg);
        Run(300); // first paint of everything
    }
    ~Desk()
    {
        area_.reset();
        qm::gui::SetMdiArea(nullptr);
        qm::gui::SetMainForm(nullptr);
        SetDataChgWindowWalk(nullptr);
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
        const int64_t startNs = NowNs();
        int64_t written = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (broker_) {
                PollLinks();
            } else {
                // A late tick writes what fell due meanwhile, at most a second's worth.
                const int64_t due = (NowNs() - startNs) * kUpdatesPerSecond / 1000000000;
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
    static void PollLinks()
    {
        CliPoll();
        PollPriceData();
        PollLongPriceData();
    }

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
            PollLinks();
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

    void LogIn()
    {
        folder_ =
            std::filesystem::temp_directory_path() / ("qm-bench-pricelist-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        SetRegRoot("quelmont");
        qm::testing::ResetSession();
        LoginStatusSink = &dialog_;
        InstallLoginReq();
        InstallPriceLogin();
        InitPriceData();
        InitLongPriceData();
        CliCallInit();
        char password[] = "secret01";
        const std::string host = "127.0.0.1:" + std::to_string(broker_->TradePort());
        SetLoginHosts(host.c_str(), "", "", "USER01", password, false, false, "", -1, false);
        LoginRequest = kLoginRequestPending;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!(UserLoginStatus == UserStatus::LoggedIn &&
                 LinkLoginStatus[kLinkPrice] == LinkStatus::LoggedIn && ProductDataComplete == 1)) {
            if (std::chrono::steady_clock::now() > deadline) {
                std::fprintf(stderr, "bench_pricelist: the login to the loopback broker did not finish\n");
                std::exit(1);
            }
            PollLinks();
            ::usleep(1000);
        }
    }

    void MakeProducts()
    {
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
    }

    void FirstQuotes()
    {
        for (int i = 0; i < kProducts; ++i) {
            TProduct* p = FindProduct(Code(i).c_str());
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
        qm::CopyCode(key, Code(index).c_str());
        TProduct* p = PriceList->FindRecordForUpdate(key);
        p->BidPrice[0] += 1;
        p->Volume += 1;
        changedNs_[size_t(index)] = NowNs();
        updates_ += measuring_ ? 1 : 0;
    }

    // Marks the paints of a grid's views, so that the cell texts asked for
    // while painting are told apart from those the table reads to decide
    // what to repaint.
    class PaintMark : public QObject {
      public:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() != QEvent::Paint || painting)
                return false; // the paint itself, sent again below
            painting = true;
            QCoreApplication::sendEvent(watched, event);
            painting = false;
            return true;
        }
        static inline bool painting = false;
    };

    // Wraps the grid's cell text event: the first paint of a product's row
    // after its update gives the latency; every data cell painted is counted.
    void Watch(TPriceTbl& table)
    {
        qm::gui::Grid* grid = table.Grid();
        grid->viewport()->installEventFilter(&paintMark_);
        for (QAbstractScrollArea* view : grid->findChildren<QAbstractScrollArea*>()) // the fixed parts
            view->viewport()->installEventFilter(&paintMark_);
        auto inner = grid->OnGetCellText;
        grid->OnGetCellText = [this, inner, &table](int col, int row) {
            if (measuring_ && PaintMark::painting && row >= 1 && size_t(row) <= table.Products().size()) {
                ++cellPaints;
                const std::string& code = table.Products()[size_t(row - 1)];
                const auto index = size_t(ProductIndex(code));
                if (broker_)
                    TimeBrokerUpdate(code, index);
                else if (changedNs_[index] > firstPaintNs_[index]) {
                    latenciesNs.push_back(NowNs() - changedNs_[index]);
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
            latenciesNs.push_back(NowNs() - sent);
        paintedSeq_[index] = p->UpdateSeq;
    }

    Broker* broker_;
    PaintMark paintMark_;
    bool measuring_ = false;
    int64_t sentBefore_ = 0;
    int64_t updates_ = 0;
    std::filesystem::path folder_;
    SilentLogin dialog_;
    std::vector<int64_t> changedNs_;
    std::vector<int64_t> firstPaintNs_;
    std::vector<int32_t> paintedSeq_;
    std::unique_ptr<QMdiArea> area_;
    std::vector<TfrmTreePriceBox*> windows_;
    std::mt19937 random_{42};
};

// Warms up, then runs the burst for the run's seconds and reports.
void MeasureBurst(benchmark::State& state, Desk& desk, Polls polls)
{
    desk.Run(2000, polls); // warm up: caches, fonts, allocator
    // Room for every latency of the run, touched now, so that the memory
    // growth measured is the terminal's.
    desk.latenciesNs.resize(size_t(state.max_iterations) * 4000);
    desk.latenciesNs.clear();
    desk.StartMeasuring();
    const int64_t rssBefore = ResidentKb();
    const int64_t heapBefore = HeapInUseKb();
    double cpu = 0;
    int64_t wakes = 0;
    for (auto _ : state) {
        const double before = CpuSeconds();
        const int64_t wakesBefore = Wakes();
        desk.Run(1000, polls);
        cpu += CpuSeconds() - before;
        wakes += Wakes() - wakesBefore;
    }
    const double seconds = double(state.iterations());
    state.counters["cpu_ms_per_s"] = cpu * 1000 / seconds;
    state.counters["wakes_per_s"] = double(wakes) / seconds;
    state.counters["paint_p50_ms"] = Percentile(desk.latenciesNs, 0.50) / 1e6;
    state.counters["paint_p99_ms"] = Percentile(desk.latenciesNs, 0.99) / 1e6;
    state.counters["updates_per_s"] = double(desk.Updates()) / seconds;
    state.counters["cell_paints_per_update"] =
        double(desk.cellPaints) / double(std::max<int64_t>(desk.Updates(), 1));
    state.counters["rss_growth_kb"] = double(ResidentKb() - rssBefore);
    state.counters["heap_growth_kb"] = double(HeapInUseKb() - heapBefore);
    // What of the growth is free memory the allocator kept for reuse.
    ::malloc_trim(0);
    state.counters["rss_trimmed_kb"] = double(ResidentKb() - rssBefore);
}

// One iteration is one second of the burst.
void BM_PriceListFromBroker(benchmark::State& state, Polls polls)
{
    Broker broker;
    Desk desk(&broker);
    MeasureBurst(state, desk, polls);
}
BENCHMARK_CAPTURE(BM_PriceListFromBroker, loop_waker, Polls::LoopWaker)
    ->Iterations(BenchSeconds())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PriceListFromBroker, millisecond_poll, Polls::EveryMillisecond)
    ->Iterations(BenchSeconds())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PriceListBurst(benchmark::State& state)
{
    Desk desk(nullptr);
    MeasureBurst(state, desk, Polls::EveryMillisecond);
}
BENCHMARK(BM_PriceListBurst)->Iterations(BenchSeconds())->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
