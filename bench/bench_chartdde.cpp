// The chart DDE server under a live market: 100 indicator lines bound to
// items of the "chart" topic, three spreadsheets advised on every item. A
// measured trade refreshes the 100 rows of the value table, publishes them
// and runs the service until every advised client has its 100 pushes; p50
// and p99 of that beside the service pushing 100 plain items of a price
// topic to the same clients.
#include "base/dde/Ddeclient.h"
#include "base/dde/Ddeserver.h"
#include "bench/Percentile.h"
#include "charts/Chartddesvr.h"
#include "charts/Chartddetbl.h"
#include "charts/Chartindicatorlist.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kLines = 100;
constexpr int kClients = 3;
constexpr int kTrades = 200;

std::string PriceItem(int32_t i)
{
    return "vqP" + std::to_string(i);
}

class ChartDdeDesk {
  public:
    ChartDdeDesk()
    {
        folder_ = std::filesystem::temp_directory_path() / ("qm-bench-chartdde-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        if (!server_.Start((folder_ / "quelmont.sock").string()).empty())
            return;
        server_.AddTopic("last");
        for (int32_t i = 1; i <= kLines; ++i) {
            (void)list_.Add(i, (i - 1) / 20, (i - 1) % 20, 1 + (i - 1) % 17, false);
            (void)server_.SetItem("last", PriceItem(i), "0");
        }
        (void)chart_.Open(&server_);
        chart_.Bind(&table_, &list_);
        Fill(20000);
        for (auto& client : clients_) {
            client = std::make_unique<qm::dde::Client>();
            if (!client->Connect((folder_ / "quelmont.sock").string()).empty())
                return;
            for (int32_t i = 1; i <= kLines; ++i) {
                (void)client->Send(qm::dde::Verb::Advise, kChartDdeTopic, ChartDdeIndicatorItemName(i));
                (void)client->Send(qm::dde::Verb::Advise, "last", PriceItem(i));
            }
        }
        // The advise answers.
        ready_ = Drain(2 * kLines);
    }
    ~ChartDdeDesk()
    {
        chart_.Close();
        server_.Stop();
        std::filesystem::remove_all(folder_);
    }
    bool Ready() const { return ready_; }

    // A trade: the table's rows take new values and are published.
    int64_t ChartTrade(int trade)
    {
        const int64_t start = BenchNowNs();
        Fill(20000 + trade % 50);
        chart_.Publish();
        ready_ = ready_ && Drain(kLines);
        return BenchNowNs() - start;
    }
    // The same trade as 100 plain items of a price topic.
    int64_t PriceTrade(int trade)
    {
        const int64_t start = BenchNowNs();
        for (int32_t i = 1; i <= kLines; ++i)
            (void)server_.SetItem("last", PriceItem(i), std::to_string(20000 + trade % 50 + i));
        ready_ = ready_ && Drain(kLines);
        return BenchNowNs() - start;
    }

  private:
    void Fill(double price)
    {
        table_.SetRowCount(kLines);
        int32_t row = TChartDdeTbl::kFixedRows;
        for (const TChartDdeIndicatorNo& r : list_.Records())
            table_.SetRow(row++,
                          TIndicatorValueRow{"SMA(10)", r.SubwinNo, price + r.IndicatorNo * 0.25, true},
                          r.IndicatorNo, 2);
    }
    // Runs the service until every client read `count` replies.
    bool Drain(int count)
    {
        std::vector<int> got(kClients, 0);
        const int64_t deadline = BenchNowNs() + 10'000'000'000;
        for (;;) {
            server_.Poll();
            bool all = true;
            for (int c = 0; c < kClients; ++c) {
                while (got[static_cast<size_t>(c)] < count && clients_[static_cast<size_t>(c)]->Next(0))
                    ++got[static_cast<size_t>(c)];
                all = all && got[static_cast<size_t>(c)] >= count;
            }
            if (all)
                return true;
            if (BenchNowNs() > deadline)
                return false;
        }
    }

    std::filesystem::path folder_;
    qm::dde::Server server_;
    TChartDdeSvr chart_;
    TChartDdeTbl table_;
    TChartIndicatorManager list_;
    std::unique_ptr<qm::dde::Client> clients_[kClients];
    bool ready_ = false;
};

template <typename Trade> void RunTrades(benchmark::State& state, Trade trade)
{
    std::vector<int64_t> trades;
    for (auto _ : state) {
        ChartDdeDesk desk;
        if (!desk.Ready()) {
            state.SkipWithError("the clients were not served");
            return;
        }
        int64_t total = 0;
        for (int t = 0; t < kTrades; ++t) {
            trades.push_back(trade(desk, t));
            total += trades.back();
        }
        state.SetIterationTime(static_cast<double>(total) / 1e9);
        if (!desk.Ready())
            state.SkipWithError("a push did not arrive");
    }
    state.counters["trade_p50_us"] = Percentile(trades, 0.50) / 1e3;
    state.counters["trade_p99_us"] = Percentile(trades, 0.99) / 1e3;
}

void BM_ChartDdeTrade100Lines3Clients(benchmark::State& state)
{
    RunTrades(state, [](ChartDdeDesk& desk, int t) { return desk.ChartTrade(t); });
}
BENCHMARK(BM_ChartDdeTrade100Lines3Clients)->Iterations(3)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PriceTopicTrade100Items3Clients(benchmark::State& state)
{
    RunTrades(state, [](ChartDdeDesk& desk, int t) { return desk.PriceTrade(t); });
}
BENCHMARK(BM_PriceTopicTrade100Items3Clients)->Iterations(3)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
