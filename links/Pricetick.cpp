/*
 * Finds the tick size that applies at a price and converts between scaled integers and doubles.
 * The tick comes from a table in TickSizeTableList when the product names one with its own
 * decimals, else from the product's bands, and a zero tick is replaced by 1. Fraction ticks,
 * stored as integers, are recognised by comparing them with a power of ten over the denominator.
 * On the way to a double, int32 prices may first get a quarter-unit correction. The list must
 * exist before tables can be set or found.
 */
#include "links/Pricetick.h"

#include "links/Pricedata.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

struct TTickBand {
    // Upper end of the band; the tick holds up to here from the limit before.
    int32_t limit;
    int32_t tick;
};

// The Hong Kong spread tables, 3 decimals.
constexpr TTickBand kTable01[] = {{250, 1},        {500, 5},        {10000, 10},    {20000, 20},
                                  {100000, 50},    {200000, 100},   {500000, 200},  {1000000, 500},
                                  {2000000, 1000}, {5000000, 2000}, {9995000, 5000}};
constexpr TTickBand kTable03[] = {{9995000, 50}};
constexpr TTickBand kTable05[] = {{1000, 1},      {5000, 2},      {10000, 5},    {20000, 10},
                                  {100000, 20},   {200000, 50},   {500000, 100}, {1000000, 200},
                                  {2000000, 500}, {9999000, 1000}};
constexpr uint8_t kHkTableDecimals = 3;

template <size_t N> void AddHkTable(const char* id, const TTickBand (&bands)[N])
{
    int32_t limits[N];
    int32_t ticks[N];
    for (size_t i = 0; i < N; ++i) {
        limits[i] = bands[i].limit;
        ticks[i] = bands[i].tick;
    }
    SetTickSizeTable(id, kHkTableDecimals, static_cast<int32_t>(N), limits, ticks);
}

const TTickSizeTable* FindTable(const char (&id)[2])
{
    if (!TickSizeTableList || id[0] == 0)
        return nullptr;
    return TickSizeTableList->FindRecord(id);
}

int32_t TableTick(const TTickSizeTable& table, int32_t price, bool up, int32_t tickSize)
{
    for (int32_t i = 0; i < std::min(table.Count, kTickBands); ++i) {
        // On a limit the direction picks the band: in table 01, 250 going up takes 5 and going
        // down takes 1.
        if (up ? table.Limit[i] > price : table.Limit[i] >= price)
            return table.Tick[i];
    }
    return tickSize;
}

// Unit ticks are tested before the bands and win where they overlap; a zero threshold switches its
// rule off. The strict and loose comparisons swap with the direction, as in TableTick, so a price
// on a threshold belongs to the band it moves into.
int32_t BandTick(const TProduct& p, int32_t price, bool up)
{
    if (up) {
        if (p.UnitTickUpFrom != 0 && price >= p.UnitTickUpFrom)
            return 1;
        if (p.UpperBandPrice != 0 && price >= p.UpperBandPrice)
            return p.UpperBandTick;
        if (p.LowerBandPrice != 0 && price < p.LowerBandPrice)
            return p.LowerBandTick;
        return p.TickSize;
    }
    if (p.UnitTickDownTo != 0 && price <= p.UnitTickDownTo)
        return 1;
    if (p.UpperBandPrice != 0 && price > p.UpperBandPrice)
        return p.UpperBandTick;
    if (p.LowerBandPrice != 0 && price <= p.LowerBandPrice)
        return p.LowerBandTick;
    return p.TickSize;
}

// The tick is t/d truncated, or one above it.
bool IsTickOf(int32_t tick, int32_t t, int32_t d, bool oneAbove)
{
    // With t = 10000000 and d = 256 the exact tick is 39062.5; oneAbove accepts both 39062 and
    // 39063.
    return tick == t / d || (oneAbove && tick == t / d + 1);
}

// Added to a non-negative price by its remainder mod 5.
constexpr double kQuarterCorrection[5] = {0.0, 0.25, 0.5, -0.5, -0.25};

bool NeedsQuarterCorrection(int32_t price, int32_t decimals, bool force)
{
    // Without force, negative prices are left as they are.
    return force || (decimals == 7 && price > 100000000);
}

} // namespace

void InitTickSizeTables()
{
    if (!TickSizeTableList)
        return;
    // Empties the list first, so tables set since the last call are lost too.
    TickSizeTableList->ClearList();
    AddHkTable("01", kTable01);
    AddHkTable("03", kTable03);
    AddHkTable("05", kTable05);
}

TTickSizeTable* SetTickSizeTable(const char* id, uint8_t decimals, int32_t count, const int32_t* limits,
                                 const int32_t* ticks)
{
    if (!TickSizeTableList || id == nullptr)
        return nullptr;
    char key[2] = {};
    // Copies at most two characters and leaves a shorter id padded with zero, the form the key is
    // looked up by.
    std::memcpy(key, id, strnlen(id, sizeof key));
    TTickSizeTable* table = TickSizeTableList->FindRecord(key);
    if (table == nullptr)
        table = TickSizeTableList->AddKey(key);
    if (table == nullptr)
        return nullptr;
    count = std::clamp(count, 0, kTickBands);
    table->Decimals = decimals;
    table->Count = count;
    // Clears bands left by a longer table: replacing eleven bands by two must leave Limit[2] at 0.
    std::memset(table->Limit, 0, sizeof table->Limit);
    std::memset(table->Tick, 0, sizeof table->Tick);
    if (count > 0) {
        std::memcpy(table->Limit, limits, sizeof(int32_t) * static_cast<size_t>(count));
        std::memcpy(table->Tick, ticks, sizeof(int32_t) * static_cast<size_t>(count));
    }
    return table;
}

