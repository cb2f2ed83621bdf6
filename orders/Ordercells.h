// What the order list shows: its sixteen columns with their captions, the
// text of each cell for a sent order (a pending one has no order number yet),
// the status and side colours, the row hint of a split order, and the price
// a quick change by ticks moves to. Nothing here touches a grid.
#pragma once

#include "core/Desktopprop.h"
#include "links/Updateacc.h"

#include <array>
#include <cstdint>
#include <string>

constexpr int32_t kOrderColumnCount = 16;

enum TOrderColumn : int32_t {
    kColOrderNo = 0,
    kColProduct = 1,
    kColName = 2,
    kColBuyQty = 3,
    kColSellQty = 4,
    kColPrice = 5,
    kColValid = 6,
    kColCond = 7,
    kColStatus = 8,
    kColTraded = 9,
    kColRef = 10,
    kColTimeStamp = 11,
    kColExtOrderNo = 12,
    kColInitiator = 13,
    kColChange = 14,
    kColTPlus1 = 15,
};

// The visible column ids in display order.
struct TOrderColumns {
    std::array<int32_t, kOrderColumnCount> ids{};
    int32_t count = 0;
    int32_t lockCount = 1;
};
TOrderColumns DefaultOrderColumns();

// The caption of a column in the current language; the single-window set in
// single-window mode. Empty for ids outside 0..15.
std::string OrderColumnCaption(int32_t id, bool singleWindow);

// Who looks at the account: 0 its own user; 1 shows the second reference
// before the order number; other values hide the number.
struct TOrderListState {
    int32_t accountAccessFlag = 0;
    bool quickPriceChangeAllowed = false;
    bool colorMark = true; // status and side colours
};
extern TOrderListState OrderListState;

// The text of one cell. Pending records (order number 0) read "New" and "***".
std::string OrderCellText(int32_t id, const TAccOrder& order);

// The order number a cell of the order-number column reads: its leading
// digits, 0 for "New" or an empty cell.
int32_t OrderNoOfCell(const std::string& text);

// Whether a cell text sorts before another in a column when its header is
// clicked: the two outstanding-quantity columns as amounts (thousands
// separators, a negative in brackets), the others as numbers where the text
// is one and as text otherwise. Every number sorts before every text, so a
// column mixing both (a pending "New" among order numbers) still has one
// consistent order.
bool OrderCellLess(int32_t id, const std::string& a, const std::string& b);

struct TOrderCellStyle {
    bool colored = false; // false: the grid's own colours
    TColor fontColor = 0;
    bool bold = false;
};
// The colours of one cell of an order's row by its status and side (bid and
// ask colours of the desktop).
TOrderCellStyle OrderCellStyle(int32_t id, const TAccOrder& order);

// "Group ..." with the live orders' and the done trades' averages of a split
// order; empty for other orders or when neither part has a quantity.
std::string SplitOrderHint(const TAccOrder& order);

// The price a quick change by `step` moves to: the next multiple of the step
// above (up) or below (down) the price; a result of 0 or less becomes one
// step, except for spread products.
int32_t QuickChangedPrice(int32_t price, int32_t step, bool up, bool spread);

// Product type of spread products.
constexpr uint8_t kProductTypeSpread = 3;
