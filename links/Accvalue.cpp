/*
 * Values an account in its base currency and works out position P/L. CalcAccSummary drives the
 * account side: it first collects the P/L, the securities value and the cash from the position and
 * balance lists, then combines them with the server's margin figures in the global AccMargin and
 * the limits from Info(). The order matters, because the margins need the margin P/L, and equity,
 * buying power and the margin call build on the sums before them. The P/L functions share one
 * calculation that brings the market price to the position's decimals first. A figure that can't
 * be had travels through the sums as a mark rather than as an error code.
 */
#include "links/Accvalue.h"

#include "core/Commondata.h"
#include "core/Rights.h"
#include "links/Ccyrate.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"

#include <cmath>
#include <cstring>

// CalcAccSummary reads this global instead of taking a parameter, so it has to be set for the
// account in question before a summary is calculated.
TAccMarginData AccMargin{};

namespace {

// A position with this bit also counts towards MarginPL, measured from its RefPrice instead of its
// cost.
constexpr uint32_t kPosFlagMarginPL = 1;
// Either this bit or the product type below makes a position an option; both are tested wherever
// options are told apart.
constexpr uint32_t kPosFlagOption = 2;
constexpr uint8_t kProductTypeOption = 5;

double Scale(int32_t decimals)
{
    return static_cast<double>(Pow10(decimals));
}

// The price at the position's decimals, truncated towards zero.
int64_t RescaleToPosition(int32_t price, int32_t productDecimals, int32_t positionDecimals)
{
    // The price is widened before the multiplication, so the scaled result is formed in 64 bits:
    // 10050 at 2 decimals becomes 100500 at 3.
    if (productDecimals < positionDecimals)
        return static_cast<int64_t>(price) *
               static_cast<int64_t>(Pow10Int(positionDecimals - productDecimals));
    if (productDecimals > positionDecimals)
        return price / static_cast<int64_t>(Pow10Int(productDecimals - positionDecimals));
    return price;
}

// Money is int64_t or double, so both public versions follow the same rules. A long position earns
// value less cost, a short one cost less value: 10 bought for 1000000 at 3 decimals, now at 10050
// with 2 decimals, give 10 x 100500 - 1000000 = 5000.
template <typename Money>
void CalcPLOf(int32_t productDecimals, int32_t positionDecimals, char side, int64_t qty, Money cost,
              int32_t price, Money* pl)
{
    const int64_t p = RescaleToPosition(price, productDecimals, positionDecimals);
    // Tested after rescaling, so a price that truncates to 0 counts as missing too: 99 at 4
    // decimals is 0 at 2. A flat position goes on, since its result is the cost alone and needs no
    // price.
    if (p == 0 && qty != 0) {
        *pl = 0;
        return;
    }
    // Quantity times price is formed in 64-bit integers before the conversion, so it has to fit
    // there even when Money is double.
    const Money value = static_cast<Money>(qty * p);
    if (side == 'B')
        *pl = value - cost;
    else if (side == 'S')
        *pl = cost - value;
}

// Finds the price first and hands it to CalcPLOf. The price returned stays at the product's
// decimals; only the P/L is in the position's.
template <typename Money>
int GetProductPLOf(const TProduct& product, int32_t positionDecimals, int32_t givenPrice, char side,
                   int64_t qty, Money cost, int32_t* price, Money* pl)
{
    if (GetProductDefaultPrice(product, side, price, givenPrice) != 0) {
        *price = 0;
        *pl = 0;
        // Price and P/L are zeroed as well, so the return code is what tells a missing price from
        // a real P/L of 0.
        return -1;
    }
    CalcPLOf(product.Decimals, positionDecimals, side, qty, cost, *price, pl);
    return 0;
}

const char* BaseCcy(TClientAcc& account)
{
    // Static, so the returned pointer stays valid after the call.
    static const char kNone[4] = {};
    const TAccInfo* info = account.Info();
    return info ? info->BaseCcy : kNone;
}

// The part of a short option value that is not covered by stock: only calls
// are covered, by position field 597.
double UncoveredPart(double value, const TProduct& product, const TAccPos& position, int64_t qty)
{
    const int64_t covered = position.CoveredQty;
    // The test on qty also keeps the division below from dividing by zero.
    if (product.CallPut != 'C' || covered <= 0 || qty <= 0)
        return value;
    // With 10 short and 4 covered, 6/10 of the value remains; cover for the whole quantity or more
    // leaves 0.
    return covered < qty ? value * static_cast<double>(qty - covered) / static_cast<double>(qty) : 0.0;
}

// The capped credit line of the buying-power limit and the margin call.
double CapToMaxLoan(double limit, const TAccInfo& info)
{
    // Returned before the comparison, because the positive form of the mark would otherwise be
    // replaced by the cap and pass for a real figure.
    if (IsNoValue(limit))
        return limit;
    // A MaxLoanLimit of 0 means no cap. A line of 60000 is cut to 55000 by a cap of 55000 and left
    // alone by one of 70000.
    return info.MaxLoanLimit != 0 && info.MaxLoanLimit < limit ? info.MaxLoanLimit : limit;
}

} // namespace

