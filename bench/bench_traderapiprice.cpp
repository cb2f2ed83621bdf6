// The Trader API's price port under load. 2,000 price updates a second over
// 400 products of the price store, on the main loop's own step (one
// data-change poll a millisecond), to one API client on loopback that
// subscribes 200 of them (the port refuses a client more than 201) and
// acknowledges every price line at once: the time from the store's change to
// the 4102 line on the client's socket, p50 and p99, and the CPU time of the
// terminal's thread, beside the same run with the port stopped. Each change
// writes a running number as the product's last price, which the line
// carries back.
// Beside it the mark step alone: 50,000 products with one in a hundred
// changed, per poll, for a client that follows 200 of them.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "api/Apiterminal.h"
#include "api/Traderapi.h"
#include "api/Traderapiprc.h"
#include "links/Pricedata.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kProducts = 400;
constexpr int32_t kFollowed = 200;
constexpr int kUpdatesPerSecond = 2000;
constexpr int kSeconds = 5;
constexpr int kUpdates = kUpdatesPerSecond * kSeconds;

std::string ProductCode(int32_t i)
{
    return "P" + std::to_string(i);
}

void FillPriceStore(int32_t count)
{
    FreePriceData();
    InitPriceData();
    for (int32_t i = 0; i < count; ++i) {
        TProduct p{};
        qm::CopyCode(p.ProductCode, ProductCode(i).c_str());
        p.Decimals = 0;
        p.TradePrice[0] = -1;
        if (PriceList->AddRecord(p) != kListOk)
            std::abort();
    }
}

// What the order port needs to exist: nobody is logged in.
class BenchCore final : public TTraderApiCore {
  public:
    uint8_t UserLoginStatus() const override { return kApiUserLoggedIn; }
    uint8_t AccountStatus() const override { return 0; }
    std::string LoggedInUser() const override { return "BENCH"; }
    std::string CurrentAccount() const override { return ""; }
    bool HasRight(int bit) const override { return bit == kRightApiPrices; }
    int32_t Language() const override { return 0; }
    std::string EncryptPassword(const char*) const override { return ""; }
    bool IsStoredPassword(const std::string&) const override { return false; }
    int32_t StartLogin(const char*, const char*, const std::string&) override { return -1; }
    int32_t UserLogout() override { return -1; }
    int32_t SwitchAccount(const char*) override { return -1; }
    int32_t ReleaseAccount() override { return -1; }
    bool FindOrder(int32_t, TAccOrder&) const override { return false; }
    int32_t ProductDecimals(const char*) const override { return -1; }
    int32_t QueuedRequests() const override { return 0; }
    int32_t AddReq(uint8_t, const char*, TAccOrder&, int32_t, int32_t) override { return -1; }
    bool AccountListsLoaded() const override { return false; }
    bool HasOrderList() const override { return false; }
    bool OrdersLoaded() const override { return false; }
    std::vector<TAccOrder> AccountOrders() const override { return {}; }
    bool HasPositionList() const override { return false; }
    bool PositionsLoaded() const override { return false; }
    std::vector<TAccPos> Positions() const override { return {}; }
    std::vector<TTradeLogData> DoneTrades() const override { return {}; }
    double BuyingPower() const override { return 0; }
    std::vector<TTradeLogData> AeTrades() const override { return {}; }
    std::vector<std::pair<std::string, TAccOrder>> AeOrders() const override { return {}; }
    void RequestClosedLinkAddresses() override {}
    void RotatePriceServers() override {}
    void RotateLink(char) override {}
    int32_t LinkState(char) const override { return -1; }
};

// The API client: subscribes, then reads price lines and acknowledges each
// at once, noting when the line of each change number arrived.
class PriceClient {
  public:
    PriceClient(uint16_t port, std::vector<std::atomic<int64_t>>& arrivals) : arrivals_(arrivals)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            std::abort();
        timeval wait{0, 20000};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        std::string subscribe;
        for (int32_t i = 0; i < kFollowed; ++i)
            subscribe += "4107,0," + ProductCode(i) + ",0\r\n";
        Write(subscribe);
        reader_ = std::thread([this] { Run(); });
    }
    ~PriceClient()
    {
        stop_ = true;
        reader_.join();
        close(fd_);
    }
    PriceClient(const PriceClient&) = delete;
    PriceClient& operator=(const PriceClient&) = delete;

    int Replies() const { return replies_.load(); }

  private:
    void Write(const std::string& bytes)
    {
        for (size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<size_t>(n);
        }
    }
    void Run()
    {
        std::string pending;
        char chunk[65536];
        while (!stop_) {
            const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0)
                continue;
            const int64_t now = Clock::now().time_since_epoch().count();
            pending.append(chunk, static_cast<size_t>(n));
            std::string acks;
            size_t start = 0;
            for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
                Line(pending.substr(start, end - start), now, acks);
            pending.erase(0, start);
            if (!acks.empty())
                Write(acks);
        }
    }
    // A 4102 line: field 44 (the last price) is the change number.
    void Line(const std::string& line, int64_t now, std::string& acks)
    {
        if (line.rfind("4107,3,", 0) == 0)
            ++replies_;
        if (line.rfind("4102,0,", 0) != 0)
            return;
        const size_t codeEnd = line.find(',', 7);
        size_t field = codeEnd;
        for (int i = 3; i < 45 && field != std::string::npos; ++i)
            field = line.find(',', field + 1);
        if (field == std::string::npos)
            return;
        const long number = std::strtol(line.c_str() + field + 1, nullptr, 10);
        if (number >= 0 && number < static_cast<long>(arrivals_.size()))
            arrivals_[static_cast<size_t>(number)].store(now);
        acks += "4102,0," + line.substr(7, codeEnd - 7) + ",0\r\n";
    }

    int fd_ = -1;
    std::vector<std::atomic<int64_t>>& arrivals_;
    std::atomic<bool> stop_{false};
    std::atomic<int> replies_{0};
    std::thread reader_;
};

double ThreadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The terminal's main loop: two changes a millisecond, then the module's
// poll and the data-change poll's price step, then the flags cleared.
// Returns the CPU seconds of this thread; the change times in `changes`.
double RunLoop(TTraderApiModule& module, std::vector<int64_t>& changes)
{
    const double cpuStart = ThreadCpuSeconds();
    const Clock::time_point start = Clock::now();
    int32_t number = 0;
    for (int ms = 0; number < kUpdates; ++ms) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(ms));
        for (int k = 0; k < kUpdatesPerSecond / 1000 && number < kUpdates; ++k, ++number) {
            const int32_t position = (number * 7) % kProducts;
            PriceList->At(position)->TradePrice[0] = number;
            PriceList->MarkUpdated(position);
            changes[static_cast<size_t>(number)] = Clock::now().time_since_epoch().count();
        }
        module.Poll();
        module.PushPrices();
        PriceList->ClearUpdated();
        PriceList->ClearChanged();
    }
    return ThreadCpuSeconds() - cpuStart;
}

void BM_ApiPriceUpdates(benchmark::State& state)
{
    const bool portRunning = state.range(0) != 0;
    for (auto _ : state) {
        FillPriceStore(kProducts);
        BenchCore core;
        TTerminalPriceStore store;
        TTraderApiModule module(core, &store);
        module.Settings().orderPort = 0;
        module.Settings().pricePort = 0;
        module.Settings().tickerPort = 0;
        std::vector<std::atomic<int64_t>> arrivals(kUpdates);
        std::vector<int64_t> changes(kUpdates);
        double cpu = 0;
        if (portRunning) {
            if (module.Start() != 0) {
                state.SkipWithError("the price port does not listen");
                return;
            }
            PriceClient client(module.PriceListenPort(), arrivals);
            // The subscriptions are in before the clock starts.
            while (client.Replies() < kFollowed) {
                module.Poll();
                module.PushPrices();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            cpu = RunLoop(module, changes);
            // The last lines arrive.
            for (int i = 0; i < 200; ++i) {
                module.Poll();
                module.PushPrices();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        } else {
            cpu = RunLoop(module, changes);
        }
        std::vector<double> micros;
        for (int32_t i = 0; i < kUpdates; ++i) {
            const int64_t arrived = arrivals[static_cast<size_t>(i)].load();
            if (arrived != 0)
                micros.push_back(static_cast<double>(arrived - changes[static_cast<size_t>(i)]) / 1000.0);
        }
        std::sort(micros.begin(), micros.end());
        if (!micros.empty()) {
            state.counters["p50_us"] = micros[micros.size() / 2];
            state.counters["p99_us"] = micros[micros.size() * 99 / 100];
        }
        state.counters["lines"] = static_cast<double>(micros.size());
        state.counters["cpu_pct"] = 100.0 * cpu / kSeconds;
        FreePriceData();
    }
}
BENCHMARK(BM_ApiPriceUpdates)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ApiPriceMarkStep(benchmark::State& state)
{
    constexpr int32_t kStore = kApiPricePositions;
    FillPriceStore(kStore);
    TTerminalPriceStore store;
    TTraderAPIPrcSvr port(
        store, [](int, const char*, int32_t length) { return length; }, nullptr, nullptr);
    if (!port.OnAccepted(1, 0x7F000001)) {
        state.SkipWithError("no client");
        return;
    }
    std::string subscribe;
    for (int32_t i = 0; i < kFollowed; ++i)
        subscribe += "4107,0," + ProductCode(i * 250) + ",0\r\n";
    for (size_t at = 0; at < subscribe.size();)
        at += static_cast<size_t>(
            port.OnReceived(1, subscribe.data() + at, static_cast<int32_t>(subscribe.size() - at)));
    int32_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PriceList->ClearUpdated();
        for (int32_t i = round % 100; i < kStore; i += 100)
            PriceList->MarkUpdated(i);
        ++round;
        state.ResumeTiming();
        port.MarkStep();
    }
    port.OnClosed(1);
    FreePriceData();
}
BENCHMARK(BM_ApiPriceMarkStep)->Unit(benchmark::kMicrosecond);

} // namespace
