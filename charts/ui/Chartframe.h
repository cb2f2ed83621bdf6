// The body the chart windows share: the product box and lock on the tool
// bar, the CHART page with the chart widget and its title (and, in the
// windows with chart trading, the chart's order grid), the RECORD page with
// the bars as a grid, the category panel that stands in place of the chart,
// and the status bar. Each window class holds one frame and passes its
// entry points to it; what differs between the classes is data
// (TChartFrameTraits).
//
// The window's poll drives the chart: the widget runs no timer of its own.
#pragma once

#include "charts/Chartpollsteps.h"
#include "charts/Chartwindowcommands.h"
#include "charts/Tickerfold.h"

#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QBoxLayout;
class QLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class QTabWidget;
class QToolButton;
class TChartCommandSet;
class TChartPositionStrip;
class TChartQuotePanel;
class TChartTitleBar;
class TChartCategoryPanel;
class TChartTrading;
class TChartWidget;
class TNewVQChart;
class TOrderTbl;
class TRegIniFile;
struct TPriceSourceLine;
struct TTickerData;

namespace qm::gui {
class Form;
class Grid;
} // namespace qm::gui

struct TChartFrameTraits {
    TChartWindowKind kind = TChartWindowKind::Trading;
    bool hasOrderTable = true;
    int lastPanelWidth = 50;
    // The opener shows the category panel (else the chart).
    bool opensOnCategory = true;
    // HookChartEvents resets the side panels before it wires the chart.
    bool resetsTablesOnHook = true;
    TickerFoldRule foldRule = TickerFoldRule::LogForeignSource;
    // Characters of the product name in the title.
    int titleNameWidth = 100;
    // The poll marks the user's done trades on the chart.
    bool pollsTradeLog = true;
    // The poll refreshes the account figures of the status bar, and the
    // account panel's own step (each once the account panel installs it).
    bool pollsAccountInfo = true;
    bool pollsAccountPanel = true;
    // The last poll step (tool bar and catalogue flag) is fatal, or only logged.
    bool barStepFatal = true;
    // The status bar's product data skip futures, spreads and options.
    bool statusSkipsDerivatives = false;
    // The product information area (quote and broker-queue panels) shows;
    // else its layout keeps it hidden whatever the switches say.
    bool showsProductInfo = true;
    // The title carries the chart's unique number when its settings ask.
    bool titleShowsUniqueNo = false;
    // A click on the chart hands the keys typed next to the cursor box.
    bool cursorTakesChartClicks = true;
};

// Steps of the poll and the product change that the side panels, the
// category panel, the account panel and the canvases fill; empty until then.
struct TChartFrameParts {
    std::function<void()> pollPriceInfo;
    std::function<void()> pollOrderInfo;
    std::function<void()> refreshAccInfoData;
    std::function<void()> accountPanelPoll;
    std::function<void()> categoryPoll;
    std::function<void()> orderQueuePoll;
    std::function<void()> tickerTableRefresh;
    std::function<void()> barStep;
    std::function<void()> resetAllTable;
    std::function<void()> loadUserCanvas;
    std::function<void(const TTickerData&)> tickerToTable;
    // The side panels take the chart's background (0 black, else white).
    std::function<void(int32_t background)> sidePanelColours;
    // The order-queue table takes the window's table font.
    std::function<void(const QFont&)> orderQueueFont;
};

class TChartFrame : public QWidget {
    Q_OBJECT

  public:
    // Status bar panels.
    static constexpr int kPanels = 6;

    TChartFrame(qm::gui::Form& form, const TChartFrameTraits& traits, bool userMode);
    ~TChartFrame() override;
    // The window the frame fills (with window 3's account panel under it).
    qm::gui::Form& Window() const { return form_; }

