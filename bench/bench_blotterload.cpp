// A whole-blotter load as a dealer's login receives it: 10,000 orders in 40
// packed messages of 250 records, each inflated by the blotter link, walked
// frame by frame and applied to the trade blotter store (emptied before each
// load). Reported as records per second; beside it the inflate alone, the
// floor under the load.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "accounts/Tradeblotter.h"
#include "links/Tbclink.h"
#include "sim/Simaccount.h"
#include "sim/Simblotter.h"

namespace {

constexpr int kRecords = 10000;
constexpr int kPerPack = 250;

class QuietTbcLink : public TTbcLink {
  protected:
    int32_t Transmit(uint16_t, uint8_t, const void*, int32_t) override { return 0; }
};

std::vector<std::vector<uint8_t>> MakePacks()
{
    std::vector<std::vector<uint8_t>> packs;
    std::vector<std::vector<uint8_t>> records;
    for (int id = 1; id <= kRecords; ++id) {
        qm::sim::SimOrder order;
        order.orderNo = 100000 + id;
        order.extOrderNo = 900000000 + id;
        order.product = id % 3 ? "HSIZ6" : "00005";
        order.side = id % 2 ? 'B' : 'S';
        order.qty = 1 + id % 50;
        order.price = 20000 + id % 300;
        order.initiator = "DEALER1";
        order.status = static_cast<uint8_t>(id % 5);
        records.push_back(
            qm::sim::EncodeBlotterRecord(id, 1, 1700000000 + id, id % 2 ? "ACC1" : "ACC2", "AE01", order));
        if (records.size() == kPerPack) {
            packs.push_back(qm::sim::EncodeBlotterPack(records));
            records.clear();
        }
    }
    return packs;
}

void BM_BlotterLoad(benchmark::State& state)
{
    const std::vector<std::vector<uint8_t>> packs = MakePacks();
    TradeBlotterCreate();
    TbcHooks().addOrUpdate = [](const TBlotterRecord& r, bool notify) {
        TradeBlotterAddOrUpdate(r.blotterId, r.version, r.updateTime, r.accNo, r.aeNo, r.order, notify);
    };
    QuietTbcLink link;
    for (auto _ : state) {
        TradeBlotterReset();
        for (const auto& pack : packs)
            link.OnMessage(kMsgBlotterPacked, 0, pack.data(), static_cast<uint16_t>(pack.size()));
        if (TradeBlotterCount() != kRecords)
            state.SkipWithError("not every record was applied");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    TbcHooks() = {};
    TradeBlotterFree();
}
BENCHMARK(BM_BlotterLoad)->Unit(benchmark::kMillisecond);

void BM_InflateOnly(benchmark::State& state)
{
    const std::vector<std::vector<uint8_t>> packs = MakePacks();
    std::vector<uint8_t> out(TTbcLink::kMaxInflated);
    for (auto _ : state) {
        for (const auto& pack : packs) {
            uLongf length = out.size();
            benchmark::DoNotOptimize(uncompress(out.data(), &length, pack.data(), pack.size()));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_InflateOnly)->Unit(benchmark::kMillisecond);

} // namespace
