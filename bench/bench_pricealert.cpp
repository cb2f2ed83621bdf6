// The price alerts' share of one main poll step: 100 running alerts over
// 100 products, each with five linked inactive orders of an account of 500
// orders, while the prices move without reaching a level (every alert is
// compared and its orders looked up on every step), beside the same step
// with no alerts. Reports the p50 and p99 of one step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bench/Percentile.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "prices/Pricealertdata.h"

namespace {

constexpr int kProducts = 100;
constexpr int kOrders = 500;
constexpr int kSteps = 2000;

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CodeOf(int i, char (&code)[16])
{
    std::memset(code, 0, sizeof code);
    std::snprintf(code, sizeof code, "P%04d", i);
}

// The market, the account and, when asked, the alerts.
class AlertDesk {
  public:
    explicit AlertDesk(bool alerts)
    {
        InitPriceData();
        PriceAlertInit();
        ClientAcc.CreateLists(10, 10, kOrders);
        for (int i = 0; i < kProducts; ++i) {
            TProduct product{};
            CodeOf(i, product.ProductCode);
            product.Decimals = 0;
            product.TradePrice[0] = product.BidPrice[0] = product.AskPrice[0] = 20000;
            product.TradeQty[0] = 1;
            PriceList->AddRecord(product);
        }
        for (int n = 1; n <= kOrders; ++n) {
            TAccOrder order{};
            order.OrderNo = n;
            order.Status = 2;
            CodeOf((n - 1) % kProducts, order.ProdCode);
            ClientAcc.AccOrderList->AddRecord(order);
        }
        for (int i = 0; alerts && i < kPriceAlertCapacity; ++i) {
            char code[16];
            CodeOf(i % kProducts, code);
            const int32_t first = 1 + i * 5 % kOrders;
            const int32_t orders[kAlertLinkedOrders] = {first, first + 1, first + 2, first + 3, first + 4};
            const auto side = static_cast<int8_t>(i % 4);
            const bool quantity = side == kAlertSideLastQty;
            AddPriceAlert(-1, code, quantity ? 100000 : 30000, quantity ? 0 : 10000, side,
                          kAlertActionPopupAndActivate, orders, 0, 1, 1);
        }
    }
    ~AlertDesk()
    {
        ClientAcc.FreeLists();
        PriceAlertFree();
        FreePriceData();
    }

    // A price update on a tenth of the products, inside every level.
    void Move()
    {
        for (int k = 0; k < kProducts / 10; ++k) {
            TProduct& product = *PriceList->At(static_cast<int32_t>(random_() % kProducts));
            const int32_t price = 19000 + static_cast<int32_t>(random_() % 2000);
            product.TradePrice[0] = product.BidPrice[0] = product.AskPrice[0] = price;
            product.TradeQty[0] = 1 + static_cast<int32_t>(random_() % 100);
        }
    }
    int32_t Running() const { return PriceAlertList()->Count(); }

  private:
    std::mt19937 random_{7};
};

void RunSteps(benchmark::State& state, bool alerts)
{
    std::vector<int64_t> steps;
    for (auto _ : state) {
        AlertDesk desk(alerts);
        int64_t total = 0;
        for (int s = 0; s < kSteps; ++s) {
            desk.Move();
            const int64_t start = NowNs();
            PriceAlertPoll();
            steps.push_back(NowNs() - start);
            total += steps.back();
        }
        state.SetIterationTime(static_cast<double>(total) / 1e9);
        if (desk.Running() != (alerts ? kPriceAlertCapacity : 0))
            state.SkipWithError("an alert hit or left: the step did not compare every alert");
    }
    state.counters["step_p50_us"] = Percentile(steps, 0.50) / 1e3;
    state.counters["step_p99_us"] = Percentile(steps, 0.99) / 1e3;
}

void BM_PriceAlertStep100Running(benchmark::State& state)
{
    RunSteps(state, true);
}
BENCHMARK(BM_PriceAlertStep100Running)->Iterations(5)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PriceAlertStepNoAlerts(benchmark::State& state)
{
    RunSteps(state, false);
}
BENCHMARK(BM_PriceAlertStepNoAlerts)->Iterations(5)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
