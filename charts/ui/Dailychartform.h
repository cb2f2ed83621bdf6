// "Daily Chart": one product as a ticker line or as candles of 1, 5 or 15
// minutes or a day, with moving averages, Bollinger bands, RSI, MACD and
// volume panes, on the series chart. The model (charts/Dailychart) does the
// work; this window draws it and passes it the window manager's entry
// points.
#pragma once

#include "charts/Dailychart.h"
#include "platform/gui/Form.h"

#include <memory>
#include <string>

class QAction;
class QMenu;
class QTimer;
class QToolBar;
class TRegIniFile;
class TfrmChildPrefer;

namespace qm::chart {
class SeriesChart;
}
namespace qm::gui {
class CaptionButtons;
}

class TfrmDailyChart : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmDailyChart(QWidget* owner = nullptr);
    // A chart on a port of the caller's (tests and benchmarks).
    TfrmDailyChart(std::unique_ptr<TDailyChartPort> port, QWidget* owner);
    ~TfrmDailyChart() override;
    static void Register();

    TDailyChart& Chart() { return *chart_; }
    qm::chart::SeriesChart* ChartWidget() const { return chartWidget_; }
    QToolBar* ToolBar() const { return toolBar_; }
    QMenu* PopupMenu() const { return popMenu_; }
    qm::gui::CaptionButtons* CaptionButtonStrip() const { return captionButtons_; }

    // Entry points of the window manager.
    void SetDataSet(int32_t dataSet) { chart_->SetDataSet(dataSet); }
    void SetProduct(const std::string& code) { chart_->SetProduct(code); }
    void ShowProduct(const std::string& code) { chart_->ShowProduct(code); }
    void AddTicker(const TTickerData& ticker) { chart_->AddTicker(ticker); }
    void Poll() { chart_->Poll(); }
    void Reload() { chart_->Reload(); }
    void UpdateLanguage();
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);

    // The caption buttons "*" and "?".
    void InputProduct();
    void OpenHelp();
    // The "Preference" dialog on the chart's settings; true after OK.
    bool EditPreferences(TfrmChildPrefer& dialog);
    void SaveRecords();
    // Prints the chart's picture on the printer picked in the print dialog;
    // a failed job shows "Print Abort!".
    void Print();
    // Draws the model's series, panes and labels.
    void Redraw();

    // Series and axes of the chart widget.
    enum SeriesIndex {
        kSerCandle,
        kSerTicker,
        kSerMa1,
        kSerMa2,
        kSerMa3,
        kSerBollinger,
        kSerBollingerUpper,
        kSerBollingerLower,
        kSerRsi,
        kSerMacd,
        kSerMacdSignal,
        kSerMacdHistogram,
        kSerVolume,
        kSeriesCount
    };
    enum AxisIndex { kAxisBottom, kAxisPrice, kAxisLast, kAxisVolume, kAxisRsi, kAxisMacd };

  protected:
    void FormClose(qm::gui::CloseAction& action) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void BuildChart();
    void BuildToolBar();
    void BuildMenu();
    void SelectPeriod(int32_t kind);
    void MarkPeriodButtons();
    void ApplySettings();
    void UpdateCaption(const std::string& caption);
    void SyncAxisLast();
    void CursorMoved(double x);

    std::unique_ptr<TDailyChart> chart_;
    qm::chart::SeriesChart* chartWidget_ = nullptr;
    qm::gui::CaptionButtons* captionButtons_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QMenu* popMenu_ = nullptr;
    QTimer* tmrSyncAxisLast_ = nullptr;
    QAction* tbPeriod_[5] = {};
    QAction* tbCandleStick_ = nullptr;
    QAction* tbShowMa1_ = nullptr;
    QAction* tbShowMa2_ = nullptr;
    QAction* tbShowMa3_ = nullptr;
    QAction* tbShowBb_ = nullptr;
    QAction* tbShowRsi_ = nullptr;
    QAction* tbShowMacd_ = nullptr;
    QAction* tbShowVolume_ = nullptr;
    QAction* tbShowLegend_ = nullptr;
    QAction* tbPreference_ = nullptr;
    QAction* tbPrint_ = nullptr;
    QAction* mnuPeriodSet_[3] = {};
    QAction* mnuSeparator_ = nullptr;
    QAction* mnuShowLegend_ = nullptr;
    QAction* mnuPreference_ = nullptr;
    QAction* mnuPrint_ = nullptr;
    QAction* mnuToolbar_ = nullptr;
    QAction* mnuSave_ = nullptr;
    int cursors_[5] = {};
};

// The openers: a daily chart of the data set (0 intraday, 1 volatility,
// 2 ticker), and one locked to a product.
TfrmDailyChart* OpenDailyChart(int32_t dataSet);
TfrmDailyChart* OpenDailyChartFor(int32_t dataSet, const std::string& product);
