// The option stress test's model: what the current account's futures and
// option positions on one underlying gain or lose at 200 underlying prices
// around a start price. The window (charts/ui/Stresstestform) reads its
// inputs, shows the grid and draws the total as a chart.
//
// Scenario prices are computed in double, so a product without decimals
// still gets 200 distinct prices and a large price cannot overflow. An
// option at or past its expiry, or at an underlying price of 0, is valued
// at its intrinsic value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TOptionData;

constexpr int32_t kStressScenarios = 200;

struct TStressInputs {
    std::string instrument;
    double startPrice = 0;
    int32_t minusPercent = 20;
    int32_t plusPercent = 20;
    double volatility = 0.25;
    int32_t daysLater = 0;
    int32_t offsetHours = 0;
    int32_t offsetMinutes = 0;
};

// Empty when the inputs pass; else the warning to show, checked in order.
std::string StressInputError(const TStressInputs& inputs);

// The instrument codes of the current account's positions in list order; a
// code equal to the one just before is left out.
std::vector<std::string> StressUnderlyings();

// The start price of an instrument from the first position on it: the
// default order price of the product (of the underlying for an option).
// False for a securities product or when nothing is found; `price` is 0
// when the price lookup fails. `decimals` are the position product's.
bool StressStartPrice(const std::string& instrument, double& price, int32_t& decimals);

std::vector<double> StressPrices(double start, int32_t minusPercent, int32_t plusPercent);
// Years of 365 days from now, the valuation date moved `daysLater` days
// forward and the expiry time moved within its day by the offsets.
double YearsToExpiry(int64_t expiry, int64_t now, int32_t daysLater, int32_t offsetHours,
                     int32_t offsetMinutes);
double StressOptionValue(const TOptionData& option, double underlying, double volatility, double years);

struct TPositionPnL {
    double pnl;
    int64_t signedQty;
    double averagePrice;
};
// `amount` is the net amount of the position, prices scaled by 10^decimals.
TPositionPnL PositionPnL(char side, int64_t qty, int64_t amount, int32_t decimals, double contractSize,
                         double price);

// One grid column: the header and one cell per scenario; both empty for a
// position that takes a column number but cannot be valued (a securities
// product, an option without its option record).
struct TStressColumn {
    std::string header;
    std::vector<std::string> cells;
};

struct TStressResult {
    std::vector<double> prices;
    std::vector<std::string> priceTexts;
    std::vector<TStressColumn> positions;
    // The profit or loss of every scenario, summed over the valued positions.
    std::vector<int64_t> total;
    // At least one position of the instrument with a quantity.
    bool matched = false;
};

// Values the current account's positions on `inputs.instrument` at `now`.
TStressResult ComputeStress(const TStressInputs& inputs, int64_t now);

// A real as the grid and the labels show it.
std::string StressPriceText(double value);
