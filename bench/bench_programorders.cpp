// One pass of the program-order engine over 50 running program orders that
// read 150 cells advised from a sheet served on the local DDE service, while
// the sheet changes the price cells of five program orders between passes
// (five change requests a pass), beside the same pass with no program
// orders. The pass takes in what arrived on the socket and never waits on
// it. Reports the p50 and p99 of one pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/dde/Ddelink.h"
#include "base/dde/Ddeserver.h"
#include "bench/Percentile.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "strategy/Programorderengine.h"

namespace {

constexpr int kPrograms = 50;
constexpr int kPasses = 2000;
constexpr int kMovedPerPass = 5;

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string Cell(int row, int col)
{
    return "R" + std::to_string(row) + "C" + std::to_string(col);
}

// The sheet, the account with one working order a program order, and the
// engine with its link open.
class ProgramDesk {
  public:
    explicit ProgramDesk(int programs) : cells_(link_), engine_(view_)
    {
        folder_ = std::filesystem::temp_directory_path() / ("qm-bench-po-" + std::to_string(getpid()));
        InitPriceData();
        (void)InitMultiReq();
        AccLoginStatus = AccStatus::Accessed;
        ClientAcc.CreateLists(10, 10, kPrograms * 2);
        std::memcpy(ClientAcc.AccNo, "ACC1", 4);
        TProduct product{};
        qm::CopyCode(product.ProductCode, "HSIZ6");
        product.LotSize = 1;
        product.TradePrice[0] = 20000;
        PriceList->AddRecord(product);
        (void)server_.Start((folder_ / "sheet.sock").string());
        server_.AddTopic("Book1");
        for (int row = 1; row <= programs; ++row) {
            server_.SetItem("Book1", Cell(row, 1), std::to_string(19000 + row));
            server_.SetItem("Book1", Cell(row, 2), "2");
            server_.SetItem("Book1", Cell(row, 3), "0");
            TProgramOrder po{};
            po.ProgOrderNo = row;
            qm::CopyCode(po.ProdCode, "HSIZ6");
            po.BuySell = 'B';
            CopyField(po.PriceLink, Cell(row, 1));
            CopyField(po.QtyLink, Cell(row, 2));
            CopyField(po.PosLink, Cell(row, 3));
            po.State = kPoRunning;
            po.PriceTrend = kTrendNone;
            (void)engine_.Orders().Append(po);
            TAccOrder order{};
            order.OrderNo = row;
            qm::CopyCode(order.ProdCode, "HSIZ6");
            order.BuySell = 'B';
            order.Price = 19000 + row;
            order.Qty = 2;
            order.Status = 1;
            MakeProgramOrderRef(row, order.Ref);
            ClientAcc.AccOrderList->AddRecord(order);
        }
        (void)link_.Open((folder_ / "sheet.sock").string(), "Book1");
        engine_.LinkOpened(false, false);
        // Until every advised cell has its value.
        for (int i = 0; i < 1000 && link_.AdvisedCount() < programs * 3; ++i)
            Settle();
        for (int i = 0; i < 200; ++i)
            Settle();
        ClearMRList();
    }
    ~ProgramDesk()
    {
        link_.Close();
        server_.Stop();
        ClientAcc.FreeLists();
        std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
        AccLoginStatus = AccStatus::Released;
        FreeMultiReq();
        FreePriceData();
        std::filesystem::remove_all(folder_);
    }
    void Settle()
    {
        engine_.PollOrders(cells_);
        server_.Poll();
        link_.Poll();
    }
    // Five program orders' prices move; the server sends them out.
    void Move(int pass)
    {
        for (int k = 0; k < kMovedPerPass && engine_.Orders().Count() > 0; ++k) {
            const int row = 1 + (pass * kMovedPerPass + k) % engine_.Orders().Count();
            server_.SetItem("Book1", Cell(row, 1), std::to_string(19000 + row + (pass % 2)));
            TProgramOrder& po = *engine_.Orders().At(row - 1);
            po.RequestSent = 0; // the reply of the last change came
        }
        server_.Poll();
    }
    int64_t Pass()
    {
        const int64_t start = NowNs();
        link_.Poll();
        engine_.PollOrders(cells_);
        const int64_t spent = NowNs() - start;
        ClearMRList();
        return spent;
    }
    bool Open() const { return link_.IsOpen(); }

  private:
    std::filesystem::path folder_;
    qm::dde::Server server_;
    qm::dde::Link link_;
    TDdeLinkCells cells_;
    TProgramOrderView view_;
    TProgramOrderEngine engine_;
};

void RunPasses(benchmark::State& state, int programs)
{
    std::vector<int64_t> passes;
    for (auto _ : state) {
        ProgramDesk desk(programs);
        int64_t total = 0;
        for (int p = 0; p < kPasses; ++p) {
            desk.Move(p);
            passes.push_back(desk.Pass());
            total += passes.back();
        }
        state.SetIterationTime(static_cast<double>(total) / 1e9);
        if (!desk.Open())
            state.SkipWithError("the sheet's link closed");
    }
    state.counters["pass_p50_us"] = Percentile(passes, 0.50) / 1e3;
    state.counters["pass_p99_us"] = Percentile(passes, 0.99) / 1e3;
}

void BM_ProgramOrderPass50Orders150Cells(benchmark::State& state)
{
    RunPasses(state, kPrograms);
}
BENCHMARK(BM_ProgramOrderPass50Orders150Cells)->Iterations(3)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ProgramOrderPassEmpty(benchmark::State& state)
{
    RunPasses(state, 0);
}
BENCHMARK(BM_ProgramOrderPassEmpty)->Iterations(3)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
