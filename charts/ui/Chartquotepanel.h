// The product information area beside the chart: the quote panel (caption,
// nominal, change and market state, the style tabs, the appoint bar, the
// depth tables, the price box, the combined price table and the trade
// ticker of one product) and the broker-queue panel. The frame tells it
// which product to show and feeds it the live trades; it refills only for
// records the price store marks updated and writes a cell only when its
// text changes.
#pragma once

#include "charts/Chartquotetables.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <string>

class QLabel;
class QToolButton;
class QFont;

namespace qm::gui {
class Grid;
}

class TChartQuotePanel : public QWidget {
    Q_OBJECT

  public:
    explicit TChartQuotePanel(QWidget* parent);

    // The product the panel follows: the category panel's while it shows,
    // else the chart's (or the one it is loading).
    std::function<std::string()> ProductOf;
    // A double click on the nominal price or the market state.
    std::function<void()> OnNominalDblClick;

    // Styles: 0 "[S]" five levels a side, 1 "[L]" ten levels and the price
    // box, 2 "[T]" the ticker alone, 3 "[I]" the combined table and the box.
    void ShowPriceStyle(int32_t style);
    int32_t PriceStyle() const { return priceStyle_; }
    void ShowPriceInfo(const std::string& code);
    // The poll's refill: only when the price store marks the product updated.
    void PollPriceInfo();
    // After a product load: blanks everything and refills; the ticker
    // empties when the product changed.
    void ResetAllTable(bool productChanged);
    void SetSidePanelCaptions();
    void AddTicker(const TTickerData& trade);
    void RefreshTicker();
    // The broker queue.
    bool HasOrderQueue() const { return tblOrderQ != nullptr; }
    void OrderQueuePoll();
    void SetOrderQueueProduct(const std::string& code);
    void ApplyOrderQueueFont(const QFont& font);
    // The background of the grids and labels: 0 is the dark scheme.
    void SetBackground(int32_t colour);
    int32_t ViewDepthLevel() const { return viewDepthLevel_; }
    void SetViewDepthLevel(int32_t levels) { viewDepthLevel_ = levels; }
    // Whether the broker-queue panel should show for the product shown.
    bool WantsOrderQueue() const { return wantsOrderQueue_; }
    // The arrow beside the product's name folds the style tabs to a pixel,
    // and opens them again.
    void btnDownClick();

    QWidget* pnlInfoBox = nullptr;
    QWidget* pnlOrderQ = nullptr;
    QLabel* pnlProdNameCode = nullptr;
    QToolButton* btnDown = nullptr;
    QLabel* lblNominal = nullptr;
    QLabel* lblChg1 = nullptr;
    QLabel* lblTsnMsg = nullptr;
    qm::gui::Grid* tblTagInfoBox = nullptr;
    qm::gui::Grid* tblAppoint = nullptr;
    qm::gui::Grid* tblAskInfoBox = nullptr;
    qm::gui::Grid* tblBidInfoBox = nullptr;
    qm::gui::Grid* tblPriceBox = nullptr;
    qm::gui::Grid* tblHPriceBox = nullptr;
    qm::gui::Grid* tblTickerBox = nullptr;
    qm::gui::Grid* tblOrderQ = nullptr; // only with the securities right

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildGrids();
    void WireClicks();
    void HandOver(const TQuoteHandOver& handOver) const;
    void ShowDepth(const TChartQuote& quote);
    void ShowLabels(const TProduct& product, const TChartQuote& quote);
    void ShowPriceBox(const TProduct& product);
    void ClearAll();
    bool Dark() const { return background_ == 0; }
    const TProduct* Product() const;

    int32_t priceStyle_ = 3;
    int32_t viewDepthLevel_ = 5;
    int32_t background_ = 0;
    int32_t decimals_ = 0;
    int32_t changeColour_ = -1; // of the nominal and change labels
    bool wantsOrderQueue_ = false;
    std::string code_;
    std::string orderQueueCode_;
    TChartTickerModel ticker_;
    TCellTexts priceRows_{kChartPriceCols, 1};
    TCellTexts askRows_{kChartDepthCols, 0};
    TCellTexts bidRows_{kChartDepthCols, 0};
};