bool IsNoValue(double value)
{
    // NaN is unequal to everything, itself included, so it needs its own test.
    return value == kNoValue || value == -kNoValue || std::isnan(value);
}

// The caller has already computed `result` by the time this runs; arithmetic on a mark is simply
// thrown away here. The list must therefore name each operand of the formula, or a marked one
// slips through as a large number.
double NoValueOr(std::initializer_list<double> inputs, double result)
{
    for (double input : inputs)
        if (IsNoValue(input))
            return kNoValue;
    return result;
}

double ReportedBuyingPower(const TAccSummary& summary)
{
    if (!HasRight(Right::PremiumMode))
        return summary.BuyingPower;
    const double cash = NoValueOr({summary.Cash, summary.OptionValue}, summary.Cash - summary.OptionValue);
    const double initialMargin =
        NoValueOr({summary.InitialMargin, summary.Premium}, summary.InitialMargin - summary.Premium);
    // The two partial results are inputs here, so a mark in any of the figures behind them reaches
    // the final one.
    return NoValueOr({cash, summary.CreditGranted, initialMargin},
                     cash + summary.CreditGranted - initialMargin);
}

// Replaces the whole record, including Period and BuyingPowerGiven, so nothing of the earlier
// figures remains.
void SetAccMargin(const TAccMarginData& margin)
{
    AccMargin = margin;
}

void ClearAccMargin()
{
    AccMargin = {};
}

void CalcPL(int32_t productDecimals, int32_t positionDecimals, char side, int64_t qty, int64_t cost,
            int32_t price, int64_t* pl)
{
    CalcPLOf(productDecimals, positionDecimals, side, qty, cost, price, pl);
}

void CalcPLDouble(int32_t productDecimals, int32_t positionDecimals, char side, int64_t qty, double cost,
                  int32_t price, double* pl)
{
    CalcPLOf(productDecimals, positionDecimals, side, qty, cost, price, pl);
}

// Works from a reference price instead of a cost. The reference is already at the position's
// decimals and only `price` is rescaled: 2010 at 1 decimal is 20100 at 2, so 2 long from 20050
// give 100.
void CalcPLAtPrice(int32_t productDecimals, int32_t positionDecimals, char side, int64_t qty,
                   int64_t referencePrice, int32_t price, int64_t* pl)
{
    const int64_t p = RescaleToPosition(price, productDecimals, positionDecimals);
    if (p == 0 && qty != 0)
        *pl = 0;
    else if (side == 'B')
        *pl = (p - referencePrice) * qty;
    else if (side == 'S')
        *pl = (referencePrice - p) * qty;
}

