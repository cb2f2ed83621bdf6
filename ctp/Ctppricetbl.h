// The grid model of the futures price window: one instrument code per row,
// one chosen field of the code's live depth record or instrument record per
// column. Every listed code holds one futures price subscription from the
// moment it enters the list until it leaves it or the model goes. The cell
// texts are kept here; the window's grid paints them and is told which cells
// changed: only the rows whose records the store marked updated are filled
// again, and of those only the cells whose texts differ are redrawn.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Vcltimer.h"

struct TCtpProduct;
struct TCtpInstCodeData;

constexpr int32_t kCtpPriceColumnCount = 60;
constexpr int32_t kCtpDefaultPriceColumnCount = 23;
// The codes a list may take from the market tree.
constexpr int32_t kCtpPriceListLimit = 100;

// The column names by id in the current language.
std::array<std::string, kCtpPriceColumnCount> CtpPriceColumnNames();
const std::array<int32_t, kCtpDefaultPriceColumnCount>& CtpDefaultPriceColumns();

// The general decimal form with at most 15 significant digits.
std::string CtpRealText(double value);
// The real text when it is a plain number with at most `decimals`
// decimals, else "- -" (the front's empty price among them).
std::string CtpPriceText(double value, int32_t decimals);
// ratio x 100 as a real text with "%", empty unless above 0.
std::string CtpRatioText(double ratio);
// One cell of a code's records; `change` and `changeRatio` as CtpPriceChange.
std::string CtpPriceCellText(int32_t columnId, const char* code, const TCtpProduct& product,
                             const TCtpInstCodeData& instrument, bool hasDepth);
// Last minus pre-settlement, and that over the previous close; both 0
// while there is no trade or no previous close.
void CtpPriceChange(const TCtpProduct& product, double& change, double& changeRatio);

// What the model asks of the grid that shows it.
class TCtpPriceGridView {
  public:
    virtual ~TCtpPriceGridView() = default;
    // Headers, row count and fixed columns changed: everything repaints.
    virtual void LayoutChanged() {}
    // The text of one cell of a data row differs from what it was.
    virtual void CellChanged(int32_t /*col*/, int32_t /*dataRow*/) {}
    virtual void AutoSizeColumns() {}
};

class TCtpPriceTbl {
  public:
    explicit TCtpPriceTbl(TCtpPriceGridView& view);
    ~TCtpPriceTbl();
    TCtpPriceTbl(const TCtpPriceTbl&) = delete;
    TCtpPriceTbl& operator=(const TCtpPriceTbl&) = delete;

    // --- The list --------------------------------------------------------
    // Codes, then columns (none: the defaults) and the headers, then every row.
    void SetList(const std::vector<std::string>& codes, const std::vector<int32_t>& ids, int32_t lockCount);
    // Releases every listed code and subscribes every new one.
    void SetProducts(const std::vector<std::string>& codes);
    // At most 60 ids; none sets the defaults and reports them.
    void SetColumns(const std::vector<int32_t>& ids);
    void AddProduct(const std::string& code);
    // Before data row `row` when it lies inside the list, else appended.
    void InsertProduct(int32_t row, const std::string& code);
    void RemoveProduct(const std::string& code);
    // The code shown in the data row's code column; an empty cell removes nothing.
    void RemoveRow(int32_t row);
    // Data rows removed last to first, then every row refilled.
    void RemoveRows(std::vector<int32_t> rows);
    // The chooser's answer: on OK the ids become the columns; the callback
    // gets them as it answered in every case.
    void ApplyColumnChoice(bool ok, const std::vector<int32_t>& ids, int32_t lockCount);
    void ReloadColumnNames();

    // --- Refresh ---------------------------------------------------------
    void RefillRows();
    // The data-change poll: the pacing of the auto-size, then a full refill
    // on a status change, else the rows marked updated.
    void Refresh();

    // --- Clicks ----------------------------------------------------------
    // `linkMode` is the user's product-link choice (1 links on click).
    void ClickRow(int32_t row, int32_t linkMode);
    void DoubleClickRow(int32_t row);
    // The data row's code, upper-cased, cut to 16, to every unlocked click-trade window.
    void LinkProduct(int32_t row);

    // --- What the grid shows ---------------------------------------------
    const std::vector<std::string>& Products() const { return products_; }
    const std::vector<int32_t>& Columns() const { return columns_; }
    int32_t LockCount() const { return lockCount_; }
    // Data rows: one empty row while the list is empty.
    int32_t RowCount() const { return static_cast<int32_t>(cells_.size()); }
    int32_t ColumnCount() const { return static_cast<int32_t>(columns_.size()); }
    int32_t FixedColumns() const;
    int32_t CodeColumn() const { return codeColumn_; }
    const std::string& Header(int32_t col) const;
    const std::string& Cell(int32_t col, int32_t row) const;
    std::string CodeOfRow(int32_t row) const;
    bool HasCodes() const { return !products_.empty(); }

    std::function<void(const std::vector<int32_t>& ids, int32_t lockCount)> OnColumnsChanged;
    std::function<void(const std::vector<std::string>& codes)> OnProductsChanged;

  private:
    bool Contains(const std::string& code) const;
    void Subscribe(const std::string& code);
    void Release(const std::string& code);
    void ProductsChanged();
    void ShowHeaders();
    void FillRow(int32_t row);
    void RequestAutoSize();
    void CheckAutoSize();
    void AutoSizeAfterPartialFill();

    TCtpPriceGridView& view_;
    std::vector<std::string> products_;
    std::vector<int32_t> columns_;
    int32_t lockCount_ = 1;
    int32_t codeColumn_ = -1;
    std::array<std::string, kCtpPriceColumnCount> names_;
    std::vector<std::vector<std::string>> cells_;
    bool newRow_ = false;
    bool autoSizePending_ = false;
    TVclIntervalTimer autoSizeTimer_;
};
