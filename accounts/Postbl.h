// The position table of the current account: one row per position record
// with up to 31 column kinds (quantities with their averages, market price,
// P/L in the product and the base currency, market value, turnover, option
// and contract data, session state), its count and totals lines, sorting
// that keeps the selected product, and the HTML and delimited-text exports.
//
// The model holds the cell texts; a window copies them into its grid. It
// reads the viewer-0 change flags of the position list and the product
// store and never clears them (the window manager does after its poll).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TAccPos;
struct TProduct;

constexpr int32_t kPosColumnCount = 31;

// The column ids sit in a namespace of their own: the price list's column
// ids share many of their names.
namespace poscol {
enum TPosColumn : int32_t {
    pcId,
    pcName,
    pcPrev,
    pcInOut,
    pcDayLong,
    pcDayShort,
    pcDayNet,
    pcNet,
    pcMktPrice,
    pcPL,
    pcDayNetTurn,
    pcDayGrossTurn,
    pcMktValue,
    pcFxRate,
    pcPLBase,
    pcMktValueBase,
    pcCovered,
    pcOptValue,
    pcOptValueBase,
    pcContract,
    pcPrevClose,
    pcMarket,
    pcState,
    pcMarginable,
    pcMarginableBase,
    pcStrike,
    pcCallPut,
    pcOpen,
    pcFloatingPL,
    pcMonth,
    pcNotional,
};
} // namespace poscol

// What the user's rights show.
struct TPosRights {
    bool showSec = false;      // right bit 8
    bool showPL = true;        // right bit 86 clear
    bool showOption = false;   // right bit 88
    bool showContract = false; // right bit 88, 5 or 21
    bool showCovered = false;  // right bit 88 set, 95 clear
};
TPosRights PosRightsOfUser();
std::vector<int32_t> PosDefaultColumns(const TPosRights& rights);
// The title of a column id in the current language; empty outside 0..30.
std::string PosColumnTitle(int32_t id);

// The open part of a position from the done trades, with its P/L. An open
// quantity of kNoOpenQty means none is known: every figure shows 0.
struct TPosOpenInfo {
    double grossPL = 0;
    double openPL = 0;
    int64_t openQty = 0;
    double openAvg = 0;
};
constexpr int64_t kNoOpenQty = -999999999;
using TPosOpenInfoSource = std::function<TPosOpenInfo(const char* code16)>;
// Until a source is set every position answers kNoOpenQty.
void SetPosOpenInfoSource(TPosOpenInfoSource source);

struct TPosRowContext {
    const char* baseCcy = ""; // 4 characters
    TPosRights rights;
    bool hideStockAverage = false; // "HideStockAveragePrice"
    int32_t businessDate = 0;      // yyyymmdd
    bool productListComplete = false;
};

struct TPosRow {
    std::array<std::string, kPosColumnCount> cells;
    double plBase = 0;        // for the totals; 0 without a rate
    double grossTurnBase = 0; // likewise
};

// One row's texts. `product` is null when the store does not hold it.
TPosRow ComputePosRow(const TAccPos& pos, const TProduct* product, const TPosRowContext& context);
// "Q@avg" with decimals + 2 decimals of the average, by the rules of the
// net form (Net, Open) and the other quantity columns.
std::string PosQtyAvgText(int64_t qty, double multiplier, double average, int32_t decimals, bool hideAverage,
                          bool netForm);
// The position strip beside a chart: the current account's position in the
// chart's product as one row of 7 to 17 columns, by the same rights and
// valuation as the Positions window. The Id column is titled "POS ".
std::vector<int32_t> PosStripColumns(const TPosRights& rights);
std::string PosStripTitle(int32_t id);
// The strip's texts by column id. Quantities show their averages unless the
// product is a securities type; the money columns follow the kind of
// position; without a currency rate the rate reads 0.0000 and the
// base-currency figures stay empty rather than showing a false zero.
TPosRow ComputePosStripRow(const TAccPos& pos, const TProduct* product, const TPosRowContext& context);
// The custom comparisons of the sort: mode 1 product codes, mode 2 amounts
// and quantity@average texts. 1 after, -1 before, 0 equal.
int PosCompareText(int mode, const std::string& a, const std::string& b);
// The signed net quantity of a product's position as the open-position
// source gives it (the net position when no source is set); kNoOpenQty
// when none is known.
int64_t PosSignedNetQty(const char* code16);

