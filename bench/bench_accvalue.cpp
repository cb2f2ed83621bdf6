// The account summary of an account with 500 positions (futures, stocks and
// options in two currencies) and 2,000 orders, computed afresh as every
// account window refresh and order check does; and one price update applied
// to a product of the account followed by the summary it changes; and the
// money texts the account windows show for such figures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "links/Accvalue.h"
#include "links/Ccyrate.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Valuetext.h"

namespace {

constexpr int kPositions = 500;
constexpr int kOrders = 2000;

void AddRate(const char* ccy, double rate)
{
    TCcyRate r{};
    std::memcpy(r.Ccy, ccy, std::strlen(ccy));
    r.Rate = r.Rate2 = rate;
    CcyRateList->AddRecord(r);
}

class Account {
  public:
    Account()
    {
        InitPriceData();
        InitCcyRates();
        AddRate("HKD", 1.0);
        AddRate("USD", 0.128);
        account_.CreateLists(10, kPositions, kOrders);
        TAccInfo& info = *account_.Info();
        std::memcpy(info.BaseCcy, "HKD", 3);
        info.CreditGranted = 1e6;
        for (int i = 0; i < kPositions; ++i)
            AddPosition(i);
        for (int i = 0; i < kOrders; ++i) {
            TAccOrder order{};
            order.OrderNo = i + 1;
            std::snprintf(order.ProdCode, sizeof order.ProdCode, "P%04d", i % kPositions);
            account_.AccOrderList->AddRecord(order);
        }
        TAccBal balance{};
        std::memcpy(balance.Ccy, "HKD", 3);
        balance.CashBf = 5e6;
        account_.AccBalList->AddRecord(balance);
        TAccMarginData margin{};
        margin.Values[kMarginInitial] = 2e5;
        margin.Values[kMarginMaintenance] = 1.5e5;
        SetAccMargin(margin);
    }
    ~Account()
    {
        ClearAccMargin();
        account_.FreeLists();
        FreeCcyRates();
        FreePriceData();
    }
    TClientAcc& account() { return account_; }

  private:
    // Every fifth position a stock, every tenth an option, the rest futures.
    void AddPosition(int i)
    {
        TProduct p{};
        std::snprintf(p.ProductCode, sizeof p.ProductCode, "P%04d", i);
        p.ProductType = i % 10 == 0 ? 5 : i % 5 == 0 ? 4 : 1;
        p.CallPut = 'C';
        p.Decimals = 2;
        p.ContractSize = p.ProductType == 1 ? 50 : 1;
        std::memcpy(p.Currency, i % 3 == 0 ? "USD" : "HKD", 3);
        p.DayClose = 10000 + i;
        p.StaticLoaded = 1;
        PriceList->AddRecord(p);
        TAccPos pos{};
        std::memcpy(pos.ProdCode, p.ProductCode, sizeof pos.ProdCode);
        pos.DayLong = 10 + i % 7;
        pos.DayLongAmt = static_cast<int64_t>(pos.DayLong) * 9900;
        pos.DayShort = i % 2 == 0 ? 3 : 20;
        pos.DayShortAmt = static_cast<int64_t>(pos.DayShort) * 10100;
        pos.DecInPrice = 2;
        pos.PosFlags = i % 4 == 0 ? 1 : 0;
        pos.RefPrice = 10000;
        account_.AccPosList->AddRecord(pos);
    }

    TClientAcc account_;
};

void BM_CalcAccSummary(benchmark::State& state)
{
    Account fixture;
    TAccSummary summary{};
    for (auto _ : state) {
        fixture.account().CalcAccSummary(summary);
        benchmark::DoNotOptimize(summary);
    }
}
BENCHMARK(BM_CalcAccSummary)->Unit(benchmark::kMicrosecond);

// The last price of one product moves, as a price update writes it, and the summary follows.
void BM_PriceUpdateThenSummary(benchmark::State& state)
{
    Account fixture;
    TAccSummary summary{};
    int32_t tick = 0;
    for (auto _ : state) {
        TProduct* product = FindProduct("P0123");
        product->DayClose = 10000 + (++tick & 63);
        PriceList->MarkUpdatedByKey(product->ProductCode);
        fixture.account().CalcAccSummary(summary);
        benchmark::DoNotOptimize(summary);
    }
}
BENCHMARK(BM_PriceUpdateThenSummary)->Unit(benchmark::kMicrosecond);

// A thousand P/L figures of every size, each shown with its currency as the
// account and spread windows show them at every price change.
void BM_AmountTexts(benchmark::State& state)
{
    std::vector<double> amounts;
    for (int i = 0; i < 1000; ++i)
        amounts.push_back((i % 2 ? -1 : 1) * (i * 7919.37 + i * i * 0.013));
    size_t length = 0;
    for (auto _ : state) {
        for (double amount : amounts)
            length += AmountCcyStr(amount, "HKD").size();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(amounts.size()));
}
BENCHMARK(BM_AmountTexts)->Unit(benchmark::kMicrosecond);

} // namespace
