/*
 * Turns account and position numbers into the texts of the trading panel and keeps no state
 * between calls. For the account figures, Derive first works out margins, cash, margin level and
 * loan from the summary; SiniAccountFigures then formats them into numbered panels chosen by
 * account kind and finally picks the warning colour. Missing amounts are recognised by their size,
 * so they are tested before sums and divisions that would hide them. The functions for the order
 * line stand alone and each build a text or an order from their arguments.
 */
#include "charts/Sinicismfigures.h"

#include "core/Langtext.h"
#include "links/Accvalue.h"
#include "links/Clientacc.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Amounts of this size or beyond, with either sign, count as missing: 9,999,999,998 is still
// printed, 9,999,999,999 is not.
constexpr double kNoValueLimit = 9999999999.0;

bool IsNoValue(double value)
{
    return value <= -kNoValueLimit || value >= kNoValueLimit;
}

std::string Money(double value)
{
    return IsNoValue(value) ? "???" : FormatFloat("#,##0.00", value);
}

// Takes a ratio, not a percentage: 0.065 gives "6.5%". It does not test for a missing value, so
// that mark prints as a huge number.
std::string Percent(double ratio)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f%%", ratio * 100);
    return text;
}

// A loan ratio under a tenth of a percent shows as none at all.
std::string LoanPercent(double ratio)
{
    // 0.0005 gives "0%" and 0.001 gives "0.1%". Negative ratios go through to Percent, and with
    // them the no-value mark.
    return ratio >= 0 && ratio < 0.001 ? "0%" : Percent(ratio);
}

// The part of `loan` that `base` carries; 0 without a base, "no value" when
// either is missing.
double LoanRatio(double loan, double base)
{
    // Tested before the division, which would turn the mark into an ordinary-looking ratio.
    if (IsNoValue(loan) || IsNoValue(base))
        return kNoValue;
    return base == 0 ? 0 : loan / base;
}

// Raw numbers between the summary and its texts. The margin level is a ratio and stays 0 when the
// initial margin is too small to divide by.
struct TSiniDerived {
    double im = 0;
    double mm = 0;
    double cash = 0;
    double marginLevel = 0;
    double loan = 0;
};

TSiniDerived Derive(const TAccSummary& s, const TAccInfo& info, const TSiniAccountKind& kind)
{
    TSiniDerived d;
    d.im = kind.altCash ? s.InitialMargin - s.OptionValue : s.InitialMargin;
    d.mm = kind.altCash ? s.MaintenanceMargin - s.OptionValue : s.MaintenanceMargin;
    d.cash = kind.altCash ? s.Cash - s.Premium : s.Cash;
    // Below half a cent the division would blow up, so the level stays 0. Equity 150, trading
    // limit 30 and initial margin 100 give 120 / 100 = 1.2.
    if (s.InitialMargin >= 0.005)
        d.marginLevel =
            (s.Equity - info.TradingLimit + (kind.optionValueInLevel ? s.OptionValue : 0)) / s.InitialMargin;
    // A missing part makes the whole loan missing. Otherwise the loan is the shortfall, held at 0
    // when there is a surplus: cash 200 + transactions 100 - fees 50 + credit 100 - initial margin
    // 1000 = -650, a loan of 650.
    if (IsNoValue(s.Cash) || IsNoValue(s.TransactionAmount) || IsNoValue(s.TotalFee) ||
        IsNoValue(s.InitialMargin))
        d.loan = kNoValue;
    else
        d.loan = std::max(0.0, -(s.Cash + s.TransactionAmount - s.TotalFee + info.CreditGranted +
                                 s.DerivativesPL - s.InitialMargin));
    return d;
}

} // namespace

std::string SiniAccountCaption(const std::string& accNo)
{
    // Each part is cut at 100 bytes, so both, the colon and the terminator fit.
    char text[256];
    std::snprintf(text, sizeof text, "%.100s:%.100s", GetLangText(txt::SiniAccount), accNo.c_str());
    return text;
}

