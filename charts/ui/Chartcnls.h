// "Candlestick Detection": finds one of the candlestick patterns on the bars
// of a chart, lists the bars where it ends, and marks them on the chart (one
// clicked bar brought into view, or all at once). One stay-on-top dialog for
// the whole program serves the chart that asked for it last; closing it
// removes the candle marks of that chart.
#pragma once

#include "platform/gui/Form.h"

#include <QPointer>

#include <cstdint>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class TChartWidget;
struct fmBars;

namespace qm::gui {
class Grid;
}

class TfrmChartCnls : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmChartCnls(QWidget* owner = nullptr);
    ~TfrmChartCnls() override;

    // Serves `window` from now on, with the controls and the report made
    // afresh in the current language, and shows without waiting.
    void ShowFor(TChartWidget* window);
    // The chart served; null once it was closed.
    TChartWidget* Window() const { return window_; }
    // The bar number of a report row; -1 for the header or an empty row.
    int32_t RowBarNumber(int row) const;

    QWidget* Panel1;
    QLabel* PatternLabel;
    QComboBox* CnlsPatternBox;
    QPushButton* btSearch;
    QPushButton* btMarkAll;
    QPushButton* btRemoveMark;
    qm::gui::Grid* ReportTbl;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void InitControls();
    void UpdateLanguage();
    void ClearReport();
    void btSearchClick();
    void ReportTblClickCell(int row);
    void btMarkAllClick();
    void btRemoveMarkClick();

    QPointer<TChartWidget> window_;
};
