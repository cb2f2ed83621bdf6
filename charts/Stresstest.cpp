/*
 * Revalues the current account's positions on one instrument over a ladder of underlying prices
 * and turns the profits and losses into grid text. Positions, quotes and option records are read
 * from the globals ClientAcc, PriceList and OptionList; nothing is kept here between calls.
 * ComputeStress builds the ladder, walks the positions, nets each, values those it can through
 * StressOptionValue and PositionPnL, and adds the whole amounts into one total. It does not check
 * its inputs, so StressInputError has to pass first.
 */
#include "charts/Stresstest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "links/Clientacc.h"
#include "links/Optioncache.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "pricing/Optionlib.h"

namespace {

constexpr double kStressSecondsPerYear = 31536000.0;

// `code` is a zero-padded 16-character field or a shorter text.
const TProduct* StressQuote(const char* code)
{
    // Null comes back both without a price list and for an unknown code; the callers treat the two
    // alike.
    char key[kCodeSize];
    qm::CopyCode(key, code);
    return PriceList ? PriceList->FindRecord(key) : nullptr;
}

// Compares fixed-width fields, bounded by the key size, so a code that fills all its characters
// needs no terminator.
bool StressSameInstrument(const TProduct& quote, const std::string& instrument)
{
    char key[kCodeSize];
    qm::CopyCode(key, instrument.c_str());
    return std::strncmp(quote.InstrumentCode, key, sizeof key) == 0;
}

// Each position of the current account, in list order.
template <class Visit> void ForEachStressPosition(Visit&& visit)
{
    TAccPosList* list = ClientAcc.AccPosList.get();
    if (list == nullptr)
        return;
    for (int32_t i = 0; i < list->Count(); ++i) {
        // A record that cannot be read is skipped; a visitor that returns false ends the walk. In
        // the visitors below `return true` therefore means "next position", not success.
        TAccPos pos{};
        if (list->Get(i, pos) >= 0 && !visit(pos))
            return;
    }
}

std::string StressPrinted(const char* format, auto... values)
{
    char text[200];
    // snprintf returns the length the whole text would need, which can exceed the buffer, so the
    // length is capped at the 199 characters really written.
    const int length = snprintf(text, sizeof text, format, values...);
    return length > 0 ? std::string(text, std::min<size_t>(static_cast<size_t>(length), sizeof text - 1))
                      : std::string();
}

} // namespace

std::string StressInputError(const TStressInputs& inputs)
{
    if (inputs.instrument.empty())
        return "Please select a underlying!";
    // Written as a negation so that a NaN fails too.
    if (!(inputs.startPrice > 0))
        return "Price Input error!";
    // Both limits let their own value pass. A minus of 100 starts the ladder at price 0; more
    // would make prices negative.
    if (inputs.minusPercent < 5 || inputs.plusPercent < 5)
        return "Range Percentage should be bigger than 5%!";
    if (inputs.minusPercent > 100 || inputs.plusPercent > 100)
        return "Range percentage should be smaller!";
    if (inputs.volatility < 0)
        return "Volatility input error!";
    return {};
}

std::vector<std::string> StressUnderlyings()
{
    std::vector<std::string> codes;
    ForEachStressPosition([&](const TAccPos& pos) {
        if (const TProduct* quote = StressQuote(pos.ProdCode)) {
            std::string code(quote->InstrumentCode, strnlen(quote->InstrumentCode, kCodeSize));
            if (codes.empty() || codes.back() != code)
                codes.push_back(std::move(code));
        }
        return true;
    });
    return codes;
}

bool StressStartPrice(const std::string& instrument, double& price, int32_t& decimals)
{
    bool found = false;
    ForEachStressPosition([&](const TAccPos& pos) {
        const TProduct* quote = StressQuote(pos.ProdCode);
        // The first position on the instrument settles the answer, even when that answer is false;
        // only quotes that are missing or on another instrument are passed over.
        if (quote == nullptr || !StressSameInstrument(*quote, instrument))
            return true;
        if (IsSecuritiesType(quote->ProductType))
            return false;
        std::string priced(quote->ProductCode, strnlen(quote->ProductCode, kCodeSize));
        if (IsOptionType(quote->ProductType)) {
            const TOptionData* option = OptionList ? OptionList->FindRecord(quote->ProductCode) : nullptr;
            if (option == nullptr)
                return false;
            priced.assign(option->UnderlyingCode, strnlen(option->UnderlyingCode, kCodeSize));
        }
        int32_t scaled = 0;
        const TProduct* pricedQuote = StressQuote(priced.c_str());
        // The price is a real at the decimals of the product it belongs to.
        const int32_t priceDecimals = pricedQuote ? pricedQuote->Decimals : quote->Decimals;
        // A failed lookup and a scaled price of 0 both give 0. The function still returns true
        // then, and StressInputError turns the 0 down as a start price.
        price = GetDefaultOrderPrice(priced.c_str(), 0, &scaled, 0) == 0 && scaled != 0
                    ? IntToPrice(scaled, priceDecimals, false)
                    : 0;
        decimals = quote->Decimals;
        found = true;
        return false;
    });
    return found;
}

