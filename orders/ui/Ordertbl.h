// The grid model of the order list: one row per order of the current
// account's sent-order list (pending orders included), coloured by status
// and side, redrawn in place for the orders that changed and rebuilt when
// orders came or went; and the actions a user starts on orders from a grid.
// Windows own it, create it on their grid and call it from their events.
#pragma once

#include "orders/Ordercells.h"

#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

class QAbstractButton;
class QMenu;
class QStatusBar;
struct TAccOrder;

namespace qm::gui {
class Grid;
}

class TOrderTbl {
  public:
    // For windows without quick-change buttons; productFilter shows only the
    // orders of one product (SetAccountFilter).
    TOrderTbl(qm::gui::Grid* grid, bool productFilter);
    TOrderTbl(qm::gui::Grid* grid, QAbstractButton* upButton, QAbstractButton* downButton,
              QStatusBar* statusBar);
    virtual ~TOrderTbl();
    TOrderTbl(const TOrderTbl&) = delete;
    TOrderTbl& operator=(const TOrderTbl&) = delete;

    // --- Appearance -----------------------------------------------------------
    void SetupGrid();
    void SetPopupMenus(QMenu* headerMenu, QMenu* rowMenu);
    void ApplyColors();
    // Captions in the current language (after a language change).
    void SetCaptions();

    // --- Refresh ----------------------------------------------------------------
    void RefreshAll();
    // Redraws the rows of changed orders, or everything when orders came or went.
    void RefreshChanged();
    void RefreshIfDue();
    void SetAccountFilter(const char* productCode);
    // The data row showing the order; a pending row for an unknown number; -1.
    int32_t RowOfOrder(int32_t orderNo) const;
    // The order a chart highlights: the current row's when a whole row is
    // selected, else the last row's; 0 without a data row.
    int32_t FollowedOrderNo() const;

    // --- Columns ------------------------------------------------------------------
    void SetColumns(const int32_t* ids, int32_t count);
    int32_t GetColumns(int32_t* ids, int32_t max) const;
    void ResetColumns();
    void EditColumns();
    int32_t LockColumnCount() const { return columns_.lockCount; }
    void SetLockColumnCount(int32_t count) { columns_.lockCount = count; }

    // --- Actions --------------------------------------------------------------------
    void ChangeSelectedOrder(int32_t orderNo);
    void ChangeCurrentOrder();
    int DeleteOrderNo(int32_t orderNo);
    void DeleteSelectedOrders();
    void ActivateSelectedOrders();
    void InactivateSelectedOrders();
    void DeleteAllOrders();
    void ActivateAllOrders();
    void InactivateAllOrders();
    void ChangeSelectedToMarket();
    int QuickChangePrice(bool up, int32_t ticks);
    void UpdateQuickChangeButtons();
    void EnableQuickChangeButtons(bool on);
    void ShowOrderReport();
    // The web order log of the selected order.
    void ShowSelectedOrderLog();
    // The order chart window on the selected order's product.
    void ShowSelectedOrderChart();
    int GetSelectedOrder(TAccOrder& order) const;
    // The order number of the current row; 0 without a valid one.
    int32_t CurrentOrderNo() const;
    void CopyAll();
    void AppendHtml(QStringList& lines) const;

    // Grid events (public for the windows' key bindings and tests).
    void OnKeyDown(uint16_t key, uint8_t shift);
    // A header click: sorts the rows by the column, the other way round on a
    // second click of the same column, and keeps the current order current.
    void SortByColumn(int32_t col);

  private:
    void LayoutColumns();
    void SetRowCount(int32_t count);
    void ApplyLockColumns();
    void RenderRow(const TAccOrder& order, int32_t row);
    bool Matches(const TAccOrder& order) const;
    void FocusRow(int32_t row);
    void AutoSize();
    int32_t OrderNoOfRow(int32_t row) const;
    std::vector<int32_t> SelectedDataRows() const;
    void ActOnSelected(uint8_t requestType);

    qm::gui::Grid* grid_;
    QAbstractButton* upButton_ = nullptr;
    QAbstractButton* downButton_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QMenu* rowMenu_ = nullptr;
    QMenu* headerMenu_ = nullptr;
    TOrderColumns columns_;
    TOrderColumns defaults_;
    int32_t orderNoCol_ = -1;
    bool productFilter_ = false;
    char filterCode_[16] = {};
    int32_t sortCol_ = -1;
    bool sortDescending_ = false;
    bool relayoutPending_ = false;
    int64_t relayoutDue_ = 0;
};