TSiniFigures SiniAccountFigures(const TAccSummary& s, const TAccInfo& info, const TSiniAccountKind& kind)
{
    const TSiniDerived d = Derive(s, info, kind);
    TSiniFigures f;
    // Takes the panel number from 1 and stores at number - 1. Panels it is not called for keep
    // their default and stay hidden.
    auto set = [&f](int panel, TextId caption, std::string value) {
        f.panels[static_cast<size_t>(panel - 1)] = {
            .shown = true, .caption = caption, .value = std::move(value)};
    };
    // Sets the caption only, which leaves panel 1 hidden. The currency in the next call is read
    // with a bounded length, since the field may fill its array without a terminator.
    f.panels[0].caption = txt::SiniAccount;
    set(9, txt::SiniBaseCcy, std::string(info.BaseCcy, strnlen(info.BaseCcy, sizeof info.BaseCcy)));
    set(2, txt::SiniBuyingPower, Money(kind.altCash ? d.cash + s.CreditGranted - d.im : s.BuyingPower));
    set(3, txt::SiniNav, Money(kind.altCash ? s.Cash + s.DerivativesPL : s.NAV));
    set(4, txt::MarginCall, Money(s.MarginCall));
    set(5, txt::SiniCashBalance, Money(d.cash));
    set(11, txt::SiniCreditLimit, Money(s.CreditGranted));
    const TextId imCaption = kind.currentMargins ? txt::CurrentIMargin : txt::IMargin;
    const TextId mmCaption = kind.currentMargins ? txt::CurrentMMargin : txt::MMargin;
    // Without a positive initial margin there is no level to show. A margin between 0 and 0.005
    // passes this test but was not divided by, and shows "0.0%".
    const std::string level = s.InitialMargin > 0 ? Percent(d.marginLevel) : "-";
    // The first kind that matches wins, so futures go before margin and margin before options.
    // Panels 6, 7, 8 and 10 are filled only here and stay hidden when no kind is set.
    if (kind.futures) {
        set(6, txt::SiniCommodityPL, Money(s.DerivativesPL));
        set(7, imCaption, Money(d.im));
        set(8, mmCaption, Money(d.mm));
        set(10, txt::MLevel, level);
    } else if (kind.margin) {
        set(6, txt::SummaryMarginableValue, Money(s.MarginableValue));
        set(7, txt::SctyMktValue, Money(s.SecuritiesValue));
        set(8, txt::LoanMarginable, LoanPercent(LoanRatio(d.loan, s.MarginableValue)));
        set(10, txt::LoanMktValue, LoanPercent(LoanRatio(d.loan, s.SecuritiesValue)));
    } else if (kind.options) {
        set(6, imCaption, Money(d.im));
        set(7, mmCaption, Money(d.mm));
        set(8, txt::MLevel, level);
        set(10, txt::AvNetOptValue, Money(s.OptionValue) + (s.ValueMissing != 0 ? "(*)" : ""));
    }
    // A margin call takes precedence over the maximum margin. A maximum of 0 means none is set;
    // without that test any positive equity would raise the warning.
    if (s.MarginCall > 0.01)
        f.colour = TSiniStripColour::MarginCall;
    else if (s.MaxMargin != 0 && s.Equity > s.MaxMargin)
        f.colour = TSiniStripColour::OverMaxMargin;
    return f;
}

std::string SiniNetPosText(const TSiniNetPos& pos)
{
    // The average price gets two decimals more than the product's prices, as an average can fall
    // between ticks: 20006.5 with 0 decimals prints as 20006.50.
    char text[512];
    std::snprintf(text, sizeof text, "%.100s: %lld@%.*f\n     %.100s: %.2f",
                  GetLangText(txt::SinglePositionsNet), static_cast<long long>(pos.qty), pos.decimals + 2,
                  pos.avgPrice, GetLangText(pos.plCaption), pos.pl);
    return text;
}

