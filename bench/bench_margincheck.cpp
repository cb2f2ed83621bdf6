// The Margin Check window's data-change poll on a dealer's day, offscreen:
// 2,000 accounts and 50 AEs in the margin watch, each account and AE
// updated every 2 s (a quarter of them before every poll of a 500 ms
// period, on a clock the benchmark moves). Reports the poll's p50 and p99
// with one Margin Check window open (its grids' row updates), beside the
// same poll with no window open.
//
// Needs the GUI: it builds only in a bench configuration with QM_GUI on,
//   cmake -S . -B build/bench-gui -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQM_TESTS=OFF -DQM_GUI=ON -DQM_BENCH=ON
//   cmake --build build/bench-gui --target bench_margincheck
//   QT_QPA_PLATFORM=offscreen build/bench-gui/bench/bench_margincheck
#include "bench/Percentile.h"
#include "core/Clock.h"
#include "dealer/Accmgndata.h"
#include "dealer/Install.h"
#include "dealer/ui/Accmgnbox.h"
#include "dealer/ui/Install.h"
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
#include <string>
#include <vector>

namespace {

constexpr int32_t kAccounts = 2000;
constexpr int32_t kAEs = 50;
constexpr int32_t kPolls = 100;
constexpr int32_t kPollsPerUpdate = 4; // every record once per 2 s at a 500 ms poll

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_margincheck";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* application = new QApplication(argc, argv);
        InstallDealerUi(qm::testsupport::KeptInstallation());
        return application;
    }();
    return *app;
}

TAccMgnData MakeAccount(int32_t n, int32_t time)
{
    TAccMgnData r{};
    std::snprintf(r.AccNo, sizeof r.AccNo, "C%06d", n);
    std::snprintf(r.AccName, sizeof r.AccName, "Client %d", n);
    std::snprintf(r.AENo, sizeof r.AENo, "AE%02d", n % kAEs);
    std::memcpy(r.BaseCcy, "HKD", 3);
    r.UpdateTime = time;
    r.CurIM = 100000 + n * 10;
    r.CurMM = r.CurIM * 0.8;
    r.ProjOvnMargin = r.CurIM;
    r.TotalCash = 500000 + (time % 1000) * 7 + n;
    r.CashBalance = r.TotalCash;
    r.TotalEquity = r.TotalCash + 25000;
    r.NetEquity = r.TotalEquity;
    r.NetAssetValue = r.TotalEquity;
    r.MarketValue = 25000;
    r.MarginLevel = r.TotalEquity / r.CurIM;
    r.TradingPeriod = 2;
    return r;
}

TAEMgnData MakeAE(int32_t n, int32_t time)
{
    TAEMgnData r{};
    std::snprintf(r.AENo, sizeof r.AENo, "AE%02d", n);
    std::memcpy(r.Ccy, "HKD", 3);
    r.UpdateTime = time;
    r.CurIM = 4000000 + n;
    r.CurMM = r.CurIM * 0.8;
    r.TotalEquity = 20000000 + time % 1000;
    r.CurrentCall = n % 7 == 0 ? 1000 : 0;
    return r;
}

// The margin watch of a dealer's day and, when asked, one Margin Check window.
class MarginDay {
  public:
    explicit MarginDay(bool window)
    {
        App();
        qm::testing::ClearDataChgSteps();
        walk_.Install(PollWindowsDataChg);
        InstallDealer(installed_);
        (void)AccMgnInit();
        for (int32_t n = 0; n < kAccounts; ++n)
            (void)AccMgnList->AddRecord(MakeAccount(n, Time()));
        for (int32_t n = 0; n < kAEs; ++n)
            (void)AEMgnList->AddRecord(MakeAE(n, Time()));
        AccMgnListComplete = true;
        AEMgnListComplete = true;
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1600, 900);
        area_->show();
        qm::gui::SetMdiArea(area_.get());
        qm::gui::SetMainForm(area_.get());
        if (window) {
            window_ = new TfrmAccMgn(area_.get());
            window_->OpenAccMgn();
            window_->Show();
            window_->SetWindowState(qm::gui::wsMaximized);
        }
        PollDataChg();
        QApplication::processEvents();
    }
    ~MarginDay()
    {
        area_.reset();
        qm::gui::SetMdiArea(nullptr);
        qm::gui::SetMainForm(nullptr);
        AccMgnFree();
        AccMgnListComplete = false;
        AEMgnListComplete = false;
        qm::testing::ClearDataChgSteps();
    }

    // A quarter of the accounts and AEs updated, one poll period later.
    void Change()
    {
        clock_.AdvanceMilliseconds(500);
        for (int32_t n = turn_ % kPollsPerUpdate; n < kAccounts; n += kPollsPerUpdate) {
            const TAccMgnData record = MakeAccount(n, Time());
            (void)AccMgnList->ReplaceByKey(record.AccNo, record);
        }
        for (int32_t n = turn_ % kPollsPerUpdate; n < kAEs; n += kPollsPerUpdate) {
            const TAEMgnData record = MakeAE(n, Time());
            (void)AEMgnList->ReplaceByKey(record.AENo, record);
        }
        ++turn_;
    }
    int32_t Rows() const { return window_ ? window_->AccountTable().DataRowCount() : 0; }

  private:
    int32_t Time() const { return static_cast<int32_t>(clock_.Seconds()); }

    qm::Installation installed_;
    qm::testing::DataChgWalk walk_;
    TfrmAccMgn* window_ = nullptr;
    qm::FakeClock clock_;
    qm::ScopedClock scoped_{clock_};
    std::unique_ptr<QMdiArea> area_;
    int32_t turn_ = 0;
};

void RunPolls(benchmark::State& state, bool window)
{
    std::vector<int64_t> polls;
    for (auto _ : state) {
        MarginDay day(window);
        int64_t polled = 0;
        for (int32_t p = 0; p < kPolls; ++p) {
            day.Change();
            const int64_t start = NowNs();
            PollDataChg();
            polls.push_back(NowNs() - start);
            polled += polls.back();
        }
        state.SetIterationTime(static_cast<double>(polled) / 1e9);
        if (window && day.Rows() != kAccounts)
            state.SkipWithError(
                ("the window did not show every account: " + std::to_string(day.Rows())).c_str());
    }
    state.counters["poll_p50_us"] = Percentile(polls, 0.50) / 1e3;
    state.counters["poll_p99_us"] = Percentile(polls, 0.99) / 1e3;
}

void BM_MarginCheckPollWindowOpen(benchmark::State& state)
{
    RunPolls(state, true);
}
BENCHMARK(BM_MarginCheckPollWindowOpen)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MarginCheckPollWindowClosed(benchmark::State& state)
{
    RunPolls(state, false);
}
BENCHMARK(BM_MarginCheckPollWindowClosed)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
