// The trade blotter table over a day of 100,000 entries: the load into the
// store (with the heap memory the store holds once loaded), a filter of the
// kind the Trade Blotter window builds (a status template and a quantity
// text), and a sort by order price as a header click asks for it.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "accounts/Tblottbl.h"
#include "accounts/Tradeblotter.h"

namespace {

constexpr int32_t kEntries = 100000;

// The bytes the heap has handed out and not taken back. Unlike the resident
// size it grows by what a new store holds even when the store reuses the
// pages the last one freed.
long HeapInUseKb()
{
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

void LoadDay()
{
    TradeBlotterReset();
    for (int32_t id = 1; id <= kEntries; ++id) {
        TAccOrder order{};
        std::memcpy(order.ProdCode, id % 3 ? "HSIZ6" : "00005", 5);
        std::memcpy(order.Initiator, "DEALER1", 7);
        order.OrderNo = 100000 + id;
        order.ExtOrderNo = 900000000 + id;
        order.BuySell = id % 2 ? 'B' : 'S';
        order.Qty = 1 + id % 50;
        order.TradedQty = id % 200;
        order.Price = 20000 + id % 300;
        order.Status = static_cast<uint8_t>(id % 11);
        TradeBlotterAddOrUpdate(id, 1, 1700000000 + id, id % 2 ? "ACC1" : "ACC2", "AE01", order, false);
    }
}

void BM_BlotterDayLoad(benchmark::State& state)
{
    TradeBlotterCreate();
    long grown = 0;
    for (auto _ : state) {
        TradeBlotterFree();
        TradeBlotterCreate();
        const long before = HeapInUseKb();
        LoadDay();
        grown = HeapInUseKb() - before;
        if (TradeBlotterCount() != kEntries)
            state.SkipWithError("not every entry was kept");
    }
    state.counters["store_kb"] = static_cast<double>(grown);
    state.SetItemsProcessed(state.iterations() * kEntries);
    TradeBlotterFree();
}
BENCHMARK(BM_BlotterDayLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BlotterFilter(benchmark::State& state)
{
    TradeBlotterCreate();
    LoadDay();
    TBlotterRows rows;
    TBlotterFilter traded;
    traded.column = bcStatus;
    traded.templ.Order.Status = 9;
    TBlotterFilter small;
    small.column = bcTradedQty;
    small.op = '<';
    small.value = "100";
    rows.filters = {traded, small};
    for (auto _ : state) {
        rows.ApplyFilter();
        benchmark::DoNotOptimize(rows.RowCount());
    }
    state.counters["rows"] = rows.RowCount();
    state.SetItemsProcessed(state.iterations() * kEntries);
    TradeBlotterFree();
}
BENCHMARK(BM_BlotterFilter)->Unit(benchmark::kMillisecond);

void BM_BlotterSortByPrice(benchmark::State& state)
{
    TradeBlotterCreate();
    LoadDay();
    std::vector<int32_t> keys(kEntries);
    for (auto _ : state) {
        std::iota(keys.begin(), keys.end(), 0);
        std::sort(keys.begin(), keys.end(), [](int32_t a, int32_t b) {
            return BlotterCompareRecords(TradeBlotterAt(a), TradeBlotterAt(b), bcOrderPrice, '<');
        });
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
    TradeBlotterFree();
}
BENCHMARK(BM_BlotterSortByPrice)->Unit(benchmark::kMillisecond);

} // namespace
