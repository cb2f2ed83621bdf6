#include "charts/Sinicismfigures.h"

#include "core/Langtext.h"
#include "links/Accvalue.h"
#include "links/Clientacc.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kNoValueLimit = 9999999999.0;

bool IsNoValue(double value)
{
    return value <= -kNoValueLimit || value >= kNoValueLimit;
}

std::string Money(double value)
{
    return IsNoValue(value) ? "???" : FormatFloat("#,##0.00", value);
}

std::string Percent(double ratio)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f%%", ratio * 100);
    return text;
}

// A loan ratio under a tenth of a percent shows as none at all.
std::string LoanPercent(double ratio)
{
    return ratio >= 0 && ratio < 0.001 ? "0%" : Percent(ratio);
}

// The part of `loan` that `base` carries; 0 without a base, "no value" when
// either is missing.
double LoanRatio(double loan, double base)
{
    if (IsNoValue(loan) || IsNoValue(base))
        return kNoValue;
    return base == 0 ? 0 : loan / base;
}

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
    if (s.InitialMargin >= 0.005)
        d.marginLevel =
            (s.Equity - info.TradingLimit + (kind.optionValueInLevel ? s.OptionValue : 0)) / s.InitialMargin;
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
    char text[256];
    std::snprintf(text, sizeof text, "%.100s:%.100s", GetLangText(txt::SiniAccount), accNo.c_str());
    return text;
}

TSiniFigures SiniAccountFigures(const TAccSummary& s, const TAccInfo& info, const TSiniAccountKind& kind)
{
    const TSiniDerived d = Derive(s, info, kind);
    TSiniFigures f;
    auto set = [&f](int panel, TextId caption, std::string value) {
        f.panels[static_cast<size_t>(panel - 1)] = {
            .shown = true, .caption = caption, .value = std::move(value)};
    };
    f.panels[0].caption = txt::SiniAccount;
    set(9, txt::SiniBaseCcy, std::string(info.BaseCcy, strnlen(info.BaseCcy, sizeof info.BaseCcy)));
    set(2, txt::SiniBuyingPower, Money(kind.altCash ? d.cash + s.CreditGranted - d.im : s.BuyingPower));
    set(3, txt::SiniNav, Money(kind.altCash ? s.Cash + s.DerivativesPL : s.NAV));
    set(4, txt::MarginCall, Money(s.MarginCall));
    set(5, txt::SiniCashBalance, Money(d.cash));
    set(11, txt::SiniCreditLimit, Money(s.CreditGranted));
    const TextId imCaption = kind.currentMargins ? txt::CurrentIMargin : txt::IMargin;
    const TextId mmCaption = kind.currentMargins ? txt::CurrentMMargin : txt::MMargin;
    const std::string level = s.InitialMargin > 0 ? Percent(d.marginLevel) : "-";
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
    if (s.MarginCall > 0.01)
        f.colour = TSiniStripColour::MarginCall;
    else if (s.MaxMargin != 0 && s.Equity > s.MaxMargin)
        f.colour = TSiniStripColour::OverMaxMargin;
    return f;
}
