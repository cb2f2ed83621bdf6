// The market-data store under a static-data burst and a busy set of price
// windows: (a) 20,000 products inserted in the order a burst brings them,
// then 1,000,000 lookups by code in random order, beside a sorted
// std::vector with lower_bound and an unordered_map of the same records;
// (b) 10,000 subscribe/release pairs spread over 2,000 products, with the
// polls that send them.
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <strings.h>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kProducts = 20000;
constexpr int kLookups = 1000000;
// Smaller than the pair count on purpose of sharing: 10,000 pairs over 2,000 products give each
// product five subscriptions in a round.
constexpr int kSubscribedProducts = 2000;
constexpr int kPairs = 10000;

using Code = std::array<char, kCodeSize>;

// Every code holds its own index, so no two are equal: 0 gives 00000.HK, 1 gives HSI00001Z6 and 2
// gives HSI00002C0000014.
std::vector<Code> BurstCodes()
{
    std::vector<Code> codes(kProducts);
    char text[32];
    for (int i = 0; i < kProducts; ++i) {
        // Stock, future and option codes, as a server lists them.
        const int kind = i % 3;
        if (kind == 0)
            std::snprintf(text, sizeof text, "%05d.HK", i);
        else if (kind == 1)
            std::snprintf(text, sizeof text, "HSI%05dZ6", i);
        else
            std::snprintf(text, sizeof text, "HSI%05dC%07d", i, i * 7);
        codes[i] = {};
        // The bytes behind a shorter code stay zero and so mark its end. A code that fills all
        // kCodeSize characters has no terminator, so the readers here bound their length by
        // kCodeSize.
        std::memcpy(codes[i].data(), text, strnlen(text, kCodeSize));
    }
    // The fixed seed gives every benchmark the same insertion order, so their figures can be
    // compared.
    std::shuffle(codes.begin(), codes.end(), std::mt19937(4101));
    return codes;
}

// Draws indexes into the codes with repeats, about 50 lookups per product (1,000,000 / 20,000).
// Each index is a valid one, so every lookup is for a code that was inserted. The fixed seed
// repeats the same order for all three containers.
std::vector<int> LookupOrder()
{
    std::vector<int> order(kLookups);
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> pick(0, kProducts - 1);
    for (int& i : order)
        i = pick(random);
    return order;
}

TProduct Product(const Code& code)
{
    TProduct p{};
    std::memcpy(p.ProductCode, code.data(), kCodeSize);
    p.Decimals = 3;
    p.TickSize = 1;
    return p;
}

// Starts from an empty store whatever the previous benchmark or iteration left. It stops at the
// first refused record and returns false, with the store then only partly filled.
bool FillStore(const std::vector<Code>& codes)
{
    FreePriceData();
    InitPriceData();
    for (const Code& code : codes) {
        if (PriceList->AddRecord(Product(code)) != kListOk)
            return false;
    }
    return true;
}

void BM_BurstInsert(benchmark::State& state)
{
    const std::vector<Code> codes = BurstCodes();
    // The timed part also covers freeing the previous iteration's store, setting up the new one
    // and building each record, not the insertions alone.
    for (auto _ : state) {
        if (!FillStore(codes))
            state.SkipWithError("insert refused");
    }
    state.SetItemsProcessed(state.iterations() * kProducts);
    FreePriceData();
}

