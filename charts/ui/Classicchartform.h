// "VQ Chart Analysis", the classic chart window: the product box and the
// tool bar over the pages CHART (the picture of the graph with its scroll
// bar), TICKER RECORD and PROGRAM, and the status bar. The model
// (charts/Classicchart) does the work; this window shows it and passes it
// the window manager's entry points.
#pragma once

#include "charts/Classicchart.h"
#include "platform/gui/Form.h"

#include <QtGui/QImage>

#include <memory>
#include <string>

namespace qm::gui {
class CaptionButtons;
}

class QComboBox;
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

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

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
    bool ChartDdeLink() const { return chartDdeLink_; }
    void SetDdeMode(bool on);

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
    // The product box's Enter.
    void EnterProduct();
    QComboBox* ProductBox() const { return ComboBox1; }
    QTabWidget* Pages() const { return PageControl1; }
    QMenu* PeriodMenu() const { return charttimepopmenu; }
    QMenu* IndicatorMenu() const { return indicatorpoumenu; }
    TClassicPicture* Picture() const { return Image1; }

    // The strategy the chart is bound to (-1: none), with its name.
    void BindStrategy(int32_t no, const std::string& name);
    int32_t StrategyNo() const { return chart_->StrategyId; }
    TClassicStrategyChart& StrategyChart() { return *strategyChart_; }
    // The title-bar button of a strategy's chart, in the strategy's colour;
    // its click shows the strategy's script window.
    void ShowStrategyButton(int32_t colorSlot);
    qm::gui::CaptionButtons* TitleButtons() const { return captionButtons_; }
    int acbtnStrategy = -1;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void BuildControls();
    void AddPeriodItem(const QString& caption, int32_t period);
    void ShowPeriodMarks();
    void FillSignalMenu(QMenu& menu);

    TClassicChart* chart_ = nullptr;
    std::unique_ptr<TClassicChart> ownedChart_;
    std::unique_ptr<TClassicStrategyChart> strategyChart_;
    bool chartDdeLink_ = false;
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
    QScrollBar* ScrollBar1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
};

// "DDE Program Chart": the first classic chart in DDE mode gets the focus,
// else a new one opens in DDE mode.
TChartForm* OpenDdeProgramChart();
