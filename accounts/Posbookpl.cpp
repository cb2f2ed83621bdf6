/*
 * Values one underlying's group of positions under a scenario and lays the results out as a table
 * of texts or a chart surface. Both add the underlying's own position first and then call
 * BookGroupValue, which passes each other position of the group through BookPositionValue and sums
 * money in the base currency. The table gives an absolute price and revalues the own position at
 * it; the chart gives an offset from each option record's underlying price and keeps the own
 * position at its current price. When a valuation fails, the table shows question marks and the
 * chart a 0.
 */
#include "accounts/Posbookpl.h"

#include "links/Accvalue.h"
#include "links/Ccyrate.h"
#include "links/Clientacc.h"
#include "links/Optioncache.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"
#include "pricing/Optionlib.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// 365 days of 86400 seconds.
constexpr double kBookSecondsPerYear = 31536000.0;
// The marker for "no figure", tested with exact equality on both the volatility and the computed
// price.
constexpr double kBookNoOption = 99999999.99;
// Steps on either side of the last price, hence 2 * 20 + 1 = 41 price rows.
constexpr int32_t kBookTableSteps = 20;
// Counts days after today, so the table has at most 31 date columns.
constexpr int32_t kBookMaxDays = 30;

// What one scenario asks of an option: the underlying price in the option
// record's units, the volatility change and the valuation time.
struct TBookScenario {
    bool fromUnderlyingRecord = false; // S = the record's underlying price + offset
    int32_t price = 0;                 // absolute, or the offset
    double volOffset = 0;
    time_t at = 0;
};

time_t BookLocalMidnight(time_t t)
{
    struct tm local {};
    localtime_r(&t, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    // Lets mktime work out daylight saving for midnight itself, which on the day of a clock change
    // can differ from that of t.
    local.tm_isdst = -1;
    return mktime(&local);
}

// Midnight at the start of the expiry day in local time, or 0 when the product has no expiry.
time_t BookExpiryDate(const TProduct& product)
{
    if (product.ExpiryDate > 0) {
        struct tm local {};
        // 20250620 becomes year 125, month 5 and day 20, since struct tm counts years from 1900
        // and months from 0.
        local.tm_year = product.ExpiryDate / 10000 - 1900;
        local.tm_mon = product.ExpiryDate / 100 % 100 - 1;
        local.tm_mday = product.ExpiryDate % 100;
        local.tm_isdst = -1;
        return mktime(&local);
    }
    return product.ExpiryTime > 0 ? BookLocalMidnight(product.ExpiryTime) : 0;
}

bool BookSameCode(const char* a, const char* b)
{
    return strncasecmp(a, b, kCodeSize) == 0;
}

// The P/L in the base currency of a P/L in the position's price units.
bool BookMoney(const TAccPos& pos, const TProduct& product, int64_t pl, double* money)
{
    const TAccInfo* info = ClientAcc.Info();
    double rate = 0;
    // GetCcyRate reports success with 0. On failure *money is left as it was.
    if (info == nullptr || GetCcyRate(info->BaseCcy, product.Currency, &rate, false) != 0 || rate <= 0)
        return false;
    *money =
        static_cast<double>(pl) / static_cast<double>(Pow10(pos.DecInPrice)) * product.ContractSize * rate;
    return true;
}

// Returns the price as an integer scaled by the option's own decimals, the form CalcPL takes.
int32_t BookScenarioOptionPrice(const char* code, const TBookScenario& s)
{
    char key[kCodeSize];
    qm::CopyCode(key, code);
    TOptionData* option = OptionList != nullptr ? OptionList->FindRecord(key) : nullptr;
    if (option == nullptr)
        return 0;
    // UlPrice and the scenario's price are both scaled integers, so the offset is added before the
    // conversion to a real price.
    const double S =
        IntToPrice(s.fromUnderlyingRecord ? option->UlPrice + s.price : s.price, option->Decimals, false);
    const double K = IntToPrice(option->Strike, option->Decimals, false);
    // Without any volatility the option has no scenario price (not one at a
    // volatility of 99999999.99).
    const double volatility = GetOptionMidVolatility(*option, false, 0, 0);
    if (volatility == kBookNoOption)
        return 0;
    // The offset is added after the marker test above, because the sum would no longer equal the
    // marker.
    const double sigma = volatility + s.volOffset;
    // Time to expiry in years: 73 days left give 73 / 365 = 0.2.
    const double T = (static_cast<double>(option->Expiry) - static_cast<double>(s.at)) / kBookSecondsPerYear;
    const double price = OptPrice(0, S, K, sigma, T, 0, CallPutIndex(option->CallPut));
    // The finite test must precede the rounding, since llround has no defined result for NaN or
    // infinity.
    if (price == kBookNoOption || !std::isfinite(price))
        return 0;
    // Rounds because a product can fall just below the whole number: 0.29 * 100 is slightly under
    // 29 and a plain cast would give 28.
    return static_cast<int32_t>(std::llround(price * static_cast<double>(Pow10(option->Decimals))));
}

// One position of the group: options at the scenario, the others at their
// current default price.
bool BookPositionValue(const TAccPos& pos, const TProduct& product, const TBookScenario& s, double* money)
{
    char side = 0;
    int64_t qty = 0, amount = 0;
    GetNetPosition(pos, &side, &qty, &amount);
    int64_t pl = 0;
    // The scenario reaches options alone; other positions come out the same at every price and
    // date.
    if (IsOptionType(product.ProductType)) {
        CalcPL(product.Decimals, pos.DecInPrice, side, qty, amount, BookScenarioOptionPrice(pos.ProdCode, s),
               &pl);
    } else {
        int32_t price = 0;
        if (GetPositionPL(product, pos.DecInPrice, side, qty, amount, &price, &pl) != 0)
            return false;
    }
    return BookMoney(pos, product, pl, money);
}

const TAccPos* BookOwnPosition(const char* underlying)
{
    char key[kCodeSize];
    qm::CopyCode(key, underlying);
    return ClientAcc.AccPosList != nullptr ? ClientAcc.AccPosList->FindRecord(key) : nullptr;
}

// The group's positions other than the underlying's own: false when one
// cannot be valued (`strict`: also when any position of the account has no
// product).
bool BookGroupValue(const char* underlying, const TBookScenario& s, bool strict, double* total)
{
    // Adds to *total rather than setting it, so the caller must initialise it. After a false
    // return it may hold a partial sum, which must not be used.
    if (ClientAcc.AccPosList == nullptr)
        return false;
    for (int32_t i = 0; i < ClientAcc.AccPosList->Count(); ++i) {
        const TAccPos& pos = *ClientAcc.AccPosList->At(i);
        const TProduct* product = FindProduct(pos.ProdCode);
        if (product == nullptr) {
            // A position without a product might belong to this group, so a strict total cannot be
            // vouched for.
            if (strict)
                return false;
            continue;
        }
        if (!BookSameCode(product->UnderlyingCode, underlying))
            continue;
        double money = 0;
        if (!BookPositionValue(pos, *product, s, &money))
            return false;
        *total += money;
    }
    return true;
}

} // namespace

