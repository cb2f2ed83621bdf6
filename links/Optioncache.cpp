/*
 * Keeps the option records supplied with prices and computes their volatilities, greeks and other
 * figures on demand. Control runs in two stages: UpdateOptionUnderlyingPrices copies prices from
 * PriceList into OptionList and turns the changed ones into dirty marks on the figures they feed,
 * and the getters later recompute a figure when it is marked or forced. The Changed array in each
 * record links the stages, and a getter writes its result back to the stored record so that other
 * holders of a copy can profit. The interest rates are not tracked by the marks, so a new rate
 * reaches a clean figure only through a forced call.
 */
#include "links/Optioncache.h"

#include <strings.h>

#include <ctime>
#include <iterator>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "links/Pricetick.h"
#include "pricing/Optionlib.h"

namespace {

// 365 days of 86400 seconds; leap years are not allowed for.
constexpr double kSecondsPerYear = 31536000.0;
// 1/365 rounded down. On expiry day, when one day remains, taking this off the time leaves a tiny
// positive rest instead of a negative one.
constexpr double kOneDayInYears = 0.002739726027;

bool CarriesOptionRecord(uint8_t type)
{
    return type == 2 || type == 5 || type == 6 || type == 7;
}

// Stores a copied price and flags it when it differs.
void CopyOptionPrice(TOptionData& option, int32_t TOptionData::*field, int32_t price, TOptionChange flag)
{
    // An equal price leaves the flag as it is and does not clear it: a change noted earlier must
    // stay until MarkDirtyFigures has used it.
    if (option.*field == price)
        return;
    option.*field = price;
    option.Changed[flag] = 1;
}

// A zero price means none is there, so the next source is tried: reference price, last trade,
// nominal price. With 0, 0 and 250 the result is 250.
int32_t UnderlyingPriceOf(const TProduct& product)
{
    if (product.RefPrice != 0)
        return product.RefPrice;
    return product.TradePrice[0] != 0 ? product.TradePrice[0] : product.NominalPrice;
}

void CopyOwnPrices(const TProduct& product, TOptionData& option)
{
    // The record's prices are all read later with the option's own decimals, so a price in the
    // product's scale must be converted before it is compared or stored.
    const auto rescale = [&](int32_t price) {
        return RescalePrice(price, product.Decimals, option.Decimals);
    };
    CopyOptionPrice(option, &TOptionData::OwnBid, rescale(product.BidPrice[0]), kOptOwnBid);
    CopyOptionPrice(option, &TOptionData::OwnAsk, rescale(product.AskPrice[0]), kOptOwnAsk);
    CopyOptionPrice(option, &TOptionData::OwnLast, rescale(product.TradePrice[0]), kOptOwnLast);
}

void CopyUnderlyingPrices(const TProduct& underlying, TOptionData& option)
{
    const auto rescale = [&](int32_t price) {
        return RescalePrice(price, underlying.Decimals, option.Decimals);
    };
    CopyOptionPrice(option, &TOptionData::UlBid, rescale(underlying.BidPrice[0]), kOptUlBid);
    CopyOptionPrice(option, &TOptionData::UlAsk, rescale(underlying.AskPrice[0]), kOptUlAsk);
    CopyOptionPrice(option, &TOptionData::UlPrice, rescale(UnderlyingPriceOf(underlying)), kOptUlPrice);
}

// Pass 1 for one product: as an option, or as the underlying of options.
void CopyProductPrices(const TProduct& product)
{
    // A product of an option type updates its own record and is not looked up as an underlying.
    if (CarriesOptionRecord(product.ProductType)) {
        const int index = OptionList->IndexOf(product.ProductCode);
        if (index >= 0)
            CopyOwnPrices(product, *OptionList->AtForUpdate(index));
        return;
    }
    // Several options can share one underlying, so the whole list is walked. The codes are
    // compared without regard to case. AtForUpdate marks the record as updated, which lets the
    // second pass find it even when its own product did not move.
    for (int32_t i = 0; i < OptionList->Count(); ++i) {
        if (strncasecmp(OptionList->At(i)->UnderlyingCode, product.ProductCode, kCodeSize) == 0)
            CopyUnderlyingPrices(product, *OptionList->AtForUpdate(i));
    }
}

// Pass 2 for one option record: the copied prices mark the figures they feed.
void MarkDirtyFigures(TOptionData& o, int32_t now)
{
    const auto changed = [&](TOptionChange flag) { return o.Changed[flag] != 0; };
    const bool call = o.CallPut == 'C';
    const bool put = o.CallPut == 'P';
    // The bid volatility of a call pairs the option's bid with the underlying's ask, that of a put
    // with the underlying's bid. Both pairings give the low end of the implied volatility; the ask
    // volatility below uses the opposite sides and gives the high end.
    if ((call && (changed(kOptOwnBid) || changed(kOptUlAsk))) ||
        (put && (changed(kOptOwnBid) || changed(kOptUlBid)))) {
        // The underlying price is kept with the mark, since the volatility is computed later, when
        // a getter asks for it. The condition above lets through calls and puts alone, so not
        // being a call means a put here.
        o.BidVolUl = call ? o.UlAsk : o.UlBid;
        o.BidVolTime = now;
        o.Changed[kOptBidVolDirty] = 1;
    }
    if ((call && (changed(kOptOwnAsk) || changed(kOptUlBid))) ||
        (put && (changed(kOptOwnAsk) || changed(kOptUlAsk)))) {
        o.AskVolUl = call ? o.UlBid : o.UlAsk;
        o.AskVolTime = now;
        o.Changed[kOptAskVolDirty] = 1;
    }
    if (changed(kOptUlPrice) || changed(kOptOwnLast)) {
        for (TOptionChange figure : {kOptBreakEvenDirty, kOptGearingDirty, kOptDeltaDirty, kOptGammaDirty,
                                     kOptThetaDirty, kOptVegaDirty, kOptTheoDirty})
            o.Changed[figure] = 1;
    }
    if (changed(kOptOwnBid) || changed(kOptOwnAsk) || changed(kOptUlBid) || changed(kOptUlAsk))
        o.Changed[kOptVolDirty] = 1;
    // The price flags are used up here; left set, they would mark the figures again on the next
    // pass. The figure marks stay until a getter has recomputed the figure.
    for (TOptionChange price : {kOptOwnBid, kOptOwnAsk, kOptOwnLast, kOptUlBid, kOptUlAsk, kOptUlPrice})
        o.Changed[price] = 0;
}

double OptionPrice(const TOptionData& option, int32_t price)
{
    return IntToPrice(price, option.Decimals, false);
}

// Scales a price by the option's ratio, where 0 means there is none: a price of 0.25 with a ratio
// of 10 gives 2.5. RefreshModelFigures divides by the same ratio on the way back to a theoretical
// price.
double OptionPremium(const TOptionData& option, int32_t price)
{
    const double premium = OptionPrice(option, price);
    return option.Ratio != 0 ? premium * option.Ratio : premium;
}

// Stores the record under its code, marked updated; a caller may hold the
// stored record itself.
void WriteBackOption(const TOptionData& option)
{
    const int index = OptionList ? OptionList->IndexOf(option.ProductCode) : -1;
    if (index < 0)
        return;
    TOptionData* stored = OptionList->AtForUpdate(index);
    // When the caller already works on the stored record there is nothing to copy, but AtForUpdate
    // has still marked it.
    if (stored != &option)
        *stored = option;
}

// The cached figure, or a fresh one kept in the record and written back.
template <typename Compute>
double CachedFigure(TOptionData& option, bool force, double TOptionData::*figure, TOptionChange dirty,
                    Compute compute)
{
    if (!force && option.Changed[dirty] == 0)
        return option.*figure;
    option.*figure = compute();
    // Cleared before the write-back, or the stored record would keep the mark and be computed
    // again.
    option.Changed[dirty] = 0;
    WriteBackOption(option);
    return option.*figure;
}

double OptionImpliedVol(const TOptionData& o, int32_t underlying, int32_t premium, double rate1, double rate2)
{
    // An underlying price of 0 means that none was captured for this side, so the general
    // underlying price stands in.
    const double S = OptionPrice(o, underlying != 0 ? underlying : o.UlPrice);
    return OptImpliedVol(rate1, S, OptionPrice(o, o.Strike), OptionPremium(o, premium),
                         YearsToExpiry(o.Expiry), rate2, CallPutIndex(o.CallPut), OptionStyleIndex(o.Style));
}

bool UsableVolatility(double v)
{
    // The no-value mark is a large positive number, so testing for a positive value alone would
    // let it through.
    return v > 0 && v != kNoOptionValue;
}

// The figures of the model at the mid volatility, each with its cache
// mark and its log line at or after expiry (none for the theoretical price).
struct TModelFigure {
    double TOptionData::*field;
    TOptionChange dirty;
    uint8_t bit;
    // Null exempts the figure from being set to 0 at expiry as well as from the log line.
    const char* name;
};
constexpr uint8_t kFigureDelta = 1, kFigureGamma = 2, kFigureVega = 4, kFigureTheta = 8, kFigureTheo = 16;
// The order must match the values array in RefreshModelFigures, which is read with the same index.
constexpr TModelFigure kModelFigures[] = {
    {&TOptionData::Delta, kOptDeltaDirty, kFigureDelta, "GetOptionDelta"},
    {&TOptionData::Gamma, kOptGammaDirty, kFigureGamma, "GetOptionGamma"},
    {&TOptionData::Vega, kOptVegaDirty, kFigureVega, "GetOptionVega"},
    {&TOptionData::Theta, kOptThetaDirty, kFigureTheta, "GetOptionTheta"},
    {&TOptionData::TheoPrice, kOptTheoDirty, kFigureTheo, nullptr},
};

// Computes the figures in `forced` and every dirty one from one pass of the
// model (the price a day later for theta aside), keeps them in the record
// and writes it back once. A figure without a volatility (the no-value
// mark) has no value either: the mark would be taken for a volatility of
// 99999999.99 and give a plausible-looking but meaningless number. Delta,
// gamma, vega and theta are 0 at or after expiry.
void RefreshModelFigures(TOptionData& o, uint8_t forced, double rate1, double rate2)
{
    // Each figure has its own bit: delta forced (1) with gamma (2) and the theoretical price (16)
    // dirty gives 19.
    uint8_t due = forced;
    for (const TModelFigure& figure : kModelFigures)
        if (o.Changed[figure.dirty] != 0)
            due |= figure.bit;
    // Leaves without a write-back, so reading clean figures does not mark the record as updated.
    if (due == 0)
        return;
    const double T = YearsToExpiry(o.Expiry);
    // Not forced: the cached bid and ask volatilities are used, and a dirty one is refreshed in
    // this same record first.
    const double sigma = GetOptionMidVolatility(o, false, rate1, rate2);
    const double S = OptionPrice(o, o.UlPrice), K = OptionPrice(o, o.Strike);
    const uint8_t cp = CallPutIndex(o.CallPut), style = OptionStyleIndex(o.Style);
    Black76Set set{kNoOptionValue, kNoOptionValue, kNoOptionValue, kNoOptionValue};
    if (sigma != kNoOptionValue)
        set = OptAll(rate1, S, K, sigma, T, rate2, cp, style);
    double theta = 0;
    // Theta is the model price one day later minus today's: 2.45 against 2.50 gives -0.05. The
    // second price is worked out just when theta is due; otherwise the 0 is not stored, as the
    // loop below skips the figure.
    if (T > 0 && (due & kFigureTheta) != 0) {
        const double later = sigma != kNoOptionValue
                                 ? OptPrice(rate1, S, K, sigma, T - kOneDayInYears, rate2, cp, style)
                                 : kNoOptionValue;
        theta = later == kNoOptionValue || set.price == kNoOptionValue ? kNoOptionValue : later - set.price;
    }
    // The model price belongs to the scaled premium, so the ratio is taken out again: 2.5 with a
    // ratio of 10 gives 0.25. The no-value mark must stay undivided, or it would no longer be
    // recognised.
    const double theo = o.Ratio != 0 && set.price != kNoOptionValue ? set.price / o.Ratio : set.price;
    const double values[] = {set.delta, set.gamma, set.vega, theta, theo};
    for (size_t i = 0; i < std::size(kModelFigures); ++i) {
        const TModelFigure& figure = kModelFigures[i];
        if ((due & figure.bit) == 0)
            continue;
        const bool expired = T <= 0 && figure.name != nullptr;
        if (expired)
            WriteLog("%s:%f", figure.name, T);
        o.*figure.field = expired ? 0 : values[i];
        o.Changed[figure.dirty] = 0;
    }
    WriteBackOption(o);
}

// Forces just the figure asked for, but dirty ones are refreshed along with it, so reading several
// figures one after another after a price change costs one refresh.
double ModelFigure(TOptionData& o, bool force, uint8_t bit, double TOptionData::*field, double rate1,
                   double rate2)
{
    RefreshModelFigures(o, force ? bit : 0, rate1, rate2);
    return o.*field;
}

} // namespace

