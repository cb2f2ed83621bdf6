// Grid models of the chart windows' quote panel without Qt: the combined
// price table, the ask and bid depth tables, the trade ticker and the broker
// queue of the chart's product, each as cell texts and cell colours that
// the window copies into its grids, and the reading of a clicked cell into
// the price, side and quantity handed to the order entries.
#pragma once

#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "prices/Detailgrids.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

// The levels a quote panel shows of a product: 0 without depth; 20 when the
// eleventh level holds a price on both sides, else 10 when the sixth does,
// else 5. (The deeper test comes first, or a full book of 20 levels could
// never show more than 10.)
int32_t ChartDepthLevels(const TProduct& product);
// The decimals prices of the product are written with.
int32_t ChartPriceDecimals(const TProduct& product);
// A quantity of a level: empty without a price; else in the product's
// trade-class unit.
std::string ChartLevelQty(const TProduct& product, int32_t price, int32_t quantity);
std::string ChartPrice(const TProduct& product, int32_t price);

// What the price tables show of a product: the store's record, zeroed when
// its subscription was refused; `show` is false when the trade class is not
// enabled (the cells then keep their texts).
struct TChartQuote {
    TProduct record{};
    bool known = false;
    bool show = false;
    int32_t levels = 0;
};
TChartQuote ChartQuoteOf(const TShownProduct& shown);

// --- The combined table: bid quantity, bid, ask, ask quantity ----------------
constexpr int32_t kChartPriceCols = 4;
// Row 0 is the header; one row per level below it.
TCellTexts ChartPriceRows(const TChartQuote& quote);
// Grid heights of the combined table: five levels, and more.
constexpr int32_t kChartPriceHeight5 = 127;
constexpr int32_t kChartPriceHeightMore = 231;

// --- The ask and bid depth tables ----------------------------------------------
enum class TDepthSide { Ask, Bid };
// Level name, price, high/low/open/close marks, quantity, orders, the
// quantity of the levels from the best to this one.
constexpr int32_t kChartDepthCols = 6;
// `viewDepthLevel` 0 (Auto), 5 or 10; with `allLevels` the product's own
// count stands. The ask table shows the deepest level on top.
int32_t ChartDepthRowsShown(const TChartQuote& quote, int32_t viewDepthLevel, bool allLevels);
TCellTexts ChartDepthRows(const TChartQuote& quote, TDepthSide side, int32_t rows);
// Level names, top row first: five for a kind of 0 or 5, else ten.
TCellTexts ChartDepthNames(TDepthSide side, int32_t kind);
constexpr int32_t kChartDepthHeight5 = 106;
constexpr int32_t kChartDepthHeightMore = 210;

// --- Colours: colour values, red in the low byte ---------------------------------
constexpr int32_t QuoteRgb(int32_t r, int32_t g, int32_t b)
{
    return r | g << 8 | b << 16;
}
constexpr int32_t kQuoteLime = QuoteRgb(0, 255, 0);
constexpr int32_t kQuoteGreen = QuoteRgb(0, 128, 0);
constexpr int32_t kQuoteRed = QuoteRgb(255, 0, 0);
constexpr int32_t kQuoteWhite = QuoteRgb(255, 255, 255);
constexpr int32_t kQuoteBlack = QuoteRgb(0, 0, 0);
constexpr int32_t kQuoteYellow = QuoteRgb(255, 255, 0);
constexpr int32_t kQuoteOrange = QuoteRgb(255, 128, 0);
struct TQuoteCellColour {
    int32_t text = kQuoteBlack;
    bool bold = false;
    int32_t background = -1; // -1: the grid's own
};
// The dark scheme is a black grid.
TQuoteCellColour ChartPriceCellColour(int32_t col, int32_t row, bool dark);
TQuoteCellColour ChartDepthCellColour(TDepthSide side, int32_t col, bool dark);

// --- Clicks ---------------------------------------------------------------------
// What a click hands to the order entries: nothing when `valid` is false.
struct TQuoteHandOver {
    bool valid = false;
    int32_t price = 0;
    int32_t quantity = 0;
    char side = 0;
};
// The integer a quantity text starts with (after its leading blanks); an
// abbreviated quantity gives its leading digits.
int32_t LeadingQuantity(const std::string& text);
TQuoteHandOver ChartPriceClick(const TCellTexts& rows, int32_t col, int32_t row, int32_t decimals);
TQuoteHandOver ChartDepthClick(const TCellTexts& rows, TDepthSide side, int32_t col, int32_t row,
                               int32_t decimals);