class TPosTbl {
  public:
    explicit TPosTbl(int32_t mode = 0);

    // Rights flags and the default columns; once, when the window first shows.
    void SetupGrid();
    const TPosRights& Rights() const { return rights_; }

    // --- Columns -------------------------------------------------------------
    void DefaultColumns();
    const std::vector<int32_t>& Columns() const { return columns_; }
    const std::vector<int32_t>& DefaultColumnIds() const { return defaultColumns_; }
    // At most 31 ids; none restores the default set.
    void SetColumns(const std::vector<int32_t>& ids);
    void ApplyColumns(const std::vector<int32_t>& ids);
    int32_t PosOfColumn(int32_t id) const;
    // Leading columns kept fixed: the lock count, one less when not below
    // the shown count, 0 while the account has no positions.
    int32_t FixedColumnCount() const;
    int32_t lockCount = 1;

    // --- Rows ------------------------------------------------------------------
    // Rebuilds every row in list order; the change callback gets (0, 0).
    void Refresh();
    // Rewrites the rows whose position or product changed, or everything on
    // a structure change. True when any row was written.
    bool UpdateChanged();
    // Data rows shown: the positions, or one empty row without positions.
    int32_t DataRowCount() const { return static_cast<int32_t>(rows_.size()); }
    int32_t PositionCount() const { return positionCount_; }
    // Grid cell: row 0 the titles, rows 1.. the data.
    std::string Cell(int32_t col, int32_t row) const;
    // Grid rows rewritten since the last call; a full rebuild reports all.
    std::vector<int32_t> TakeChangedRows();
    // The first data row showing the code (case ignored, "(*)" cut), else
    // the last empty data row, else -1; -1 too when the Id column is hidden.
    int32_t FindRowOfProduct(const char* code) const;
    int32_t currentRow = 1;
    // 0 with the current row's product (upper case, 16 characters zero
    // padded); -1 on a title row, a hidden Id column or an empty Id.
    int GetSelectedProduct(char (&code)[16]) const;
    // The selected product's code (" CODE") and name for the owner's two
    // labels, the name followed by its expiry date with "ShowProductExpDate".
    // -1 without a position list, a selected product or its product record.
    int GetProductCaption(std::string& codeText, std::string& nameText) const;
    int32_t Mode() const { return mode_; }
    // "Position : n".
    std::string CountText() const;
    // The totals line; empty without right bit 8.
    std::string TotalsText() const { return totals_; }

    // --- Sorting -----------------------------------------------------------------
    bool CanSort(int32_t col) const;
    // Sorts the data rows by the column (stable) and selects the product that
    // was selected before.
    void SortByColumn(int32_t col, bool ascending);

    // --- Exports -----------------------------------------------------------------
    void SaveHtml(std::vector<std::string>& lines) const;
    // The titles, then one line per data row, separated by "," (mode 1) or
    // ";"; commas inside cells dropped. 0, or -1 when the file cannot be written.
    int SaveText(const std::string& path, int mode) const;

    // Called with (0, 0) after a full rebuild.
    std::function<void(int32_t col, int32_t row)> onChange;
    // Set by the close commands while they wait for cancellations, with the
    // account and the time the wait began.
    bool deferredQuickClose = false;
    bool deferredOneKeyClose = false;
    char deferredAccount[16] = {};
    int64_t deferredSinceMs = 0;
    // The owner's hit-ticks edit: the ticks a quick close goes past the best price.
    int32_t hitTicks = 0;
    bool hitTicksEnabled = false;

  private:
    TPosRowContext Context() const;
    void FillRow(int32_t index, int32_t row, const TPosRowContext& context);
    void ComputeTotals();

    int32_t mode_; // 0 or 1: which status-bar panel shows the count
    TPosRights rights_;
    std::vector<int32_t> columns_;
    std::vector<int32_t> defaultColumns_;
    std::vector<TPosRow> rows_;
    int32_t positionCount_ = 0;
    std::string totals_;
    std::vector<int32_t> changedRows_;
};
