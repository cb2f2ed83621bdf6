// The order chart's figures apart from the drawing: the markers of the
// account's orders in one product (a picture code per price level), the
// price range the markers, the ticker and the last price share, the moved
// order a dragged marker makes, the done trades as a position staircase,
// and the chart's caption and texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TAccOrder;
struct TTradeLogData;

namespace qm::orderchart {

constexpr int32_t kDefaultPeriod = 100;
// The ticker series keeps this many points before each new one.
constexpr size_t kMaxTickerPoints = 500;

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};
// The background of the next new window: four colours in turn, shared by all.
Rgb NextBackground();
void ResetBackgroundCounter();

// Marker codes of the pictures.
enum : int32_t {
    kBuy = 10,
    kSell = 11,
    kBullRed = 14,
    kBearBlack = 15,
    kNoEntryRed = 16,
    kNoEntryBlack = 17,
    kStopBuy = 20,
    kStopSell = 21,
    kTimeBuy = 22,
    kTimeSell = 23,
    kStopUp = 24,
    kStopDown = 25,
    kWhatIfBuy = 30,
    kWhatIfSell = 31,
    kWhatIfPlain = 32,
    kWhatIfTime = 33,
    kWhatIfStopUp = 36,
    kWhatIfStopDown = 37,
    kWhatIfNoEntry = 39,
    kWhatIfBull = 40,
    kWhatIfBear = 41,
};

struct Marker {
    int32_t price; // scaled, the order's own decimals
    int32_t code;
};
// The order's markers, the first case that fits deciding; none for a
// condition the chart does not draw.
std::vector<Marker> OrderMarkers(const TAccOrder& order, bool whatIf);

// The shared range of the two price axes: the markers, the ticker and the
// last price L (0: none), widened by a thousandth each way.
struct PriceBounds {
    double markerLow = 0, markerHigh = 0; // 0 and 0 without markers
    bool hasTicker = false;
    double tickerLow = 0, tickerHigh = 0;
    double last = 0;
};
std::pair<double, double> PriceRange(const PriceBounds& bounds);

// The copy of `order` a marker of `code` dragged to `price` stands for;
// false for a code that moves nothing.
bool MoveByMarker(TAccOrder& order, int32_t code, int32_t price);

// One done trade of the product: a bar from the position before to the one
// after, at x = its list index + 1.
struct TradeStep {
    int32_t x;
    int32_t before;
    int32_t after;
    int32_t orderNo;
    int32_t key; // the trade record's sequence
    char side;
};
// The position carried from the previous day, signed.
int32_t StartingPosition(const std::string& product);
std::vector<TradeStep> TradeSteps(const std::string& product, int32_t start,
                                  const std::vector<TTradeLogData>& trades);

std::string Caption(const std::string& product, bool locked);
// "<code>: Net Qty=..., Net Avg=..., Mkt=..., P/L=..."; "" without a position.
std::string PositionText(const std::string& product, int32_t decimals);
// The bottom axis title for the order under the cursor.
std::string DescribeOrder(const TAccOrder& order, int32_t decimals, bool whatIf);
std::string DescribeTrade(const TTradeLogData& trade, int32_t decimals);

} // namespace qm::orderchart

namespace qm::orderchart {

// The standard deviation and the mean of the last `period` prices at each
// price; NaN until a whole period is there. Bollinger bands are the mean
// plus and minus two deviations.
struct Statistics {
    std::vector<double> deviation;
    std::vector<double> mean;
};
Statistics TickerStatistics(const std::vector<double>& prices, int32_t period);

} // namespace qm::orderchart
