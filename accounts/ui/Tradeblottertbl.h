// The grid model of the trade blotter: one grid row per blotter entry on
// show, any of the twenty columns in any order, filters, sorting by a clicked
// header and row-by-row repainting as single entries change. The Trade
// Blotter window owns two of them; the account window can host one as a tab.
#pragma once

#include "accounts/Tblottbl.h"
#include "core/Vcltimer.h"
#include "core/ui/Basetbl.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The owner's callbacks.
class TAllTradeBlotterTblEventHandler {
  public:
    virtual ~TAllTradeBlotterTblEventHandler() = default;
    // A click on a data cell that has no action of its own.
    virtual void CellChosen(int32_t row, int32_t col) = 0;
    virtual void SetBusy(bool busy) = 0;
};

class TAllTradeBlotterTbl : public TBaseTbl {
  public:
    explicit TAllTradeBlotterTbl(qm::gui::Grid* grid);
    ~TAllTradeBlotterTbl() override;

    // --- Set-up --------------------------------------------------------------
    void SetupGrid();
    void ApplyColors();
    void SetLinkState(bool up);
    void UpdateLanguage();
    void DefaultColumns() override;
    void SetHandler(TAllTradeBlotterTblEventHandler* handler) { handler_ = handler; }
    void SetConfirmMode(bool on) { confirmMode = on; }

    // --- Filters ---------------------------------------------------------------
    void AddFilteredRow(const TBlotterFilter& filter) { rows_.AddFilter(filter); }
    void ClearFilters() { rows_.filters.clear(); }
    bool HasFilters() const { return rows_.HasFilters(); }
    const std::vector<TBlotterFilter>& Filters() const { return rows_.filters; }
    void ApplyFilter();

    // --- Rows ------------------------------------------------------------------
    // Header titles, then the rows.
    void Refresh() override;
    void RefreshRows();
    void UpdateRow(int32_t index, bool newRow);
    void PeriodicResort();
    int32_t RowCount() const { return rows_.RowCount(); }
    int32_t SelectedRow() const;
    const TTradeBlotter* RecordOfRow(int32_t row) const;
    // 0 with the current row's record, -1 when that row has none.
    int32_t CopySelectedRecord(TTradeBlotter& record) const;

    // --- Cells -----------------------------------------------------------------
    std::vector<std::string> ColumnNames() override { return titles_; }
    std::optional<std::string> CellText(int32_t col, int32_t row) override;
    void CellStyle(int32_t col, int32_t row, TCellColors& colors) override;
    bool LessRow(int32_t keyA, int32_t keyB) override;
    void HeaderClick(int32_t col) override;
    void Resort() override;

    // --- Actions -----------------------------------------------------------------
    void CellAction(int32_t row, int32_t col);
    void ChangeSelectedOrder(bool skipStatusCheck);
    void DeleteSelectedOrder();
    void ShowOrderReport();
    void ShowOrderHistory(bool showDetail);
    void ShowTradeConfirmation();

    bool linkUp = true;
    bool rowDrawn = false;
    bool confirmMode = false;
    bool changeOnClick = false;
    bool& matchAll() { return rows_.matchAll; }
    bool& confirmFilter() { return rows_.confirmFilter; }
    void SetViewKind(int32_t kind);

    struct TColors {
        TColor text = 0;
        TColor background = 0xFFFFFF;
        TColor background2 = 0xFFFFFF;
        TColor headerText = 0x800000;
        TColor headerBackground = 0xC0C0C0;
        TColor selectionText = 0xFFFFFF;
    } colors;

  private:
    void SetRows(int32_t count);
    void AppendNewRows();
    void ClickCell(int32_t col, int32_t row, bool doubleClick);
    void RightClickCell(int32_t col, int32_t row);
    int32_t ColumnIdOfGridCol(int32_t col) const { return ColumnIdAt(col); }

    TBlotterRows rows_;
    TVclIntervalTimer resortTimer_;
    TAllTradeBlotterTblEventHandler* handler_ = nullptr;
    std::vector<std::string> titles_;
};
