/*
 * Turns one currency future's integer prices into the text cells of a seven-row, two-column quote.
 * FxQuoteOf scales the prices, inverts them if the product's flag byte is negative, takes the swap
 * as mid minus reference, and subtracts it from sides, range and last price to get spot
 * equivalents. Zero means "no value" throughout, so without a reference rate only the head and
 * quote rows are filled. TFxRateColor stands apart: it remembers the last rate and takes the time
 * from its caller.
 */
#include "prices/Fxfuture.h"

#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Pricetext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kFxInstruments[] = {"AUD", "CAD", "CHF", "EUR", "GBP", "JPY", "NZD", "RY"};
constexpr double kFxSecondsPerDay = 86400;

double FxScaled(int32_t price, int32_t decimals)
{
    return double(price) / std::pow(10.0, decimals);
}

double FxInverse(double value)
{
    // Zero stays zero instead of becoming infinity, so an absent price is still absent after
    // inversion.
    return value == 0 ? 0 : 1 / value;
}

std::string FxFixed(double value, int32_t decimals)
{
    char text[512];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string FxLabelled(TextId textId, double value, int32_t decimals)
{
    char text[512];
    std::snprintf(text, sizeof text, "%.100s:%.*f", GetLangText(textId), decimals, value);
    return text;
}

// Whole days from `today` to the yyyymmdd expiry; negative after it.
int32_t FxDaysTo(int32_t expiry, time_t today)
{
    // Zero days also tells FxQuoteOf to leave out the interest figure.
    if (expiry <= 0)
        return 0;
    struct tm date {};
    date.tm_year = expiry / 10000 - 1900;
    date.tm_mon = expiry / 100 % 100 - 1;
    date.tm_mday = expiry % 100;
    date.tm_isdst = -1;
    const time_t expiryDay = mktime(&date);
    // Adding 0.5 before the floor rounds to the nearest day, which absorbs a clock change in
    // between: 9 days 23 hours is 9.96, and still counts as 10.
    return int32_t(std::floor(std::difftime(expiryDay, today) / kFxSecondsPerDay + 0.5));
}

} // namespace

bool IsFxInstrument(const char* instrument16)
{
    const std::string code = qm::CodeText(instrument16);
    for (const char* fx : kFxInstruments)
        if (code == fx)
            return true;
    return false;
}

int32_t CheckFxProduct(const std::string& code)
{
    const TProduct* product = code.empty() ? nullptr : FindProduct(code.c_str());
    return product && IsFxInstrument(product->InstrumentCode) ? 0 : -1;
}

TPipsSplit SplitPips(const std::string& text)
{
    // This also keeps size() - 2 below from wrapping around.
    if (text.size() <= 2)
        return {"", text};
    // The search covers the last two characters only. A point found there is taken along in a
    // three-character tail, so the tail still holds two digits: "109.5" gives "10" and "9.5".
    const size_t point = text.find('.', text.size() - 2);
    const size_t tail = point != std::string::npos ? 3 : 2;
    return {text.substr(0, text.size() - tail), text.substr(text.size() - tail)};
}

double RoundHalfUp(double value, int32_t decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // A hair of tolerance keeps 105.255 written as 105.25499... rounding up.
    return (scaled >= 0 ? std::floor(scaled + 0.5 + 1e-9) : std::ceil(scaled - 0.5 - 1e-9)) / scale;
}

