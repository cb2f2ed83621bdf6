// The grid model of the price list: one product per row, one market value
// per column. The rows show a list of product codes, each holding a price
// subscription; the cells are read from the store whenever they paint, and
// the data-change poll repaints only the cells of products that changed,
// at most once per frame.
#pragma once

#include "core/ui/Basetbl.h"
#include "prices/Pricecols.h"

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

struct TProduct;

// The grid of a product list: a header row, no fixed column, no lines,
// hints for cut texts, ranges selectable, no clipboard keys of its own.
void SetUpProductGrid(qm::gui::Grid* grid);

class TPriceTbl : public TBaseTbl {
  public:
    static constexpr int32_t kListLimit = 100;
    static constexpr int32_t kDdeListLimit = 300;

    explicit TPriceTbl(qm::gui::Grid* grid);
    ~TPriceTbl() override;

    // --- Set-up ------------------------------------------------------------
    void SetupGrid();
    void ApplyColors();
    void SetDdeMode(bool on) { ddeMode_ = on; }
    bool DdeMode() const { return ddeMode_; }
    int32_t Limit() const { return ddeMode_ ? kDdeListLimit : kListLimit; }
    // The captions in the current language with the sort mark, then the columns.
    void RefreshCaptions();
    void DefaultColumns() override;

    // --- Products ------------------------------------------------------------
    const std::vector<std::string>& Products() const { return products_; }
    // Releases the listed products, subscribes the given ones, rebuilds the rows.
    void SetProducts(const std::vector<std::string>& products);
    // As SetProducts without the rebuild, then the columns (ids empty: the
    // default columns) and a repaint.
    void ShowList(const std::vector<std::string>& products, const std::vector<int32_t>& ids,
                  int32_t lockCount);
    void SetSortState(int32_t state, int32_t columnId);
    int32_t SortState() const { return sortState_; }
    int32_t SortColumnId() const { return sortColumnId_; }
    // The current row's product; empty when no data row is current.
    std::string CurrentProduct() const;
    // The first row showing the code; 0 when none, -1 when the Id column is hidden.
    int32_t FindProductRow(const std::string& code) const;
    // Inserts after the current row (duplicates skipped); refused with a
    // message when the list is full.
    void InsertProduct(const std::string& code, const std::string& secondCode = "");
    // Asks for a code and inserts it at the current row.
    void AskInsertProduct();
    // Removes the selected rows after a confirmation: 0, or -1 when nothing went.
    int32_t DeleteSelected();
    void ChangeProduct() {}

    // --- Refresh ---------------------------------------------------------------
    void PollChanges();
    void RefreshAll();
    void Refresh() override;
    void SetLinkState(bool up);
    bool LinkUp() const { return linkUp_; }
    // One row for the DDE price server: cells separated by tabs. -1 for a
    // row outside the grid.
    int32_t DdeRowText(int32_t index, std::string& text);

    // --- Cells -----------------------------------------------------------------
    std::vector<std::string> ColumnNames() override;
    std::optional<std::string> CellText(int32_t col, int32_t row) override;
    void CellStyle(int32_t col, int32_t row, TCellColors& colors) override;
    // The product a grid row shows (a blank record for an unknown code).
    const TProduct* ProductOfRow(int32_t row, TProduct& blank) const;

    // --- Events the window binds ---------------------------------------------
    std::function<void(const std::vector<int32_t>& ids, int32_t lockCount)> OnColumnsChanged;
    std::function<void(const std::vector<std::string>& products)> OnProductsChanged;
    std::function<void(const std::vector<std::string>& products, int32_t columnId, int32_t state)>
        OnSortRequest;

    // Grid event handlers (public for the window's key bindings and tests).
    void HeaderOrCellClick(int32_t col, int32_t row);
    void DblClickCell(int32_t col, int32_t row);
    void RightClickCell(int32_t col, int32_t row);
    void KeyPress(char16_t ch);
    // The pointer moved over grid column `col`, or left the grid (-1): the
    // FX future panel goes away outside the bid and ask columns.
    void PointerMoved(int32_t col);
    // Ctrl+C: the selected block as text; false when nothing was copied.
    bool CopySelection();
    // Gives the current cell's product (and its price for the price columns)
    // to the order entries and the linked windows.
    void HandOverProduct(bool productOnly);

  private:
    // The FX future panel beside the cell's bottom-right corner.
    void PopFxHint(int32_t col, int32_t row, const std::string& code) const;
    void SizeRows();
    void RebuildColumns();
    void Subscribe(const std::string& code);
    void Release(const std::string& code);
    void ReleaseAll();
    void FitNow(bool rows);
    void FitIfDue();
    void FitColumnWidths(bool rows);
    void RaiseProductsChanged();
    void FlushFrame();

    std::vector<std::string> products_;
    std::array<std::string, kPriceColumnCount> captions_;
    int32_t sortState_ = psNone;
    int32_t sortColumnId_ = -1;
    bool linkUp_ = true;
    bool ddeMode_ = false;
    bool widthsNeedFitting_ = false;
    bool columnsPending_ = false;
    bool rowsPending_ = false;
    int64_t columnDueMs_ = 0;
    int64_t rowDueMs_ = 0;
    // When this table last repainted its Id and Name cells for static data
    // (seconds): a product whose static data is as new repaints them.
    int64_t lastStaticRepaint_ = 0;
    // Rows to repaint at the next frame: value cells, and Id and Name too.
    std::set<int32_t> dirtyRows_;
    std::set<int32_t> staticRows_;
};
