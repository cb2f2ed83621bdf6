// "VQ Chart Analysis", the classic chart window: the product box and the
// tool bar over the pages CHART (the picture of the graph with its scroll
// bar), TICKER RECORD and PROGRAM, and the status bar. The model
// (charts/Classicchart) does the work; this window shows it and passes it
// the window manager's entry points.
#pragma once

#include "charts/Classicchart.h"
#include "charts/Classictools.h"
#include "platform/gui/Form.h"

#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <string>

namespace qm::gui {
class CaptionButtons;
class Grid;
} // namespace qm::gui

class QAction;
class QComboBox;
class QLabel;
class TChartPositionStrip;
class TClassicChartDde;
class TClassicInfoPanel;
class TClassicStrategyChart;
class TRegIniFile;
class QMenu;
class QScrollBar;
class QStatusBar;
class QTabWidget;
class QToolBar;
struct TTickerData;

// The picture the graph is painted on.
class TClassicPicture : public QWidget {
    Q_OBJECT

  public:
    TClassicPicture(TClassicChart*& chart, QWidget* parent);
    const QImage& Picture() const { return picture_; }

    // Press (0), move (1), release (2) and double click (3) on the picture.
    std::function<void(int type, const TClassicMouse& event)> OnMouse;
    // Paints over the graph: the cross-hair and the Fibonacci labels.
    std::function<void(qm::DrawSurface& surface)> OnOverlay;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    TClassicChart*& chart_;
    QImage picture_;
};

