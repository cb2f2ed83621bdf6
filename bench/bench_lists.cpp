// Keyed record lists under the loads of the market-data store: 1512-byte
// records with a 16-character code, filled in key order and read in random
// order, and filled in random order. Each list runs beside std::map and a
// sorted std::vector with lower_bound doing the same work with the same key
// compare, so that the ratios show what the list layout costs.
#include "core/Keylist.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <strings.h>
#include <vector>

namespace {

// The fields are all char, so no padding can creep in: 832 + 16 + 664 = 1512. The size and the
// key's offset of 832 and length of 16 are repeated as template arguments of both lists below, so
// a change here has to be made there too.
struct Rec {
    char head[832];
    char code[16];
    char tail[664];
};
static_assert(sizeof(Rec) == 1512);

using Key = std::array<char, 16>;

constexpr int kAscendingCount = 100000;
// Kept smaller because a random insert into the sorted vector shifts half the records on average.
// Over a fill of 10,000 that is about 2,500 records, or 3.8 MB, per insert; ten times the keys
// would cost a hundred times the copying.
constexpr int kRandomCount = 10000;

// A sorted, unique text list that finds its insert slot by binary search.
constexpr uint8_t kSortedUniqueBinary = kKeyCompareText | kKeyUnique | kKeySorted | kKeyBinaryInsert;
using SortedList = __TSingleKeyList<Rec, 1512, char, 16, 832, kSortedUniqueBinary, 1>;
// The product store's own declaration.
using ProductStore = __TBaseIndexedKeyList<Rec, 1512, char, 16, 832, 15, 1>;

// The number is zero-padded to 13 digits, so text order equals numeric order: PRD0000000000009
// sorts before PRD0000000000010. Without the padding the keys would not come out ascending.
std::vector<Key> AscendingKeys(int n)
{
    std::vector<Key> keys(n);
    // Larger than a key because snprintf also writes a terminator. In a 16-byte buffer it would
    // drop the last digit, keys 0 to 9 would become the same text, and the unique stores would
    // refuse the second one.
    char text[32];
    for (int i = 0; i < n; ++i) {
        std::snprintf(text, sizeof text, "PRD%013d", i); // exactly 16 characters, not terminated
        std::memcpy(keys[i].data(), text, 16);
    }
    return keys;
}

std::vector<Key> Shuffled(std::vector<Key> keys)
{
    // The fixed seed gives each store in a run the same permutation, so their times can be
    // compared.
    std::mt19937 random(20261213);
    std::shuffle(keys.begin(), keys.end(), random);
    return keys;
}

// Compare is bounded to 16 characters because a full key has no terminator. The vector calls
// Compare directly and the map goes through operator(), so both order and match keys by the same
// rule.
struct TextLess {
    static int Compare(const char* a, const char* b) { return std::strncmp(a, b, 16); }
    bool operator()(const Key& a, const Key& b) const { return Compare(a.data(), b.data()) < 0; }
};

// Codes that differ only in case compare equal here, so the map and the vector refuse the second
// of them as a duplicate. The generated keys differ in their digits alone, so the benchmarks don't
// reach that case.
struct NoCaseLess {
    static int Compare(const char* a, const char* b) { return strncasecmp(a, b, 16); }
    bool operator()(const Key& a, const Key& b) const { return Compare(a.data(), b.data()) < 0; }
};

// The stores share one small interface that Fill and the benchmarks rely on: a default
// constructor, Insert returning false when the record is refused, and Find returning null when the
// key is absent.
struct SortedListStore {
    SortedList list{10000, 1};
    bool Insert(const Rec& r) { return list.AddRecord(r) == kListOk; }
    const Rec* Find(const Key& k) { return list.FindRecord(k.data()); }
};

struct ProductStoreStore {
    ProductStore list{10000};
    ProductStoreStore() { list.SetGrowable(1, 5000); }
    bool Insert(const Rec& r) { return list.AddRecord(r) == kListOk; }
    const Rec* Find(const Key& k) { return list.FindRecord(k.data()); }
};

// Keeps records ascending and unique by code under Less. An ascending fill appends at the end and
// shifts nothing; a random fill moves the tail on each insert. No capacity is reserved, so
// reallocation is part of the measured cost.
template <class Less> struct SortedVectorStore {
    std::vector<Rec> records;
    std::vector<Rec>::iterator LowerBound(const char* key)
    {
        // The lambda takes a record first and a bare key second, the order in which lower_bound
        // passes them, so a search needs no 1512-byte record built around the key.
        return std::lower_bound(records.begin(), records.end(), key,
                                [](const Rec& r, const char* k) { return Less::Compare(r.code, k) < 0; });
    }
    bool Insert(const Rec& r)
    {
        const auto at = LowerBound(r.code);
        // lower_bound returns the first record not less than the key, so an equal one can only be
        // at that position. The end test has to come first, since end cannot be dereferenced.
        if (at != records.end() && Less::Compare(at->code, r.code) == 0)
            return false;
        records.insert(at, r);
        return true;
    }
    const Rec* Find(const Key& k)
    {
        const auto at = LowerBound(k.data());
        // The pointer leads into the vector's own storage, so a later Insert can invalidate it.
        return at != records.end() && Less::Compare(at->code, k.data()) == 0 ? &*at : nullptr;
    }
};

// The code is held twice, as the map key and inside the record. Nodes do not move, so a pointer
// from Find outlives later inserts, unlike the vector's.
template <class Less> struct MapStore {
    std::map<Key, Rec, Less> records;
    bool Insert(const Rec& r)
    {
        Key k;
        std::memcpy(k.data(), r.code, 16);
        // emplace leaves an existing entry untouched and reports false in second, which matches
        // the vector's answer to a duplicate.
        return records.emplace(k, r).second;
    }
    const Rec* Find(const Key& k)
    {
        const auto at = records.find(k);
        return at != records.end() ? &at->second : nullptr;
    }
};

template <class Store> bool Fill(Store& store, const std::vector<Key>& keys)
{
    // Built once per Store type and then reused: only the 16 code bytes change between inserts, so
    // preparing records adds little to the measured time. Each store must therefore keep its own
    // copy.
    static Rec rec = [] {
        Rec r;
        std::memset(&r, 0x5A, sizeof r);
        return r;
    }();
    for (const Key& k : keys) {
        std::memcpy(rec.code, k.data(), 16);
        if (!store.Insert(rec))
            return false;
    }
    return true;
}

// Each iteration times construction and a complete fill of a new store. The keys are made by the
// caller before the loop and cost nothing here.
template <class Store> void InsertAll(benchmark::State& state, const std::vector<Key>& keys)
{
    for (auto _ : state) {
        auto store = std::make_unique<Store>();
        if (!Fill(*store, keys)) {
            state.SkipWithError("insert refused");
            return;
        }
        // Destruction is kept off the clock; otherwise freeing the map's nodes one by one would
        // count as insert time.
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

template <class Store> void BM_InsertAscending(benchmark::State& state)
{
    InsertAll<Store>(state, AscendingKeys(kAscendingCount));
}

template <class Store> void BM_InsertRandom(benchmark::State& state)
{
    InsertAll<Store>(state, Shuffled(AscendingKeys(kRandomCount)));
}

template <class Store> void BM_LookupRandom(benchmark::State& state)
{
    const std::vector<Key> keys = AscendingKeys(kAscendingCount);
    auto store = std::make_unique<Store>();
    if (!Fill(*store, keys)) {
        state.SkipWithError("insert refused");
        return;
    }
    // A permutation of the stored keys, so an iteration looks up each key exactly once and expects
    // a hit. The cost of a miss is not measured.
    const std::vector<Key> order = Shuffled(keys);
    // One untimed pass, so that every store is measured warm.
    for (const Key& k : order)
        benchmark::DoNotOptimize(store->Find(k));
    for (auto _ : state) {
        for (const Key& k : order) {
            const Rec* found = store->Find(k);
            if (found == nullptr) {
                state.SkipWithError("key not found");
                return;
            }
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(order.size()));
}

} // namespace

// (a) sorted unique list with binary insert, text keys
BENCHMARK_TEMPLATE(BM_InsertAscending, SortedListStore)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_InsertAscending, SortedVectorStore<TextLess>)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_InsertAscending, MapStore<TextLess>)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LookupRandom, SortedListStore)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LookupRandom, SortedVectorStore<TextLess>)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LookupRandom, MapStore<TextLess>)->Unit(benchmark::kMillisecond);
// (b) the same list filled in random key order
BENCHMARK_TEMPLATE(BM_InsertRandom, SortedListStore)->Unit(benchmark::kMillisecond);
// Random fills use 10,000 keys against 100,000 for ascending ones, so compare the two by items per
// second, not by time per iteration.
BENCHMARK_TEMPLATE(BM_InsertRandom, SortedVectorStore<TextLess>)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_InsertRandom, MapStore<TextLess>)->Unit(benchmark::kMillisecond);
// (c) the product store: indexed list, flags 15 (case-insensitive, unique, sorted index)
BENCHMARK_TEMPLATE(BM_InsertAscending, ProductStoreStore)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_InsertAscending, SortedVectorStore<NoCaseLess>)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_InsertAscending, MapStore<NoCaseLess>)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LookupRandom, ProductStoreStore)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LookupRandom, SortedVectorStore<NoCaseLess>)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LookupRandom, MapStore<NoCaseLess>)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_InsertRandom, ProductStoreStore)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_InsertRandom, SortedVectorStore<NoCaseLess>)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_InsertRandom, MapStore<NoCaseLess>)->Unit(benchmark::kMillisecond);