bool BookPLRanges(const char* underlying, time_t now, TBookPLRanges* ranges)
{
    const TProduct* product = FindProduct(underlying);
    if (product == nullptr)
        return false;
    *ranges = {};
    // Uses the default step that the reset above has just restored. A last price of 10000 gives
    // 10000 - 50 * 20 = 9000 as the first row and 11000 as the last.
    ranges->firstPrice = product->TradePrice[0] - ranges->priceStep * kBookTableSteps;
    ranges->priceCount = 2 * kBookTableSteps + 1;
    ranges->firstDate = BookLocalMidnight(now);
    const time_t expiry = BookExpiryDate(*product);
    // With no expiry, or one before today, dateCount stays 0 and the table has no date columns.
    if (expiry != 0 && expiry >= ranges->firstDate) {
        // Whole days; a day of a clock change is 23 or 25 hours long.
        const auto days = static_cast<int32_t>(std::lround(double(expiry - ranges->firstDate) / 86400.0));
        // The + 1 counts today: an expiry today gives 1 date, one 45 days away gives 31.
        ranges->dateCount = std::min(days, kBookMaxDays) + 1;
    }
    return true;
}

bool BookTablePL(const char* underlying, int32_t price, time_t date, double* value)
{
    *value = 0;
    if (const TAccPos* own = BookOwnPosition(underlying)) {
        const TProduct* product = FindProduct(underlying);
        if (product == nullptr)
            return false;
        char side = 0;
        int64_t qty = 0, amount = 0;
        GetNetPosition(*own, &side, &qty, &amount);
        int64_t pl = 0;
        // The own position is valued at the table's price, not at its current one.
        CalcPL(product->Decimals, own->DecInPrice, side, qty, amount, price, &pl);
        if (!BookMoney(*own, *product, pl, value))
            return false;
    }
    // fromUnderlyingRecord keeps its default of false, so price is taken as absolute.
    return BookGroupValue(underlying, {.price = price, .at = date}, true, value);
}

