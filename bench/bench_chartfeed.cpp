// The outside chart program's feed and the option stress test, offscreen:
//  - a live trade handed to the window manager's ticker fan-out until its two
//    lines arrive at a loopback chart program (p50, p99), beside the same
//    bytes sent by a bare raw socket client;
//  - the stress test's OK (50 positions valued at 200 prices, the chart
//    rebuilt and repainted on a 1000 x 500 picture), beside the repaint alone.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF -DQM_BENCH=ON
//   cmake --build build/bench --target bench_chartfeed
//   QT_QPA_PLATFORM=offscreen build/bench/bench/bench_chartfeed
#include "charts/Chartapi.h"
#include "charts/Stresschart.h"
#include "charts/Stresstest.h"
#include "core/Kvtsockcli.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "platform/chart/Qtsurface.h"
#include "shell/ui/Fanout.h"

#include <QApplication>
#include <QImage>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void EnsureFeedApp()
{
    static int argc = 1;
    static char name[] = "bench_chartfeed";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// The steady clock never runs backwards, so the difference of two readings is a valid duration
// even if the system time is changed.
int64_t FeedNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A chart program: listens on 127.0.0.1 and reads with blocking calls.
class BenchListener {
  public:
    // The port is left at 0, so the kernel picks a free one at bind, and getsockname reads it
    // back. No fixed port can then clash with another process.
    BenchListener()
    {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        (void)bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        (void)listen(listen_, 1);
        (void)getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~BenchListener()
    {
        // conn_ stays -1 until Accept has run, so a listener that was never connected to closes
        // only its listening socket.
        if (conn_ >= 0)
            close(conn_);
        close(listen_);
    }
    uint16_t Port() const { return port_; }
    // Blocks until a client has connected, so the client's connect must be started first on the
    // same thread. Call it once: a second call would overwrite the first descriptor without
    // closing it.
    void Accept() { conn_ = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC); }
    // Reads exactly `bytes` bytes; false when the connection ended.
    bool Read(size_t bytes)
    {
        char buffer[512];
        while (bytes > 0) {
            // TCP may hand over the lines in pieces, so the loop goes on until the count is used
            // up. Asking for no more than is left keeps bytes of a later trade in the socket.
            const ssize_t n = recv(conn_, buffer, std::min(bytes, sizeof buffer), 0);
            if (n <= 0)
                return false;
            bytes -= static_cast<size_t>(n);
        }
        return true;
    }

  private:
    int listen_ = -1;
    int conn_ = -1;
    uint16_t port_ = 0;
};

// Sorts the caller's samples in place, so their time order is lost. With 20,000 samples p50 is the
// one at index 10,000 and p99 the one at 19,800.
void ReportLatencies(benchmark::State& state, std::vector<int64_t>& ns)
{
    // Without samples, as when the very first read fails, there is no element to index.
    if (ns.empty())
        return;
    std::sort(ns.begin(), ns.end());
    state.counters["p50_us"] = static_cast<double>(ns[ns.size() / 2]) / 1000.0;
    state.counters["p99_us"] = static_cast<double>(ns[ns.size() * 99 / 100]) / 1000.0;
}

// Passes each trade from the fan-out straight to the feed. It holds only a reference, so the feed
// must outlive it.
class FeedTickers : public qm::wm::TTickerFeedHost {
  public:
    explicit FeedTickers(TChartFeed& feed) : feed_(feed) {}
    void OnTicker(const TTickerData& trade) override { feed_.OnTicker(trade); }

  private:
    TChartFeed& feed_;
};

void BM_TradeThroughFanOutToItsLine(benchmark::State& state)
{
    EnsureFeedApp();
    BenchListener program;
    // The start callback launches nothing and returns 0. The listener plays the chart program, so
    // it is built first and its port is known here.
    TChartFeed feed({.subscribe = [](const char*) {},
                     .release = [](const char*) {},
                     .programPath = [] { return std::string("/bin/true"); },
                     .startProgram = [](const std::string&, std::string&) { return 0; },
                     .port = program.Port()});
    // Comes before Accept, which would otherwise wait for a connection that nobody has begun.
    feed.StartChartProgram("HSIZ6");
    program.Accept();
    // The feed's side of the connection is completed by polling. The bound keeps a failed connect
    // from hanging the run.
    for (int i = 0; i < 100000 && !feed.Link().IsConnected(); ++i)
        feed.Poll();
    FeedTickers tickers(feed);
    // Declared after the adapter and the feed, so the token is destroyed before either of them.
    qm::SeamToken token = qm::wm::ChartProgramTickerFeed.Install(tickers);
    TTickerData trade{};
    qm::CopyCode(trade.ProdCode, "HSIZ6");
    trade.Price = 20150;
    trade.Qty = 3;
    // Taken from the same trade that is sent below, so Read waits for exactly one trade's lines.
    // Changing the trade inside the loop could change this length.
    const size_t bytes = FeedTradeLines("HSIZ6", trade).size();
    std::vector<int64_t> ns;
    for (auto _ : state) {
        const int64_t start = FeedNowNs();
        // The next trade is sent only after this one's lines are read, so a sample holds no
        // waiting behind earlier trades.
        OnNewTicker(trade);
        if (!program.Read(bytes)) {
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            state.SkipWithError("the chart program's connection ended");
            break;
        }
        ns.push_back(FeedNowNs() - start);
    }
    ReportLatencies(state, ns);
}
// A fixed 20,000 passes leave 200 samples from the p99 index upwards.
BENCHMARK(BM_TradeThroughFanOutToItsLine)->Iterations(20000)->Unit(benchmark::kMicrosecond);

void BM_BareRawSendOfTheSameLines(benchmark::State& state)
{
    BenchListener program;
    TCacLink link;
    (void)link.ConnectIp(0x7F000001, program.Port(), kSockFlagNoDelay);
    program.Accept();
    for (int i = 0; i < 100000 && !link.IsConnected(); ++i)
        link.Poll();
    // The same two lines the feed writes for its trade, price 20150 and quantity 3, 32 bytes in
    // all. Keep them in step with that trade, or the two benchmarks no longer compare equal work.
    const std::string lines = "I HSIZ6 133 20150\nI HSIZ6 190 3\n";
    std::vector<int64_t> ns;
    for (auto _ : state) {
        const int64_t start = FeedNowNs();
        (void)link.SendRaw(lines.data(), static_cast<int32_t>(lines.size()));
        if (!program.Read(lines.size())) {
            state.SkipWithError("the chart program's connection ended");
            break;
        }
        ns.push_back(FeedNowNs() - start);
    }
    ReportLatencies(state, ns);
}
BENCHMARK(BM_BareRawSendOfTheSameLines)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// 50 positions on HSI: a future and 49 options with their option records.
class StressBook {
  public:
    StressBook()
    {
        (void)InitPriceData();
        // The book fills global lists that the destructor frees again, so only one may exist at a
        // time.
        ClientAcc.AccPosList = std::make_unique<TAccPosList>(100, 0);
        AddProduct("HSIZ6", kProdFuture);
        AddPosition("HSIZ6", 2, 40100);
        for (int i = 0; i < 49; ++i) {
            char code[17];
            // Even steps are calls with L, odd ones puts with X: i = 0 gives HSI17600L7 and i = 1
            // gives HSI17700X7. That is 10 characters, which fits the 17-byte buffer with its end
            // mark.
            snprintf(code, sizeof code, "HSI%05d%c7", 17600 + i * 100, i % 2 ? 'X' : 'L');
            AddProduct(code, kProdOption);
            TOptionData option{};
            qm::CopyCode(option.ProductCode, code);
            qm::CopyCode(option.UnderlyingCode, "HSIZ6");
            // Strikes run from 17,600 to 22,400 in steps of 100. The middle one, at i = 24, is the
            // stress test's start price of 20,000.
            option.Strike = 17600 + i * 100;
            option.CallPut = i % 2 ? 'P' : 'C';
            option.Style = 'E';
            // 40 days after kNow is 1,803,456,000, which still fits 32 bits.
            option.Expiry = static_cast<int32_t>(kNow + 40 * 86400);
            (void)OptionList->AddRecord(option);
            // Quantities go 1, 2, 3 and round again, and the amount grows with them, so every
            // option position averages 300 a contract.
            AddPosition(code, 1 + i % 3, 300 * (1 + i % 3));
        }
    }
    ~StressBook()
    {
        ClientAcc.AccPosList.reset();
        FreePriceData();
    }
    // A fixed moment instead of the real clock: the options stay 40 days from expiry whenever the
    // benchmark runs.
    static constexpr int64_t kNow = 1'800'000'000;

  private:
    static void AddProduct(const char* code, uint8_t type)
    {
        TProduct p{};
        qm::CopyCode(p.ProductCode, code);
        qm::CopyCode(p.InstrumentCode, "HSI");
        p.ProductType = type;
        p.ContractSize = 50;
        p.LotSize = 1;
        (void)PriceList->AddRecord(p);
    }
    static void AddPosition(const char* code, int32_t qty, int64_t amount)
    {
        TAccPos pos{};
        qm::CopyCode(pos.ProdCode, code);
        pos.DayLong = qty;
        pos.DayLongAmt = amount;
        (void)ClientAcc.AccPosList->AddRecord(pos);
    }
};

// The stress test's chart on its picture, over the 50-position book.
struct StressPicture {
    // The body runs after all members are initialised, so the picture's size can be read although
    // it is declared below the chart.
    StressPicture() { chart.Resize(picture.width(), picture.height()); }
    void Repaint()
    {
        // Wipes the previous frame, and on the first pass the picture's uninitialised pixels.
        picture.fill(Qt::white);
        qm::QtImageSurface surface(picture);
        chart.Paint(surface);
    }

    // Declared first, so the positions exist before the chart is built and are freed after it is
    // gone.
    StressBook book;
    TStressChart chart;
    QImage picture{1000, 500, QImage::Format_RGB32};
    const TStressInputs inputs{.instrument = "HSI", .startPrice = 20000};
};

void BM_StressConfirmToRepaintedChart(benchmark::State& state)
{
    EnsureFeedApp();
    StressPicture stress;
    size_t columns = 0;
    for (auto _ : state) {
        // Valued afresh on each pass, as a press of OK would do, so the time covers valuation,
        // chart rebuild and repaint together.
        const TStressResult result = ComputeStress(stress.inputs, StressBook::kNow);
        columns = result.positions.size();
        (void)stress.chart.SetScenarios(result);
        stress.Repaint();
    }
    // Shows in the report how many positions the last pass valued, so a book that was not fully
    // read stands out.
    state.counters["positions"] = static_cast<double>(columns);
}
BENCHMARK(BM_StressConfirmToRepaintedChart)->Unit(benchmark::kMillisecond);

// The scenarios are set once before the timed loop. Taking this figure from the one above leaves
// the cost of valuing and rebuilding.
void BM_StressRepaintAlone(benchmark::State& state)
{
    EnsureFeedApp();
    StressPicture stress;
    (void)stress.chart.SetScenarios(ComputeStress(stress.inputs, StressBook::kNow));
    for (auto _ : state)
        stress.Repaint();
}
BENCHMARK(BM_StressRepaintAlone)->Unit(benchmark::kMillisecond);

} // namespace
