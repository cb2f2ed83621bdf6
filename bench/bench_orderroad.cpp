// The order road on loopback: an order added with AddReq, sent by the
// request queue, answered by the loopback broker and applied to the client
// account, timed from AddReq to the applied reply over 10,000 orders (p50 and
// p99); beside it the same road entered as a Trader API client's order line
// (read, checked and passed to AddReq by the order port), and a bare framed
// request and reply (the server-address request) on the same sockets, the
// floor under the order's round trip.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "api/Apiterminal.h"
#include "api/Traderapisvr.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Tccdata.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "session/Loginkey.h"
#include "sim/Simserver.h"

namespace {

constexpr int kOrders = 10000;

constexpr const char* kSimData = R"(
[user BENCH1]
password = bench
accounts = ACC1
open_account = ACC1
[account ACC1]
cash = 100000000
orders = 20000
[product HSIF6]
last_price = 20000
)";

using Clock = std::chrono::steady_clock;

class Road {
  public:
    Road()
    {
        // Each run logs in afresh: the account flags of the run before would
        // end the wait for this run's login at once.
        AccLoadFlags = {};
        AccLoginStatus = AccStatus::Released;
        qm::sim::SimData data;
        if (!qm::sim::ParseSimData(kSimData, data).empty())
            std::abort();
        server_ = std::make_unique<qm::sim::SimTradeServer>(data);
        qm::sim::SimServerOptions options;
        options.tls = false;
        if (!server_->Start(options).empty())
            std::abort();
        InitPriceData();
        TProduct product{};
        qm::CopyCode(product.ProductCode, "HSIF6");
        std::memcpy(product.ProductName, "Future", 6);
        product.LotSize = 1;
        PriceList->AddRecord(product);
        InitUpdateAcc();
        InitMultiReq();
        SetRight(Right::SentOrderMatching, true);
        link_.AllowUnencryptedPassword(true);
        link_.SetPasswordReader([](char(&field)[16]) { std::memcpy(field, "bench", 5); });
        link_.SetReplyHostList(&hosts_);
        link_.Session().onAccAccessResult = [](const TAccAccessResult& access) {
            ClientAcc.CreateLists(access.balanceCount, access.positionCount, access.orderCount);
            std::memcpy(ClientAcc.AccNo, access.account, sizeof(ClientAcc.AccNo));
            AccLoginStatus = AccStatus::Accessed;
        };
        link_.Session().onLinkAddresses = [this](int16_t, const char*, uint16_t, int32_t, const char*) {
            answered_ = true;
        };
        link_.orderReplied.Connect(
            [this](uint8_t, const char*, const void*, int32_t, const char*, bool& handled) {
                handled = true;
                answered_ = true;
            },
            0);
        SetOrderLink(&link_);
        LogIn();
    }
    ~Road()
    {
        SetOrderLink(nullptr);
        FreeMultiReq();
        FreeUpdateAcc();
        ClientAcc.FreeLists();
        FreePriceData();
    }

    // AddReq to the reply applied to the account.
    std::chrono::nanoseconds OrderRoundTrip(int32_t price)
    {
        TAccOrder order{};
        qm::CopyCode(order.ProdCode, "HSIF6");
        order.BuySell = 'B';
        order.Qty = 1;
        order.Price = price; // below the last price: it rests
        answered_ = false;
        const auto start = Clock::now();
        if (AddReq(1, "ACC1", order, 0, 0, nullptr, 0) != 0)
            std::abort();
        PollMRList();
        WaitAnswer();
        return Clock::now() - start;
    }

    // A client's order line to the reply applied to the account.
    std::chrono::nanoseconds ApiOrderRoundTrip(TTraderAPISvr& port, int32_t price)
    {
        char line[128];
        const int length =
            std::snprintf(line, sizeof line, "3103,0,1,ACC1,0,HSIF6,B,%d,1,,0,0,0,API,0\r\n", price);
        answered_ = false;
        const auto start = Clock::now();
        if (port.OnReceived(kApiClient, line, length) != length)
            std::abort();
        PollMRList();
        WaitAnswer();
        return Clock::now() - start;
    }

    static constexpr int kApiClient = 9;

    std::chrono::nanoseconds BareRoundTrip()
    {
        answered_ = false;
        const auto start = Clock::now();
        if (link_.SendServerAddressReq(83) != 0)
            std::abort();
        WaitAnswer();
        return Clock::now() - start;
    }

  private:
    void WaitAnswer()
    {
        while (!answered_) {
            link_.Poll();
            server_->Poll();
        }
    }

    void LogIn()
    {
        if (link_.ConnectIp(TextToIp("127.0.0.1"), server_->Port(), 0) != 0)
            std::abort();
        while (link_.LinkEvent != kLinkEventConnected) {
            link_.Poll();
            server_->Poll();
        }
        const int32_t now = static_cast<int32_t>(qm::NowSeconds());
        char key[101] = {};
        LoginKey("BENCH1", now, key, sizeof(key));
        TUserLoginRequest request{};
        std::snprintf(request.userId, sizeof(request.userId), "BENCH1");
        request.readPassword = [](char(&field)[16]) { std::memcpy(field, "bench", 5); };
        request.terminalInfo = request.macAddress = request.publicIp = request.localIp = request.deviceId =
            "B";
        request.time = now;
        request.loginKey = key;
        if (link_.SendUserLogin(request) != 0)
            std::abort();
        while (!AccLoadFlags.margin) {
            link_.Poll();
            server_->Poll();
        }
    }

    std::unique_ptr<qm::sim::SimTradeServer> server_;
    TTccLink link_;
    TServerHostList hosts_;
    bool answered_ = false;
};

void Report(benchmark::State& state, std::vector<std::chrono::nanoseconds>& times)
{
    std::sort(times.begin(), times.end());
    auto at = [&](double q) {
        return static_cast<double>(times[static_cast<size_t>(q * (times.size() - 1))].count()) / 1e3;
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = at(1.0);
}

void BM_OrderRoundTrip(benchmark::State& state)
{
    for (auto _ : state) {
        Road road;
        std::vector<std::chrono::nanoseconds> times;
        times.reserve(kOrders);
        for (int i = 0; i < kOrders; ++i)
            times.push_back(road.OrderRoundTrip(19000 + i % 500));
        Report(state, times);
    }
}
BENCHMARK(BM_OrderRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ApiOrderRoundTrip(benchmark::State& state)
{
    for (auto _ : state) {
        Road road;
        TTerminalApiCore terminal;
        TTraderAPISvr port(
            terminal, [](int, const char*, int32_t length) { return length; }, nullptr);
        port.State().started = true;
        port.State().apiClient = Road::kApiClient; // logged in
        std::vector<std::chrono::nanoseconds> times;
        times.reserve(kOrders);
        for (int i = 0; i < kOrders; ++i)
            times.push_back(road.ApiOrderRoundTrip(port, 19000 + i % 500));
        Report(state, times);
    }
}
BENCHMARK(BM_ApiOrderRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BareFramedRoundTrip(benchmark::State& state)
{
    for (auto _ : state) {
        Road road;
        std::vector<std::chrono::nanoseconds> times;
        times.reserve(kOrders);
        for (int i = 0; i < kOrders; ++i)
            times.push_back(road.BareRoundTrip());
        Report(state, times);
    }
}
BENCHMARK(BM_BareFramedRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
