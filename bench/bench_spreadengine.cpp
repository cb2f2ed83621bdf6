// The spread engine's share of the futures session poll: the poll from the
// gateway's own installation with no spread order, beside the same poll with
// 1,000 working spread orders of own-system legs whose difference is not
// met (each step looks every order up, checks its logins and trading time
// and computes its price difference). Counters: the p50 and p99 time of one
// poll ("step_p50_us", "step_p99_us").
#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/seam/Installation.h"
#include "ctp/Ctparb.h"
#include "ctp/Ctpsession.h"
#include "ctp/Ctpstore.h"
#include "ctp/Install.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"

namespace {

using BenchClock = std::chrono::steady_clock;

void AddBenchProduct(const char* code, int32_t bid, int32_t ask)
{
    TProduct product{};
    qm::CopyCode(product.ProductCode, code);
    product.ProductType = 1;
    product.BidPrice[0] = bid;
    product.AskPrice[0] = ask;
    (void)PriceList->AddRecord(product);
}

// A spread whose buying side costs 100 against a limit of 50: it stays
// working, and every step prices it again.
TCTPArbOrder BenchSpread(int32_t no)
{
    TCTPArbOrder o{};
    o.OrderNo = no;
    o.Side = '0';
    o.OrderPD = 50;
    o.State = kArbNew;
    TCTPArbPrice& pair = o.Pair;
    pair.TimeZone[0][0] = pair.TimeZone[0][1] = kArbWholeDay;
    pair.XQty = pair.YQty = 1;
    pair.MValue = pair.ExchangeRate = 1;
    pair.XCodeType = pair.YCodeType = kArbSourceOwn;
    std::strcpy(pair.XProdCode, "HSIF6");
    std::strcpy(pair.YProdCode, "MHIF6");
    return o;
}

void BM_SessionPollWithSpreads(benchmark::State& state)
{
    qm::Installation program;
    InstallCtp(program);
    if (CtpDataInit() != 0 || InitPriceData() != 0 || ClientAcc.CreateLists(10, 10, 100) != 0) {
        state.SkipWithError("setup failed");
        return;
    }
    std::memcpy(ClientAcc.AccNo, "ACC1", 4);
    AddBenchProduct("HSIF6", 20000, 20001);
    AddBenchProduct("MHIF6", 20099, 20100);
    TCtpArbStore* store = CtpArbData();
    for (int32_t i = 0; i < state.range(0); ++i) {
        TCTPArbOrder o = BenchSpread(i + 1);
        (void)store->OrderList->AddRecord(o);
    }
    std::vector<int64_t> steps;
    steps.reserve(1 << 16);
    for (auto _ : state) {
        const auto start = BenchClock::now();
        CtpSessionPoll();
        steps.push_back(
            std::chrono::duration_cast<std::chrono::nanoseconds>(BenchClock::now() - start).count());
    }
    if (store->OrderList->Count() != state.range(0))
        state.SkipWithError("spread orders left the list");
    std::sort(steps.begin(), steps.end());
    const auto stepUs = [&steps](double share) {
        return steps.empty()
                   ? 0.0
                   : static_cast<double>(steps[static_cast<size_t>(share * (steps.size() - 1))]) / 1e3;
    };
    state.counters["step_p50_us"] = stepUs(0.5);
    state.counters["step_p99_us"] = stepUs(0.99);
    ClientAcc.FreeLists();
    std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
    FreePriceData();
    CtpDataFree();
}
BENCHMARK(BM_SessionPollWithSpreads)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