int GetProductPL(const TProduct& product, int32_t positionDecimals, int32_t givenPrice, char side,
                 int64_t qty, int64_t cost, int32_t* price, int64_t* pl)
{
    return GetProductPLOf(product, positionDecimals, givenPrice, side, qty, cost, price, pl);
}

int GetProductPLDouble(const TProduct& product, int32_t positionDecimals, int32_t givenPrice, char side,
                       int64_t qty, double cost, int32_t* price, double* pl)
{
    return GetProductPLOf(product, positionDecimals, givenPrice, side, qty, cost, price, pl);
}

int GetPositionPL(const TProduct& product, int32_t positionDecimals, char side, int64_t qty, int64_t cost,
                  int32_t* price, int64_t* pl)
{
    // A given price of 0 leaves the choice to the product's default price.
    return GetProductPL(product, positionDecimals, 0, side, qty, cost, price, pl);
}

int GetPosRecordPL(const TProduct& product, const TAccPos& position, char side, int64_t qty, int64_t cost,
                   int32_t* price, int64_t* pl)
{
    return GetProductPL(product, position.DecInPrice, 0, side, qty, cost, price, pl);
}

int GetPosRecordPLDouble(const TProduct& product, const TAccPos& position, char side, int64_t qty,
                         double cost, int32_t* price, double* pl)
{
    return GetProductPLDouble(product, position.DecInPrice, 0, side, qty, cost, price, pl);
}

int TClientAcc::GetCashInBaseCcy(double* cash)
{
    *cash = 0;
    if (!AccBalList)
        return 0;
    const char* base = BaseCcy(*this);
    for (int32_t i = 0; i < AccBalList->Count(); ++i) {
        const TAccBal& balance = *AccBalList->At(i);
        const double value = GetBalanceValue(balance);
        double factor = 0;
        // The lookup is told whether the balance is positive. A balance whose currency has no rate
        // adds nothing, and the total is not marked.
        if (GetCcyRate(base, balance.Ccy, &factor, value > 0) == 0)
            *cash += value * factor;
    }
    return 0;
}

int TClientAcc::GetDerivativesPL(double* derivativesPL, double* marginPL)
{
    *derivativesPL = 0;
    *marginPL = 0;
    if (!AccPosList)
        return 0;
    const char* base = BaseCcy(*this);
    for (int32_t i = 0; i < AccPosList->Count(); ++i) {
        const TAccPos& position = *AccPosList->At(i);
        const TProduct* product = FindProduct(position.ProdCode);
        // Options are passed over here because GetSecuritiesValue counts them by value.
        if (product == nullptr || !IsDerivativeType(product->ProductType) ||
            (position.PosFlags & kPosFlagOption) != 0 || product->ProductType == kProductTypeOption)
            continue;
        char side = 'B';
        int64_t qty = 0, amount = 0;
        GetNetPosition(position, &side, &qty, &amount);
        int32_t price = 0;
        int64_t pl = 0;
        double factor = 0;
        // The order of the two calls matters: the rate lookup depends on the sign of the P/L that
        // the first one fills in. If either fails, both totals become the mark, as a partial sum
        // would look complete.
        if (GetPosRecordPL(*product, position, side, qty, amount, &price, &pl) != 0 ||
            GetCcyRate(base, product->Currency, &factor, pl > 0) != 0) {
            *derivativesPL = kNoValue;
            *marginPL = kNoValue;
            return -1;
        }
        // The P/L is in the position's decimals, so the divisor follows those and not the
        // product's.
        const double toMoney = product->ContractSize * factor / Scale(position.DecInPrice);
        *derivativesPL += static_cast<double>(pl) * toMoney;
        // Uses the price and factor already found, so both totals rest on the same market price.
        if ((position.PosFlags & kPosFlagMarginPL) != 0) {
            int64_t atPrice = 0;
            CalcPLAtPrice(product->Decimals, position.DecInPrice, side, qty, position.RefPrice, price,
                          &atPrice);
            *marginPL += static_cast<double>(atPrice) * toMoney;
        }
    }
    return 0;
}

