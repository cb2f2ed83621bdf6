// The Trade Blotter tab of the Account Info window: the blotter entries of
// the current account in the trade blotter grid, narrowed to one order status
// by the status box above it, with the record counter below.
#pragma once

#include "accounts/Accinfoblotter.h"
#include "accounts/ui/Tradeblottertbl.h"

#include <QWidget>

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
namespace qm::gui {
class Grid;
class PopupMenu;
} // namespace qm::gui

// The tag the window's column menu carries while it serves the blotter grid.
constexpr int kAccBoxBlotterColumnTag = 5;

class TAccBoxBlotterTab : public QWidget, private TAllTradeBlotterTblEventHandler {
  public:
    // `editColumns` is the window's shared column menu (tag 5 for this grid).
    TAccBoxBlotterTab(QWidget* parent, QMenu* editColumns);
    ~TAccBoxBlotterTab() override;

    // The account filter alone for the account, the rows rebuilt and redrawn.
    void SetBlotterAccountFilter(const std::string& account);
    // The account filter and the status box's choice, redrawn when either
    // narrows or narrowed the rows.
    void ApplyBlotterFilters();
    // The status box lists "ALL" and every stored status; the chosen item
    // stays when `keepIndex`.
    void FillStatusList(bool keepIndex);
    void RecordChanged(int32_t index);
    void LinkState(bool up);
    // The store was loaded or emptied: the rows are rebuilt.
    void Reload();
    void Poll();
    void UpdateLanguage();
    void ApplyColors();
    void ShowCounter();

    TAllTradeBlotterTbl& Table() { return *table_; }

    QLabel* LabelStatus = nullptr;
    QComboBox* cboStatus = nullptr;
    QPushButton* btnOrderLog = nullptr;
    qm::gui::Grid* tblTradeBlotter = nullptr;
    QStatusBar* StatusBar2 = nullptr;
    qm::gui::PopupMenu* popTradeblotter = nullptr;

  private:
    void CellChosen(int32_t row, int32_t col) override;
    void SetBusy(bool) override {}

    std::unique_ptr<TAllTradeBlotterTbl> table_;
    std::vector<TAccBlotterStatus> statuses_;
    QAction* mnuTBOrderLog_ = nullptr;
    QAction* mnuTBOrderReport_ = nullptr;
};
