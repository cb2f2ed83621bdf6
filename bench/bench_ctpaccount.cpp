// The futures account window under a moving market, offscreen: 2,000
// orders in the order log (100 of them working), 200 positions on 100
// instruments, and a depth update of one held instrument every 10 ms (100 a
// second) on a clock the benchmark moves. Each update is followed by the
// window's refresh and the paint it asks for, as the data-change poll does.
// Reports the p50 and p99 of update to paint and the CPU share of one
// second of updates, beside the same window refreshed with no updates.
//
// Needs the GUI: it builds only in a bench configuration with QM_GUI on,
//   cmake -S . -B build/bench-gui -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQM_TESTS=OFF -DQM_GUI=ON -DQM_BENCH=ON
//   cmake --build build/bench-gui --target bench_ctpaccount
//   QT_QPA_PLATFORM=offscreen build/bench-gui/bench/bench_ctpaccount
#include "bench/Percentile.h"
#include "bench/Windowbench.h"
#include "core/Clock.h"
#include "ctp/Ctpstore.h"
#include "ctp/Install.h"
#include "ctp/ui/Ctpmain.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "tests/support/Keptinstallation.h"

#include <QApplication>
#include <QMdiArea>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using qm::ctpapi::SetText;

constexpr int32_t kOrders = 2000;
constexpr int32_t kWorkingEvery = 20; // 100 working orders
constexpr int32_t kInstruments = 100; // a long and a short each: 200 positions
constexpr int32_t kUpdates = 100;     // one second of depth updates
constexpr int64_t kUpdateMs = 10;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_ctpaccount";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* application = new QApplication(argc, argv);
        InstallCtp(qm::testsupport::KeptInstallation());
        return application;
    }();
    return *app;
}

std::string CodeOf(int32_t n)
{
    char code[16];
    std::snprintf(code, sizeof code, "IF%04d", 2601 + n);
    return code;
}