    // --- Entry points ------------------------------------------------------------
    void HookChartEvents();
    void Poll();
    void RefreshChart(bool full);
    void ChartWebReadyUpdate();
    // After a click on the chart: while the tool bar shows, the emptied
    // cursor box takes the focus, so a code typed on the chart starts there.
    void OnChartMouseDown();
    // Enter in the product box; whether the chart took the product.
    bool ProductBoxEnter();
    // 0, or -1 when nothing was loaded.
    int ChangeProduct(const std::string& code);
    void ShowProduct(const std::string& code, bool hideCategory);
    // A catalogue product: mode 1 a click, 2 a double click.
    void PasteCataProduct(const std::string& code, int mode);
    // The opener's product: the chart shows it.
    void SetProduct(const std::string& code);
    void ReloadChart(bool force);
    void UpdateChartTitle(int32_t interval);
    // Every fixed text in the current language (the window manager's
    // language change), then the title.
    void SetLanguage();
    // The refresh of a bar chart: a reload only once the cross-hair bar (the
    // last bar without the cross-hair) has passed the bar of the last one.
    void RefreshPastMark();
    // The top tool bar shown or hidden.
    void SetToolBarVisible(bool visible);
    bool ToolBarVisible() const { return toolBarVisible_; }
    // The tool bar, the page tabs and the status bar together (the classic
    // style hides them).
    void SetBarsVisible(bool visible);
    // The CHART and RECORD tabs, with their menu tick; CHART becomes active.
    void SetPageTabsVisible(bool visible);
    // White background with filled bars, or black with hollow ones; the
    // side panels follow.
    void ApplyColourStyle(bool white);
    // The chart-order marks (the chart's buy and sell buttons).
    bool BuySellShown() const { return buySellShown_; }
    void SetBuySellShown(bool shown);
    void AddTicker2InfoBox(const TTickerData& trade);
    // The RECORD page's test trade (only with the test menu enabled).
    void AddTestTicker(int32_t time);
    void PollChartTicker();
    void ClearTickerQueue();
    void RecordGridFormat(int32_t interval);
    void AddRecordRows(int32_t rowsToAdd, int32_t bar);
    // The RECORD page's columns and rows fit their texts with the grid
    // paddings of the general settings.
    void AutoSizeRecordGrid();
    // The catalogue in place of the chart, or the chart; the tool bar, the
    // page tabs and the quotes beside them follow.
    void ShowCategoryPanel(bool show);
    // The single-window tool bar's "Chart": the chart reloads its product,
    // which the product box, the order queue and the order table take.
    void ShowChartPage();
    // Closing saves what the window keeps and closes the chart.
    void FormClose();
    // The window under a settings section: a desktop's entry, or a canvas
    // (a section naming "DEFNEWCHARTFORM"), which keeps place and product.
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(const TRegIniFile& file, const std::string& section);
    // Only the place and state: an old classic chart's entry.
    void LoadPlacement(const TRegIniFile& file, const std::string& section);
    // The black/white background toggle: white with filled bars, black
    // with hollow ones.
    void btnDefaultColorButtonClick();
    // The table font and the desktop colours of the window's tables.
    void ApplyFont();
    // After the user changed fonts or colours.
    void ApplyPreferences();
    // The hidden period item "Custom": a custom bar interval.
    void pmnCustomClick();
    // "Property" of the last-price line (only while it shows): its colour,
    // width and pen; the dialog's result.
    int pmnPropertyClick();
    // The click-to-quote button: one quote of the chart's product.
    void btnQuoteClick();
    // "Input ProdCode": the product input dialog.
    void btnInputProductButtonClick();
    // "Show Price": the quote panel on or off.
    void btnAnModePriceButtonClick();
    // "Show Pos/Price": the quote panel with the position row.
    void btnAnModeButtonClick();
    // The account's data or the price link's product data arrived: the
    // order table is rebuilt and the shown panels refill.
    void OnAccountLoaded();
    void OnPriceReady();
    void ShowInfoPanel(bool visible);
    void ShowPositionPanel(bool visible);
    bool InfoPanelShown() const;
    bool OrderQueueShown() const;

    // --- State --------------------------------------------------------------------
    TNewVQChart* Chart() const;
    TChartWidget* ChartWidget() const { return imgChart_; }
    bool IsUserMode() const { return userMode_; }
    int32_t WindowNumber() const { return windowNumber_; }
    void SetWindowNumber(int32_t number) { windowNumber_ = number; }
    bool ChartReady() const { return chartReady_; }
    bool LockId() const { return lockId_; }
    void SetLockId(bool locked);
    const std::string& CategoryProduct() const { return categoryProduct_; }
    int32_t LastBarPeriod() const { return lastBarPeriod_; }
    void SetLastBarPeriod(int32_t seconds);
    // The order whose line the chart shows; 0 makes the next poll draw the
    // followed order's line again.
    int32_t LastOrderLine() const { return lastOrderLine_; }
    void SetLastOrderLine(int32_t orderNo) { lastOrderLine_ = orderNo; }
    bool AutoFollow() const { return autoFollow_; }
    void SetAutoFollow(bool on) { autoFollow_ = on; }
    const TChartTickerQueue& TickerQueue() const { return tickerQueue_; }
    QString PanelText(int panel) const;
    void SetPanelText(int panel, const QString& text);
    int PanelWidth(int panel) const;
    QLineEdit* ProductBox() const { return txtProdCode_; }
    QLineEdit* CursorBox() const { return txtCursor_; }
    qm::gui::Grid* RecordGrid() const { return recordGrid_; }
    bool CategoryShown() const;
    // The product the chart shows, or the one it is loading.
    std::string ChartProduct() const;
    const TChartFrameTraits& Traits() const { return traits_; }
    bool HollowBarVisible() const { return hollowBarVisible_; }
    void SetHollowBarVisible(bool hollow) { hollowBarVisible_ = hollow; }
    const QFont& TableFont() const { return tableFont_; }
    QToolButton* QuoteButton() const { return btnQuote_; }
    QToolButton* ClickPriceButton() const { return btnClickPrc_; }
    QAction* CustomPeriodItem() const { return pmnCustom_; }
    TChartCommandSet& Commands() const { return *commands_; }
    // Trading from the chart; null in a window without an order table.
    TChartTrading* Trading() const { return trading_; }
    // The catalogue views shown in place of the chart.
    TChartCategoryPanel* Category() const { return category_; }
    QWidget* ToolBar() const { return pnlTop_; }
    // A control added at the tool bar's end, and a bar added under the pages.
    void AddToolBarControl(QWidget* control);
    // A caption button on the window's own title bar.
    void AddTitleButton(QWidget* button);
    // The window's own title bar (the frame shows none).
    void SetTitleBarVisible(bool shown);
    bool TitleBarVisible() const;
    TChartTitleBar* TitleBar() const { return titleBar_; }
    // "Loading..." in the first status panel.
    void ShowLoading();
    // A bar at the left of the chart page.
    void AddLeftBar(QWidget* bar);
    // The time-index strip and its splitter, right of the chart.
    void AddTimeIndexStrip(QWidget* splitter, QWidget* strip);
    void AddBodyBar(QWidget* bar);
    TChartQuotePanel* QuotePanel() const { return quotePanel_; }
    TChartPositionStrip* PositionStrip() const { return positionStrip_; }
    bool PositionPanelShown() const { return positionPanelShown_; }

