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
#include <vector>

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

// The P/L table's texts: row 0 the dates ("month/day"), column 0 the prices,
// the cells the book's value there ("%.2f", or "???").
class TBookPLTbl {
  public:
    TBookPLTbl();
    // Lays out the underlying's ranges and fills every cell. An underlying
    // that is not in the product store leaves an empty table rather than
    // another underlying's figures under its name; false then.
    bool SetUnderlying(const char* underlying, time_t now);
    // Grid rows and columns, the header row and column included; at least
    // one (empty) data row.
    int32_t RowCount() const { return static_cast<int32_t>(cells_.size()); }
    int32_t ColCount() const { return static_cast<int32_t>(cells_.front().size()); }
    bool HasPrices() const { return ranges_.priceCount > 0; }
    const std::string& Cell(int32_t col, int32_t row) const;
    const std::string& Underlying() const { return underlying_; }
    const TBookPLRanges& Ranges() const { return ranges_; }

  private:
    void Clear();

    std::string underlying_;
    TBookPLRanges ranges_;
    std::vector<std::vector<std::string>> cells_;
};

// The chart's values, day by day (x) and price offset by price offset (z),
// with their lowest and highest value.
struct TBookPLSurface {
    std::vector<double> values; // kBookChartDays x kBookChartPrices, by x then z
    double low = 0;
    double high = 0;
    // Point (x, z), both from 1 as BookChartValue numbers them.
    double At(int32_t x, int32_t z) const { return values[size_t((x - 1) * kBookChartPrices + (z - 1))]; }
};
TBookPLSurface BookChartSurface(const char* underlying, time_t now);

// The heat map's colour (0x00BBGGRR) of a value on a scale that reaches
// `extent` either side of 0: white at 0, deepening to red for losses and to
// green for gains; values past the extent take the end colours. An extent
// that is not positive gives white.
uint32_t BookHeatColor(double value, double extent);
