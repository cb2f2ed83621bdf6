// A call through a seam with its consumer installed, alone and with other
// threads calling through the same seam (the counters of calls in flight are
// shared between them).
#include "base/seam/Seam.h"

#include <benchmark/benchmark.h>

namespace {

class Counter {
  public:
    virtual ~Counter() = default;
    virtual int Next() { return 0; }
};

class Counting final : public Counter {
  public:
    int Next() override
    {
        benchmark::ClobberMemory();
        return 1;
    }
};

qm::Seam<Counter> BenchSeam{"BenchSeam", qm::SeamNeed::Optional};
Counting consumer;
qm::SeamToken installed = BenchSeam.Install(consumer);

void BM_SeamCall(benchmark::State& state)
{
    int sum = 0;
    for (auto _ : state)
        sum += BenchSeam->Next();
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SeamCall)->Threads(1)->Threads(3);

} // namespace
