// Grid models of the price detail window without Qt: the statistics table,
// the bid/ask levels, the latest trades, the exchange broker queue and the
// linked securities of one product, each as a table of cell texts that the
// window copies into its grids, and the price source line under them.
#pragma once

#include "links/Pricedata.h"

#include <cstdint>
#include <string>
#include <vector>

// Cell texts of one grid, row by row.
class TCellTexts {
  public:
    TCellTexts(int32_t cols, int32_t rows);
    int32_t Cols() const { return cols_; }
    int32_t Rows() const { return rows_; }
    // Cells outside the table read empty and ignore writes.
    const std::string& At(int32_t col, int32_t row) const;
    void Set(int32_t col, int32_t row, std::string text);

  private:
    int32_t cols_;
    int32_t rows_;
    std::vector<std::string> cells_;
};

// The product the grids show: the store's record, or a zeroed one when the
// store does not know the code.
struct TShownProduct {
    TProduct record{};
    bool named = false; // a product was chosen at all
    bool known = false;
};
TShownProduct ShownProduct(const std::string& code);

// --- Statistics table: a title and a value column of 20 rows -----------------
constexpr int32_t kDetailRows = 20;
// The highlighted (bold) row: Nominal.
constexpr int32_t kDetailHighlightRow = 1;
// Titles of column 0 for the product type; the type rows of a stock, bond
// or trust have no title.
TCellTexts DetailTitles(uint8_t productType);
// Values of column 1. An unknown product shows "???" as its state once the
// product list is complete, and nothing else; with no product chosen the
// column is empty.
TCellTexts DetailValues(const TShownProduct& shown, bool productListComplete, int32_t businessDate);

// --- Bid/ask levels: orders, quantity, price per side ------------------------
constexpr int32_t kBidAskCols = 6;
int32_t QuoteGridRows(bool newPriceMode);
// The header keeps the best bid in (2, 0) and the best ask in (3, 0).
TCellTexts BidAskTexts(const TProduct& product, bool newPriceMode);

// --- Latest trades: time, quantity, price ------------------------------------
constexpr int32_t kLastTradeCols = 3;
// Trades the record holds, newest first: the non-zero prices in front.
int32_t LastTradeCount(const TProduct& product);
TCellTexts LastTradeTexts(const TProduct& product, bool newPriceMode);

// --- Broker queue: four columns a side of ten entries -------------------------
constexpr int32_t kQueueCols = 8;
constexpr int32_t kQueueRows = 11;
TCellTexts BrokerQueueTexts(const TProduct& product);
// How a data cell of the queue is drawn.
struct TQueueCellStyle {
    bool bold = false;
    int32_t background = -1; // -1: the grid's own
    char side = 0;           // 'B' or 'S': the text in that side's colour
};
constexpr int32_t kBidMarkerColor = 0xFFDFDF;
constexpr int32_t kAskMarkerColor = 0xDFDFFF;
TQueueCellStyle BrokerQueueCellStyle(int32_t col, const std::string& text);
// The broker name of a broker-number cell, "n/a" without one; "" for a
// marker or an empty cell.
std::string BrokerQueueHint(const std::string& text);

// --- Linked securities: three codes a row, at most 40 rows -------------------
constexpr int32_t kLinkedCols = 3;
constexpr int32_t kLinkedMaxRows = 40;
TCellTexts LinkedCodeTexts(const TProduct& product);
// The codes of every data cell, row by row, for the price lists.
std::vector<std::string> LinkedCodesOf(const TCellTexts& texts);

// --- Price source line --------------------------------------------------------
struct TPriceSourceLine {
    std::string source;  // the source text, the remark and the remaining count
    std::string updated; // "Last Updated:hh:mm:ss   "
    bool snapshotShown = false;
    bool snapshotEnabled = false;
};
TPriceSourceLine PriceSourceLine(const TShownProduct& shown, int32_t remainingSnapshots);

// --- Sizes --------------------------------------------------------------------
enum class TDetailGrid { Detail, BidAsk, Last, OrderQ, Related };
constexpr int32_t kMinGridFont = 8;
constexpr int32_t kMaxGridFont = 22;
constexpr int32_t kDefaultGridFont = 10;
struct TGridNatural {
    int32_t width = 0;
    int32_t height = 0;
};
// The size a grid asks for at its font size.
TGridNatural NaturalGridSize(TDetailGrid grid, int32_t fontSize, int32_t cols, int32_t rows);
int32_t ClampGridFont(int32_t size);
// One zoom step; a step that would leave 8..22 keeps the size.
int32_t ZoomGridFont(int32_t size, int32_t step);
// The six bid/ask columns: w - 15, w, w + 15, w + 15, w, w - 15 of w = width / 6.
std::vector<int32_t> BidAskColumnWidths(int32_t gridWidth);