std::string SiniNetPosZeroText(bool productMissing)
{
    char text[256];
    std::snprintf(text, sizeof text,
                  productMissing ? "%.100s: 0\n      %.100s: 0" : "%.100s: 0\n     %.100s: 0",
                  GetLangText(txt::SinglePositionsNet), GetLangText(txt::SiniUnrealizedPl));
    return text;
}

std::optional<std::string> SiniQuickCloseText(const TSiniQuickCloseInput& in)
{
    if (!in.showsCurrentAccount || !in.hasPosition || in.netQty == 0)
        return std::nullopt;
    // Without a hit price there is nothing to put after the "@", so the plain caption below is
    // used.
    if (in.marketClose && !in.hitPrice.empty()) {
        char text[256];
        std::snprintf(text, sizeof text, "%.100s\n%.*s@%.100s", GetLangText(txt::QuickClose), 16,
                      in.code.c_str(), in.hitPrice.c_str());
        return std::string(text);
    }
    return std::string(GetLangText(in.newOneKeyClose ? txt::OneKeyClsAll : txt::ClosePage));
}

std::optional<TSiniReversal> SiniReversal(int64_t netQty)
{
    constexpr int64_t kMaxOneOrder = 999999999;
    // The unknown mark is a negative number and must be caught here, or it would be taken for a
    // huge short position and produce a buy order.
    if (netQty == 0 || netQty == kSiniNoNetQty)
        return std::nullopt;
    // Kept in 64 bits so that doubling cannot overflow: 600,000,000 becomes 1,200,000,000, is held
    // to 999,999,999 and then fits the 32-bit quantity.
    const int64_t size = netQty < 0 ? -netQty : netQty;
    return TSiniReversal{netQty > 0 ? 'S' : 'B', static_cast<int32_t>(std::min(2 * size, kMaxOneOrder))};
}

std::string SiniOrderValueText(int64_t qty, double price, double contractSize, double rate)
{
    return FormatFloat("#,##0.###", static_cast<double>(qty) * price * contractSize * rate);
}

std::string SiniChangeText(int32_t eqPrice, int32_t lastPrice, int32_t prevClose, int32_t decimals,
                           int32_t tick, int* sign)
{
    const int32_t reference = eqPrice != 0 ? eqPrice : lastPrice;
    // Widened before subtracting, so two distant 32-bit prices do not overflow. A zero on either
    // side means no price, and the change is then 0.
    const int64_t change = reference != 0 && prevClose != 0 ? int64_t{reference} - prevClose : 0;
    // Divides by the absolute close, so the ratio keeps the sign of the change even when the
    // previous close is negative.
    const double ratio =
        change != 0 ? 100.0 * static_cast<double>(change) / std::abs(static_cast<double>(prevClose)) : 0;
    *sign = change > 0 ? 1 : (change < 0 ? -1 : 0);
    const std::string price = FormatPrice(static_cast<int32_t>(change), decimals, tick);
    char text[160];
    // Only the plus is added here; a minus comes with the formatted number.
    std::snprintf(text, sizeof text, change > 0 ? "+%.60s" : "%.60s", price.c_str());
    char percent[64];
    std::snprintf(percent, sizeof percent, ratio > 0 ? " (+%.2f%%)" : " (%.2f%%)", ratio);
    return std::string(text) + percent;
}

std::string SiniBookText(TextId caption, int32_t price, int32_t qty, int32_t decimals, int32_t tick,
                         double unitMultiplier)
{
    if (price == 0)
        return GetLangText(caption);
    // A multiplier of 0 or less leaves the quantity undivided.
    const double shownQty = unitMultiplier > 0 ? qty / unitMultiplier : qty;
    char text[256];
    std::snprintf(text, sizeof text, "%.100s: %.60s / %.15g", GetLangText(caption),
                  FormatPrice(price, decimals, tick).c_str(), shownQty);
    return text;
}