// Unlike GetDerivativesPL, a missing price or rate doesn't mark the totals; it sets `valueMissing`
// and the other positions still count.
int TClientAcc::GetSecuritiesValue(double* securitiesValue, double* optionValue, double* premium,
                                   uint8_t* valueMissing)
{
    *securitiesValue = 0;
    *optionValue = 0;
    *premium = 0;
    *valueMissing = 0;
    if (!AccPosList)
        return 0;
    const char* base = BaseCcy(*this);
    for (int32_t i = 0; i < AccPosList->Count(); ++i) {
        const TAccPos& position = *AccPosList->At(i);
        const TProduct* product = FindProduct(position.ProdCode);
        if (product == nullptr)
            continue;
        const bool isOption =
            (position.PosFlags & kPosFlagOption) != 0 || product->ProductType == kProductTypeOption;
        if (!isOption && !IsSecuritiesType(product->ProductType))
            continue;
        char side = 'B';
        int64_t qty = 0, amount = 0;
        GetNetPosition(position, &side, &qty, &amount);
        int32_t price = 0;
        if (GetDefaultOrderPrice(product->ProductCode, side, &price, 0) != 0) {
            *valueMissing = 1;
            price = 0;
        }
        // A lookup that succeeds with a price of 0 counts as missing too, unless the position is
        // flat.
        if (price == 0 && qty != 0)
            *valueMissing = 1;
        double factor = 0;
        if (GetCcyRate(base, product->Currency, &factor, side == 'B') != 0) {
            *valueMissing = 1;
            // Without a rate neither value nor premium can be converted, so the whole position is
            // left out.
            continue;
        }
        // The price is used here without rescaling, so the divisor takes the product's decimals.
        const double toMoney = product->ContractSize * factor / Scale(product->Decimals);
        const double value = static_cast<double>(qty) * price * toMoney;
        const double paid = static_cast<double>(amount) * toMoney;
        if (side == 'B') {
            *(isOption ? optionValue : securitiesValue) += value;
            if (isOption)
                *premium += paid;
        } else if (isOption) {
            *optionValue -= UncoveredPart(value, *product, position, qty);
            *premium -= UncoveredPart(paid, *product, position, qty);
        } else {
            *securitiesValue -= value;
        }
    }
    return 0;
}

// Nets the day's short amounts against its long ones, so net selling gives a positive amount. It
// stays in `ccy`, and no rate is needed.
int TClientAcc::GetSecuritiesAmountInCcy(const char* ccy, double* amount)
{
    *amount = 0;
    if (!AccPosList)
        return 0;
    // Padded with zeros because the comparison below covers all four bytes, while `ccy` may end
    // earlier.
    char key[4] = {};
    for (int i = 0; i < 4 && ccy[i] != 0; ++i)
        key[i] = ccy[i];
    for (int32_t i = 0; i < AccPosList->Count(); ++i) {
        const TAccPos& position = *AccPosList->At(i);
        const TProduct* product = FindProduct(position.ProdCode);
        if (product == nullptr || std::memcmp(product->Currency, key, 4) != 0)
            continue;
        const bool isOption =
            (position.PosFlags & kPosFlagOption) != 0 || product->ProductType == kProductTypeOption;
        if (!isOption && !IsSecuritiesType(product->ProductType))
            continue;
        *amount += static_cast<double>(position.DayShortAmt - position.DayLongAmt) /
                   Scale(position.DecInPrice) * product->ContractSize;
    }
    return 0;
}