void UpdateOptionUnderlyingPrices(bool all)
{
    if (!PriceList || !OptionList)
        return;
    // The copying must be finished for all products before any record is marked: an option takes
    // prices from its own product and from its underlying, which may stand anywhere in the list.
    for (int32_t i = 0; i < PriceList->Count(); ++i) {
        if (all || PriceList->IsUpdated(i))
            CopyProductPrices(*PriceList->At(i));
    }
    const int32_t now = static_cast<int32_t>(qm::NowSeconds());
    for (int32_t i = 0; i < OptionList->Count(); ++i) {
        if (!all && !OptionList->IsUpdated(i))
            continue;
        TOptionData option = *OptionList->At(i);
        // An option whose product is unknown is passed over with its price flags still set, so the
        // changes are not lost if the product turns up.
        if (!FindProduct(option.ProductCode))
            continue;
        MarkDirtyFigures(option, now);
        OptionList->Replace(i, option);
    }
}

void RecomputeOptionUnderlyingsIfDirty()
{
    if (ProductDataComplete)
        UpdateOptionUnderlyingPrices(false);
}

// Counts from local midnight and includes the current day, so the result stays the same all day.
// An expiry at today's midnight gives 1/365, yesterday's gives 0 and tomorrow's 2/365.
double YearsToExpiry(int32_t expiry)
{
    const time_t now = static_cast<time_t>(qm::NowSeconds());
    struct tm local {};
    localtime_r(&now, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    // Lets mktime work out whether summer time holds at midnight; the flag from localtime_r
    // belongs to the present time and can differ on the day of a clock change.
    local.tm_isdst = -1;
    const time_t midnight = mktime(&local);
    return (static_cast<double>(expiry) - static_cast<double>(midnight) + 86400.0) / kSecondsPerYear;
}

uint8_t CallPutIndex(char callPut)
{
    return callPut == 'C' ? 1 : callPut == 'P' ? 0 : 2;
}

uint8_t OptionStyleIndex(char style)
{
    return style == 'E' ? 2 : style == 'A' ? 1 : 0;
}

double GetOptionBreakEven(TOptionData& o, bool force)
{
    return CachedFigure(o, force, &TOptionData::BreakEven, kOptBreakEvenDirty, [&] {
        return OptBreakEvenRatio(OptionPrice(o, o.UlPrice), OptionPrice(o, o.Strike),
                                 OptionPremium(o, o.OwnLast), CallPutIndex(o.CallPut));
    });
}

double GetOptionGearing(TOptionData& o, bool force)
{
    return CachedFigure(o, force, &TOptionData::Gearing, kOptGearingDirty, [&] {
        return OptGearing(OptionPrice(o, o.UlPrice), OptionPrice(o, o.Strike), OptionPremium(o, o.OwnLast));
    });
}

double GetOptionBidVolatility(TOptionData& o, bool force, double rate1, double rate2)
{
    return CachedFigure(o, force, &TOptionData::BidVol, kOptBidVolDirty,
                        [&] { return OptionImpliedVol(o, o.BidVolUl, o.OwnBid, rate1, rate2); });
}

double GetOptionAskVolatility(TOptionData& o, bool force, double rate1, double rate2)
{
    return CachedFigure(o, force, &TOptionData::AskVol, kOptAskVolDirty,
                        [&] { return OptionImpliedVol(o, o.AskVolUl, o.OwnAsk, rate1, rate2); });
}

// Both sides are usable at 0.20 and 0.24: the result is 0.22. With one usable side that side is
// returned. With none, the result is 0 if at least one side did give a number, and the no-value
// mark if neither did.
double GetOptionMidVolatility(TOptionData& o, bool force, double rate1, double rate2)
{
    const double bid = GetOptionBidVolatility(o, force, rate1, rate2);
    const double ask = GetOptionAskVolatility(o, force, rate1, rate2);
    if (UsableVolatility(bid) && UsableVolatility(ask))
        return (bid + ask) / 2;
    if (UsableVolatility(bid))
        return bid;
    if (UsableVolatility(ask))
        return ask;
    return bid != kNoOptionValue || ask != kNoOptionValue ? 0 : kNoOptionValue;
}

double GetOptionDelta(TOptionData& o, bool force, double rate1, double rate2)
{
    return ModelFigure(o, force, kFigureDelta, &TOptionData::Delta, rate1, rate2);
}

double GetOptionGamma(TOptionData& o, bool force, double rate1, double rate2)
{
    return ModelFigure(o, force, kFigureGamma, &TOptionData::Gamma, rate1, rate2);
}

double GetOptionVega(TOptionData& o, bool force, double rate1, double rate2)
{
    return ModelFigure(o, force, kFigureVega, &TOptionData::Vega, rate1, rate2);
}

double GetOptionTheta(TOptionData& o, bool force, double rate1, double rate2)
{
    return ModelFigure(o, force, kFigureTheta, &TOptionData::Theta, rate1, rate2);
}

double GetOptionTheoPrice(TOptionData& o, bool force, double rate1, double rate2)
{
    return ModelFigure(o, force, kFigureTheo, &TOptionData::TheoPrice, rate1, rate2);
}

TOptionGreeks GetOptionGreeks(TOptionData& o, bool force, double rate1, double rate2)
{
    // Forcing all five bits at once keeps this to one refresh, where five forced single getters
    // would run the model five times.
    RefreshModelFigures(o, force ? kFigureDelta | kFigureGamma | kFigureVega | kFigureTheta | kFigureTheo : 0,
                        rate1, rate2);
    return {o.Delta, o.Gamma, o.Vega, o.Theta, o.TheoPrice};
}

int32_t GetOptionTheoPriceInt(TOptionData& o, bool force, double rate1, double rate2)
{
    const double value = GetOptionTheoPrice(o, force, rate1, rate2);
    // The no-value mark must not be converted: 99999999.99 at two decimals would be 9999999999,
    // beyond an int32_t. The caller gets 0 instead and cannot tell it from a price of 0.
    return value == kNoOptionValue ? 0 : PriceToInt(value, o.Decimals);
}
