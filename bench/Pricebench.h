// What the price benchmarks share: a loopback broker process streaming price
// updates at a set rate over its products, with each update's send time
// shared with the terminal, the terminal's login to it through its own
// links, the paint marker that tells a grid's paints apart, and the
// measuring of a one-second burst with its latency, CPU and memory figures.
#pragma once

#include "base/seam/Installation.h"
#include "bench/Percentile.h"
#include "core/Commondata.h"
#include "core/Kvtsslsock.h"
#include "core/Regini.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Longpricedata.h"
#include "links/Pricedata.h"
#include "prices/ui/Install.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Pricelogin.h"
#include "session/Sessionreset.h"
#include "sim/Pricesim.h"
#include "sim/Simserver.h"
#include "tests/support/Diewithparent.h"
#include "tests/support/Keptinstallation.h"
#include "tests/support/Testpki.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

inline std::string BenchCode(int index)
{
    char code[16];
    std::snprintf(code, sizeof code, "P%04d", index);
    return code;
}

inline int BenchProductIndex(const std::string& code)
{
    return std::atoi(code.c_str() + 1);
}

// The offscreen application of a price benchmark, made at the first call
// with the price windows installed.
inline QApplication& PriceBenchApp(const char* program)
{
    static int argc = 1;
    static std::string name = program;
    static char* argv[] = {name.data(), nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* application = new QApplication(argc, argv);
        InstallPricesUi(qm::testsupport::KeptInstallation());
        return application;
    }();
    return *app;
}

// The run's seconds: QM_BENCH_SECONDS, else 10.
inline int PriceBenchSeconds()
{
    const char* seconds = std::getenv("QM_BENCH_SECONDS");
    return seconds ? std::max(1, std::atoi(seconds)) : 10;
}

// The links' polls the main loop runs.
inline void PollBenchLinks()
{
    CliPoll();
    PollPriceData();
    PollLongPriceData();
}

// The loopback broker in a process of its own, so that the terminal's
// resident memory and CPU are measured alone: the trade server for the login
// and the three price slots, the price slot streaming its updates a second
// over whatever is subscribed (the rate and the number of products are the
// benchmark's). Each update's send time is kept by its
// sequence in memory shared with the terminal, which stores the sequence in
// the product.
class BenchPriceBroker {
  public:
    static constexpr size_t kSequences = size_t(1) << 21;

    BenchPriceBroker(int products, int updatesPerSecond)
        : products_(products), updatesPerSecond_(updatesPerSecond)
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
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ < 0)
            Fail("the broker process did not start");
        if (pid_ == 0) {
            qm::testsupport::DieWithParent(parent);
            ::close(pipeFds[0]);
            Serve(pipeFds[1]);
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        const bool started = ::read(pipeFds[0], &tradePort_, sizeof tradePort_) == ssize_t(sizeof tradePort_);
        ::close(pipeFds[0]);
        if (!started)
            Fail("the broker process did not open its servers");
    }
    ~BenchPriceBroker()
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
        std::fprintf(stderr, "price bench broker: %s\n", error.c_str());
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
        for (int i = 0; i < products_; ++i)
            text += "[product " + BenchCode(i) + "]\nname = Bench " + BenchCode(i) +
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
            price.updatesPerSecond = slot == 0 ? updatesPerSecond_ : 0;
            price.countedStamps = true;
            price.onPriceUpdate = [this](const std::string&, int32_t sequence) {
                times_->ns[size_t(sequence) % kSequences].store(BenchNowNs(), std::memory_order_relaxed);
                times_->sent.fetch_add(1, std::memory_order_relaxed);
            };
            prices.push_back(std::make_unique<qm::sim::SimPriceServer>(data, price));
            Check(prices.back()->Start(options));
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
    int products_;
    int updatesPerSecond_;
    SendTimes* times_ = nullptr;
    pid_t pid_ = -1;
    uint16_t tradePort_ = 0;
};

class BenchSilentLogin : public TLoginStatusSink {
  public:
    void SetStatus(const char*, int32_t) override {}
    void SetProgress(TLoginStep) override {}
    void CloseLoggedIn() override {}
    bool ShowLogin(const char*, bool, bool) override { return false; }
    void OnLoginRequest() override {}
    bool IsDemoLogin() const override { return false; }
};

// Logs in to the broker as the price benchmarks do: the settings in a
// folder of the run's own, the login installed through `installed`, the
// trade and price links up and the static product data complete. The
// folder's path.
inline std::filesystem::path LogInToBenchBroker(const BenchPriceBroker& broker, TLoginStatusSink& dialog,
                                                qm::Installation& installed, const char* name)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         (std::string("qm-") + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    SetRegRoot("quelmont");
    qm::testing::ResetSession();
    LoginStatusSink = &dialog;
    InstallLoginReq(installed);
    InstallPriceLogin();
    InitPriceData();
    InitLongPriceData();
    CliCallInit();
    char password[] = "secret01";
    const std::string host = "127.0.0.1:" + std::to_string(broker.TradePort());
    SetLoginHosts(host.c_str(), "", "", "USER01", password, false, false, "", -1, false);
    LoginRequest = kLoginRequestPending;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(UserLoginStatus == UserStatus::LoggedIn && LinkLoginStatus[kLinkPrice] == LinkStatus::LoggedIn &&
             ProductDataComplete == 1)) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "%s: the login to the loopback broker did not finish\n", name);
            std::exit(1);
        }
        PollBenchLinks();
        ::usleep(1000);
    }
    return folder;
}

// The GUI thread's CPU: the terminal's work.
inline double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The times the GUI thread went to sleep and was woken again.
inline int64_t Wakes()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

inline int64_t ResidentKb()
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
inline int64_t HeapInUseKb()
{
    const struct mallinfo2 info = ::mallinfo2();
    return int64_t((info.uordblks + info.hblkhd) / 1024);
}

// Marks the paints of a grid's views, so that the cell texts asked for
// while painting are told apart from those the table reads to decide
// what to repaint.
class BenchPaintMark : public QObject {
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

// Warms up, then runs the burst for the run's seconds and reports.
template <class Desk, class Polls> void MeasureBurst(benchmark::State& state, Desk& desk, Polls polls)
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