class TChartForm : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TChartForm(QWidget* owner = nullptr);
    ~TChartForm() override;
    static void Register();

    TClassicChart& Chart() { return *chart_; }
    TClassicTools& Tools() { return *tools_; }
    // The tool bar's button of a tool, the cross-hair or an eraser.
    QAction* ToolButton(int32_t button) const;
    bool ChartDdeLink() const;
    // Sets DDE mode, lays the window out for it and binds the chart DDE
    // server in DDE mode.
    void SetDdeMode(bool on);
    TClassicChartDde& Dde() { return *dde_; }

    // Entry points of the window manager.
    void ShowProduct(const std::string& code) { chart_->ShowProduct(code); }
    void SetProduct(const std::string& code) { chart_->SetProduct(code); }
    void ChartWebReadyUpdate() { chart_->ChangePeriod(); }
    void AddTicker(const TTickerData& ticker, double price);
    // The data-change poll: the download that ended, a pending product.
    void CheckPendingProduct();
    void PollAccount();
    // The window's part of a desktop: its DDE mode and its chart settings.
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);
    // The five user-defined signal slots the desktop saved.
    void LoadUdfSlots(TRegIniFile& file, const std::string& section);
    // The product box's Enter.
    void EnterProduct();
    QComboBox* ProductBox() const { return ComboBox1; }
    QTabWidget* Pages() const { return PageControl1; }
    QMenu* PeriodMenu() const { return charttimepopmenu; }
    QMenu* IndicatorMenu() const { return indicatorpoumenu; }
    TClassicPicture* Picture() const { return Image1; }
    QLabel* ValueLabel(int32_t label) const { return label == 1 ? Text1 : Text2; }
    QLabel* RulerBox() const { return Memo1; }
    QLabel* TickerLabelBox() const { return TickerLabel; }
    qm::gui::Grid* RecordBox() const { return RecordGrid; }
    QMenu* ObjectMenu() const { return IndicatorPopupMenu; }
    QMenu* ChartMenu() const { return MainPopupMenu; }

    // The menus' captions and the tool bar's hints in the user's language.
    void SetLanguage();
    // The indicator items, "Customize" and the chart's "Property": the
    // indicator dialog for this chart.
    void IndicatorItemClick(int32_t kind, int32_t editSubwin = 0);
    void Customize1Click();
    void MchtProClick();
    // "Set Start" and "Set End" of a strategy's back-test at the mouse bar.
    void SetBacktestMarker(bool start);
    // The indicators changed: the DDE table follows.
    void IndicatorsChanged();
    // While set, an indicator item edits the selected chart's indicator.
    bool EditIndicator = false;
    // The period the "Customize" dialog chose.
    int32_t CustomPeriod = 0;

    // The tool bar's candlestick search, picture save and print.
    void btCnlsFinderClick();
    void SaveChartButtonClick();
    void PrinterButtonClick();

    // The strategy the chart is bound to (-1: none), with its name.
    void BindStrategy(int32_t no, const std::string& name);
    int32_t StrategyNo() const { return chart_->StrategyId; }
    TClassicStrategyChart& StrategyChart() { return *strategyChart_; }
    // The title-bar button of a strategy's chart, in the strategy's colour;
    // its click shows the strategy's script window.
    void ShowStrategyButton(int32_t colorSlot);
    qm::gui::CaptionButtons* TitleButtons() const { return captionButtons_; }
    int acbtnStrategy = -1;
    int acbtnAnMode = -1;
    // The bound strategy runs: the tools are locked and the window does not
    // close. Followed at every data-change poll.
    bool StrategyRunning = false;
    void FollowStrategyState();

    // The info and position panels beside and under the chart.
    TClassicInfoPanel* InfoPanel() const { return Panel2; }
    TChartPositionStrip* PositionPanel() const { return Panel3; }
    // Shows or hides both panels; shown ones are set up and filled.
    void btnAnModeButtonClick();
    void AddInfoTicker(const TTickerData& ticker);

    // View commands: colour style 'W' or 'B', the volume sub-window on or
    // off, the right-clicked sub-window emptied, the tool bar on or off, the
    // done-trade marks, the bars saved to a text file, the data box hint.
    void ApplyColourStyle(char letter);
    void btnChangVolumeButtonClick();
    void RemoveSubWindow1Click();
    void ToolBar3Click();
    void mnuShowDoneTradeClick();
    void MarkDoneTrades();
    void btnSaveDataClick();
    // False, after telling the user, when the file cannot be written.
    bool SaveBarData(const QString& fileName);
    void mnuShowChartHintClick();
    bool ShowDoneTrades = false;

  protected:
    bool FormCloseQuery() override;
    void FormClose(qm::gui::CloseAction& action) override;
    void FormKeyDown(qm::gui::KeyCode& key) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void BuildControls();
    void BuildToolButtons();
    void BuildPopupMenus();
    QMenu* BuildStyleMenu();
    // Check marks of the style and scale items.
    void CheckStyleMenus();
    TClassicToolsView ToolsView();
    void ShowValueLabel(int32_t label, const std::string& text, int32_t x, int32_t y, int32_t size);
    void ShowRuler(const std::string& text, int32_t x, int32_t y);
    void AddPeriodItem(const char* name, const QString& caption, int32_t period);
    void ShowPeriodMarks();
    // The indicator dialog on its user indicator page.
    void mnuUserDefinedClick();
    void BuildViewMenuItems();
    void ShowChartHint(int32_t x, int32_t y);
    // "Label": the ticker label shown or not; placed again after each paint.
    void tickerlabelbuttonClick();
    void PlaceTickerLabel();
    void FillRecordGrid();
    int32_t RecordInterval() const;

    TClassicChart* chart_ = nullptr;
    std::unique_ptr<TClassicChart> ownedChart_;
    std::unique_ptr<TClassicStrategyChart> strategyChart_;
    std::unique_ptr<TClassicTools> tools_;
    QAction* toolButtons_[kButtonEraser2 + 1] = {};
    std::unique_ptr<TClassicChartDde> dde_;
    QComboBox* ComboBox1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    qm::gui::CaptionButtons* captionButtons_ = nullptr;
    QMenu* charttimepopmenu = nullptr;
    QMenu* indicatorpoumenu = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabChart = nullptr;
    QWidget* TabRecord = nullptr;
    QWidget* TabChartDdeData = nullptr;
    TClassicPicture* Image1 = nullptr;
    // Off while a running strategy locks the window's tools.
    bool popupsEnabled_ = true;
    QScrollBar* ScrollBar1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QLabel* Text1 = nullptr;
    QLabel* Text2 = nullptr;
    QLabel* Memo1 = nullptr;
    QLabel* TickerLabel = nullptr;
    QAction* tickerlabelbutton = nullptr;
    qm::gui::Grid* RecordGrid = nullptr;
    QMenu* MainPopupMenu = nullptr;
    QMenu* IndicatorPopupMenu = nullptr;
    QMenu* chartstylepopmenu = nullptr;
    QAction* tickerlinedisplay = nullptr;
    QAction* Crosshairs1 = nullptr;
    TClassicInfoPanel* Panel2 = nullptr;
    TChartPositionStrip* Panel3 = nullptr;
    QToolBar* CoolBar1 = nullptr;
    QAction* ToolBar3 = nullptr;
    QAction* mnuShowDoneTrade = nullptr;
    QAction* mnuShowChartHint = nullptr;
    int acbtnVolume = -1;
    int acbtnHelp = -1;
};

// "DDE Program Chart": the first classic chart in DDE mode gets the focus,
// else a new one opens in DDE mode.
TChartForm* OpenDdeProgramChart();
