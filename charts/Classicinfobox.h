// The classic chart's info panel without Qt: five levels of the book on
// each side with the user's own orders at those prices, the product's day
// figures and the product's last ten trades, as a 29 x 4 table of cell
// texts; its text colours, and what a click on a cell asks for (an order
// entry filled from the book, or the change dialog of the user's orders at
// a price).
#pragma once

#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "prices/Detailgrids.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

constexpr int32_t kInfoBoxCols = 4;
constexpr int32_t kInfoBoxRows = 29;
// Own orders above the fifth ask, between the best prices, below the fifth bid.
constexpr int32_t kInfoRowAbove = 0;
constexpr int32_t kInfoRowBetween = 6;
constexpr int32_t kInfoRowBelow = 12;
// Row 18 is one merged cell between the figures and the trades.
constexpr int32_t kInfoRowGap = 18;
constexpr int32_t kInfoFirstTradeRow = 19;
constexpr int32_t kInfoTradeRows = 10;

// The fixed captions of column 0 (levels and figures) and column 2.
void SetInfoBoxCaptions(TCellTexts& cells);
// The book's levels and the day figures of the product (rows 1 to 17).
void SetInfoBoxBook(TCellTexts& cells, const TProduct& product);
// The user's orders of the product at the shown prices: column 3 of the
// level rows sums the quantities at that price; rows 0, 6 and 12 show the
// last order in list order above, between or below the shown levels.
void SetInfoBoxOwnOrders(TCellTexts& cells, const TProduct& product, const std::vector<TAccOrder>& orders);

// The last ten trades of the product, oldest on top.
class TInfoBoxTrades {
  public:
    // False for a trade of time 00:00:00, which is not shown.
    bool Add(const TTickerData& trade, double multiplier);
    void Clear() { rows_.clear(); }
    int32_t Count() const { return static_cast<int32_t>(rows_.size()); }
    // Time, price, quantity and ticker type of the trade in grid row 19 + i.
    void Write(TCellTexts& cells) const;

  private:
    std::deque<std::array<std::string, kInfoBoxCols>> rows_;
};

// Colours are 0x00BBGGRR values.
constexpr int32_t kInfoWhite = 0xFFFFFF;
constexpr int32_t kInfoBlack = 0;
constexpr int32_t kInfoRed = 0x0000FF;
constexpr int32_t kInfoGreen = 0x008000;
constexpr int32_t kInfoYellow = 0x00FFFF;
constexpr int32_t kInfoBlue = 0xFF0000;
// The text colour of a cell on a black (`dark`) or a light background.
int32_t InfoBoxCellColour(const TCellTexts& cells, const TProduct& product, int32_t col, int32_t row,
                          bool dark);

// What a click on a cell asks for.
struct TInfoBoxAction {
    enum Kind { None, OrderEntry, ChangeOrders } kind = None;
    char side = 0;           // an order entry's side
    int32_t price = 0;       // the entry's price, or the price of the orders to change
    int32_t secondPrice = 0; // the best ask for kind 'M'
    int32_t quantity = 0;
    char changeKind = 0; // 'N' at the price, 'H' above, 'M' between, 'L' below
};
TInfoBoxAction InfoBoxActionAt(const TProduct& product, int32_t col, int32_t row);
// The indexes of the orders whose change dialog opens, in the order the
// dialogs open: the list is walked from the last order to the first; 'N'
// takes every order at the price, the others the first match only.
std::vector<size_t> OrdersToChange(const std::vector<TAccOrder>& orders, const std::string& code,
                                   const TInfoBoxAction& action);
