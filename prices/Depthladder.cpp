/*
 * Computes everything the depth ladder shows, as functions without shared state. DepthBookOf
 * copies a product's levels and NextLevelCount settles how many are shown. DepthCellAt alone maps
 * a grid position to a side and level; DepthCellText turns such a cell into text and
 * PickDepthLevel turns a click into a price and quantity, so display and clicks agree. The size
 * functions rest on the same column and row counts.
 */
#include "prices/Depthladder.h"

#include "core/Textids.h"
#include "links/Pricetext.h"

#include <algorithm>
#include <limits>

TDepthBook DepthBookOf(const TProduct& product)
{
    TDepthBook book;
    CopyDepth(product, book.bidPrice, book.askPrice, book.bidQty, book.askQty, kDepthLevels);
    return book;
}

namespace {

// A zero price marks an empty side. The level is 0-based, so 5 asks about the sixth level.
bool BothSidesPriced(const TDepthBook& book, int32_t level)
{
    return book.bidPrice[level] != 0 && book.askPrice[level] != 0;
}

} // namespace

int32_t AutoLevelCount(const TDepthBook& book)
{
    if (BothSidesPriced(book, 5))
        return 10;
    if (BothSidesPriced(book, 10))
        return 20;
    return kMinDepthLevels;
}

int32_t NextLevelCount(int32_t current, int32_t productLevels, int32_t setting, const TDepthBook& book)
{
    if (productLevels == 0)
        return current;
    const int32_t wanted = setting != 0 ? setting : AutoLevelCount(book);
    // A setting outside the range is pulled in: 3 becomes 5, and 50 becomes 20.
    return std::clamp(wanted, kMinDepthLevels, kDepthLevels);
}

TDepthCell DepthCellAt(const TDepthLayout& layout, int32_t col, int32_t row)
{
    TDepthCell cell;
    const int32_t n = layout.levels;
    // Outside the grid the cell stays Empty with level -1, which both the text and the pick
    // reject.
    if (col < 0 || row < 0 || col >= layout.ColCount() || row >= layout.RowCount())
        return cell;
    if (layout.vertical) {
        static constexpr TextId kHeaders[4] = {txt::BQty, txt::Bid, txt::Ask, txt::AQty};
        if (row == 0) {
            cell.kind = TDepthCell::Label;
            cell.textId = kHeaders[col];
            return cell;
        }
        cell.kind = col == 0 || col == 3 ? TDepthCell::Quantity : TDepthCell::Price;
        cell.side = col < 2 ? 'B' : 'S';
        cell.level = row - 1;
        return cell;
    }
    // Must come before the side is worked out: this column would otherwise count as ask level -1.
    if (col == layout.SeparatorCol())
        return cell;
    if (col == 0) {
        if (row > 0) {
            cell.kind = TDepthCell::Label;
            cell.textId = row == TDepthLayout::kPriceRow ? txt::Prc : txt::Qty;
        }
        return cell;
    }
    cell.side = col <= n ? 'B' : 'S';
    // Bids run outwards to the left, asks to the right. With 5 levels, column 5 is bid level 0 and
    // column 1 bid level 4; column 6 separates; column 7 is ask level 0 and column 11 ask level 4.
    cell.level = col <= n ? n - col : col - (n + 2);
    if (row == 0) {
        cell.kind = TDepthCell::Header;
        cell.header = (cell.side == 'B' ? "B" : "A") + std::to_string(cell.level + 1);
        return cell;
    }
    cell.kind = row == TDepthLayout::kPriceRow ? TDepthCell::Price : TDepthCell::Quantity;
    return cell;
}

std::string DepthCellText(const TDepthCell& cell, const TDepthValues& values)
{
    if (!values.enabled || cell.level < 0 || cell.level >= kDepthLevels)
        return {};
    const bool bid = cell.side == 'B';
    const int32_t price = bid ? values.book.bidPrice[cell.level] : values.book.askPrice[cell.level];
    const int32_t qty = bid ? values.book.bidQty[cell.level] : values.book.askQty[cell.level];
    // A zero price is still formatted when the level has a quantity; the cell is blank only when
    // both are zero.
    if (cell.kind == TDepthCell::Price && (price != 0 || qty != 0))
        return FormatPriceOrAOTick(price, values.decimals, values.tick);
    if (cell.kind == TDepthCell::Quantity && qty != 0)
        return FormatTurnover(qty, values.divisor);
    return {};
}

