/*
 * Works out what an account's positions in one family would gain or lose at expiry over a range of
 * price levels. BuildPayOutFamily reads the shared price list, account and pay-out list and turns
 * each matching position into a self-contained record. PayOut then needs only those records: it
 * checks the range, walks the levels and sums PositionPayOut over the family at each one. The
 * price list and the account must therefore be filled before the family is built, and later
 * changes to them show only after it is built again.
 */
#include "options/data/Optpayout.h"

#include "core/Acmapping.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Compares at most kCodeSize characters, so a code that fills its whole field needs no ending NUL.
bool SameCode(const char* a, const char* b)
{
    return strncmp(a, b, kCodeSize) == 0;
}

// Only futures (type 1) and options can belong, and the instrument may match either code of the
// line. This is how futures under one code and options under another share a family.
bool InFamily(const TProduct& product, const TPayoutRec& line)
{
    if (!IsOptionType(product.ProductType) && product.ProductType != 1)
        return false;
    return SameCode(product.InstrumentCode, line.code) || SameCode(product.InstrumentCode, line.code2);
}

TOptPosPayOutData PayOutRecord(const TProduct& product, const TAccPos& pos)
{
    TOptPosPayOutData record{};
    std::memcpy(record.code, product.ProductCode, kCodeSize);
    std::memcpy(record.instrument, product.InstrumentCode, kCodeSize);
    record.strike = product.StrikePrice;
    record.decimals = product.Decimals;
    record.type = product.ProductType;
    record.callPut = static_cast<uint8_t>(product.CallPut);
    record.contractSize = product.ContractSize;
    // A bought side with zero quantity is the starting state; the call below overwrites it with
    // the net of the position.
    char side = 'B';
    int64_t qty = 0, amount = 0;
    GetNetPosition(pos, &side, &qty, &amount);
    record.netQty = static_cast<int32_t>(side == 'S' ? -qty : qty);
    // The amount is quantity times price, so dividing by the quantity gives the average: 2 bought
    // at 150 give 300 / 2 = 150. A flat position has no average, and the test avoids a division by
    // zero.
    const double average = qty != 0 ? Int64ToPrice(amount, pos.DecInPrice) / static_cast<double>(qty) : 0;
    // The cost carries the sign of the quantity: a sold position has a negative cost, which
    // PositionPayOut subtracts and so counts as money received.
    record.cost = static_cast<float>(record.netQty * average);
    record.avgPrice = IsOptionType(product.ProductType) ? 0 : average;
    return record;
}

// Zero means unset, so the first strike given to an unset range becomes both ends. Starting from 0
// and 0, strike 20000 gives 20000 to 20000, and 19800 then lowers only the low end.
void WidenStrikes(TPayOutFamily& family, int32_t strike)
{
    if (family.lowStrike == 0 || strike < family.lowStrike)
        family.lowStrike = strike;
    if (family.highStrike == 0 || strike > family.highStrike)
        family.highStrike = strike;
}

// One position's profit or loss at the level, in money.
double PositionPayOut(const TOptPosPayOutData& p, int64_t level)
{
    const double scale = static_cast<double>(Pow10(p.decimals));
    const double size = p.contractSize;
    if (IsOptionType(p.type) && (p.callPut == 'C' || p.callPut == 'P')) {
        // A put sold at 100 with strike 19800 is 400 in the money at level 19400. With quantity -1
        // and cost -100 that is (400 x -1 + 100) x 50 = -15000. Past the strike the intrinsic
        // value stops at 0 and only the cost is left.
        const int64_t inTheMoney = p.callPut == 'C' ? level - p.strike : p.strike - level;
        const double intrinsic = inTheMoney > 0 ? static_cast<double>(inTheMoney) / scale : 0;
        return (intrinsic * p.netQty - p.cost) * size;
    }
    // Futures: the distance from the average price, whole in the price's
    // last decimal as the level is.
    const double distance = std::trunc(static_cast<double>(level) - p.avgPrice * scale) / scale;
    return distance * p.netQty * size;
}

// Converting a double outside the int32_t range is undefined in C++, so such totals are held at
// the limits before the cast, which drops the fraction toward zero.
int32_t TruncatedTotal(double total)
{
    if (total >= 2147483647.0)
        return INT32_MAX;
    if (total <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(total);
}

} // namespace

