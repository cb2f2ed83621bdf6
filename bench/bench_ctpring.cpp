// The futures price ring between the market-data thread and the GUI thread:
// depth records pushed by one thread and popped by another through
// TCyclicList, beside the same records through a std::deque behind a
// std::mutex (the ratio is the counter "vs_mutex_deque" of the ring's run,
// set from the pair's times in the same process). And one poll's eight
// drains, each taking its ten records, with the order, trade, detail and
// price lists full to their working sizes.
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include <benchmark/benchmark.h>

#include "base/seam/Installation.h"
#include "ctp/Ctpdrains.h"
#include "ctp/Ctphandlers.h"
#include "ctp/Ctpstore.h"
#include "ctp/Install.h"

namespace {

// Two kinds of cost are measured here: handing records from one thread to another, and moving
// waiting records into long lists. For the first, a producer and the calling thread run the same
// loop over a ring or a locked deque, both limited to 250 records, and yield when it is full or
// empty. For the second, a store is filled through the futures callbacks and the drains, then each
// round refills the rings untimed and times one pass of drains. The drain limit ties the two steps
// together: large while filling, ten while measuring.
constexpr int kRingBenchRecords = 200000;

// One thread pushes, the calling thread pops; ns per record passed.
double RingPassNs()
{
    // The ring works in this caller-owned storage, so the vector must keep its size and outlive
    // both loops. Its 250 slots are reused about 800 times in a run of 200000 records.
    std::vector<CThostFtdcDepthMarketDataField> slots(250);
    TCyclicList ring;
    ring.Init(slots.data(), sizeof(CThostFtdcDepthMarketDataField), 250);
    // The clock also covers starting and joining the thread. Spread over 200000 records that is
    // small: 100 microseconds would add 0.5 ns to each.
    const auto start = std::chrono::steady_clock::now();
    std::thread producer([&ring] {
        CThostFtdcDepthMarketDataField depth{};
        for (int i = 0; i < kRingBenchRecords; ++i) {
            depth.Volume = i;
            // A nonzero result means the record was not taken, so the same one is tried again. The
            // consumer waits for the full number of records and would spin forever if one were
            // dropped.
            while (ring.Push(&depth) != 0)
                std::this_thread::yield();
        }
    });
    CThostFtdcDepthMarketDataField out;
    for (int received = 0; received < kRingBenchRecords;) {
        if (ring.Pop(&out) == 0)
            ++received;
        else
            std::this_thread::yield();
    }
    producer.join();
    benchmark::DoNotOptimize(out);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
           kRingBenchRecords;
}

// Same loop and same result as the ring's pass, with the deque held to 250 records so that the
// producer meets a full queue at the same depth.
double MutexDequePassNs()
{
    std::deque<CThostFtdcDepthMarketDataField> queue;
    std::mutex lock;
    const auto start = std::chrono::steady_clock::now();
    std::thread producer([&] {
        CThostFtdcDepthMarketDataField depth{};
        for (int i = 0; i < kRingBenchRecords; ++i) {
            depth.Volume = i;
            for (;;) {
                {
                    // The guard's block closes before the yield; yielding with the mutex held
                    // would keep the consumer from emptying the queue.
                    const std::lock_guard guard(lock);
                    if (queue.size() < 250) {
                        queue.push_back(depth);
                        break;
                    }
                }
                std::this_thread::yield();
            }
        }
    });
    CThostFtdcDepthMarketDataField out;
    for (int received = 0; received < kRingBenchRecords;) {
        bool got = false;
        {
            const std::lock_guard guard(lock);
            if (!queue.empty()) {
                // The copy is made under the lock, as the producer may change the deque once it is
                // released.
                out = queue.front();
                queue.pop_front();
                got = true;
            }
        }
        if (got)
            ++received;
        else
            std::this_thread::yield();
    }
    producer.join();
    benchmark::DoNotOptimize(out);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
           kRingBenchRecords;
}

void BM_CtpPriceRingAcrossThreads(benchmark::State& state)
{
    double ringNs = 0;
    double dequeNs = 0;
    for (auto _ : state) {
        ringNs = RingPassNs();
        // The deque's pass runs with the timer stopped, so the reported time is the ring's alone.
        // Both figures are overwritten in each iteration, and the counters show the last pair.
        state.PauseTiming();
        dequeNs = MutexDequePassNs();
        state.ResumeTiming();
    }
    state.counters["ns_per_record"] = ringNs;
    state.counters["mutex_deque_ns_per_record"] = dequeNs;
    // Below 1 the ring is the faster: 50 ns against 200 ns would give 0.25.
    state.counters["vs_mutex_deque"] = dequeNs > 0 ? ringNs / dequeNs : 0;
}
BENCHMARK(BM_CtpPriceRingAcrossThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CtpMutexDequeAcrossThreads(benchmark::State& state)
{
    double ns = 0;
    for (auto _ : state)
        ns = MutexDequePassNs();
    state.counters["ns_per_record"] = ns;
}
BENCHMARK(BM_CtpMutexDequeAcrossThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

// The store with its lists at their working sizes: 1000 instruments and
// prices, 20000 orders, 10000 trades, 1000 details.
class FullCtpStore {
  public:
    FullCtpStore()
    {
        // The installation comes before the data it serves. As a member it also outlives the
        // destructor's body, so it still exists while CtpDataFree runs.
        InstallCtp(program_);
        (void)CtpDataInit();
        data_ = CtpData();
        data_->DrainLimit = 1000;
        for (int i = 0; i < 1000; ++i) {
            CThostFtdcInstrumentField instrument{};
            qm::ctpapi::SetText(instrument.InstrumentID, Code(i).c_str());
            qm::ctpapi::SetText(instrument.ProductID, "IF");
            instrument.ProductClass = '1';
            // Records enter through the same callbacks the drains are fed from, so the lists are
            // built by the code under test. Draining after each one leaves at most one waiting.
            OnCtpRspQryInstrument(&instrument, nullptr, 1, false);
            CtpDrainInstruments();
            CThostFtdcDepthMarketDataField depth{};
            qm::ctpapi::SetText(depth.InstrumentID, Code(i).c_str());
            OnCtpMdRtnDepthMarketData(&depth);
            CtpDrainMarketData();
            CThostFtdcInvestorPositionDetailField detail{};
            qm::ctpapi::SetText(detail.TradeID, ("D" + std::to_string(i)).c_str());
            OnCtpRspQryInvestorPositionDetail(&detail, nullptr, 1, false);
            CtpDrainPositionDetails();
        }
        for (int i = 0; i < 20000; ++i) {
            CThostFtdcOrderField order{};
            order.BrokerOrderSeq = i;
            order.OrderStatus = '3';
            qm::ctpapi::SetText(order.InstrumentID, Code(i % 1000).c_str());
            OnCtpRspQryOrder(&order, nullptr, 1, false);
            if (i < 10000) {
                CThostFtdcTradeField trade{};
                qm::ctpapi::SetText(trade.TradeID, std::to_string(i).c_str());
                trade.SequenceNo = i + 1;
                OnCtpRspQryTrade(&trade, nullptr, 1, false);
            }
            // Draining in batches of 200 keeps the rings short. The first batch ends at 199 and
            // the last at 19999, so no order is left over; trades stop at 9999, also the end of a
            // batch.
            if (i % 200 == 199) {
                CtpDrainOrders();
                CtpDrainTrades();
            }
        }
        // From here a drain takes at most ten records, the number Refill leaves for a kind of
        // record.
        data_->DrainLimit = 10;
    }
    ~FullCtpStore() { CtpDataFree(); }

    // Ten records in each ring, as the futures threads leave them between polls.
    void Refill(int round)
    {
        for (int i = 0; i < 10; ++i) {
            // Numbers run on from round to round and wrap at each list's size, so they name
            // records already there and the lists do not grow. Round 3 with i = 4 gives 34: order
            // 34, trade "34", instrument IF2034 and detail D34. Round 2000 starts again at order
            // 0.
            const int n = round * 10 + i;
            CThostFtdcOrderField order{};
            order.BrokerOrderSeq = n % 20000;
            order.OrderStatus = '1';
            qm::ctpapi::SetText(order.InstrumentID, Code(n % 1000).c_str());
            OnCtpRspQryOrder(&order, nullptr, 1, false);
            CThostFtdcTradeField trade{};
            qm::ctpapi::SetText(trade.TradeID, std::to_string(n % 10000).c_str());
            trade.SequenceNo = 1;
            OnCtpRspQryTrade(&trade, nullptr, 1, false);
            CThostFtdcDepthMarketDataField depth{};
            qm::ctpapi::SetText(depth.InstrumentID, Code(n % 1000).c_str());
            depth.Volume = n;
            OnCtpMdRtnDepthMarketData(&depth);
            CThostFtdcInvestorPositionDetailField detail{};
            qm::ctpapi::SetText(detail.TradeID, ("D" + std::to_string(n % 1000)).c_str());
            OnCtpRspQryInvestorPositionDetail(&detail, nullptr, 1, false);
            CThostFtdcTradingAccountField account{};
            OnCtpRspQryTradingAccount(&account, nullptr, 1, false);
            CThostFtdcInstrumentMarginRateField margin{};
            qm::ctpapi::SetText(margin.InstrumentID, Code(n % 1000).c_str());
            OnCtpRspQryInstrumentMarginRate(&margin, nullptr, 1, false);
            CThostFtdcInstrumentStatusField status{};
            qm::ctpapi::SetText(status.ExchangeID, "CFFEX");
            OnCtpRtnInstrumentStatus(&status);
        }
    }

  private:
    // Indexes 0 to 999 give IF2000 to IF2999, so each code is distinct and of equal length.
    static std::string Code(int i) { return "IF" + std::to_string(2000 + i); }

    qm::Installation program_;
    TCtpDataLink* data_ = nullptr;
};

void BM_CtpOnePollsDrainsWithFullLists(benchmark::State& state)
{
    FullCtpStore store;
    int round = 0;
    for (auto _ : state) {
        // Building the records and pushing them stays out of the measured time; the drains and the
        // clearing of the update flags are in it. The round number lives outside the loop so that
        // successive polls touch different records.
        state.PauseTiming();
        store.Refill(round++);
        state.ResumeTiming();
        CtpDrainInstrumentStatus();
        CtpDrainOrders();
        CtpDrainPositionDetails();
        CtpDrainTrades();
        CtpDrainMarketData();
        CtpDrainAccount();
        CtpDrainInstruments();
        CtpDrainSettlementInfo();
        CtpClearUpdateFlags();
    }
}
BENCHMARK(BM_CtpOnePollsDrainsWithFullLists)->Unit(benchmark::kMicrosecond);

} // namespace