// --- The trade ticker: the last 100 trades of the product, oldest on top ------
constexpr int32_t kChartTickerRows = 100;
constexpr int32_t kChartTickerCols = 4;
class TChartTickerModel {
  public:
    void Add(const TTickerData& trade) { trades_.push_back(trade); }
    void Clear();
    // What a refresh did to the grid: its rows, the rows it dropped at the
    // top, and the row to make current (-1: leave it).
    struct TRefresh {
        bool changed = false;
        int32_t rows = 0;
        int32_t droppedOnTop = 0;
        int32_t currentRow = -1;
    };
    // `visibleRows`: rows of the grid's height (0 when it holds none).
    TRefresh Refresh(int32_t visibleRows);
    int32_t Count() const { return static_cast<int32_t>(trades_.size()); }
    const TTickerData* At(int32_t row) const;

  private:
    std::deque<TTickerData> trades_;
    int32_t shown_ = 0;
};
// Time (" * " before a company trade), price and side, quantity, type.
std::string ChartTickerCell(const TTickerData& trade, int32_t col);
// A large count in the Chinese bands: million ("M"), ten million ("KM"),
// hundred million ("B"); empty for 0.
std::string FormatBigQty(int64_t value);
// The text colour of a trade: by its side; the font colour without one.
int32_t ChartTickerTextColour(char side, bool dark);

// --- The broker queue ---------------------------------------------------------------
constexpr int32_t kOrderQCols = 4;
constexpr int32_t kOrderQFirstRow = 2;
constexpr int32_t kOrderQPerColumn = 20;
// The grid's rows for the panel's queue rows: never fewer than the rows the
// queue writes (header, best prices and 20), so no written row falls off.
int32_t OrderQGridRows(int32_t queueRows);
// Header cells are left to the captions; rows 1 to 21 from the record.
using TBrokerNames = std::function<std::string(int32_t broker)>;
TCellTexts OrderQRows(const TShownProduct& shown, const TBrokerNames& names);
// A marker cell holds a price: only digits and ".", with a ".".
bool IsOrderQMarker(const std::string& text);
TQuoteCellColour OrderQCellColour(int32_t col, int32_t row, const std::string& text, bool dark);
// A double click on a marker below the best-price row hands its price over
// as a buy.
TQuoteHandOver OrderQDoubleClick(const std::string& text, int32_t row, int32_t decimals);

// --- The quote panel's labels and price box ----------------------------------------
// The appoint bar's two values over the first `levels` levels: the bid share
// " BS%" and the bid surplus "B-S".
struct TAppointTexts {
    std::string ratio;
    std::string surplus;
};
TAppointTexts ChartAppointTexts(const TProduct& product, int32_t levels);
// The nominal (the nominal price, else the last price) against the
// previous close.
struct TQuoteChange {
    int32_t change = 0;
    double ratio = 0;
    std::string text; // "+change +ratio", or without the signs
};
TQuoteChange ChartQuoteChange(const TProduct& product);
// The nominal label: for a security with `securityFigures` the nominal
// price (nothing when 0: the label keeps its text), else the last price or
// the previous close.
bool ChartNominalText(const TProduct& product, bool securityFigures, std::string& text);
// The price the nominal label stands for: for a security with
// `securityFigures` its nominal price, else (or while it has none) the last
// price or, while that is 0, the previous close.
int32_t ChartNominalPrice(const TProduct& product, bool securityFigures);
// The product a double click on the nominal label hands over: the category
// table's last one while the category panel shows, else the chart's, else
// the first 16 characters of the product box.
std::string NominalClickProduct(bool categoryShown, const std::string& categoryProduct,
                                const std::string& chartProduct, const std::string& boxText);
// The market state: "exp" past the expiry date, "susp" while suspended,
// else the session's text.
std::string ChartMarketState(const TProduct& product, int32_t businessDate);
// The price box: labels and values in four columns, its rows by product type
// (0: keep the rows it has).
constexpr int32_t kPriceBoxCols = 4;
int32_t PriceBoxRows(const TProduct& product);
int32_t PriceBoxHeight(int32_t rows);
TCellTexts PriceBoxTexts(const TProduct& product, bool securityFigures);
// The colour of a price-box value cell: up, down or neutral by the change,
// the open, high and low against the previous close; the highlighted
// figures. -1 for a label cell.
struct TQuoteScheme {
    int32_t neutral, up, down, highlight;
};
TQuoteScheme ChartQuoteScheme(bool dark);
int32_t ChangeColour(int64_t change, const TQuoteScheme& scheme);
int32_t PriceBoxCellColour(const TProduct& product, int32_t col, int32_t row, const TQuoteScheme& scheme);
