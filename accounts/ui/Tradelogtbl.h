// The grid model of the current account's done trades (the Clear Trade tab
// of the Account Info window): one row per trade of the done-trade list,
// drawn from the live list as the grid paints, or only the trades not
// deleted while that filter is on; new trades are noticed by the list's
// count every half second. Sorts by any column, shows the group average of
// a split order as the hint, copies rows with Ctrl+C, writes the account
// report's trades table and carries the trade popup's actions.
#pragma once

#include "accounts/Accinfo.h"

#include "accounts/Tradelog.h"
#include "accounts/ui/Tradelisttbl.h"
#include "base/seam/Installation.h"
#include "core/Langtext.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QStatusBar;
struct TTradeLogData;

class TTradeLogTbl : public TTradeListTbl {
  public:
    // The status bar may be null.
    TTradeLogTbl(qm::gui::Grid* grid, QStatusBar* statusBar);

    void SetupGrid();
    void UpdateLanguage();
    // The header, then RefreshRows.
    void Refresh() override;
    // Every row laid out again from the list.
    void RefreshRows();
    // Trades changed in place: their cells are drawn from the list.
    void UpdateChanged();
    // Deleted trades hidden (on) or shown; the rows are laid out again.
    void SetFilterDeleted(bool on);
    bool FilterDeleted() const { return filterDeleted_; }
    // The rows laid out again, then the trades table of the account report.
    void WriteHtml(std::vector<std::string>& lines);

    // The trade popup's actions, each on the trade of the current row.
    void ChangeTradeInfo();
    void ReallocateTrade();
    void ChangeManualTrade();
    void DeleteManualTrade();
    // The broker's web log page of the trade's order (not for an AE's view).
    void ShowOrderReport();
    void ShowOrderHistory();
    void ShowTradePriceReport();

    // The trade of a grid row; null for the header or a row past the list.
    const TTradeLogData* TradeOfRow(int32_t row) const;
    int32_t DataRowCount() { return static_cast<int32_t>(RowKeys().size()); }

    bool LessRow(int32_t keyA, int32_t keyB) override;
    void DefaultColumns() override;
    std::vector<std::string> ColumnNames() override;
    void CellStyle(int32_t col, int32_t row, TCellColors& colors) override;

  private:
    void LayOut(bool fromStart);
    void ClickCell(int32_t row);
    // With the AE confirmation right the Status cell marks the trade as
    // confirmed and any other cell shows its order; with the confirmation
    // report right instead, the broker's report page of the trade opens.
    void DoubleClickCell(int32_t col, int32_t row);
    std::vector<int32_t> ShownIndexes();
    const TTradeLogData* CurrentTrade() const;
    TTradeLogView View() const;

    int32_t ListCount() const override;
    // A shorter list was cleared: every row again.
    void CountChanged(int32_t before) override;
    std::string RowCellText(int32_t row, int32_t id) const override;
    std::string SelectionText() const override;

    QStatusBar* statusBar_;
    bool amsColumns_ = false;
    bool filterDeleted_ = false;
    std::vector<int32_t> filtered_; // record indexes shown while deleted trades are hidden
};

// The Clear Trade tab's page: the trade grid with its status bar, the trade
// popup (entries by the user's rights) and the column menu.
class TTradeLogTab : public QWidget {
  public:
    explicit TTradeLogTab(QWidget* parent);
    ~TTradeLogTab() override;
    TTradeLogTbl& Table() { return *table_; }
    qm::gui::Grid* Tbl = nullptr;
    QMenu* popTrade = nullptr;

  private:
    void SetMenuTexts();
    std::unique_ptr<TTradeLogTbl> table_;
    QMenu* popEditColumn_ = nullptr;
    QAction* mnuFilterDeleted_ = nullptr;
    // Every item of the two menus with its text, captioned as a menu shows.
    std::vector<std::pair<QAction*, TextId>> menuTexts_;
    // The items the user's rights and options show, checked as the menu opens.
    std::vector<std::pair<QAction*, bool TAccBoxControls::*>> shownBy_;
};

// The Account Info window's Clear Trade tab and its part of the account report.
void InstallTradeLogTab(qm::Installation& program);