int TClientAcc::CalcAccSummary(TAccSummary& s)
{
    s = {};
    // The return code can be ignored, since a failure leaves the mark in both figures.
    GetDerivativesPL(&s.DerivativesPL, &s.MarginPL);
    GetSecuritiesValue(&s.SecuritiesValue, &s.OptionValue, &s.Premium, &s.ValueMissing);
    const double negativeOptions = s.OptionValue < 0 ? s.OptionValue : 0;
    const double* figure = AccMargin.Values;
    // One non-zero figure of the pair is enough to drop 557: with 557 at 700, 622 at 0 and 623 at
    // 5, the transaction amount is 0.
    const bool splitAmounts = figure[kMarginTrans622] != 0 || figure[kMarginLockup623] != 0;
    s.TransactionAmount = splitAmounts ? figure[kMarginTrans622] : figure[kMarginTrans557];
    s.LockupAmount = splitAmounts ? figure[kMarginLockup623] : 0;
    s.MarginableValue = figure[kMarginMarginable];
    GetCashInBaseCcy(&s.Cash);
    // Without account info the credit and the limits count as 0.
    TAccInfo info{};
    if (const TAccInfo* loaded = Info())
        info = *loaded;
    s.CreditGranted = info.CreditGranted;
    s.MaxMargin = info.MaxMargin;

    const double marginPL = s.MarginPL;
    s.ProjectedOvnMargin =
        NoValueOr({figure[kMarginProjectedOvn], marginPL}, figure[kMarginProjectedOvn] + marginPL);
    s.InitialMargin = NoValueOr({figure[kMarginInitial], marginPL}, figure[kMarginInitial] + marginPL);
    s.MaintenanceMargin =
        NoValueOr({figure[kMarginMaintenance], marginPL}, figure[kMarginMaintenance] + marginPL);
    s.TotalFee = figure[kMarginTotalFee];
    s.MarginPeriod = static_cast<int8_t>(AccMargin.Period);

    s.TotalCash = NoValueOr({s.Cash, s.TransactionAmount, s.LockupAmount},
                            s.Cash + s.TransactionAmount + s.LockupAmount);
    const double creditLine = NoValueOr({info.CreditGranted, s.MarginableValue, info.TradingLimit},
                                        info.CreditGranted + s.MarginableValue + info.TradingLimit);
    // A pushed limit is taken as it stands, even 0, and the loan cap isn't applied to it.
    const double limit =
        AccMargin.BuyingPowerGiven ? figure[kMarginBuyingLimit] : CapToMaxLoan(creditLine, info);
    s.EquityBeforePL = NoValueOr({s.TotalCash, s.TotalFee, limit}, s.TotalCash - s.TotalFee + limit);
    s.Equity = NoValueOr({s.EquityBeforePL, s.DerivativesPL}, s.EquityBeforePL + s.DerivativesPL);
    // Net worth leaves out the credit line and the lockup amount.
    s.NAV = NoValueOr(
        {s.Cash, s.TransactionAmount, s.TotalFee, s.DerivativesPL, s.SecuritiesValue, s.OptionValue},
        s.Cash + s.TransactionAmount - s.TotalFee + s.DerivativesPL + s.SecuritiesValue + s.OptionValue);

    const double counted = HasRight(Right::NegativeOptionValue) ? negativeOptions : 0;
    s.BuyingPower = NoValueOr({s.Equity, counted, s.InitialMargin}, s.Equity + counted - s.InitialMargin);

    // The margin call's line leaves out the trading limit and ignores a pushed limit, unlike the
    // one behind buying power.
    const double loanLine = CapToMaxLoan(
        NoValueOr({info.CreditGranted, s.MarginableValue}, info.CreditGranted + s.MarginableValue), info);
    const double e = NoValueOr({s.TotalCash, s.TotalFee, loanLine, s.DerivativesPL, counted},
                               s.TotalCash - s.TotalFee + loanLine + s.DerivativesPL + counted);
    // The mark has to be caught before the comparison below, which would treat it as an ordinary
    // number.
    if (IsNoValue(e) || IsNoValue(s.InitialMargin) || IsNoValue(s.MaintenanceMargin))
        s.MarginCall = kNoValue;
    else
        s.MarginCall = e + 0.01 >= s.MaintenanceMargin ? 0 : s.InitialMargin - e;
    return 0;
}