// A running futures session with its lists filled and the account window
// open on them.
class AccountDay {
  public:
    AccountDay()
    {
        App();
        (void)CtpDataInit();
        data_ = CtpData();
        data_->SessionState = 17;
        for (int32_t n = 0; n < kInstruments; ++n)
            AddInstrument(CodeOf(n));
        for (int32_t n = 0; n < kOrders; ++n)
            AddOrder(n);
        CThostFtdcTradingAccountField account{};
        account.PreBalance = 1000000;
        account.Balance = 1000000;
        (void)data_->AccMktRec->Replace(0, account);
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1600, 900);
        area_->show();
        qm::gui::SetMdiArea(area_.get());
        qm::gui::SetMainForm(area_.get());
        window_ = new TfrmCTPMain(area_.get());
        window_->Setup();
        window_->Show();
        window_->SetWindowState(qm::gui::wsMaximized);
        Refresh();
    }
    ~AccountDay()
    {
        area_.reset();
        qm::gui::SetMdiArea(nullptr);
        qm::gui::SetMainForm(nullptr);
        CtpDataFree();
    }

    // One held instrument's depth moves, as the market-data drain stores it.
    void Update()
    {
        const std::string code = CodeOf(turn_ % kInstruments);
        char key[kCtpCodeSize] = {};
        SetText(key, code.c_str());
        if (TCtpProduct* price = data_->PriceList->FindRecordForUpdate(key))
            price->Depth.LastPrice = 3500 + (turn_ % 13) * 0.2;
        CThostFtdcTradingAccountField account = *data_->AccMktRec->At(0);
        account.PositionProfit = turn_;
        (void)data_->AccMktRec->Replace(0, account);
        ++turn_;
    }
    // The window's part of one data-change poll, its paint, then the flags.
    void Refresh()
    {
        clock_.AdvanceMilliseconds(kUpdateMs);
        window_->RefreshAll();
        QApplication::processEvents();
        CtpClearUpdateFlags();
    }
    int32_t LogRows() const { return window_->tblComTrade->RowCount() - 1; }

  private:
    void AddInstrument(const std::string& code)
    {
        TCtpInstCodeData instrument{};
        SetText(instrument.Code, code.c_str());
        SetText(instrument.Instrument.InstrumentID, code.c_str());
        instrument.Instrument.VolumeMultiple = 300;
        instrument.Instrument.PriceTick = 0.2;
        (void)data_->InstrumentList->AddRecord(instrument);
        TCtpProduct price{};
        SetText(price.Code, code.c_str());
        SetText(price.Depth.InstrumentID, code.c_str());
        price.Depth.LastPrice = 3500;
        price.Depth.PreSettlementPrice = 3490;
        (void)data_->PriceList->AddRecord(price);
        for (char direction : {'2', '3'}) {
            TCTPAccPos position{};
            SetText(position.Code, code.c_str());
            position.PosDirection = direction;
            position.TodayPosition = 2;
            position.TodayOpenVolume = 2;
            position.OpenAmount = 7000;
            position.AvgPrice = 3500;
            position.VolumeMultiple = 300;
            (void)data_->AccPosList->AddRecord(position);
        }
    }
    void AddOrder(int32_t n)
    {
        TCtpAccOrder record{};
        record.BrokerOrderSeq = n + 1;
        const std::string code = CodeOf(n % kInstruments);
        SetText(record.Code, code.c_str());
        SetText(record.Order.InstrumentID, code.c_str());
        SetText(record.Order.InsertDate, "20260105");
        SetText(record.Order.InsertTime, "09:30:00");
        record.Order.BrokerOrderSeq = n + 1;
        record.Order.Direction = n % 2 == 0 ? '0' : '1';
        record.Order.CombOffsetFlag[0] = '0';
        record.Order.LimitPrice = 3500;
        record.Order.VolumeTotalOriginal = 1;
        record.Order.OrderStatus = n % kWorkingEvery == 0 ? '3' : '0';
        (void)data_->AccOrderList->AddRecord(record);
    }

    qm::FakeClock clock_;
    qm::ScopedClock scoped_{clock_};
    TCtpDataLink* data_ = nullptr;
    std::unique_ptr<QMdiArea> area_;
    TfrmCTPMain* window_ = nullptr;
    int32_t turn_ = 0;
};

void RunSecond(benchmark::State& state, bool updates)
{
    std::vector<int64_t> paints;
    int64_t cpu = 0;
    int32_t seconds = 0;
    for (auto _ : state) {
        AccountDay day;
        if (day.LogRows() != kOrders) {
            state.SkipWithError(("the log shows " + std::to_string(day.LogRows()) + " orders").c_str());
            break;
        }
        int64_t busy = 0;
        for (int32_t u = 0; u < kUpdates; ++u) {
            const int64_t start = qm::bench::ThreadCpuNs();
            if (updates)
                day.Update();
            day.Refresh();
            paints.push_back(qm::bench::ThreadCpuNs() - start);
            busy += paints.back();
        }
        state.SetIterationTime(static_cast<double>(busy) / 1e9);
        cpu += busy;
        ++seconds;
    }
    state.counters["paint_p50_us"] = Percentile(paints, 0.50) / 1e3;
    state.counters["paint_p99_us"] = Percentile(paints, 0.99) / 1e3;
    state.counters["cpu_pct"] = seconds > 0 ? static_cast<double>(cpu) / seconds / 1e9 * 100 : 0;
}

void BM_CtpAccountWindowUnderDepthUpdates(benchmark::State& state)
{
    RunSecond(state, true);
}
BENCHMARK(BM_CtpAccountWindowUnderDepthUpdates)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_CtpAccountWindowWithoutUpdates(benchmark::State& state)
{
    RunSecond(state, false);
}
BENCHMARK(BM_CtpAccountWindowWithoutUpdates)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
