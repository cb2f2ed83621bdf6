// The price depth ladder of one product: how many levels it shows, what each
// cell of the horizontal or vertical layout holds, which level a click picks
// and the sizes of its cells. The window's grid model reads it; no Qt here.
//
// Horizontal: one fixed column of row labels, a header row, a price row and a
// quantity row; the best bid stands just left of a thin separator column and
// the best ask just right of it. Vertical: a header row, then one row per
// level with bid quantity, bid price, ask price and ask quantity.
#pragma once

#include "core/Langtext.h"
#include "links/Pricedata.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int32_t kMinDepthLevels = 5;
constexpr int32_t kDefaultDepthLevels = 5;

// Prices and quantities of up to 20 levels per side, best first.
struct TDepthBook {
    int32_t bidPrice[kDepthLevels] = {};
    int32_t askPrice[kDepthLevels] = {};
    int32_t bidQty[kDepthLevels] = {};
    int32_t askQty[kDepthLevels] = {};
};
TDepthBook DepthBookOf(const TProduct& product);

// 10 when level 6 has a bid and an ask price, else 20 when level 11 has
// both, else 5.
int32_t AutoLevelCount(const TDepthBook& book);
// The level count after a refresh: unchanged while the product announces no
// levels, else the setting (0: automatic) held to 5..20.
int32_t NextLevelCount(int32_t current, int32_t productLevels, int32_t setting, const TDepthBook& book);

struct TDepthLayout {
    bool vertical = false;
    int32_t levels = kDefaultDepthLevels;

    int32_t ColCount() const { return vertical ? 4 : 2 * levels + 2; }
    int32_t RowCount() const { return vertical ? levels + 1 : 3; }
    int32_t FixedCols() const { return vertical ? 0 : 1; }
    int32_t SeparatorCol() const { return levels + 1; }
    static constexpr int32_t kPriceRow = 1;
    static constexpr int32_t kQtyRow = 2;
};

// What a cell shows: a header text id (or a literal "B3"/"A3" header), or a
// level's price or quantity.
struct TDepthCell {
    enum Kind { Empty, Label, Header, Price, Quantity } kind = Empty;
    TextId textId = txt::NoText; // Label: its text
    std::string header;          // Header: the literal text
    char side = 0;               // 'B' or 'S' for level cells
    int32_t level = -1;          // 0-based, 0 the best
};
TDepthCell DepthCellAt(const TDepthLayout& layout, int32_t col, int32_t row);

// The text of a price or quantity cell; "" when values are not shown, the
// level is empty or the cell is of another kind.
struct TDepthValues {
    TDepthBook book;
    bool enabled = false; // the product's trade class is enabled
    int32_t decimals = 0;
    int32_t tick = 1;
    double divisor = 1; // the trade class's quantity multiplier
};
std::string DepthCellText(const TDepthCell& cell, const TDepthValues& values);

// The level a click on a data cell picks: its side, price, and for a
// quantity cell the sum of that side's quantities from the best level
// through the clicked one (0 for a price cell).
struct TDepthPick {
    char side = 0;
    int32_t price = 0;
    int32_t quantity = 0;
};
std::optional<TDepthPick> PickDepthLevel(const TDepthLayout& layout, const TDepthBook& book, int32_t col,
                                         int32_t row);

// The quantity of the market order a click in enter-order mode opens: 0
// becomes maxSnapQty lots; more than maxQty lots (when maxQty is not 0) is
// cut to maxQty lots.
int32_t EnterOrderQuantity(int32_t quantity, int32_t lotSize, int32_t maxSnapQty, int32_t maxQty);

// Column widths, row heights and the font pixel height that fill a grid of
// the given size.
struct TDepthCellSizes {
    std::vector<int32_t> colWidths;
    std::vector<int32_t> rowHeights;
    int32_t fontHeight = 0;
};
TDepthCellSizes FitDepthCells(const TDepthLayout& layout, int32_t width, int32_t height);

// The grid's size after the layout switches to (or from) vertical, from the
// width of column 1 and the height of row 1.
struct TGridSize {
    int32_t width = 0;
    int32_t height = 0;
};
TGridSize SwitchedGridSize(TGridSize size, bool toVertical, int32_t levels, int32_t colWidth,
                           int32_t rowHeight);