std::string BookTableCellText(const char* underlying, int32_t price, time_t date)
{
    double value = 0;
    if (!BookTablePL(underlying, price, date, &value))
        return "???";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

double BookChartValue(const char* underlying, int32_t x, int32_t z, time_t now)
{
    // z = 1 gives an offset of -20 * 50 = -1000, z = 21 gives 0 and z = 41 gives 1000. x = 1 is
    // now, time of day included.
    const TBookScenario s{.fromUnderlyingRecord = true,
                          .price = (z - (kBookChartPrices + 1) / 2) * kBookChartPriceStep,
                          .volOffset = 0,
                          .at = now + static_cast<time_t>(x - 1) * 86400};
    double total = 0;
    // The underlying's own position at its current price, the same on every point.
    if (const TAccPos* own = BookOwnPosition(underlying)) {
        const TProduct* product = FindProduct(underlying);
        if (product == nullptr || !BookPositionValue(*own, *product, s, &total))
            return 0;
    }
    return BookGroupValue(underlying, s, false, &total) ? total : 0;
}

TBookPLTbl::TBookPLTbl()
{
    Clear();
}

void TBookPLTbl::Clear()
{
    ranges_ = {};
    // Leaves a header row and a blank row of one cell. cells_ must never be empty, because
    // ColCount reads its first row.
    cells_.assign(2, std::vector<std::string>(1));
}

bool TBookPLTbl::SetUnderlying(const char* underlying, time_t now)
{
    underlying_ = std::string(underlying, strnlen(underlying, kCodeSize));
    // Comes before the lookup, so that a failed one leaves no figures of the previous underlying.
    Clear();
    if (!BookPLRanges(underlying, now, &ranges_))
        return false;
    const auto cols = size_t(ranges_.dateCount) + 1;
    cells_.assign(size_t(std::max(ranges_.priceCount, 1)) + 1, std::vector<std::string>(cols));
    char text[64];
    for (int32_t j = 0; j < ranges_.dateCount; ++j) {
        const time_t date = ranges_.firstDate + static_cast<time_t>(j) * ranges_.dateStep;
        struct tm local {};
        localtime_r(&date, &local);
        std::snprintf(text, sizeof text, "%d/%d", local.tm_mon + 1, local.tm_mday);
        cells_[0][size_t(j) + 1] = text;
    }
    // Each cell walks the whole position list again: a full table of 41 prices by 31 dates takes
    // 1271 valuations.
    for (int32_t i = 0; i < ranges_.priceCount; ++i) {
        const int32_t price = ranges_.firstPrice + i * ranges_.priceStep;
        std::snprintf(text, sizeof text, "%g", IntToPriceForProduct(price, underlying));
        std::vector<std::string>& row = cells_[size_t(i) + 1];
        row[0] = text;
        for (int32_t j = 0; j < ranges_.dateCount; ++j)
            row[size_t(j) + 1] = BookTableCellText(
                underlying, price, ranges_.firstDate + static_cast<time_t>(j) * ranges_.dateStep);
    }
    return true;
}

const std::string& TBookPLTbl::Cell(int32_t col, int32_t row) const
{
    static const std::string none;
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount())
        return none;
    return cells_[size_t(row)][size_t(col)];
}

TBookPLSurface BookChartSurface(const char* underlying, time_t now)
{
    TBookPLSurface surface;
    surface.values.reserve(size_t(kBookChartDays * kBookChartPrices));
    // Days outside and prices inside is the order TBookPLSurface::At expects: point (2, 1) is at
    // index 41.
    for (int32_t x = 1; x <= kBookChartDays; ++x)
        for (int32_t z = 1; z <= kBookChartPrices; ++z)
            surface.values.push_back(BookChartValue(underlying, x, z, now));
    // The ranges are fixed and not empty, so both iterators point at a real value.
    const auto [low, high] = std::minmax_element(surface.values.begin(), surface.values.end());
    surface.low = *low;
    surface.high = *high;
    return surface;
}

uint32_t BookHeatColor(double value, double extent)
{
    // Written as a negation so that a NaN extent also gives white.
    if (!(extent > 0) || !std::isfinite(value))
        return 0xFFFFFF;
    const double share = std::min(std::fabs(value) / extent, 1.0);
    // The other two channels fade from 255 to 64; the value's own channel stays 255 for losses
    // (red) and eases to 160 for gains so that deep green stays readable.
    const auto fade = static_cast<uint32_t>(std::lround(255 - share * 191));
    // A loss of half the extent has a fade of 160 and gives 0xA0A0FF, with red in the low byte.
    if (value < 0)
        return (fade << 16) | (fade << 8) | 0xFF;
    // A gain of half the extent has green 208 and gives 0xA0D0A0. A value of 0 also comes here and
    // gives white.
    const auto green = static_cast<uint32_t>(std::lround(255 - share * 95));
    return (fade << 16) | (green << 8) | fade;
}