void BM_LookupStore(benchmark::State& state)
{
    const std::vector<Code> codes = BurstCodes();
    const std::vector<int> order = LookupOrder();
    // Filled once, outside the timed loop, so only the lookups are measured.
    if (!FillStore(codes)) {
        state.SkipWithError("insert refused");
        return;
    }
    for (auto _ : state) {
        for (int i : order)
            benchmark::DoNotOptimize(FindProduct(codes[i].data()));
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
    FreePriceData();
}

// Orders codes without regard to case. The sort and the search must both use it, because
// lower_bound relies on the order the records were sorted in.
int CompareNoCase(const char* a, const char* b)
{
    return strncasecmp(a, b, kCodeSize);
}

void BM_LookupSortedVector(benchmark::State& state)
{
    const std::vector<Code> codes = BurstCodes();
    const std::vector<int> order = LookupOrder();
    std::vector<TProduct> records;
    for (const Code& code : codes)
        records.push_back(Product(code));
    std::sort(records.begin(), records.end(), [](const TProduct& a, const TProduct& b) {
        return CompareNoCase(a.ProductCode, b.ProductCode) < 0;
    });
    for (auto _ : state) {
        for (int i : order) {
            const char* key = codes[i].data();
            const auto at =
                std::lower_bound(records.begin(), records.end(), key, [](const TProduct& r, const char* k) {
                    return CompareNoCase(r.ProductCode, k) < 0;
                });
            // lower_bound gives the first record not below the key, which may be the end or
            // another code, so both are ruled out before it counts as found.
            benchmark::DoNotOptimize(
                at != records.end() && CompareNoCase(at->ProductCode, key) == 0 ? &*at : nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

// Makes the map's key, so that codes differing only in case meet in one entry. The cast to
// unsigned char is needed because toupper is undefined for negative values.
std::string UpperCode(const char* code)
{
    std::string text(code, strnlen(code, kCodeSize));
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void BM_LookupHashMap(benchmark::State& state)
{
    const std::vector<Code> codes = BurstCodes();
    const std::vector<int> order = LookupOrder();
    std::unordered_map<std::string, TProduct> records;
    for (const Code& code : codes)
        records.emplace(UpperCode(code.data()), Product(code));
    for (auto _ : state) {
        for (int i : order) {
            // Building the upper-case key is part of each lookup's cost and is timed with it.
            const auto at = records.find(UpperCode(codes[i].data()));
            benchmark::DoNotOptimize(at != records.end() ? &at->second : nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

// Reports itself connected and returns 0 from every send without sending anything, so the
// benchmark times the subscription bookkeeping and no network.
class SilentPriceLink : public TPriceLinkPort {
  public:
    bool IsConnected() const override { return true; }
    bool ListsTradeClasses() const override { return true; }
    int SendPriceRequest(const char*, int32_t, int32_t) override { return 0; }
    int SendPriceRelease(const char*, int32_t, int32_t) override { return 0; }
    int SendSnapshotRequest(const char*, int32_t, int32_t) override { return 0; }
    int SendListRequest(const char*, int32_t, int32_t) override { return 0; }
};

void BM_SubscribeReleasePairs(benchmark::State& state)
{
    const std::vector<Code> all = BurstCodes();
    const std::vector<Code> codes(all.begin(), all.begin() + kSubscribedProducts);
    if (!FillStore(all)) {
        state.SkipWithError("insert refused");
        return;
    }
    SilentPriceLink link;
    // The link lives on this function's stack, so it has to be taken out again before the return.
    SetPriceLink(&link);
    LinkLoginStatus[kLinkPrice] = LinkStatus::LoggedIn;
    for (auto _ : state) {
        // All subscriptions come before the first release. The product at index 0, for instance,
        // is subscribed at i = 0, 2000, 4000, 6000 and 8000 and later released as often.
        for (int i = 0; i < kPairs; ++i)
            SubscribePrice(codes[i % kSubscribedProducts].data(), kPriceKindFull);
        PollPriceData();
        for (int i = 0; i < kPairs; ++i)
            ReleasePrice(codes[i % kSubscribedProducts].data(), kPriceKindFull);
        PollPriceData();
        PollPriceData();
        // The request list must be empty after the second poll that follows the releases;
        // otherwise the next iteration would start with leftover entries.
        if (PriceReqList->Count() != 0)
            state.SkipWithError("entries left after the releases");
    }
    // One item is a subscribe with its release, including its share of the three polls.
    state.SetItemsProcessed(state.iterations() * kPairs);
    LinkLoginStatus[kLinkPrice] = LinkStatus::Idle;
    SetPriceLink(nullptr);
    FreePriceData();
}

} // namespace

BENCHMARK(BM_BurstInsert)->Unit(benchmark::kMillisecond);
// One iteration is 1,000,000 lookups, so the milliseconds shown read directly as nanoseconds per
// lookup: 50 ms means 50 ns each.
BENCHMARK(BM_LookupStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupSortedVector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupHashMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubscribeReleasePairs)->Unit(benchmark::kMillisecond);