std::vector<double> StressPrices(double start, int32_t minusPercent, int32_t plusPercent)
{
    // The high end itself is not a scenario: 100 with 20 and 20 gives low 80, step 0.2 and a last
    // price of 80 + 199 * 0.2 = 119.8. Each price is computed from `low`, not from the one before,
    // so rounding errors do not pile up.
    const double low = start * (100 - minusPercent) / 100.0;
    const double step = start * (minusPercent + plusPercent) / 100.0 / kStressScenarios;
    std::vector<double> prices(kStressScenarios);
    for (int32_t i = 0; i < kStressScenarios; ++i)
        prices[static_cast<size_t>(i)] = low + i * step;
    return prices;
}

double YearsToExpiry(int64_t expiry, int64_t now, int32_t daysLater, int32_t offsetHours,
                     int32_t offsetMinutes)
{
    // Widened to 64 bits before multiplying, so large day counts do not overflow. Ten days to
    // expiry, 3 days later, with offsets of 16 hours 15 minutes leave 864000 + 58500 - 259200 =
    // 663300 seconds. The result is negative once expiry has passed.
    const int64_t seconds =
        expiry + int64_t{offsetHours} * 3600 + int64_t{offsetMinutes} * 60 - now - int64_t{daysLater} * 86400;
    return static_cast<double>(seconds) / kStressSecondsPerYear;
}

double StressOptionValue(const TOptionData& option, double underlying, double volatility, double years)
{
    const double strike = static_cast<double>(option.Strike) / std::pow(10.0, option.Decimals);
    // Expired, or with no underlying price, an option is worth what exercising gives.
    const double sigma = years > 0 && underlying > 0 ? volatility : 0;
    return OptPrice(0, underlying, strike, sigma, years, 0, CallPutIndex(option.CallPut),
                    OptionStyleIndex(option.Style));
}

TPositionPnL PositionPnL(char side, int64_t qty, int64_t amount, int32_t decimals, double contractSize,
                         double price)
{
    // `qty` carries no sign; `side` gives the direction. Long 2 with amount 40000, no decimals and
    // contract size 50 at price 19000 gives (38000 - 40000) * 50 = -100000; a short position
    // reverses the difference.
    const double scale = std::pow(10.0, decimals);
    const double value = static_cast<double>(qty) * price;
    const double cost = static_cast<double>(amount) / scale;
    const double pnl = (side == 'B' ? value - cost : cost - value) * contractSize;
    return {pnl, side == 'B' ? qty : -qty, qty != 0 ? static_cast<double>(amount) / (scale * qty) : 0};
}

std::string StressPriceText(double value)
{
    return StressPrinted("%.15g", value);
}

TStressResult ComputeStress(const TStressInputs& inputs, int64_t now)
{
    TStressResult result;
    result.prices = StressPrices(inputs.startPrice, inputs.minusPercent, inputs.plusPercent);
    for (double price : result.prices)
        result.priceTexts.push_back(StressPriceText(price));
    result.total.assign(result.prices.size(), 0);
    ForEachStressPosition([&](const TAccPos& pos) {
        const TProduct* quote = StressQuote(pos.ProdCode);
        if (quote == nullptr)
            return true;
        char side = 0;
        int64_t qty = 0;
        int64_t amount = 0;
        GetNetPosition(pos, &side, &qty, &amount);
        if (!StressSameInstrument(*quote, inputs.instrument) || qty == 0)
            return true;
        result.matched = true;
        // Added before the checks below: an early return must leave an empty column behind, or
        // later positions would move to other column numbers.
        TStressColumn& column = result.positions.emplace_back();
        const TOptionData* option = nullptr;
        if (IsOptionType(quote->ProductType)) {
            option = OptionList ? OptionList->FindRecord(quote->ProductCode) : nullptr;
            if (option == nullptr)
                return true;
        }
        if (IsSecuritiesType(quote->ProductType))
            return true;
        const int32_t d = quote->Decimals;
        const double years = option ? YearsToExpiry(option->Expiry, now, inputs.daysLater, inputs.offsetHours,
                                                    inputs.offsetMinutes)
                                    : 0;
        TPositionPnL pnl{};
        for (size_t i = 0; i < result.prices.size(); ++i) {
            const double value = option
                                     ? StressOptionValue(*option, result.prices[i], inputs.volatility, years)
                                     : result.prices[i];
            pnl = PositionPnL(side, qty, amount, d, quote->ContractSize, value);
            // Cut toward zero before summing, so the total matches the cells shown: 12.7 and 3.6
            // count as 12 + 3 = 15, not 16.
            const auto whole = static_cast<long long>(std::trunc(pnl.pnl));
            result.total[i] += whole;
            column.cells.push_back(StressPrinted("%lld(%.*f)", whole, d, value));
        }
        const std::string code(quote->ProductCode, strnlen(quote->ProductCode, kCodeSize));
        // `pnl` holds the last scenario here, but its quantity and average price do not depend on
        // the scenario price.
        column.header = StressPrinted("%.50s(%lld@%.*f)", code.c_str(), static_cast<long long>(pnl.signedQty),
                                      d, pnl.averagePrice);
        return true;
    });
    return result;
}
