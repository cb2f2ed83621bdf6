// The long price depth grid without Qt: fourteen columns around the bid and
// ask prices, one row per order (view mode 0) or per price level with three
// quantity bands, running averages and accumulated quantities (modes 1-3),
// and the products the window offers.
#pragma once

#include "links/Longpricedata.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int32_t kLongPriceCols = 14;
constexpr int32_t kLongBidPriceCol = 6;
constexpr int32_t kLongAskPriceCol = 7;
constexpr int32_t kLongBidQtyCol = 5;
constexpr int32_t kLongAskQtyCol = 8;
constexpr int32_t kLongBidAccuCol = 0;
constexpr int32_t kLongAskAccuCol = 13;
// Background of a band by its rank: grey, silver, white.
constexpr std::array<int32_t, 3> kLongBandColors{0x7F7F7F, 0xC0C0C0, 0xFFFFFF};

// The header row for the band limits T1 and T2.
std::array<std::string, kLongPriceCols> LongPriceHeaders(int32_t limit1, int32_t limit2);
// The columns a view mode shows; none for a mode outside 0..3.
std::optional<std::array<bool, kLongPriceCols>> LongPriceVisibleColumns(int32_t mode);
// 0 for an empty band, 2 for the largest, 0 below both others, else 1.
int32_t BandRank(int32_t quantity, int32_t other1, int32_t other2);
// "%2d(%2d)", with "%2d" of the flagged quantity appended when there is one; "" for 0.
std::string FormatBand(int32_t quantity, int32_t orders, int32_t flagged);

struct TLongPriceCell {
    std::string text;
    char side = 0;         // 'B' or 'S': the cell takes that side's colour
    int32_t bandRank = -1; // a band cell's rank, -1 otherwise
};
// The data rows of a book: at least one (empty) row, at most maxDepth.
struct TLongPriceRows {
    int32_t rows = 0;
    std::vector<TLongPriceCell> cells; // rows x 14
    std::vector<int32_t> bidPrice, askPrice;
    std::vector<int64_t> bidAccu, askAccu; // 0 in the order view
    const TLongPriceCell& At(int32_t col, int32_t row) const
    {
        return cells[size_t(row * kLongPriceCols + col)];
    }
};
TLongPriceRows LongPriceRows(const TOrderbookView& view, int32_t mode, int32_t maxDepth);

// The running average (truncated) and the accumulated quantity of a side
// through `level`, as the Basic view's hint shows them.
struct TLongAverage {
    int32_t average = 0;
    int64_t accumulated = 0;
};
TLongAverage AverageThrough(const TOrderbookView& view, char side, int32_t level);

// What a click on data row `row` (0-based) and real column `col` hands over.
struct TLongPriceClick {
    char side = 0;
    int32_t price = 0;
    int32_t quantity = 0;
};
std::optional<TLongPriceClick> LongPriceClick(const TLongPriceRows& rows, int32_t col, int32_t row);

// The first ten books of the store whose code begins with a known trade class.
std::vector<std::string> LongPriceProducts();
// The product to show for `code`: the first listed product for an empty code,
// the code itself when listed, else the listed product sharing the longest
// leading part with it; none shared: the code stays with index -1.
struct TLongPriceChoice {
    std::string code;
    int32_t index = -1;
};
TLongPriceChoice ChooseLongPriceProduct(const std::string& code, const std::vector<std::string>& products);