std::optional<TDepthPick> PickDepthLevel(const TDepthLayout& layout, const TDepthBook& book, int32_t col,
                                         int32_t row)
{
    if (row < 1 || col < layout.FixedCols())
        return std::nullopt;
    const TDepthCell cell = DepthCellAt(layout, col, row);
    if (cell.kind != TDepthCell::Price && cell.kind != TDepthCell::Quantity)
        return std::nullopt;
    // The layout's count is a plain field, so the book's array size bounds the level too.
    if (cell.level < 0 || cell.level >= std::min(layout.levels, kDepthLevels))
        return std::nullopt;
    const bool bid = cell.side == 'B';
    TDepthPick pick{cell.side, bid ? book.bidPrice[cell.level] : book.askPrice[cell.level], 0};
    if (cell.kind == TDepthCell::Quantity) {
        // Summed wide: twenty full levels overflow 32 bits.
        int64_t sum = 0;
        // With quantities 3, 4 and 5 from the best level on, a click on the third gives 12.
        for (int32_t i = 0; i <= cell.level; ++i)
            sum += bid ? book.bidQty[i] : book.askQty[i];
        pick.quantity = static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
    }
    return pick;
}

int32_t EnterOrderQuantity(int32_t quantity, int32_t lotSize, int32_t maxSnapQty, int32_t maxQty)
{
    const int64_t lot = std::max(lotSize, 1);
    // The limits are in lots, the quantity in units. With quantity 0, lot size 100 and maxSnapQty
    // 5 this gives 500, and a maxQty of 3 then cuts it to 300.
    int64_t result = quantity != 0 ? quantity : int64_t{maxSnapQty} * lot;
    if (maxQty != 0)
        result = std::min(result, int64_t{maxQty} * lot);
    return static_cast<int32_t>(std::clamp<int64_t>(result, 0, std::numeric_limits<int32_t>::max()));
}

TDepthCellSizes FitDepthCells(const TDepthLayout& layout, int32_t width, int32_t height)
{
    const int32_t cols = layout.ColCount();
    const int32_t rows = layout.RowCount();
    TDepthCellSizes sizes;
    if (layout.vertical) {
        const int32_t b = std::max(width / cols, 0);
        sizes.colWidths.assign(static_cast<size_t>(cols), b);
        // The first column takes the rounding remainder, so the widths add up to width - 4: 204
        // gives 47 and three times 51.
        sizes.colWidths[0] = width - b * (cols - 1) - 4;
    } else {
        const int32_t b = std::max((width - 2) / (cols - 1), 0);
        sizes.colWidths.assign(static_cast<size_t>(cols), b);
        // Also leaves 4 over, counting the separator's 2: with 5 levels, 242 gives 26, ten times
        // 21, and 2.
        sizes.colWidths[0] = width - b * (cols - 2) - 6;
        sizes.colWidths[static_cast<size_t>(layout.SeparatorCol())] = 2;
    }
    const int32_t d = std::max(height / rows, 0);
    sizes.rowHeights.assign(static_cast<size_t>(rows), d);
    sizes.rowHeights[0] = height - d * (rows - 1) - 4;
    sizes.fontHeight = d - 5;
    return sizes;
}

TGridSize SwitchedGridSize(TGridSize size, bool toVertical, int32_t levels, int32_t colWidth,
                           int32_t rowHeight)
{
    // Horizontal has 2 * levels + 1 full columns and the 2-wide separator against 4 columns, and 3
    // rows against levels + 1. With 5 levels and cells of 40 by 20, going vertical takes 282 off
    // the width and adds 60 to the height.
    const int32_t dw = colWidth * (2 * levels - 3) + 2;
    const int32_t dh = rowHeight * (levels - 2);
    if (toVertical)
        return {size.width - dw, size.height + dh};
    return {size.width + dw, size.height - dh};
}