// When the product is found but has no pay-out line, the result is false with the strikes already
// set and no positions. PayOut goes by the positions and gives no points for such a family.
bool BuildPayOutFamily(const char* product, TPayOutFamily& family)
{
    family = {};
    char key[kCodeSize];
    qm::CopyCode(key, product);
    const TProduct* chosen = PriceList != nullptr ? PriceList->FindRecord(key) : nullptr;
    if (chosen == nullptr)
        return false;
    family.chosenStrike = chosen->StrikePrice;
    // The chosen product's own strike starts the range, so the walk covers it even when the
    // account does not hold that product.
    family.lowStrike = family.highStrike = chosen->StrikePrice;
    // The extra zero byte ends the string even when the code takes up the whole field.
    char instrument[kCodeSize + 1] = {};
    std::memcpy(instrument, chosen->InstrumentCode, kCodeSize);
    const TPayoutRec* line = FindPayout(instrument);
    if (line == nullptr || ClientAcc.AccPosList == nullptr)
        return false;
    for (int32_t i = 0; i < ClientAcc.AccPosList->Count(); ++i) {
        const TAccPos& pos = *ClientAcc.AccPosList->At(i);
        const TProduct* held = PriceList->FindRecord(pos.ProdCode);
        if (held == nullptr || !InFamily(*held, *line))
            continue;
        // Tested after the family filter, so positions of other families do not use up the
        // capacity.
        if (static_cast<int>(family.positions.size()) >= kPayOutPositionCapacity)
            break;
        // A futures contract has no strike of its own; its 0 would pull the low end down to 0,
        // which WidenStrikes reads as unset.
        if (IsOptionType(held->ProductType))
            WidenStrikes(family, held->StrikePrice);
        family.positions.push_back(PayOutRecord(*held, pos));
        WriteLog("ULCode:%s", qm::CodeText(held->ProductCode).c_str());
    }
    return true;
}

TPayOutCheck CheckPayOutRange(int32_t low, int32_t high, int32_t range, int32_t step)
{
    // Must come before the division by step further down.
    if (step <= 0)
        return TPayOutCheck::StepNotAboveZero;
    if (range < 0)
        return TPayOutCheck::RangeBelowZero;
    // In 64 bits, because 20000 + 2147483647 would overflow an int32_t. The ends are then held to
    // the 32-bit range, since each point stores its level as int32_t.
    const int64_t first = int64_t{low} - range, last = int64_t{high} + range;
    if (first < INT32_MIN || last > INT32_MAX)
        return TPayOutCheck::TooManyLevels;
    // Both ends count, hence the + 1: from 19001 to 20999 by 2 there are 1998 / 2 + 1 = 1000
    // levels, the most accepted.
    if (last >= first && (last - first) / step + 1 > kPayOutPointCapacity)
        return TPayOutCheck::TooManyLevels;
    return TPayOutCheck::Ok;
}

std::string PayOutCheckText(TPayOutCheck check)
{
    switch (check) {
    case TPayOutCheck::StepNotAboveZero:
        return GetLangText(txt::PayOutStepNotAboveZero);
    case TPayOutCheck::RangeBelowZero:
        return GetLangText(txt::PayOutRangeBelowZero);
    case TPayOutCheck::TooManyLevels:
        return GetLangText(txt::PayOutTooManyLevels);
    case TPayOutCheck::Ok:
        break;
    }
    return "";
}

TPayOutCheck PayOut(const TPayOutFamily& family, int32_t range, int32_t step, TPayOutLine& line)
{
    line = {};
    // Decided before the range is checked, so an empty family gives Ok even with a step or range
    // that would be refused.
    if (family.positions.empty())
        return TPayOutCheck::Ok;
    const TPayOutCheck check = CheckPayOutRange(family.lowStrike, family.highStrike, range, step);
    if (check != TPayOutCheck::Ok)
        return check;
    const uint8_t decimals = family.positions.back().decimals;
    const int64_t last = int64_t{family.highStrike} + range;
    // The level is 64 bits wide so that the last addition can pass the upper end without
    // overflowing. If step does not divide the span, the walk stops short of the upper end.
    for (int64_t level = int64_t{family.lowStrike} - range; level <= last; level += step) {
        double total = 0;
        for (const TOptPosPayOutData& p : family.positions)
            total += PositionPayOut(p, level);
        const int32_t truncated = TruncatedTotal(total);
        line.points.push_back({static_cast<int32_t>(level), decimals, truncated});
        // Both extremes start at 0, so the lowest total is never above 0 and the highest never
        // below it. A line that only loses has a highest total of 0.
        line.lowestTotal = std::min(line.lowestTotal, truncated);
        line.highestTotal = std::max(line.highestTotal, truncated);
        WriteLog("PayOut: %lld, %d , %f", static_cast<long long>(level), truncated, total);
    }
    return TPayOutCheck::Ok;
}

double PayOutPointX(const TPayOutPoint& point)
{
    return static_cast<double>(point.level) / static_cast<double>(Pow10(point.decimals));
}

std::string PayOutValuesText(double lowest, double highest, double x, double y)
{
    return std::string(GetLangText(txt::MinPLVal)) + "= " + AmountStrComma(lowest) + ", " +
           GetLangText(txt::MaxPLVal) + "= " + AmountStrComma(highest) + ", " + GetLangText(txt::Strike) +
           "= " + AmountStrComma(x) + ", " + GetLangText(txt::PL) + "= " + AmountStrComma(y);
}
