// The deziva devevo window in the data-change poll, offscreen: a series of
// 60 strikes (120 options on one future) quoted at the demo broker's rate
// (20 updates a second, one in five a move of the future), the poll run
// every millisecond for a few seconds. Reports p50, p99 and the largest
// time of one poll step with the window open, beside the same updates with
// the window closed (the store's upkeep alone).
//
// Needs the GUI: it builds only in a bench configuration with QM_GUI on,
//   cmake -S . -B build/bench-gui -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQM_TESTS=OFF -DQM_GUI=ON -DQM_BENCH=ON
//   cmake --build build/bench-gui --target bench_optpricewin
//   QT_QPA_PLATFORM=offscreen build/bench-gui/bench/bench_optpricewin
#include "links/Optioncache.h"
#include "links/Pricedata.h"
#include "options/ui/Optpricebox.h"
#include "platform/gui/Form.h"

#include <QApplication>
#include <QMdiArea>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWinStrikes = 60;
constexpr int32_t kWinFirstStrike = 14000;
constexpr int32_t kWinStrikeStep = 200;
constexpr double kUpdatesPerSecond = 20;

void WinCode(char (&field)[kCodeSize], const std::string& code)
{
    qm::CopyCode(field, code.c_str());
}

std::string WinOption(int32_t strike, char callPut)
{
    return "HSI" + std::to_string(strike) + (callPut == 'C' ? "L7" : "X7");
}

void WinQuote(const std::string& code, int32_t bid)
{
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    TProduct* p = PriceList->FindRecordForUpdate(key);
    p->BidPrice[0] = bid;
    p->AskPrice[0] = bid + 2;
    p->TradePrice[0] = bid + 1;
    PriceList->MarkUpdatedByKey(key);
}

void WinSeries()
{
    InitPriceData();
    TInstrument inst{};
    WinCode(inst.InstrumentCode, "HSI");
    InstList->AddRecord(inst);
    TProduct future{};
    WinCode(future.ProductCode, "HSIZ6");
    future.ProductType = 1;
    future.LotSize = 1;
    PriceList->AddRecord(future);
    const int32_t expiry = static_cast<int32_t>(std::time(nullptr)) + 30 * 86400;
    for (int i = 0; i < kWinStrikes; ++i) {
        const int32_t strike = kWinFirstStrike + i * kWinStrikeStep;
        for (char callPut : {'C', 'P'}) {
            TProduct p{};
            WinCode(p.ProductCode, WinOption(strike, callPut));
            WinCode(p.InstrumentCode, "HSI");
            WinCode(p.UnderlyingCode, "HSIZ6");
            p.ProductType = 2;
            p.CallPut = callPut;
            p.StrikePrice = strike;
            p.ExpiryMonth = 20261200;
            p.LotSize = 1;
            PriceList->AddRecord(p);
            TOptionData option{};
            WinCode(option.ProductCode, WinOption(strike, callPut));
            WinCode(option.UnderlyingCode, "HSIZ6");
            option.CallPut = callPut;
            option.Style = 'E';
            option.Strike = strike;
            option.ProductType = 2;
            option.Expiry = expiry;
            OptionList->AddRecord(option);
        }
    }
}

// Quotes every product once, as the first updates after the subscriptions.
void WinQuoteAll(int32_t future)
{
    WinQuote("HSIZ6", future);
    for (int i = 0; i < kWinStrikes; ++i) {
        const int32_t strike = kWinFirstStrike + i * kWinStrikeStep;
        WinQuote(WinOption(strike, 'C'), std::max(0, future - strike) + 300);
        WinQuote(WinOption(strike, 'P'), std::max(0, strike - future) + 300);
    }
    UpdateOptionUnderlyingPrices(true);
}

void RunPolls(benchmark::State& state, bool windowOpen)
{
    WinSeries();
    std::unique_ptr<TfrmOptPrice> window;
    if (windowOpen) {
        window = std::make_unique<TfrmOptPrice>();
        window->SetColumnMode(kOptModeOptParm);
    }
    WinQuoteAll(20000);
    std::mt19937 random(96);
    std::uniform_int_distribution<int> pickStrike(0, kWinStrikes - 1), pickKind(0, 4), move(-5, 5);
    std::vector<double> micros;
    int32_t future = 20000;
    for (auto _ : state) {
        micros.clear();
        const auto start = std::chrono::steady_clock::now();
        auto nextUpdate = start;
        const auto period = std::chrono::duration<double>(1 / kUpdatesPerSecond);
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= nextUpdate) {
                nextUpdate += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
                if (pickKind(random) == 0) {
                    future += move(random);
                    WinQuote("HSIZ6", future);
                } else {
                    const int32_t strike = kWinFirstStrike + pickStrike(random) * kWinStrikeStep;
                    WinQuote(WinOption(strike, pickKind(random) < 2 ? 'C' : 'P'), 300 + move(random));
                }
            }
            const auto before = std::chrono::steady_clock::now();
            UpdateOptionUnderlyingPrices(false);
            if (window)
                window->PollDataChg();
            // As the data-change fan-out ends: every flag of the store cleared.
            PriceList->ClearAllFlags();
            OptionList->ClearAllFlags();
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - before).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) {
        return micros[static_cast<size_t>(q * static_cast<double>(micros.size() - 1))];
    };
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
    state.counters["polls"] = static_cast<double>(micros.size());
    window.reset();
    FreePriceData();
}

void BM_PollWindowOpen(benchmark::State& state)
{
    RunPolls(state, true);
}
BENCHMARK(BM_PollWindowOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PollWindowClosed(benchmark::State& state)
{
    RunPolls(state, false);
}
BENCHMARK(BM_PollWindowClosed)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QMdiArea area;
    area.resize(1200, 700);
    qm::gui::SetMdiArea(&area);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    qm::gui::SetMdiArea(nullptr);
    return 0;
}
