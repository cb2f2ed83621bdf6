// Chart window 3's account panel beside the Account Info window, under one
// price stream, offscreen: an account with 500 working orders and 200
// positions, one position on each of 200 futures, and price updates falling
// on those futures (so every update moves a position's market value and
// P/L), 100 a second (five times the demo broker's stream) or 1,000. A 1 ms tick writes the updates due by
// the clock into the price store, then runs the windows' data-change poll, in which the panel's poll
// refreshes its order, position and net-position grids (and the Account Info window its own). The latency
// runs from an update to the first paint of one of the window's grids after it: the window's share of
// update-to-cell. Each window runs alone on the same stream (the same account, products, rate and random
// sequence), so the two figures compare the panel's poll against the Account Info window showing the same
// tables. Reported: p50 and p99 of that latency, the GUI thread's CPU per second, the updates per second and
// the grid paints per second (QM_BENCH_SECONDS for a longer run).
//
// Needs the GUI: it builds only in a bench configuration with QM_GUI on,
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BENCH=ON
//   cmake --build build/bench --target bench_tradingpanel
//   QT_QPA_PLATFORM=offscreen build/bench/bench/bench_tradingpanel
#include "accounts/ui/Accbox.h"
#include "accounts/ui/Install.h"
#include "bench/Percentile.h"
#include "bench/Quotestream.h"
#include "bench/Windowbench.h"
#include "charts/ui/Chartwindows.h"
#include "charts/ui/Install.h"
#include "charts/ui/Sinicismtables.h"
#include "core/Options.h"
#include "links/Accvalue.h"
#include "links/Ccyrate.h"
#include "links/Clientacc.h"
#include "links/Updateacc.h"
#include "orders/Proddevdata.h"
#include "orders/ui/Install.h"
#include "platform/gui/Grid.h"
#include "shell/ui/Fanout.h"

#include <QtWidgets/QMdiArea>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kPositions = 200;
constexpr int kOrders = 500;

std::string PanelCode(int index)
{
    return "F" + std::to_string(1000 + index);
}

enum class AccountWindow { TradingPanel, AccountInfo };

// A window and the rate of the stream it runs under.
struct TablesRun {
    AccountWindow window;
    int updatesPerSecond;
};

// The current account ACC1: HKD cash, a position of each product and the
// working orders spread over them.
void LoadBenchAccount()
{
    InitCcyRates();
    TCcyRate rate{};
    std::memcpy(rate.Ccy, "HKD", 3);
    rate.Rate = rate.Rate2 = 1.0;
    CcyRateList->AddRecord(rate);
    ClientAcc.CreateLists(10, kPositions + 10, kOrders + 10);
    qm::CopyCode(ClientAcc.AccNo, "ACC1");
    TAccInfo& info = *ClientAcc.Info();
    std::memcpy(info.BaseCcy, "HKD", 3);
    info.CreditGranted = 1e7;
    TAccBal balance{};
    std::memcpy(balance.Ccy, "HKD", 3);
    balance.CashBf = 5e6;
    ClientAcc.AccBalList->AddRecord(balance);
    for (int i = 0; i < kPositions; ++i) {
        TAccPos pos{};
        qm::CopyCode(pos.ProdCode, PanelCode(i).c_str());
        pos.DayLong = 5 + i % 7;
        pos.DayLongAmt = static_cast<int64_t>(pos.DayLong) * 19990;
        pos.DayShort = i % 3;
        pos.DayShortAmt = static_cast<int64_t>(pos.DayShort) * 20010;
        ClientAcc.AccPosList->AddRecord(pos);
    }
    for (int i = 0; i < kOrders; ++i) {
        TAccOrder order{};
        order.OrderNo = 1001 + i;
        qm::CopyCode(order.ProdCode, PanelCode(i % kPositions).c_str());
        order.BuySell = i % 2 == 0 ? 'B' : 'S';
        order.Price = i % 2 == 0 ? 19950 - i % 20 : 20050 + i % 20;
        order.Qty = 1 + i % 5;
        order.Status = 1;
        ClientAcc.AccOrderList->AddRecord(order);
    }
    TAccMarginData margin{};
    margin.Values[kMarginInitial] = 2e5;
    margin.Values[kMarginMaintenance] = 1.6e5;
    SetAccMargin(margin);
}