TFxQuote FxQuoteOf(const TProduct& p, time_t today)
{
    TFxQuote quote;
    const int32_t d = p.Decimals;
    // Read as a signed byte, the sign selects inversion and the magnitude gives the decimals of
    // the reference rate and of inverted prices: a stored 254 is -2, so inverted with two
    // decimals.
    const int32_t r = static_cast<int8_t>(p.Flag147);
    quote.inverted = r < 0;
    const int32_t shown = quote.inverted ? std::abs(r) : d;
    const int32_t days = FxDaysTo(p.ExpiryDate, today);
    const double bid = FxScaled(GetBestBid(p), d), ask = FxScaled(GetBestAsk(p), d);
    const double high = FxScaled(p.HighPrice, d), low = FxScaled(p.LowPrice, d),
                 last = FxScaled(p.TradePrice[0], d);
    // The reference is scaled but not inverted, so RefPrice must already be quoted in the
    // direction shown.
    const double reference = FxScaled(p.RefPrice, std::abs(r));
    quote.reference = reference;
    const double volume = double(p.Volume) * p.ContractSize;
    double b = bid, a = ask, h = high, l = low, t = last;
    if (quote.inverted) {
        // Reciprocals reverse the order, so the ask yields the new bid and the low yields the new
        // high.
        b = RoundHalfUp(FxInverse(ask), shown);
        a = RoundHalfUp(FxInverse(bid), shown);
        h = FxInverse(low);
        l = FxInverse(high);
        t = FxInverse(last);
        // Rounding can bring both sides to the same number; the ask then moves up one unit of the
        // last shown decimal.
        if (b != 0 && b == a)
            a += std::pow(10.0, -shown);
    }
    const double mid = (b + a) / 2;
    const double swap = mid != 0 && reference != 0 ? RoundHalfUp(mid - reference, shown) : 0;
    // Both divisors are checked here, since expiry today gives zero days.
    const double interest = reference != 0 && days != 0 ? swap / reference * 365 / days : 0;

    char head[512];
    std::snprintf(head, sizeof head, "%.100s%d%.100s%.100s%.100s", GetLangText(txt::Eqv), days,
                  GetLangText(txt::Days), qm::CodeText(p.UnderlyingCode).substr(0, 40).c_str(),
                  GetLangText(txt::Swap));
    auto& c = quote.cells;
    c[kFxHeadRow][0] = head;
    c[kFxQuoteRow][0] = b != 0 ? FxFixed(b, shown) : "";
    c[kFxQuoteRow][1] = a != 0 ? FxFixed(a, shown) : "";
    const double sides[2] = {b, a};
    for (int col = 0; col < kFxCols; ++col) {
        if (sides[col] == 0 || swap == 0)
            continue;
        const TPipsSplit split = SplitPips(FxFixed(sides[col] - swap, shown));
        c[kFxSpotRow][size_t(col)] = split.head;
        c[kFxPipsRow][size_t(col)] = split.tail;
    }
    if (swap != 0)
        c[kFxSwapRow][0] = FxLabelled(txt::FxFutureSwap, swap, shown);
    if (interest != 0) {
        char text[512];
        std::snprintf(text, sizeof text, "%.100s:%.2f%%", GetLangText(txt::IntD), interest * 100);
        c[kFxSwapRow][1] = text;
    }
    if (swap != 0) {
        if (l != 0)
            c[kFxRangeRow][0] = FxLabelled(txt::FxFutureLow, l - swap, shown);
        if (h != 0)
            c[kFxRangeRow][1] = FxLabelled(txt::FxFutureHigh, h - swap, shown);
        if (t != 0)
            c[kFxLastRow][0] = FxLabelled(txt::FxFutureLast, t - swap, shown);
        // The volume does not use the swap, yet its cell is filled only when there is one.
        if (volume != 0) {
            char text[512];
            std::snprintf(text, sizeof text, "%.100s:%.100s", GetLangText(txt::FxFutureVol),
                          FormatAmount(volume).c_str());
            c[kFxLastRow][1] = text;
        }
    }
    return quote;
}

void TFxRateColor::Note(double rate, time_t now)
{
    // A repeated rate returns before the time is touched, so it does not prolong the colour.
    if (rate == rate_)
        return;
    // A zero changed_ means no rate was noted yet, so it must be tested before it is overwritten,
    // and callers must pass a non-zero time.
    color_ = changed_ == 0 ? kFxNoChange : rate_ > rate ? kFxFell : kFxRose;
    changed_ = now;
    rate_ = rate;
}

bool TFxRateColor::Expire(time_t now)
{
    if (color_ == kFxNoChange || now - changed_ <= 2)
        return false;
    color_ = kFxNoChange;
    return true;
}
