// The order road on loopback: an order added with AddReq, sent by the
// request queue, answered by the loopback broker and applied to the client
// account, timed from AddReq to the applied reply over 10,000 orders (p50 and
// p99); beside it the same road entered as a Trader API client's order line
// (read, checked and passed to AddReq by the order port), and a bare framed
// request and reply (the server-address request) on the same sockets, the
// floor under the order's round trip. The round trip is also timed with a
// book of 1,000, 10,000 and 100,000 orders already in the account's order
// list (2,000 orders each), which shows whether an order's cost grows with
// the book. The program logs each order's request, reply and update into
// its data folder: the road is timed with one (a folder of the run's own).
// Last, a bulk order to a group of 500
// accounts, from the Buy to the broker holding the last order request,
// beside 500 single sends of the first road.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "api/Apiterminal.h"
#include "api/Traderapisvr.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Tccdata.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "orders/Bulksend.h"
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

// BENCH1 as a dealer (right 2) who sends to the accounts of his list
// without accessing them (115), with the 500 accounts of a bulk group.
constexpr int kBulkAccounts = 500;

std::string BulkSimData()
{
    std::string data = "[user BENCH1]\npassword = bench\nrights = 0x4, 0, 0, 0x80000, 0, 0x8\naccounts = ";
    for (int i = 1; i <= kBulkAccounts; ++i)
        data += (i > 1 ? ", ACC" : "ACC") + std::to_string(i);
    data += "\nopen_account = ACC1\n";
    for (int i = 1; i <= kBulkAccounts; ++i)
        data += "[account ACC" + std::to_string(i) + "]\ncash = 100000000\norders = 20000\n";
    return data + "[product HSIF6]\nlast_price = 20000\n";
}

using Clock = std::chrono::steady_clock;

// The data folder of the run, removed at its end.
class LogFolder {
  public:
    LogFolder()
    {
        char path[] = "/tmp/qm_bench_road_XXXXXX";
        if (mkdtemp(path) == nullptr)
            std::abort();
        path_ = path;
        SetDataFolder(path_);
    }
    ~LogFolder()
    {
        SetDataFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;

  private:
    std::string path_;
};

class Road {
  public:
    explicit Road(const std::string& simData = kSimData)
    {
        static const LogFolder folder;
        // Each run logs in afresh: the account flags of the run before would
        // end the wait for this run's login at once.
        AccLoadFlags = {};
        AccLoginStatus = AccStatus::Released;
        qm::sim::SimData data;
        if (!qm::sim::ParseSimData(simData, data).empty())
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
        product.BidPrice[0] = 19990;
        product.AskPrice[0] = 20010;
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
            [this](uint8_t, const char*, const TAccOrder&, int32_t, const char*, bool& handled) {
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

    // The Buy of a bulk order at a resting price to the broker holding its
    // last order request.
    std::chrono::nanoseconds BulkOrderToLastRequest(const std::vector<std::string>& entries)
    {
        TOrderEntryValues values;
        values.fields.accountGiven = true;
        values.fields.accNo = "BULK";
        values.fields.condition = ocNormal;
        values.fields.prodCode = "HSIF6";
        values.fields.validity = {true, 0};
        values.fields.price = {true, "19000"};
        values.fields.qty = "1";
        int32_t next = 0;
        WindowOptions.OrderConfirm = false; // no one answers questions here
        const size_t before = TakenOrders();
        const auto start = Clock::now();
        if (SendBulkOrder(TCheckPrompt{"Bench", false}, BuildConditionTable(), values, 'B', entries,
                          [&next] { return next++; }, {}) != TSendResult::Sent)
            std::abort();
        while (TakenOrders() < before + entries.size()) {
            PollMRList();
            link_.Poll();
            server_->Poll();
        }
        return Clock::now() - start;
    }

  private:
    size_t TakenOrders()
    {
        size_t taken = 0;
        for (const qm::sim::SimReceived& received : server_->Logic().Received())
            taken += received.id == 3103 && received.refusal.empty();
        return taken;
    }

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

// The account's order list holding `book` resting orders besides the ones
// the broker numbers (those start from 1).
void SeedOrderBook(int book)
{
    TAccOrderList& orders = *ClientAcc.AccOrderList;
    orders.SetGrowable(1, book + kOrders);
    TAccOrder order{};
    qm::CopyCode(order.ProdCode, "HSIF6");
    order.BuySell = 'B';
    order.Qty = 1;
    order.Price = 18000;
    for (int i = 0; i < book; ++i) {
        order.OrderNo = 1000000000 + i;
        if (orders.AddRecord(order) != kListOk)
            std::abort();
    }
}

void BM_OrderRoundTripInBook(benchmark::State& state)
{
    constexpr int kTrips = 2000;
    for (auto _ : state) {
        Road road;
        SeedOrderBook(static_cast<int>(state.range(0)));
        std::vector<std::chrono::nanoseconds> times;
        times.reserve(kTrips);
        for (int i = 0; i < kTrips; ++i)
            times.push_back(road.OrderRoundTrip(19000 + i % 500));
        Report(state, times);
    }
}
BENCHMARK(BM_OrderRoundTripInBook)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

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

void BM_BulkOrder500Accounts(benchmark::State& state)
{
    for (auto _ : state) {
        Road road(BulkSimData());
        std::vector<std::string> entries;
        for (int i = 1; i <= kBulkAccounts; ++i)
            entries.push_back("ACC" + std::to_string(i) + ",1");
        const double bulk =
            std::chrono::duration<double, std::milli>(road.BulkOrderToLastRequest(entries)).count();
        std::chrono::nanoseconds singles{};
        for (int i = 0; i < kBulkAccounts; ++i)
            singles += road.OrderRoundTrip(19000);
        const double single = std::chrono::duration<double, std::milli>(singles).count();
        state.counters["bulk_ms"] = bulk;
        state.counters["singles_ms"] = single;
        state.counters["ratio"] = bulk / single;
    }
}
BENCHMARK(BM_BulkOrder500Accounts)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
