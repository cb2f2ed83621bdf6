#include "links/Optioncache.h"

#include <strings.h>

#include <ctime>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "links/Pricetick.h"
#include "options/Optionlib.h"

namespace {

constexpr double kSecondsPerYear = 31536000.0;
constexpr double kOneDayInYears = 0.002739726027;

bool CarriesOptionRecord(uint8_t type)
{
    return type == 2 || type == 5 || type == 6 || type == 7;
}

// Stores a copied price and flags it when it differs.
void CopyOptionPrice(TOptionData& option, int32_t TOptionData::*field, int32_t price, TOptionChange flag)
{
    if (option.*field == price)
        return;
    option.*field = price;
    option.Changed[flag] = 1;
}

int32_t UnderlyingPriceOf(const TProduct& product)
{
    if (product.RefPrice != 0)
        return product.RefPrice;
    return product.TradePrice[0] != 0 ? product.TradePrice[0] : product.NominalPrice;
}

void CopyOwnPrices(const TProduct& product, TOptionData& option)
{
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
    if (CarriesOptionRecord(product.ProductType)) {
        const int index = OptionList->IndexOf(product.ProductCode);
        if (index >= 0)
            CopyOwnPrices(product, *OptionList->AtForUpdate(index));
        return;
    }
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
    if ((call && (changed(kOptOwnBid) || changed(kOptUlAsk))) ||
        (put && (changed(kOptOwnBid) || changed(kOptUlBid)))) {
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
    for (TOptionChange price : {kOptOwnBid, kOptOwnAsk, kOptOwnLast, kOptUlBid, kOptUlAsk, kOptUlPrice})
        o.Changed[price] = 0;
}

double OptionPrice(const TOptionData& option, int32_t price)
{
    return IntToPrice(price, option.Decimals, false);
}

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
    option.Changed[dirty] = 0;
    WriteBackOption(option);
    return option.*figure;
}

double OptionImpliedVol(const TOptionData& o, int32_t underlying, int32_t premium, double rate1, double rate2)
{
    const double S = OptionPrice(o, underlying != 0 ? underlying : o.UlPrice);
    return OptImpliedVol(rate1, S, OptionPrice(o, o.Strike), OptionPremium(o, premium),
                         YearsToExpiry(o.Expiry), rate2, CallPutIndex(o.CallPut), OptionStyleIndex(o.Style));
}

bool UsableVolatility(double v)
{
    return v > 0 && v != kNoOptionValue;
}

using TOptionFormula = double (*)(double, double, double, double, double, double, uint8_t, uint8_t);

// A formula at the mid volatility. Without a volatility (the no-value mark)
// there is no figure either: the mark would be taken for a volatility of
// 99999999.99 and give a plausible-looking but meaningless number.
double AtMidVolatility(TOptionData& o, double rate1, double rate2, TOptionFormula formula, double T)
{
    const double sigma = GetOptionMidVolatility(o, false, rate1, rate2);
    if (sigma == kNoOptionValue)
        return kNoOptionValue;
    return formula(rate1, OptionPrice(o, o.UlPrice), OptionPrice(o, o.Strike), sigma, T, rate2,
                   CallPutIndex(o.CallPut), OptionStyleIndex(o.Style));
}

// Delta, gamma and vega: 0 at or after expiry, with a log line.
double OptionGreek(TOptionData& o, double rate1, double rate2, TOptionFormula formula, const char* name)
{
    const double T = YearsToExpiry(o.Expiry);
    if (T <= 0) {
        WriteLog("%s:%f", name, T);
        return 0;
    }
    return AtMidVolatility(o, rate1, rate2, formula, T);
}

} // namespace

void UpdateOptionUnderlyingPrices(bool all)
{
    if (!PriceList || !OptionList)
        return;
    for (int32_t i = 0; i < PriceList->Count(); ++i) {
        if (all || PriceList->IsUpdated(i))
            CopyProductPrices(*PriceList->At(i));
    }
    const int32_t now = static_cast<int32_t>(qm::NowSeconds());
    for (int32_t i = 0; i < OptionList->Count(); ++i) {
        if (!all && !OptionList->IsUpdated(i))
            continue;
        TOptionData option = *OptionList->At(i);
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

double YearsToExpiry(int32_t expiry)
{
    const time_t now = static_cast<time_t>(qm::NowSeconds());
    struct tm local {};
    localtime_r(&now, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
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
    return CachedFigure(o, force, &TOptionData::Delta, kOptDeltaDirty,
                        [&] { return OptionGreek(o, rate1, rate2, OptDelta, "GetOptionDelta"); });
}

double GetOptionGamma(TOptionData& o, bool force, double rate1, double rate2)
{
    return CachedFigure(o, force, &TOptionData::Gamma, kOptGammaDirty,
                        [&] { return OptionGreek(o, rate1, rate2, OptGamma, "GetOptionGamma"); });
}

double GetOptionVega(TOptionData& o, bool force, double rate1, double rate2)
{
    return CachedFigure(o, force, &TOptionData::Vega, kOptVegaDirty,
                        [&] { return OptionGreek(o, rate1, rate2, OptVega, "GetOptionVega"); });
}

double GetOptionTheta(TOptionData& o, bool force, double rate1, double rate2)
{
    return CachedFigure(o, force, &TOptionData::Theta, kOptThetaDirty, [&] {
        const double T = YearsToExpiry(o.Expiry);
        if (T <= 0) {
            WriteLog("GetOptionTheta:%f", T);
            return 0.0;
        }
        const double later = AtMidVolatility(o, rate1, rate2, OptPrice, T - kOneDayInYears);
        const double today = AtMidVolatility(o, rate1, rate2, OptPrice, T);
        return later == kNoOptionValue || today == kNoOptionValue ? kNoOptionValue : later - today;
    });
}

double GetOptionTheoPrice(TOptionData& o, bool force, double rate1, double rate2)
{
    return CachedFigure(o, force, &TOptionData::TheoPrice, kOptTheoDirty, [&] {
        const double value = AtMidVolatility(o, rate1, rate2, OptPrice, YearsToExpiry(o.Expiry));
        return o.Ratio != 0 && value != kNoOptionValue ? value / o.Ratio : value;
    });
}

int32_t GetOptionTheoPriceInt(TOptionData& o, bool force, double rate1, double rate2)
{
    const double value = GetOptionTheoPrice(o, force, rate1, rate2);
    return value == kNoOptionValue ? 0 : PriceToInt(value, o.Decimals);
}