    TChartFrameParts Parts;

  private:
    void BuildControls();
    void CreateSecondPass();
    std::vector<TChartPollStep> MakePollSteps();
    void RefreshPrcModeData();
    void ShowQuoteButtons(const TPriceSourceLine& line);
    void RefreshAccInfoData();
    void ConnectQuotePanel();
    // Hands the shown product and its nominal price to the open order entries.
    void lblNominalDblClick();
    void LayoutProductInfo();
    // After a product load or a failed one.
    void ResetAllTable();
    void AddTickerBarToChart(const TFoldedTrades& folded);
    void FilterOrders(const std::string& code);
    // The product box focused with its code selected, so typing replaces it.
    void SelectProductBox();
    // The user's done trades are marked: an account, the marks wanted and a
    // bar chart they fit.
    bool TradeMarksDue() const;
    // The product a desktop keeps: the chart's, else the product box's,
    // else the one last asked for.
    std::string DesktopProduct() const;

    qm::gui::Form& form_;
    const TChartFrameTraits traits_;
    const bool userMode_;

    QWidget* pnlTop_ = nullptr;
    QLayout* commandRow_ = nullptr;
    QBoxLayout* chartPageRow_ = nullptr;
    QLineEdit* txtProdCode_ = nullptr;
    QLineEdit* txtCursor_ = nullptr;
    QCheckBox* chkLockproduct_ = nullptr;
    QTabWidget* pageControl_ = nullptr;
    QWidget* pnlChart_ = nullptr;
    QLabel* pnlTitle_ = nullptr;
    TChartTitleBar* titleBar_ = nullptr;
    TChartWidget* imgChart_ = nullptr;
    qm::gui::Grid* tblChartOrder_ = nullptr;
    QWidget* pnlCategory_ = nullptr;
    qm::gui::Grid* recordGrid_ = nullptr;
    QCheckBox* chkAutoFollow_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    std::array<QLabel*, kPanels> panels_{};
    QLabel* btnDisclaimer_ = nullptr;
    QToolButton* btnBW_ = nullptr;
    QToolButton* btnQuote_ = nullptr;
    QToolButton* btnClickPrc_ = nullptr;
    QAction* pmnCustom_ = nullptr;
    QToolButton* btnPrice_ = nullptr;
    QToolButton* btnPos_ = nullptr;
    QToolButton* btnInputProduct_ = nullptr;
    TChartQuotePanel* quotePanel_ = nullptr;
    TChartPositionStrip* positionStrip_ = nullptr;
    TChartCommandSet* commands_ = nullptr;
    TChartTrading* trading_ = nullptr;
    TChartCategoryPanel* category_ = nullptr;
    std::string tablesProduct_;
    bool positionPanelShown_ = false;
    QFont tableFont_;

    std::unique_ptr<TOrderTbl> orderTable_;
    TChartTickerQueue tickerQueue_;
    std::vector<TChartPollStep> pollSteps_;

    int32_t windowNumber_ = 100;
    bool chartReady_ = false;
    bool constructed_ = false;
    bool lockId_ = false;
    std::string categoryProduct_;
    int32_t lastOrderLine_ = 0;
    bool buySellShown_ = false;
    int32_t lastBarPeriod_ = 60;
    bool prcModeShown_ = false;
    bool autoFollow_ = false;
    bool hollowBarVisible_ = false;
    bool toolBarVisible_ = true;
    // The cross-hair bar of the last refresh, with the chart it was on.
    struct TRefreshMark {
        std::string product;
        int32_t interval = 0;
        int32_t bar = 0;
    };
    TRefreshMark refreshMark_;
};

// A frame filling `form`, made for one of the chart window classes.
TChartFrame* MakeChartFrame(qm::gui::Form& form, const TChartFrameTraits& traits, bool userMode);
