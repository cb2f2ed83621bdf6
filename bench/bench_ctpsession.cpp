// Futures prices under load: a session from the gateway's own installation,
// through the bridge library, against the in-process futures front with
// 300 instruments subscribed; a thread has the front push depth records
// round the instruments at 100 or 1,000 a second while this thread runs
// the session poll at the program's poll interval (50 ms). Counters: the
// records the market-data ring dropped ("dropped", none allowed) and the
// time from the front's push to the record in the store, seen by the poll
// that stored it ("store_p50_ms", "store_p99_ms").
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Ctpbenchsession.h"
#include "bench/Percentile.h"
#include "ctp/Ctpsubscribe.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSessionInstruments = 300;
constexpr auto kPollInterval = std::chrono::milliseconds(qm::kLoopTimerCheckMs);
constexpr auto kRunTime = std::chrono::seconds(4);

using qm::bench::BenchInstrumentName;

double PercentileMs(std::vector<int64_t> values, double share)
{
    return Percentile(std::move(values), share) / 1e6;
}

// The front answers a subscription with each instrument's first price at
// once; the market-data ring drops what finds it full, and the poll may be
// held up while a burst arrives (a loaded machine), so the instruments are
// subscribed in batches the ring holds whole.
constexpr int kSubscribeBatch = kCtpRingSlots / 2;

// A running session with every instrument subscribed and its first prices
// stored.
class BenchSession : public qm::bench::CtpBenchSession {
  public:
    BenchSession() : CtpBenchSession(kSessionInstruments)
    {
        for (int first = 0; first < kSessionInstruments; first += kSubscribeBatch) {
            const int end = std::min(first + kSubscribeBatch, kSessionInstruments);
            for (int i = first; i < end; ++i)
                SubscribeArbLegPrice(BenchInstrumentName(i).c_str(), kPriceSourceCtp);
            PollUntil([this, end] { return Data().PriceList->Count() == end; });
        }
    }
};

void BM_CtpDepthToStore(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    BenchSession session;
    TCtpDataLink& data = session.Data();
    const size_t pushes = static_cast<size_t>(rate) * std::chrono::seconds(kRunTime).count();
    std::vector<std::atomic<int64_t>> sentAt(pushes + 1);
    std::vector<int> seen(kSessionInstruments, 0);
    std::vector<int64_t> latencies;
    uint64_t dropped = 0;
    for (auto _ : state) {
        // The first prices came with the subscriptions.
        for (int32_t i = 0; i < data.PriceList->Count(); ++i)
            seen[i] = data.PriceList->At(i)->Depth.BidVolume1;
        data.RingDrops[kCtpMarketDataRing] = 0;
        std::atomic<bool> done{false};
        // Sequence numbers ride in the bid volume, from 1.
        std::thread pusher([&] {
            const auto start = Clock::now();
            for (size_t n = 1; n <= pushes; ++n) {
                std::this_thread::sleep_until(start + std::chrono::microseconds(1000000 * n / rate));
                sentAt[n] = Clock::now().time_since_epoch().count();
                const int index = static_cast<int>(n % kSessionInstruments);
                session.Front().SetDepth(BenchInstrumentName(index), 99.8, static_cast<int>(n), 100.2, 1,
                                         100);
            }
            done = true;
        });
        const auto settleAfter = Clock::now() + kRunTime + std::chrono::seconds(1);
        while (!done || Clock::now() < settleAfter) {
            const auto next = Clock::now() + kPollInterval;
            session.Poll();
            const int64_t now = Clock::now().time_since_epoch().count();
            for (int32_t i = 0; i < data.PriceList->Count(); ++i) {
                const int sequence = data.PriceList->At(i)->Depth.BidVolume1;
                if (sequence == seen[i] || sequence < 1 || static_cast<size_t>(sequence) > pushes ||
                    sentAt[sequence] == 0)
                    continue;
                seen[i] = sequence;
                latencies.push_back(now - sentAt[sequence]);
            }
            std::this_thread::sleep_until(next);
        }
        pusher.join();
        dropped += data.RingDrops[kCtpMarketDataRing].exchange(0);
    }
    state.counters["rate_per_s"] = rate;
    state.counters["dropped"] = static_cast<double>(dropped);
    state.counters["store_p50_ms"] = PercentileMs(latencies, 0.50);
    state.counters["store_p99_ms"] = PercentileMs(latencies, 0.99);
}
BENCHMARK(BM_CtpDepthToStore)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
