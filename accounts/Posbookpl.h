// The position book's scenario values: the current account's positions on
// one underlying valued at other underlying prices and later dates, in the
// account's base currency. Options are repriced with the option formula at
// the scenario's price, volatility and time to expiry; other positions keep
// their P/L at the product's current price. The P/L table lays the values
// out as prices by dates; the P/L chart as a surface of days ahead by price
// offsets.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// The table: 41 prices 50 scaled units apart around the last price, and the
// dates from today to the underlying's expiry (at most 30 days ahead).
struct TBookPLRanges {
    int32_t firstPrice = 0;
    int32_t priceStep = 50;
    int32_t priceCount = 0;
    time_t firstDate = 0;
    int32_t dateStep = 86400;
    int32_t dateCount = 0;
};
// False when the underlying is not in the product store.
bool BookPLRanges(const char* underlying, time_t now, TBookPLRanges* ranges);

// The book at an absolute scaled underlying price and a date. False when a
// position of the account has no product, or a value or currency rate is
// missing: the cell cannot be told and shows "???" instead of a false 0.
bool BookTablePL(const char* underlying, int32_t price, time_t date, double* value);
// "%.2f" of the value, or "???".
std::string BookTableCellText(const char* underlying, int32_t price, time_t date);

// The chart's surface: 21 days (0 to 20 ahead) by 41 price offsets (-20 to
// +20 steps of 50 scaled units), points numbered from 1 as the chart does.
constexpr int32_t kBookChartDays = 21;
constexpr int32_t kBookChartPrices = 41;
constexpr int32_t kBookChartPriceStep = 50;
// Point (x, z): time shift (x - 1) days, price offset (z - 21) steps. A
// missing product, value or rate makes the point 0.
double BookChartValue(const char* underlying, int32_t x, int32_t z, time_t now);
