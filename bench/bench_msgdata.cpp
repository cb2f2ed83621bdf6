// Decoding a price update: a 30-field binary message read field by field by
// tag (as the price link reads it), in one sequential pass, and, as the floor,
// a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Msgdata.h"

namespace {

// Ten single fields plus four depth arrays of five levels make the 30 fields. The depth tag bases
// are ten apart, so more than ten levels would make their tags overlap.
constexpr int kLevels = 5;

// Each member has the width of the value EncodeUpdate puts under its tag. Take skips a field whose
// length differs, so a member's type and its Put call have to change together.
struct PriceUpdate {
    char code[16];
    int32_t time, last, open, high, low, close;
    int64_t lastQty, volume;
    double turnover;
    int32_t bid[kLevels], ask[kLevels];
    int64_t bidQty[kLevels], askQty[kLevels];
};

// The single fields run from 1 to 10 and the depth tags take 20 to 24, 30 to 34, 40 to 44 and 50
// to 54. The type is 16 bits wide, like the tag that DecodeSequential reads from a field's header.
enum : uint16_t {
    kCode = 1,
    kTime,
    kLast,
    kLastQty,
    kOpen,
    kHigh,
    kLow,
    kClose,
    kVolume,
    kTurnover,
    // Depth tags: these bases plus the level.
    kBid = 20,
    kAsk = 30,
    kBidQty = 40,
    kAskQty = 50,
};

std::vector<uint8_t> EncodeUpdate()
{
    TMsgData msg;
    int failures = 0;
    // Padded with zeros to 16 bytes, so that its length equals the code slot and Take accepts it.
    failures += msg.PutBinary(kCode, "HSIZ6\0\0\0\0\0\0\0\0\0\0\0", 16) != 0;
    failures += msg.PutInt32(kTime, 1767600000) != 0;
    failures += msg.PutInt32(kLast, 2540000) != 0;
    failures += msg.PutInt64(kLastQty, 3) != 0;
    failures += msg.PutInt32(kOpen, 2530000) != 0;
    failures += msg.PutInt32(kHigh, 2550000) != 0;
    failures += msg.PutInt32(kLow, 2525000) != 0;
    failures += msg.PutInt32(kClose, 2528000) != 0;
    failures += msg.PutInt64(kVolume, 123456) != 0;
    failures += msg.PutDouble(kTurnover, 3.1e10) != 0;
    for (int i = 0; i < kLevels; ++i) {
        // Bids step down and asks step up from the touch: level 1 has bid 2539900 under tag 21 and
        // ask 2540200 under tag 31.
        failures += msg.PutInt32(kBid + i, 2540000 - 100 * i) != 0;
        failures += msg.PutInt32(kAsk + i, 2540100 + 100 * i) != 0;
        failures += msg.PutInt64(kBidQty + i, 10 + i) != 0;
        failures += msg.PutInt64(kAskQty + i, 20 + i) != 0;
    }
    // A failed Put would leave a shorter message and a flattering time, so the run stops instead.
    if (failures)
        std::abort();
    // Copies just the written part, up to WritePos, into a vector that outlives the local message.
    return {msg.Buffer(), msg.Buffer() + msg.WritePos()};
}

// Makes 30 separate getter calls, each given a tag and no position, so nothing learned in finding
// one field is passed on to the next.
void DecodeByTag(const TMsgData& msg, PriceUpdate* u)
{
    msg.GetBytes(kCode, u->code, sizeof u->code);
    msg.GetInt32(kTime, &u->time);
    msg.GetInt32(kLast, &u->last);
    msg.GetInt64(kLastQty, &u->lastQty);
    msg.GetInt32(kOpen, &u->open);
    msg.GetInt32(kHigh, &u->high);
    msg.GetInt32(kLow, &u->low);
    msg.GetInt32(kClose, &u->close);
    msg.GetInt64(kVolume, &u->volume);
    msg.GetDouble(kTurnover, &u->turnover);
    for (uint16_t i = 0; i < kLevels; ++i) {
        msg.GetInt32(kBid + i, &u->bid[i]);
        msg.GetInt32(kAsk + i, &u->ask[i]);
        msg.GetInt64(kBidQty + i, &u->bidQty[i]);
        msg.GetInt64(kAskQty + i, &u->askQty[i]);
    }
}

// Copies a field into its slot when the width matches, as the typed getters do.
template <typename T> void Take(const uint8_t* data, uint32_t length, T* out)
{
    // For the code, T is char[16], so only a 16-byte field fits. Another length leaves the slot as
    // it was. memcpy is used because field data need not be aligned for T.
    if (length == sizeof *out)
        std::memcpy(out, data, sizeof *out);
}

// Walks the fields once and lets the tag choose the slot, so the order of fields does not matter.
// Unknown tags are passed over, and if a tag repeats, the last field of matching width wins.
void DecodeSequential(const TMsgData& msg, PriceUpdate* u)
{
    for (const uint8_t* field = msg.FirstField(); field; field = msg.NextField(field)) {
        // The tag is stored low byte first: bytes 42 and 0 give tag 42.
        const uint16_t tag = static_cast<uint16_t>(field[0] | (field[1] << 8));
        // FieldSize includes the header, so the header is taken off to get the length of the data
        // alone.
        const uint32_t length = TMsgData::FieldSize(field) - TMsgData::kHeaderSize;
        const uint8_t* data = field + TMsgData::kHeaderSize;
        switch (tag) {
        case kCode:
            Take(data, length, &u->code);
            break;
        case kTime:
            Take(data, length, &u->time);
            break;
        case kLast:
            Take(data, length, &u->last);
            break;
        case kLastQty:
            Take(data, length, &u->lastQty);
            break;
        case kOpen:
            Take(data, length, &u->open);
            break;
        case kHigh:
            Take(data, length, &u->high);
            break;
        case kLow:
            Take(data, length, &u->low);
            break;
        case kClose:
            Take(data, length, &u->close);
            break;
        case kVolume:
            Take(data, length, &u->volume);
            break;
        case kTurnover:
            Take(data, length, &u->turnover);
            break;
        default:
            // Tag 42 lands in bidQty[2]. The upper bounds keep the index below kLevels, so tag 25,
            // for instance, matches no range and is ignored.
            if (tag >= kBid && tag < kBid + kLevels)
                Take(data, length, &u->bid[tag - kBid]);
            else if (tag >= kAsk && tag < kAsk + kLevels)
                Take(data, length, &u->ask[tag - kAsk]);
            else if (tag >= kBidQty && tag < kBidQty + kLevels)
                Take(data, length, &u->bidQty[tag - kBidQty]);
            else if (tag >= kAskQty && tag < kAskQty + kLevels)
                Take(data, length, &u->askQty[tag - kAskQty]);
        }
    }
}

// The message is encoded once, outside the loop. Constructing TMsgData over the bytes is timed,
// here and in BM_DecodeSequential alike, so the difference between the two comes from the
// decoding.
void BM_DecodeByTag(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = EncodeUpdate();
    PriceUpdate update{};
    for (auto _ : state) {
        TMsgData msg(static_cast<const void*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
        DecodeByTag(msg, &update);
        benchmark::DoNotOptimize(update);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void BM_DecodeSequential(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = EncodeUpdate();
    PriceUpdate update{};
    for (auto _ : state) {
        TMsgData msg(static_cast<const void*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
        DecodeSequential(msg, &update);
        benchmark::DoNotOptimize(update);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// Copies the encoded bytes without interpreting them, and reports bytes per second over the same
// message size as the decoders.
void BM_Memcpy(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = EncodeUpdate();
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(bytes.data());
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        // Together with the exposed copy pointer, this makes the compiler treat the copied bytes
        // as read, so it cannot drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

} // namespace

BENCHMARK(BM_DecodeByTag);
BENCHMARK(BM_DecodeSequential);
BENCHMARK(BM_Memcpy);
