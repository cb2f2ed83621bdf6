// The grid model of the combined (company) trade list: one row per trade in
// arrival order, drawn from the live list as the grid paints; new trades
// are noticed by the list's count every half second. Buy rows take the Bid
// colour and sell rows the Ask colour; a click (or double click, as the
// click method says) in the first column hands the trade's product, price
// and quantity to the order tickets; Ctrl+C copies the selected rows.
#pragma once

#include "accounts/ui/Tradelisttbl.h"

#include <cstdint>
#include <string>
#include <vector>

class QStatusBar;
struct TCompanyTradeData;

class TComTradeTbl : public TTradeListTbl {
  public:
    // The status bar may be null.
    TComTradeTbl(qm::gui::Grid* grid, QStatusBar* statusBar);

    void SetupGrid();
    void UpdateLanguage();
    void UpdateColumns();
    // UpdateColumns, then a full rebuild.
    void Refresh() override;
    // Product names were filled in: the cells are drawn from the list, so
    // only the widths follow.
    void RefreshProduct(const char* product);
    void ShowOrderReport();
    // The web order log of the current row's order; nothing while another
    // user's account is looked at.
    void ShowOrderLog();
    // The cell drawing back on a grid the owner shared with another model.
    void RestoreDrawHandler();
    void UpdateStatus();
    // The trade of a grid row; null for the header or a row past the list.
    const TCompanyTradeData* TradeOfRow(int32_t row) const;

    void DefaultColumns() override;
    std::vector<std::string> ColumnNames() override;
    void CellStyle(int32_t col, int32_t row, TCellColors& colors) override;

    // Set by the owner while another grid stands in its place: the status
    // text is left alone.
    bool HideStatus = false;

  private:
    void Rebuild();
    void ClickCell(int32_t col, int32_t row, bool doubleClick);
    void SelectRowColours(int32_t row);

    int32_t ListCount() const override;
    void CountChanged(int32_t before) override;
    std::string RowCellText(int32_t row, int32_t id) const override;
    std::string SelectionText() const override;

    QStatusBar* statusBar_;
};
