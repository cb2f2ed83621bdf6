/*
 * Turns orders, trades and positions into the numbers and strings an order chart shows. Marker
 * codes tie two steps together: OrderMarkers pairs each price with a code, and MoveByMarker uses
 * that code, with the order's side and condition, to find the field the price came from, so the
 * two must change together. Positions are read from the shared ClientAcc.AccPosList, and
 * TradeSteps runs on from a starting position such as the one StartingPosition returns. The
 * background counter is the one piece of state the file keeps between calls.
 */
#include "orders/Orderchart.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Accvalue.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"
#include "links/Tccdata.h"
#include "links/Valuetext.h"

namespace qm::orderchart {

namespace {

int gBackgroundCounter = 0;

bool IsOcoPrefixed(const TAccOrder& order)
{
    return std::strncmp(order.Ref, "OCO#", 4) == 0;
}

// Gives the time of day in the local time zone, with a leading space because callers append it to
// a finished text.
std::string Clock(time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::snprintf(text, sizeof text, " Time %02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string ConditionPart(const TAccOrder& order)
{
    const std::string condition = ConditionText(order);
    return condition.empty() ? std::string() : " Condition(" + condition + ")";
}

} // namespace

Rgb NextBackground()
{
    static constexpr Rgb kColours[] = {{192, 255, 255}, {208, 255, 208}, {255, 255, 200}, {255, 228, 208}};
    const Rgb colour = kColours[gBackgroundCounter];
    // The 4 must match the number of entries in kColours, or the index would skip colours or run
    // past the array.
    gBackgroundCounter = (gBackgroundCounter + 1) % 4;
    return colour;
}

void ResetBackgroundCounter()
{
    gBackgroundCounter = 0;
}

std::vector<Marker> OrderMarkers(const TAccOrder& order, bool whatIf)
{
    const bool buy = order.BuySell == 'B';
    const char condition = GetConditionType(order);
    const auto pick = [whatIf](int32_t real, int32_t ifCode) { return whatIf ? ifCode : real; };
    // A plain what-if order gets the same picture for buy and sell, unlike the bull/bear and OCO
    // cases below, which keep a picture per side.
    if (condition == kCondNone && !HasExtendedCondition(order))
        return {{order.Price, pick(buy ? kBuy : kSell, kWhatIfPlain)}};
    // Stop and time are tested before the extended condition, so an order that has both shows its
    // stop or time markers and not its levels.
    if (condition == kCondStop) {
        const bool up = order.StopType == 'U';
        return {{order.Price, pick(buy ? kStopBuy : kStopSell, kWhatIfPlain)},
                {order.StopPrice, pick(up ? kStopUp : kStopDown, up ? kWhatIfStopUp : kWhatIfStopDown)}};
    }
    if (condition == kCondTime)
        return {{order.Price, pick(buy ? kTimeBuy : kTimeSell, kWhatIfTime)}};
    // The sides mirror each other: a buy has the bull at UpLevel and the no-entry sign at
    // DownLevel, a sell has the bear at DownLevel and the no-entry sign at UpLevel.
    if (HasExtendedCondition(order)) {
        if (buy)
            return {{order.Price, pick(kBuy, kWhatIfBuy)},
                    {order.UpLevel, pick(kBullRed, kWhatIfBull)},
                    {order.DownLevel, pick(kNoEntryRed, kWhatIfNoEntry)}};
        return {{order.Price, pick(kSell, kWhatIfSell)},
                {order.DownLevel, pick(kBearBlack, kWhatIfBear)},
                {order.UpLevel, pick(kNoEntryBlack, kWhatIfNoEntry)}};
    }
    if (condition == kCondOco) {
        // The prefix changes just the picture at the order's price; the no-entry level is the same
        // with or without it.
        const bool oco = IsOcoPrefixed(order);
        if (buy)
            return {{order.Price, oco ? pick(kBearBlack, kWhatIfBear) : pick(kBuy, kWhatIfBuy)},
                    {order.UpLevel, pick(kNoEntryBlack, kWhatIfNoEntry)}};
        return {{order.Price, oco ? pick(kBullRed, kWhatIfBull) : pick(kSell, kWhatIfSell)},
                {order.DownLevel, pick(kNoEntryRed, kWhatIfNoEntry)}};
    }
    return {};
}

std::pair<double, double> PriceRange(const PriceBounds& b)
{
    double hi = b.markerHigh;
    double lo = b.markerLow;
    if (b.hasTicker) {
        hi = std::max(hi, b.tickerHigh);
        // A low of 0 means that nothing has set it yet, so the ticker's low replaces it even
        // though 0 is smaller. Markers 100 to 110 with a ticker 90 to 105 give 90 to 110 here, and
        // 89.91 to 110.11 after widening.
        if (lo == 0 || lo > b.tickerLow)
            lo = b.tickerLow;
    }
    if (b.last != 0) {
        if (b.last > hi)
            hi = b.last;
        if (lo == 0 || lo > b.last)
            lo = b.last;
    }
    return {lo - lo * 0.001, hi + hi * 0.001};
}

// Changes the order in place, so the caller passes a copy if the original must survive. An unknown
// code returns false and leaves the order untouched.
bool MoveByMarker(TAccOrder& order, int32_t code, int32_t price)
{
    const bool buy = order.BuySell == 'B';
    const bool bullBear = HasExtendedCondition(order);
    switch (code) {
    case kBuy:
    case kSell:
    case kStopBuy:
    case kStopSell:
    case kTimeBuy:
    case kTimeSell:
    case kWhatIfBuy:
    case kWhatIfSell:
    case kWhatIfPlain:
    case kWhatIfTime:
        order.Price = price;
        return true;
    case kStopUp:
    case kStopDown:
    case kWhatIfStopUp:
    case kWhatIfStopDown:
        order.StopPrice = price;
        return true;
    case kBullRed:
    case kBearBlack:
    case kWhatIfBull:
    case kWhatIfBear:
        // Without an extended condition the bull or bear stands at the order's own price, as
        // OrderMarkers draws it for an "OCO#" order. With one, it marks a level, and the level and
        // its paired price both take the new value.
        if (!bullBear)
            order.Price = price;
        else if (buy)
            order.UpLevel = order.UpPrice = price;
        else
            order.DownLevel = order.DownPrice = price;
        return true;
    case kNoEntryRed:
    case kNoEntryBlack:
    case kWhatIfNoEntry:
        // The paired value keeps its distance from the level that moves.
        if (buy == bullBear) {
            // The paired price must be shifted first, while DownLevel still holds the old value.
            // Moving 900 to 920 takes a DownPrice of 890 to 910; in the other order the shift
            // would be 0.
            order.DownPrice += price - order.DownLevel;
            order.DownLevel = price;
        } else {
            order.UpPrice += price - order.UpLevel;
            order.UpLevel = price;
        }
        return true;
    default:
        return false;
    }
}

// Returns 0 both when there is no position list and when the product has no record, so the
// staircase then starts from flat.
int32_t StartingPosition(const std::string& product)
{
    if (!ClientAcc.AccPosList)
        return 0;
    char key[kCodeSize] = {};
    // The key is zero-filled and the copy is capped at its size, so a short code is padded and a
    // longer one is cut.
    std::memcpy(key, product.data(), std::min(product.size(), sizeof key));
    TAccPos position{};
    if (ClientAcc.AccPosList->GetByKey(key, position) != 0)
        return 0;
    return position.PrevQty;
}

std::vector<TradeStep> TradeSteps(const std::string& product, int32_t start,
                                  const std::vector<TTradeLogData>& trades)
{
    std::vector<TradeStep> steps;
    int32_t p = start;
    for (size_t i = 0; i < trades.size(); ++i) {
        const TAccOrder& order = trades[i].Order;
        if (CodeText(order.ProdCode) != product)
            continue;
        const int32_t q = order.BuySell == 'B' ? p + order.Qty : p - order.Qty;
        // x counts places in the whole trade list, so skipped products leave gaps. From -200, a
        // buy of 500 steps to 300 and a later sell of 100 to 200.
        steps.push_back(
            {static_cast<int32_t>(i) + 1, p, q, order.OrderNo, trades[i].Sequence, order.BuySell});
        p = q;
    }
    return steps;
}

std::string Caption(const std::string& product, bool locked)
{
    std::string caption = "Order Chart - " + product;
    if (locked)
        caption += " *";
    return caption;
}

std::string PositionText(const std::string& product, int32_t decimals)
{
    if (!ClientAcc.AccPosList)
        return {};
    char key[kCodeSize] = {};
    std::memcpy(key, product.data(), std::min(product.size(), sizeof key));
    TAccPos position{};
    if (ClientAcc.AccPosList->GetByKey(key, position) != 0)
        return {};
    char side = 'B';
    int64_t qty = 0;
    int64_t amount = 0;
    GetNetPosition(position, &side, &qty, &amount);
    const TProduct* found = FindProduct(key);
    TProduct none{};
    // A product that is not found is replaced by an empty record, so the P/L call below still has
    // something to refer to.
    const TProduct& record = found ? *found : none;
    int32_t market = 0;
    int64_t pl = 0;
    GetPositionPL(record, position.DecInPrice, side, qty, amount, &market, &pl);
    const int64_t signedQty = side == 'S' ? -qty : qty;
    // Integer division drops any fraction of a price unit, and the test keeps a net quantity of 0
    // from dividing by zero.
    const int64_t average = qty != 0 ? amount / qty : 0;
    // The P/L is still scaled by the price decimals: 12345 at 2 decimals becomes 123.45, then is
    // multiplied by the contract size. %g below prints six significant digits.
    const double profit = static_cast<double>(pl) / std::pow(10.0, position.DecInPrice) * record.ContractSize;
    char text[256];
    std::snprintf(text, sizeof text, "%.16s: Net Qty=%" PRId64 ", Net Avg=%s, Mkt=%s, P/L=%g",
                  CodeText(position.ProdCode).c_str(), signedQty,
                  PriceStr(static_cast<int32_t>(average), decimals).c_str(),
                  PriceStr(market, decimals).c_str(), profit);
    return text;
}

std::string DescribeOrder(const TAccOrder& order, int32_t decimals, bool whatIf)
{
    char text[512];
    const std::string product = CodeText(order.ProdCode);
    const std::string price = PriceStr(order.Price, decimals);
    // A what-if order names both sides and has no order number; the time is left off further down
    // as well.
    if (whatIf)
        std::snprintf(text, sizeof text, "What If Order - %s: %s/%s %d @%s", product.c_str(),
                      GetLangText(txt::Buy), GetLangText(txt::Sell), order.Qty, price.c_str());
    else
        std::snprintf(text, sizeof text, "Order - %s: #%d, %s %d @%s", product.c_str(), order.OrderNo,
                      GetLangText(order.BuySell == 'B' ? txt::Buy : txt::Sell), order.Qty, price.c_str());
    std::string description = text + ConditionPart(order);
    if (!whatIf)
        description += Clock(static_cast<time_t>(order.TimeStamp));
    return description;
}

std::string DescribeTrade(const TTradeLogData& trade, int32_t decimals)
{
    const TAccOrder& order = trade.Order;
    char text[512];
    std::snprintf(text, sizeof text, "Trade - %s: #%d, %s %d @%s (Trade#%" PRId64 ")",
                  CodeText(order.ProdCode).c_str(), order.OrderNo,
                  GetLangText(order.BuySell == 'B' ? txt::Buy : txt::Sell), order.Qty,
                  PriceStr(order.Price, decimals).c_str(), trade.TradeNo);
    // The time is the trade's own, not the order's TimeStamp that DescribeOrder uses.
    return text + Clock(trade.Time);
}

} // namespace qm::orderchart

namespace qm::orderchart {

Statistics TickerStatistics(const std::vector<double>& prices, int32_t period)
{
    Statistics out;
    const size_t n = prices.size();
    // Both series are as long as the prices, so index i means the same point in all three, and
    // places without a full window stay NaN.
    out.deviation.assign(n, std::nan(""));
    out.mean.assign(n, std::nan(""));
    if (period <= 0)
        return out;
    const auto window = static_cast<size_t>(period);
    // The first full window ends at index period - 1. With fewer prices than the period the loop
    // never runs.
    for (size_t i = window - 1; i < n; ++i) {
        double sum = 0;
        for (size_t k = i + 1 - window; k <= i; ++k)
            sum += prices[k];
        const double mean = sum / period;
        double squares = 0;
        for (size_t k = i + 1 - window; k <= i; ++k)
            squares += (prices[k] - mean) * (prices[k] - mean);
        out.mean[i] = mean;
        // Divides by the period, not by period - 1, which makes this the population deviation. For
        // 2, 4, 4, 4, 5, 5, 7, 9 the mean is 5, the squares add up to 32, and the root of 32 / 8
        // is 2.
        out.deviation[i] = std::sqrt(squares / period);
    }
    return out;
}

} // namespace qm::orderchart
