// "Candlestick Detection" for the classic charts: finds one of the 42
// candlestick patterns on the chart's bars (or, on the hidden page, the bars
// where every checked pattern ends), lists the bars, brings a clicked one to
// the middle of the view with its mark, and marks them all. One stay-on-top
// window for the program, serving the chart that showed it last; closing
// it, or the chart, takes the marks away.
#pragma once

#include "platform/gui/Form.h"

#include <QPointer>

#include <cstdint>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TChartForm;

namespace qm::gui {
class Grid;
}

class TCnlsForm : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TCnlsForm(QWidget* owner = nullptr);

    void ShowFor(TChartForm* chart);
    TChartForm* Chart() const { return chart_; }
    bool MarksShown() const { return marksShown_; }
    // The found-bar marks went with the chart's drawings.
    void MarksErased() { marksShown_ = false; }

    QTabWidget* cdPageCtrl = nullptr;
    QWidget* TabCnlsDetect = nullptr;
    QWidget* TabReports = nullptr;
    qm::gui::Grid* cdTable = nullptr;
    qm::gui::Grid* ReportTbl = nullptr;
    QLabel* PatternLabel = nullptr;
    QComboBox* CnlsPatternBox = nullptr;
    QPushButton* btSearch = nullptr;
    QPushButton* btMarkAll = nullptr;
    QPushButton* btRemoveMark = nullptr;
    QPushButton* btConfirm = nullptr;
    QPushButton* btCancel = nullptr;
    QPushButton* btClear = nullptr;

    void btSearchClick();
    void btConfirmClick();
    void btMarkAllClick();
    void btRemoveMarkClick();
    void ReportTblClickCell(int row);

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void SetupGrids();
    void ApplyLanguage();
    // The bars where every pattern of the list ends.
    std::vector<int32_t> FindAll(const std::vector<int32_t>& patterns) const;
    void Repaint();

    QPointer<TChartForm> chart_;
    bool marksShown_ = false;
};
