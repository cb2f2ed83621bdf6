// The lower half of the trading panel: the current account's orders with
// the company trades beneath them, positions, done trades, cash balances and
// exchange rates on tabs, and the net positions beside them; with the order
// buttons, the close-position button and the grids' popup menus.
#pragma once

#include "accounts/Baltbl.h"
#include "accounts/Ccyratetbl.h"
#include "accounts/Netpostbl.h"
#include "accounts/Postbl.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPushButton;
class QTabWidget;
class TComTradeTbl;
class TOrderTbl;
class TTradeLogTab;

namespace qm::gui {
class Grid;
class PopupMenu;
} // namespace qm::gui

class TSiniAccountTabs : public QWidget {
    Q_OBJECT

  public:
    explicit TSiniAccountTabs(QWidget* parent);
    ~TSiniAccountTabs() override;

    // The poll's account, price and timed steps.
    void PollAccChange();
    void PollPriceChange();
    void PollTable();
    // Every table again; the company trades and done trades only when
    // `force` or on show.
    void RefreshTables(bool force);
    void RedrawTradeTables();
    void RefreshFilterMenu();
    // Sky-blue headers while another user's account is looked at.
    void ApplyAccessColour();
    void SetLanguage();
    void UpdateMenuRights();

    // The order menu opened on a row: its order, product and side are kept
    // for the menu's items; `sideChosen` hears the side (0 without an order).
    void OrderPopup();
    std::function<void(char side)> sideChosen;
    int32_t SelOrderNo() const { return selOrderNo_; }

    TOrderTbl& Orders() const { return *orderTbl_; }
    TPosTbl& Positions() { return posTbl_; }
    TNetPosTbl& NetPositions() { return netPosTbl_; }
    TComTradeTbl& ComTrades() const { return *comTradeTbl_; }

    QTabWidget* pgcSiniAccInfo;
    QWidget* tabSiniOrder;
    QWidget* tabSiniPos;
    QWidget* tabSiniTrade;
    QWidget* tabSiniBal;
    QWidget* tabSiniCcyRate;
    qm::gui::Grid* tblSiniOrder;
    qm::gui::Grid* tblSiniComTrade;
    qm::gui::Grid* tblSiniPos;
    qm::gui::Grid* tblSiniBal;
    qm::gui::Grid* tblSiniCcyRate;
    qm::gui::Grid* tblSiniNetPos;
    TTradeLogTab* tradeTab;
    QPushButton* btnSiniDeleteOrder;
    QPushButton* btnSiniActivateOrder;
    QPushButton* btnSiniInactivateOrder;
    QPushButton* btnSiniDeleteAll;
    QPushButton* btnSiniActivateAll;
    QPushButton* btnSiniInactivateAll;
    QPushButton* btnSiniClosePosition;
    qm::gui::PopupMenu* popSiniOrder;
    QAction* mnuSiniChangeOrder;
    QAction* mnuSiniDeleteOrder;
    QAction* mnuSiniActivateOrder;
    QAction* mnuSiniInactivateOrder;
    QAction* mnuSiniOrderLog;
    QAction* mnuSiniOrderReport;
    QAction* mnuSiniCopyOrder;
    QAction* mnuSiniChangeMarket;
    QAction* mnuSiniSplitBulkAction;
    QAction* mnuSiniBulkDeleteAll;
    QAction* mnuSiniBulkDeleteSide;
    QAction* mnuSiniBulkActivateAll;
    QAction* mnuSiniBulkActivateSide;
    QAction* mnuSiniBulkInactivateAll;
    QAction* mnuSiniBulkInactivateSide;
    QMenu* popSiniComTrade;
    QAction* mnuSiniComTradeOrderLog;
    QAction* mnuSiniComTradeOrderReport;
    QAction* mnuSiniCopyAllComTrade;
    qm::gui::PopupMenu* popSiniPos;
    QAction* mnuSinicismPosChange;
    QAction* mnuSiniAllOptionsPosQuoteReq;
    QAction* mnuSiniSinglePosQuoteReq;
    QAction* mnuSiniCopyAllPos;
    qm::gui::PopupMenu* popSiniNetPos;
    QAction* mnuSiniClosePosition;
    QAction* mnuSiniNetPosChange;
    QAction* mnuSiniNetPosOnly;
    QAction* mnuSiniNotShowNoPos;
    QAction* mnuSiniShowProdCode;
    QMenu* popSiniEditColumn;

  private:
    QWidget* BuildOrderTab();
    QWidget* GridTab(qm::gui::Grid*& grid);
    void BuildOrderMenu();
    void BuildPositionMenus();
    void ShowModelGrids();
    void ShowNetPositions();

    std::unique_ptr<TOrderTbl> orderTbl_;
    std::unique_ptr<TComTradeTbl> comTradeTbl_;
    TPosTbl posTbl_{0};
    TBalTbl balTbl_;
    TNetPosTbl netPosTbl_;
    TCcyRateTbl rateTbl_;
    bool priceLoadedSeen_ = false;
    // The order under the order menu, taken when it opened.
    int32_t selOrderNo_ = 0;
    char selOrderProd_[16] = {};
    char selSide_ = 0;
};
