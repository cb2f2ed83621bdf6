// "Order Chart": the current account's working orders in one product as
// picture markers on a price scale beside the product's trade ticker with its
// standard deviation and Bollinger bands and the last, best bid and best ask
// lines; below, the done trades as a position staircase. Dragging a real
// order's marker opens its change form with the dragged price. A linked
// "Enter Order" form shows the order it would send as the What-If marker;
// dragging that marker moves the form's prices. Every open is a new window.
#pragma once

#include "links/Clientacc.h"
#include "platform/gui/Form.h"

#include <QPointer>

#include <string>

class QAction;
class TfrmOrderEntry3;
class QMenu;
class QSplitter;
class TRegIniFile;
struct TTickerData;

namespace qm::gui {
class CaptionButtons;
}
namespace qm::chart {
class SeriesChart;
}

class TfrmOrderChart : public qm::gui::Form {
    Q_OBJECT

  public:
    // Series of ChartOrder and ChartTrade, by index.
    enum OrderSeries { serPrice, serQty, serTicker, serSD, serBollinger, serBollingerHigh, serBollingerLow };
    enum TradeSeries { serTradeLine2, serTrade2 };
    enum PriceLines { lnLast, lnBid, lnAsk };

    explicit TfrmOrderChart(QWidget* owner = nullptr);
    ~TfrmOrderChart() override;
    static void Register();

    // --- Entry points -----------------------------------------------------------
    void ChangeProduct(const std::string& product);
    void ShowProduct(const std::string& product);
    void RefreshData();
    void OnTicker(const TTickerData& ticker);
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);
    // From a linked entry form.
    void SetWhatIfOrder(const TAccOrder& order);
    // The linked entry's order, or null while none is shown.
    const TAccOrder* WhatIfOrder() const { return hasWhatIf_ ? &whatIfOrder_ : nullptr; }
    void UnlinkEntry();
    // Shows the linked entry form, or opens one on the product and links it.
    void OpenLinkedEntry();
    TfrmOrderEntry3* LinkedEntry() const;
    const QColor& OrderColour() const { return background_; }

    // --- Actions -----------------------------------------------------------------
    void ShowTicker(bool on);
    void ShowBollinger(bool on);
    void ShowSD(bool on);
    void ShowTradeChart(bool on);
    void SetPeriod(int32_t period);
    void SetLockId(bool locked);
    // The order of the price marker nearest the cursor, to the change form or deleted.
    void ChangeOrderAtCursor();
    void DeleteOrderAtCursor();
    // The price under the mouse to the order entries.
    void EnterOrderAtCursor(int y);
    // A marker was dragged to its point's current value; the mouse was released.
    void FinishDrag();

    const std::string& ProdCode() const { return prodCode_; }
    int32_t ChartPeriod() const { return chartPeriod_; }

    qm::gui::CaptionButtons* captionButtons;
    qm::chart::SeriesChart* ChartOrder;
    qm::chart::SeriesChart* ChartTrade;
    QSplitter* splTrade;
    QMenu* popChart;
    QAction* mnuEnterOrder;
    QAction* mnuChangeOrder;
    QAction* mnuDeleteOrder;
    QAction* mnuShowTicker;
    QAction* mnuShowBollinger;
    QAction* mnuShowSD;
    QAction* mnuShowTradeChart;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void BuildOrderChart();
    void BuildTradeChart();
    void BuildMenu();
    bool Allowed() const;
    void UpdateCaption();
    void LoadOrders();
    void AddOrderMarkers(double x, const TAccOrder& order, const std::string& label, bool whatIf);
    void RescalePrices();
    void ShowPriceLines();
    void LoadTicker();
    void AddTickerPoint(const TTickerData& ticker);
    void RecalcStatistics();
    void LoadTrades();
    void ShowPositionText();
    void DescribeOrderAtCursor(double x);
    void DescribeTradeAtCursor(double x);
    // The order of a price-marker point: null for the What-If marker or an
    // order no longer in the list.
    const TAccOrder* OrderOfPoint(int index) const;

    std::string prodCode_;
    bool lockId_ = false;
    int32_t priceDecimals_ = 0;
    TAccOrder whatIfOrder_{};
    bool hasWhatIf_ = false;
    QPointer<TfrmOrderEntry3> linkedEntry_;
    QColor background_;
    bool dragPending_ = false;
    int dragIndex_ = -1;
    int32_t chartPeriod_ = 100;
};
