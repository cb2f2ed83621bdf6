// The product grid of a chart window's category panel: the catalogue's
// rows with their live quotes, repainted row by row as the price store marks
// them changed, and the clicks that hand a product to the chart windows,
// the price windows and the order entries.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charts/Chartcatalogue.h"
#include "charts/Chartcategoryrows.h"
#include "core/Kvttimer.h"
#include "core/ui/Basetbl.h"
#include "platform/gui/Convert.h"

#include <QString>

// Whether the program runs as the single window (titles, menus and the
// side panel of the category panel follow it).
bool CategorySingleWindow();

class TVQChartCategoryTbl : public TBaseTbl {
  public:
    TVQChartCategoryTbl(qm::gui::Grid* grid, bool catalogueMode, TChartCatalogueSetup setup = {},
                        TCategoryPricePorts ports = {});
    ~TVQChartCategoryTbl() override;

    TChartCatalogue& Catalogue() { return catalogue_; }
    const std::vector<std::string>& Codes() const { return rows_.Codes(); }

    void SetProductList(const std::vector<std::string>& codes);
    void SetProductListAndColumns(const std::vector<std::string>& codes, const std::vector<int32_t>& ids,
                                  int32_t lockCount);
    // The code of the selected row; empty when no row of the list is selected.
    std::string GetSelectedProduct() const;
    void ApplyColours();
    void SetLanguage();
    // 0 when codes were added; -1 when nothing was (the list is full: the
    // pop-up says so).
    int AddCustomProduct(const std::string& code, const std::string& second = {});
    // The input box's product, inserted before the selected row.
    void PromptAddProduct();
    // 0 when the selected rows were removed (after the user agreed), -1 otherwise.
    int DeleteSelected();
    void Poll();

    bool catalogueMode = true;
    bool whiteStyle = false;

    // --- Events ---------------------------------------------------------
    std::function<void(const std::vector<int32_t>& ids, int32_t lockCount)> OnColumnsChanged;
    std::function<void(const std::vector<std::string>& codes)> OnCustomListChanged;

    // --- Grid model ------------------------------------------------------
    bool LessRow(int32_t keyA, int32_t keyB) override;
    void DefaultColumns() override;
    void Refresh() override;
    std::vector<std::string> ColumnNames() override;
    std::optional<std::string> CellText(int32_t col, int32_t row) override;
    void CellStyle(int32_t col, int32_t row, TCellColors& colors) override;

    // The row's product (a blank one holding the code when the store has
    // none); null for a row outside the list.
    const TProduct* RowProduct(int32_t row, TProduct& blank) const;
    // The hand-over of the current cell to the order entries.
    void HandOver(bool bare);

  private:
    void BindEvents();
    void UpdateRowCount();
    void RebuildColumns();
    void RefreshRows();
    void FitWidths();
    void ClickCell(int32_t col, int32_t row);
    void DoubleClickCell(int32_t col, int32_t row);
    void KeyDown(qm::gui::KeyCode& key);
    QString GridHint(int32_t col, int32_t row);
    void RepaintQuotes();

    TChartCatalogue catalogue_;
    TCategoryRows rows_;
    std::vector<std::string> titles_;
    TCategoryColours colours_{};
    bool textChanged_ = false;
    bool widthFitPending_ = false;
    // Static data that arrived at or after this time asks for a width fit.
    int32_t staticRepaintTime_ = 0;
    TIntervalTimer widthTimer_;
};