class AccountTablesDesk : public qm::bench::GridPaintDesk {
  public:
    explicit AccountTablesDesk(TablesRun run) : updatesPerSecond_(run.updatesPerSecond)
    {
        qm::bench::OffscreenApp("bench_tradingpanel");
        qm::bench::MakeQuoteProducts(kPositions, PanelCode);
        ProdDevCreate();
        InitUpdateAcc();
        LoadBenchAccount();
        OpenArea();
        InstallOrdersUi(program_);
        InstallAccountsUi(program_);
        InstallChartsUi(program_);
        std::vector<qm::gui::Grid*> grids;
        if (run.window == AccountWindow::TradingPanel) {
            MachineOptions.EnableTestSinicism = true;
            auto* chart = new TfrmNewVQChart3(nullptr);
            chart->Show();
            TSiniAccountTabs& tabs = *chart->accountTabs;
            grids = {tabs.tblSiniOrder, tabs.tblSiniPos, tabs.tblSiniNetPos};
        } else {
            auto* info = new TfrmAccBox(nullptr);
            info->Show();
            grids = {info->tblOrder, info->tblPos, info->tblNetPos};
        }
        qm::wm::Walk(qm::wm::AccountLoadedEvent{true});
        for (qm::gui::Grid* grid : grids)
            grid->viewport()->installEventFilter(PaintFilter());
        Run(300); // first paint of everything
        // The program clears the account lists' flags after every poll; the
        // stream changes prices only.
        ClientAcc.AccOrderList->ClearAllFlags();
        ClientAcc.AccPosList->ClearAllFlags();
        ClientAcc.AccBalList->ClearAllFlags();
        ClientAcc.AccInfoList->ClearUpdated();
        CcyRateList->ClearAllFlags();
    }
    ~AccountTablesDesk()
    {
        CloseArea();
        MachineOptions.EnableTestSinicism = false;
        ClearAccMargin();
        FreeUpdateAcc();
        ClientAcc.FreeLists();
        FreeCcyRates();
        ProdDevFree();
        FreePriceData();
    }

    void Run(int ms)
    {
        qm::bench::RunQuoteTicks(ms, updatesPerSecond_, [this] { WriteUpdate(); });
    }

  private:
    // Every update falls on a position of the account: all are watched.
    void WriteUpdate()
    {
        qm::bench::WriteTouchTrade(PanelCode(int(random_() % kPositions)), random_);
        MarkUpdate();
    }

    int updatesPerSecond_;
};

// One iteration is one second of the stream.
constexpr auto BM_AccountTablesUnderStream = qm::bench::BM_DeskUnderStream<AccountTablesDesk, TablesRun>;
BENCHMARK_CAPTURE(BM_AccountTablesUnderStream, trading_panel_100, TablesRun{AccountWindow::TradingPanel, 100})
    ->Apply(qm::bench::QuoteBurstRuns);
BENCHMARK_CAPTURE(BM_AccountTablesUnderStream, account_info_100, TablesRun{AccountWindow::AccountInfo, 100})
    ->Apply(qm::bench::QuoteBurstRuns);
BENCHMARK_CAPTURE(BM_AccountTablesUnderStream, trading_panel_1000,
                  TablesRun{AccountWindow::TradingPanel, 1000})
    ->Apply(qm::bench::QuoteBurstRuns);
BENCHMARK_CAPTURE(BM_AccountTablesUnderStream, account_info_1000, TablesRun{AccountWindow::AccountInfo, 1000})
    ->Apply(qm::bench::QuoteBurstRuns);

} // namespace
