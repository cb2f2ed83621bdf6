// The AE trade window's data-change poll on a dealer's day, offscreen: 1,000
// AE orders and an AE trade list that grows from 15,000 to 20,000 trades,
// with 50 new trades and 50 order updates before every poll (one poll per
// update interval of the trade grid, on a clock the benchmark moves). Reports
// the poll's p50 and p99 with the window open (its grids' redraws) and
// with the paint that follows it, beside the same poll with no window open.
//
// Needs the GUI: it builds only in a bench configuration with QM_GUI on,
//   cmake -S . -B build/bench-gui -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQM_TESTS=OFF -DQM_GUI=ON -DQM_BENCH=ON
//   cmake --build build/bench-gui --target bench_aetrade
//   QT_QPA_PLATFORM=offscreen build/bench-gui/bench/bench_aetrade
#include "bench/Percentile.h"
#include "core/Clock.h"
#include "dealer/Aeinfo.h"
#include "dealer/Install.h"
#include "dealer/ui/Aetradebox.h"
#include "dealer/ui/Install.h"
#include "links/Clientlog.h"
#include "platform/gui/Form.h"
#include "shell/Datachg.h"
#include "shell/Datachgtestkit.h"
#include "shell/ui/Fanout.h"
#include "tests/support/Keptinstallation.h"

#include <QApplication>
#include <QMdiArea>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int32_t kOrders = 1000;
constexpr int32_t kFirstTrades = 15000;
constexpr int32_t kPolls = 100; // 50 trades each: the list ends at 20,000
constexpr int32_t kChangesPerPoll = 50;

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_aetrade";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* application = new QApplication(argc, argv);
        InstallDealerUi(qm::testsupport::KeptInstallation());
        return application;
    }();
    return *app;
}

const char* AccountOf(int32_t n)
{
    static char accounts[20][8];
    static bool made = [] {
        for (int i = 0; i < 20; ++i)
            std::snprintf(accounts[i], sizeof accounts[i], "ACC%02d", i + 1);
        return true;
    }();
    (void)made;
    return accounts[n % 20];
}

TAccOrder MakeOrder(int32_t number, int32_t qty)
{
    TAccOrder order{};
    order.OrderNo = number;
    order.BuySell = number % 2 ? 'B' : 'S';
    order.Qty = qty;
    order.Price = 20000 + number % 300;
    order.Status = 1;
    std::memcpy(order.ProdCode, number % 3 ? "HSIZ6" : "00005", 5);
    std::memcpy(order.Initiator, "DEALER1", 7);
    return order;
}

TTradeLogData MakeTrade(int64_t tradeNo)
{
    TTradeLogData trade{};
    std::memcpy(trade.AccNo, AccountOf(static_cast<int32_t>(tradeNo)), 5);
    trade.TradeNo = tradeNo;
    trade.Time = 1767225600 + static_cast<int32_t>(tradeNo % 20000);
    trade.Order =
        MakeOrder(static_cast<int32_t>(tradeNo % kOrders) + 1, 1 + static_cast<int32_t>(tradeNo % 5));
    trade.Order.Status = 9;
    return trade;
}

// The lists of a dealer's day and, when asked, one AE trade window showing them.
class DealerDay {
  public:
    explicit DealerDay(bool window)
    {
        App();
        qm::testing::ClearDataChgSteps();
        walk_.Install(PollWindowsDataChg);
        InstallDealer(installed_);
        AEOrderListInit();
        InitClientLogData();
        for (int32_t n = 1; n <= kOrders; ++n)
            (void)OnAEOrderUpdate(1, AccountOf(n), MakeOrder(n, 1 + n % 10));
        for (int64_t t = 1; t <= kFirstTrades; ++t)
            AddTradeRepLog(MakeTrade(t));
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1600, 900);
        area_->show();
        qm::gui::SetMdiArea(area_.get());
        qm::gui::SetMainForm(area_.get());
        if (window) {
            window_ = new TfrmAETrade(area_.get());
            window_->Show();
            window_->SetWindowState(qm::gui::wsMaximized);
        }
        PollDataChg();
        QApplication::processEvents();
    }
    ~DealerDay()
    {
        area_.reset();
        qm::gui::SetMdiArea(nullptr);
        qm::gui::SetMainForm(nullptr);
        FreeClientLogData();
        AEOrderListFree();
        qm::testing::ClearDataChgSteps();
    }

    // 50 new trades and 50 order updates, one update interval later.
    void Change()
    {
        for (int i = 0; i < kChangesPerPoll; ++i) {
            AddTradeRepLog(MakeTrade(++lastTrade_));
            const int32_t n = static_cast<int32_t>(random_() % kOrders) + 1;
            (void)OnAEOrderUpdate(2, AccountOf(n), MakeOrder(n, 1 + static_cast<int32_t>(random_() % 10)));
        }
        clock_.AdvanceMilliseconds(500);
    }

    // The trade rows the window shows (0 without a window).
    int32_t TradeRows() const { return window_ ? window_->TradeTable().Rows().DataRowCount() : 0; }

  private:
    // What the dealer folder installs for this day, removed with it.
    qm::Installation installed_;
    qm::testing::DataChgWalk walk_;
    TfrmAETrade* window_ = nullptr;
    qm::FakeClock clock_;
    qm::ScopedClock scoped_{clock_};
    std::unique_ptr<QMdiArea> area_;
    int64_t lastTrade_ = kFirstTrades;
    std::mt19937 random_{42};
};

void RunPolls(benchmark::State& state, bool window, bool paint)
{
    std::vector<int64_t> polls;
    for (auto _ : state) {
        DealerDay day(window);
        int64_t polled = 0;
        for (int32_t p = 0; p < kPolls; ++p) {
            day.Change();
            const int64_t start = NowNs();
            PollDataChg();
            if (paint)
                QApplication::processEvents();
            polls.push_back(NowNs() - start);
            polled += polls.back();
        }
        // The iteration's time is its polls' alone, not the day's set-up.
        state.SetIterationTime(static_cast<double>(polled) / 1e9);
        if (window && day.TradeRows() != kFirstTrades + kPolls * kChangesPerPoll)
            state.SkipWithError(
                ("the window did not show every trade: " + std::to_string(day.TradeRows())).c_str());
    }
    state.counters["poll_p50_us"] = Percentile(polls, 0.50) / 1e3;
    state.counters["poll_p99_us"] = Percentile(polls, 0.99) / 1e3;
}

void BM_AETradePollWindowOpen(benchmark::State& state)
{
    RunPolls(state, true, false);
}
BENCHMARK(BM_AETradePollWindowOpen)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AETradePollAndPaintWindowOpen(benchmark::State& state)
{
    RunPolls(state, true, true);
}
BENCHMARK(BM_AETradePollAndPaintWindowOpen)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AETradePollWindowClosed(benchmark::State& state)
{
    RunPolls(state, false, false);
}
BENCHMARK(BM_AETradePollWindowClosed)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