int32_t GetTickForPrice(const TProduct& product, int32_t price, int32_t direction)
{
    // Every direction other than 1, 0 included, counts as down.
    const bool up = direction == 1;
    const TTickSizeTable* table = FindTable(product.TickTableId);
    // Limits are plain integers at the table's scale, so a product with other decimals cannot be
    // compared with them.
    const int32_t tick = table != nullptr && table->Decimals == product.Decimals
                             ? TableTick(*table, price, up, product.TickSize)
                             : BandTick(product, price, up);
    return tick != 0 ? tick : 1;
}

int32_t GetTickForProductPrice(const char* code, int32_t price, int32_t direction)
{
    const TProduct* product = FindProduct(code);
    return product ? GetTickForPrice(*product, price, direction) : 0;
}

int32_t OppositeDirection(int32_t direction)
{
    return direction == 1 ? -1 : direction == -1 ? 1 : 0;
}

bool IsFractionTick(int32_t decimals, int32_t tick)
{
    return decimals == 7 && (tick == 39062 || tick == 39063 || tick == 19531 || tick == 19532);
}

int32_t FractionDenominator(int32_t decimals, int32_t tick)
{
    if (decimals < 5 || decimals > 7)
        return 0;
    const int32_t t = Pow10Int(decimals);
    if (IsTickOf(tick, t, 32, false))
        return 32;
    // 64ths need 6 decimals: 1/64 is 0.015625, and 100000 / 64 is not whole.
    if (decimals >= 6 && IsTickOf(tick, t, 64, false))
        return 64;
    if (decimals != 7)
        return 0;
    if (IsTickOf(tick, t, 128, false))
        return 128;
    if (IsTickOf(tick, t, 256, true))
        return 256;
    return IsTickOf(tick, t, 512, true) ? 512 : 0;
}

// Gives back the part of a unit that the integer tick lost: 39062 or 39063 at 7 decimals stand for
// 39062.5.
double GetTickDivisor(int32_t tick, int32_t decimals)
{
    if (tick == 0)
        return 1.0;
    if (decimals == 7 && IsTickOf(tick, 10000000, 256, true))
        return 39062.5;
    if (decimals == 7 && IsTickOf(tick, 10000000, 512, true))
        return 19531.25;
    return tick;
}

long double Pow10(int32_t n)
{
    static constexpr long double kTable[] = {1e-10L, 1e-9L, 1e-8L, 1e-7L, 1e-6L, 1e-5L, 1e-4L,
                                             1e-3L,  1e-2L, 1e-1L, 1e0L,  1e1L,  1e2L,  1e3L,
                                             1e4L,   1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L};
    return n >= -10 && n <= 10 ? kTable[n + 10] : std::pow(10.0L, static_cast<long double>(n));
}

int32_t Pow10Int(int32_t n)
{
    static constexpr int32_t kTable[] = {1,      10,      100,      1000,      10000,
                                         100000, 1000000, 10000000, 100000000, 1000000000};
    if (n >= 0 && n <= 9)
        return kTable[n];
    // A negative n has no integer power and gives 0, so the result must not be a divisor there;
    // RescalePrice passes only positive differences when it divides.
    return n < 0 ? 0 : INT32_MAX;
}

int32_t RescalePrice(int32_t price, int32_t fromDecimals, int32_t toDecimals)
{
    if (toDecimals < fromDecimals)
        return price / Pow10Int(fromDecimals - toDecimals);
    // A price too large for the finer scale wraps as a 32-bit product would.
    return static_cast<int32_t>(static_cast<int64_t>(price) * Pow10Int(toDecimals - fromDecimals));
}

int32_t RoundToInt(double value)
{
    const double rounded = value >= 0 ? std::floor(value + 0.5) : std::ceil(value - 0.5);
    // Written as a negated comparison so that NaN lands here too instead of reaching the cast.
    if (!(rounded > INT32_MIN))
        return INT32_MIN;
    return rounded < INT32_MAX ? static_cast<int32_t>(rounded) : INT32_MAX;
}

int32_t PriceToInt(double value, int32_t decimals)
{
    return RoundToInt(static_cast<double>(value * Pow10(decimals)));
}

int32_t PriceToIntForProduct(double value, const char* code)
{
    return PriceToInt(value, GetProductDecimals(code));
}

double AdjustQuarterTick(int32_t price, int32_t decimals, bool force)
{
    if (!NeedsQuarterCorrection(price, decimals, force))
        return price;
    // 100000002 has remainder 2 and becomes 100000002.5; multiples of 5 stay.
    if (price >= 0)
        return price + kQuarterCorrection[price % 5];
    // Mirrors the positive case: -14 has remainder 4, so -14 + 0.25 = -13.75. Widened first
    // because INT32_MIN has no int32 negative.
    return price - kQuarterCorrection[-(static_cast<int64_t>(price)) % 5];
}

double IntToPrice(int32_t price, int32_t decimals, bool force)
{
    return static_cast<double>(AdjustQuarterTick(price, decimals, force) / Pow10(decimals));
}

double IntToPriceForProduct(int32_t price, const char* code)
{
    return IntToPrice(price, GetProductDecimals(code), false);
}

double Int64ToPrice(int64_t value, int32_t decimals)
{
    // No quarter correction here, unlike IntToPrice.
    return static_cast<double>(value / Pow10(decimals));
}
