// Price updates (4102, packed groups, 30 fields) decoded into the market-data
// store, beside a plain single-pass switch loop over the same bytes that does
// the same store work. The decoder should stay within 2x of the loop.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "links/Pricedata.h"
#include "links/Qpcprice.h"

namespace {

constexpr int kProducts = 1000;
// Not a multiple of the product count: 4096 = 4 * 1000 + 96, so the first 96 products get five
// updates and the others four.
constexpr int kUpdates = 4096;
constexpr TQpcServerGen kServer{1.0, 8.8};

// Six characters for every product, from P10000 for 0 to P10999 for 999.
std::string CodeOf(int i)
{
    return "P" + std::to_string(10000 + i);
}

// One recorded update: 30 fields, five levels a side and five trades.
std::vector<uint8_t> RecordUpdate(int product, int sequence)
{
    TMsgData body;
    const std::string code = CodeOf(product);
    // The base moves between 20000 and 20049 with the sequence, so successive updates of one
    // product carry changing prices.
    const int32_t base = 20000 + sequence % 50;
    const int16_t steps[5] = {0, -1, -2, -3, -4};
    const int16_t askSteps[5] = {1, 2, 3, 4, 5};
    // Packed quantities: the ten-thousands digit is a power of ten and the rest the number. 21234
    // stands for 1234 * 100 = 123400, and 10010 for 10 * 10 = 100.
    const uint16_t quantities[5] = {21234, 500, 9999, 10010, 7};
    const int16_t times[5] = {930, 929, 929, 928, 927};
    // The product code has to be the first field, since PlainDecode looks for it at the start of
    // the body. Results are gathered in ok, so one check at the end covers every field.
    bool ok = body.PutBinary(tag::ProdCode, code.data(), static_cast<uint32_t>(code.size())) == 0;
    ok &= body.PutInt32(tag::UpdateSequence, sequence) == 0;
    ok &= body.PutInt32(tag::PackedUnit, 1) == 0;
    ok &= body.PutInt16(tag::BidLevels, 5) == 0;
    ok &= body.PutInt16(tag::AskLevels, 5) == 0;
    // Bids, asks and trades each take five consecutive tags: the count, the base price, the price
    // steps, the quantities and a third array, which holds times for the trades. Each array is
    // five 16-bit values, hence 10 bytes.
    for (uint16_t group : {311, 316, 321}) {
        ok &= body.PutInt16(group, 5) == 0;
        ok &= body.PutInt32(static_cast<uint16_t>(group + 1), base) == 0;
        ok &= body.PutBinary(static_cast<uint16_t>(group + 2), group == 316 ? askSteps : steps, 10) == 0;
        ok &= body.PutBinary(static_cast<uint16_t>(group + 3), quantities, 10) == 0;
        ok &= body.PutBinary(static_cast<uint16_t>(group + 4), group == 321 ? times : steps, 10) == 0;
    }
    // Beyond the 32-bit range, so the volume needs the 64-bit field.
    ok &= body.PutInt64(tag::Volume, 5000000000LL + sequence) == 0;
    ok &= body.PutInt64(tag::Turnover, 90000000000LL) == 0;
    for (uint16_t tag : {131, 132, 133, 134, 140, 241, 188})
        ok &= body.PutInt32(tag, base + tag) == 0;
    ok &= body.PutUInt8(tag::Decimals, 0) == 0;
    if (!ok)
        throw std::runtime_error("update does not fit");
    // Copies out just the bytes written, so the recording outlives the message buffer.
    return {body.Buffer(), body.Buffer() + body.WritePos()};
}

struct Recorded {
    std::vector<std::vector<uint8_t>> updates;
    Recorded()
    {
        // Sequences start at 1 and rise for each product: product 0 gets 1, 1001, 2001, 3001 and
        // 4001.
        for (int i = 0; i < kUpdates; ++i)
            updates.push_back(RecordUpdate(i % kProducts, i + 1));
    }
};

// Recorded on the first call and shared by both benchmarks, which fetch it before their timed
// loops.
const Recorded& Updates()
{
    static const Recorded recorded;
    return recorded;
}

// Builds the store anew with every product the updates name. The records start with a zero
// UpdateSeq, below the first recorded sequence.
void FillStore()
{
    FreePriceData();
    InitPriceData();
    for (int i = 0; i < kProducts; ++i) {
        TProduct p{};
        qm::CopyCode(p.ProductCode, CodeOf(i).c_str());
        p.StaticLoaded = 1;
        PriceList->AddRecord(p);
    }
}

// Reads the low byte first and one byte at a time, so the data needs no alignment: bytes 0x10,
// 0x27 give 10000.
uint16_t Load16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Undoes the quantity packing. A 16-bit value divided by 10000 is at most 6, so the index stays
// within the seven scales.
int32_t Decompress(uint16_t v)
{
    static constexpr int32_t kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    return static_cast<int32_t>(v % 10000) * kScale[v / 10000];
}

// The plain loop: one pass, a switch over the tags, values straight into a
// copy of the stored record, the record stored back.
void PlainDecode(const std::vector<uint8_t>& bytes)
{
    const uint8_t* body = bytes.data();
    const auto length = static_cast<uint32_t>(bytes.size());
    char code[kCodeSize] = {};
    if (length < 4 || Load16(body) != 16 || Load16(body + 2) > kCodeSize)
        return;
    std::memcpy(code, body + 4, Load16(body + 2));
    TProduct* stored = PriceList->FindRecord(code);
    if (!stored)
        return;
    // Working on a copy keeps the stored values of fields the update does not carry.
    TProduct p = *stored;
    // Index 0 is the bids, 1 the asks and 2 the trades. A group whose count is missing stays at
    // zero and its levels are left as they were.
    int32_t counts[3] = {};
    int32_t bases[3] = {};
    const uint8_t* steps[3] = {};
    const uint8_t* quantities[3] = {};
    const uint8_t* thirds[3] = {};
    // Each field is a 2-byte tag, a 2-byte size and the data. The size check below keeps at from
    // passing length, so the unsigned subtraction cannot wrap.
    for (uint32_t at = 0; length - at >= 4;) {
        const uint16_t tag = Load16(body + at);
        const uint16_t size = Load16(body + at + 2);
        const uint8_t* data = body + at + 4;
        if (size > length - at - 4)
            break;
        at += 4 + size;
        switch (tag) {
        case 67:
            std::memcpy(&p.UpdateSeq, data, 4);
            break;
        case 326:
            std::memcpy(&p.BidLevels, data, 2);
            break;
        case 327:
            std::memcpy(&p.AskLevels, data, 2);
            break;
        case 311:
        case 316:
        case 321:
            // The groups lie five tags apart, so 311, 316 and 321 map to 0, 1 and 2.
            counts[(tag - 311) / 5] = static_cast<int16_t>(Load16(data));
            break;
        case 312:
        case 317:
        case 322:
            std::memcpy(&bases[(tag - 312) / 5], data, 4);
            break;
        case 313:
        case 318:
        case 323:
            // Only the position is kept. The arrays are unpacked after the loop, when the base and
            // count are known whatever the order of the fields.
            steps[(tag - 313) / 5] = data;
            break;
        case 314:
        case 319:
        case 324:
            quantities[(tag - 314) / 5] = data;
            break;
        case 315:
        case 320:
        case 325:
            thirds[(tag - 315) / 5] = data;
            break;
        case 137:
            std::memcpy(&p.Volume, data, 8);
            break;
        case 138:
            std::memcpy(&p.Turnover, data, 8);
            break;
        case 131:
            std::memcpy(&p.OpenPrice, data, 4);
            break;
        case 132:
            std::memcpy(&p.HighPrice, data, 4);
            break;
        case 133:
            std::memcpy(&p.LowPrice, data, 4);
            break;
        case 134:
            std::memcpy(&p.PrevClose, data, 4);
            break;
        case 140:
            std::memcpy(&p.EqPrice, data, 4);
            break;
        case 241:
            std::memcpy(&p.EqVolume, data, 4);
            break;
        case 188:
            std::memcpy(&p.SessionCode, data, 4);
            break;
        case 40:
            p.Decimals = data[0];
            break;
        default:
            break;
        }
    }
    int32_t* prices[3] = {p.BidPrice, p.AskPrice, p.TradePrice};
    int32_t* qtys[3] = {p.BidQty, p.AskQty, p.TradeQty};
    int32_t* others[3] = {p.BidOrders, p.AskOrders, p.TradeTime};
    for (int g = 0; g < 3; ++g) {
        for (int i = 0; i < counts[g]; ++i) {
            // The step is signed: base 20000 with step -1 gives 19999.
            prices[g][i] = bases[g] + static_cast<int16_t>(Load16(steps[g] + 2 * i));
            qtys[g][i] = Decompress(Load16(quantities[g] + 2 * i));
            const auto third = static_cast<int16_t>(Load16(thirds[g] + 2 * i));
            // Trade times arrive as hours and minutes and are stored as seconds of the day: 930
            // becomes 9 * 3600 + 30 * 60 = 34200.
            others[g][i] = g == 2 ? (third / 100) * 3600 + (third % 100) * 60 : Decompress(third);
        }
    }
    PriceList->ReplaceByKey(code, p);
}

void BM_DecodeUpdates(benchmark::State& state)
{
    FillStore();
    const auto& updates = Updates().updates;
    size_t i = 0;
    for (auto _ : state) {
        OnPriceUpdateBody(updates[i].data(), static_cast<uint32_t>(updates[i].size()), TMsgData::kBinary,
                          kServer);
        // All 4096 updates have been used. The refill is kept out of the measured time.
        if (++i == updates.size()) {
            i = 0;
            state.PauseTiming();
            FillStore(); // the sequences start again
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeUpdates);

void BM_PlainSwitchLoop(benchmark::State& state)
{
    FillStore();
    const auto& updates = Updates().updates;
    size_t i = 0;
    for (auto _ : state) {
        PlainDecode(updates[i]);
        // Wraps round without refilling the store, because PlainDecode stores the sequence without
        // comparing it with the old one.
        i = (i + 1) % updates.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainSwitchLoop);

} // namespace
