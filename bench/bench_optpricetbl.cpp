// The option price table over a series of 60 strikes (120 options on one
// future) as the price link updates it: per update, the store takes the new
// quotes and pushes them into the option records, and the table marks and
// repaints what changed. Three updates: one option's quote (its side alone
// is recomputed), the future's price (every option's analytics change), and
// the same future move with no table open, the store's share of the work.
// A full repaint with recomputing gives the ceiling.
#include "links/Optioncache.h"
#include "links/Pricedata.h"
#include "options/data/Optpricetbl.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <utility>

namespace {

constexpr int kStrikes = 60;
constexpr int32_t kFirstStrike = 14000;
constexpr int32_t kStrikeStep = 200;

// A grid that keeps its texts, as the window's does.
class BenchGrid : public TOptPriceGridPort {
  public:
    int ColCount() const override { return cols_; }
    void SetColCount(int count) override { cols_ = count; }
    int RowCount() const override { return rows_; }
    void SetRowCount(int count) override { rows_ = count; }
    std::string Cell(int col, int row) const override
    {
        const auto found = cells_.find({col, row});
        return found != cells_.end() ? found->second : std::string();
    }
    void SetCell(int col, int row, const std::string& text) override { cells_[{col, row}] = text; }

  private:
    int cols_ = 0, rows_ = 0;
    std::map<std::pair<int, int>, std::string> cells_;
};

void SetCode(char (&field)[kCodeSize], const std::string& code)
{
    qm::CopyCode(field, code.c_str());
}

std::string OptionCode(int32_t strike, char callPut)
{
    return "HSI" + std::to_string(strike) + (callPut == 'C' ? "L7" : "X7");
}

// The future and its series with quotes, the instrument and the records.
void MakeSeries()
{
    InitPriceData();
    TInstrument inst{};
    SetCode(inst.InstrumentCode, "HSI");
    InstList->AddRecord(inst);
    TProduct future{};
    SetCode(future.ProductCode, "HSIZ6");
    future.ProductType = 1;
    future.LotSize = 1;
    future.BidPrice[0] = future.AskPrice[0] = future.TradePrice[0] = 20000;
    PriceList->AddRecord(future);
    const int32_t expiry = static_cast<int32_t>(std::time(nullptr)) + 30 * 86400;
    for (int i = 0; i < kStrikes; ++i) {
        const int32_t strike = kFirstStrike + i * kStrikeStep;
        for (char callPut : {'C', 'P'}) {
            const std::string code = OptionCode(strike, callPut);
            TProduct p{};
            SetCode(p.ProductCode, code);
            SetCode(p.InstrumentCode, "HSI");
            SetCode(p.UnderlyingCode, "HSIZ6");
            p.ProductType = 2;
            p.CallPut = callPut;
            p.StrikePrice = strike;
            p.ExpiryMonth = 20261200;
            p.ExpiryDate = 20261230;
            p.LotSize = 1;
            const int32_t intrinsic = callPut == 'C' ? 20000 - strike : strike - 20000;
            p.BidPrice[0] = (intrinsic > 0 ? intrinsic : 0) + 300;
            p.AskPrice[0] = p.BidPrice[0] + 2;
            p.BidQty[0] = p.AskQty[0] = 10;
            PriceList->AddRecord(p);
            TOptionData option{};
            SetCode(option.ProductCode, code);
            SetCode(option.UnderlyingCode, "HSIZ6");
            option.CallPut = callPut;
            option.Style = 'E';
            option.Strike = strike;
            option.ProductType = 2;
            option.Expiry = expiry;
            OptionList->AddRecord(option);
        }
    }
    UpdateOptionUnderlyingPrices(true);
}

// One quote from the price link: the record changes and is marked.
void Quote(const std::string& code, int32_t bid)
{
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    TProduct* p = PriceList->FindRecordForUpdate(key);
    p->BidPrice[0] = bid;
    p->AskPrice[0] = bid + 2;
    p->TradePrice[0] = bid + 1;
    PriceList->MarkUpdatedByKey(key);
}

// The data-change fan-out clears every flag of the store after the windows' poll.
void EndOfPoll()
{
    PriceList->ClearAllFlags();
    OptionList->ClearAllFlags();
}

struct OpenTable {
    OpenTable()
    {
        MakeSeries();
        table.SetAtTheMoneyMode(false, false);
        table.SetColumnMode(kOptModeOptParm);
        table.SetSeries("HSI", 2026, 12, 0);
    }
    ~OpenTable() { FreePriceData(); }
    BenchGrid grid;
    TOptPriceTbl table{grid};
};

void BM_OneOptionQuote(benchmark::State& state)
{
    OpenTable open;
    int32_t bid = 350;
    const std::string code = OptionCode(20000, 'C');
    for (auto _ : state) {
        bid = bid == 350 ? 352 : 350;
        Quote(code, bid);
        UpdateOptionUnderlyingPrices(false);
        open.table.MarkPriceChanges();
        open.table.PaintMarked();
        EndOfPoll();
    }
}
BENCHMARK(BM_OneOptionQuote)->Unit(benchmark::kMicrosecond);

void BM_FutureMove(benchmark::State& state)
{
    OpenTable open;
    int32_t price = 20000;
    for (auto _ : state) {
        price = price == 20000 ? 20005 : 20000;
        Quote("HSIZ6", price);
        UpdateOptionUnderlyingPrices(false);
        open.table.MarkPriceChanges();
        open.table.PaintMarked();
        EndOfPoll();
    }
    state.counters["options"] = 2 * kStrikes;
}
BENCHMARK(BM_FutureMove)->Unit(benchmark::kMicrosecond);

void BM_FutureMoveWithoutTable(benchmark::State& state)
{
    MakeSeries();
    int32_t price = 20000;
    for (auto _ : state) {
        price = price == 20000 ? 20005 : 20000;
        Quote("HSIZ6", price);
        UpdateOptionUnderlyingPrices(false);
        EndOfPoll();
    }
    FreePriceData();
}
BENCHMARK(BM_FutureMoveWithoutTable)->Unit(benchmark::kMicrosecond);

void BM_FullRepaintRecomputed(benchmark::State& state)
{
    OpenTable open;
    for (auto _ : state)
        open.table.RefreshAll(true);
}
BENCHMARK(BM_FullRepaintRecomputed)->Unit(benchmark::kMicrosecond);

} // namespace
