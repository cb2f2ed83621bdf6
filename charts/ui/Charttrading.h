// Trading from a chart window: the order items of the chart's right-click
// menu at the cross-hair price, the chart order panel below the chart (the
// window's order table of the chart's product, its buttons and its menu),
// the "Chart Trading" switch, and the order line of the
// table's followed order drawn on the chart. Windows with an order table own
// one through their frame.
#pragma once

#include "orders/Chartorder.h"

#include <QtCore/QObject>

#include <cstdint>
#include <string>
#include <string_view>

class QAction;
class QCheckBox;
class QMenu;
class QWidget;
class TChartFrame;
class TOrderTbl;
class TRegIniFile;

namespace qm::gui {
class Grid;
}

class TChartTrading : public QObject {
    Q_OBJECT

  public:
    static constexpr int kPanelHeight = 145;

    TChartTrading(TChartFrame& frame, TOrderTbl& orders, qm::gui::Grid* grid);

    // The chart menu opens: the trading items shown and captioned for the
    // cross-hair price, or hidden.
    void PrepareChartMenu();
    // A limit or stop order at the cross-hair price, checked and queued.
    void SendChartOrder(char side, TChartOrderKind kind);
    // An OCO or Bull & Bear order handed to the chart trading order form.
    void SendChartSpecialOrder(char side, bool bullBear);

    // The order panel on (145 pixels) or off (1 pixel, the order lines gone).
    void SetChartTrading(bool on);
    bool ChartTradingOn() const { return chartTrading_; }

    // The order menu opens: the order under the cursor is captured for the
    // single and bulk items.
    void PrepareOrderMenu();
    // A bulk request (3 delete, 8 activate, 9 inactivate) on the captured
    // product, on its side or both.
    void BulkOnCaptured(uint8_t requestType, bool bothSides);
    // The panel's "... All" buttons: the product in the product box, both sides.
    void BulkOnProductBox(uint8_t requestType);

    // The poll step: the followed order of the table drawn as the chart's
    // order line, once, and again when it changed.
    void PollOrderInfo();
    // Order changes of the current account and the account's reset.
    void OnOrderUpdate(uint8_t change, const TAccOrder& order);
    void ResetMarkers();

    // The switch and "Show Trader" kept with the window's desktop, with the
    // program's chart trading settings; a user without the chart trading
    // right gets the panel off whatever the desktop says.
    void SaveDesktop(TRegIniFile& file, const std::string& section) const;
    void LoadDesktop(const TRegIniFile& file, const std::string& section);

    QMenu* OrderMenu() const { return popOrder_; }
    TOrderTbl& Orders() const { return orders_; }
    QWidget* Panel() const { return pnlBottom_; }
    QAction* Item(std::string_view name) const;
    int32_t CapturedOrderNo() const { return capturedNo_; }

  private:
    void BuildChartItems();
    void BuildPanel(qm::gui::Grid* grid);
    void BuildOrderMenu();
    void SetChartItemsVisible(const TChartTradingItems& items);
    void CaptionChartItems(const std::string& priceText);
    void ShowTradingSetting();
    void ShowCapturedOrderChart();
    // The quote request form for the product of the table's selected order;
    // nothing without one.
    void QuoteSelectedProduct();
    std::string ChartCode() const;

    TChartFrame& frame_;
    TOrderTbl& orders_;
    QWidget* pnlBottom_ = nullptr;
    QCheckBox* chkOrderAutoFollow_ = nullptr;
    QMenu* popOrder_ = nullptr;
    bool chartTrading_ = false;
    // Whether the order of the line drawn (the frame's last order line)
    // changed since.
    bool lineChanged_ = false;
    // The order under the cursor when the order menu opened.
    int32_t capturedNo_ = 0;
    std::string capturedCode_;
    char capturedSide_ = 0;
};
