// The chart settings dialog: adds an indicator to a chart, or changes the
// parameters, colours and line styles of the lines it already shows, in a
// grid of one row per line. One modal dialog for the whole program; it works
// on the chart that opened it until it closes. The price list keeps its
// choice from one opening to the next.
#pragma once

#include "charts/Chartsettinggrid.h"
#include "platform/gui/Form.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class TNewVQChart;

class TfrmChartSettingBox : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmChartSettingBox(QWidget* owner = nullptr);
    ~TfrmChartSettingBox() override;

    // Opens the settings of indicator `id` on the chart: adding with
    // `isNew`, else changing the selected sub-window's lines, `priceField`
    // preselected for a moving average. mrOk after Confirm, mrCancel
    // otherwise; 0 without a chart or for an id without settings.
    int ExecuteIndicator(TNewVQChart* chart, int32_t id, bool isNew, int32_t priceField);

    QWidget* pnlSubwinSelect;
    QLabel* lblSetPosition;
    QComboBox* cbxSetPosition;
    QTableWidget* tblChartSetting;
    QWidget* pnlSettingsPrice;
    QLabel* lblPrice;
    QComboBox* pricecombox;
    QPushButton* btnConfirm;
    QPushButton* btnCancel;

    // The grid of the opening under way.
    const TChartSettingGrid& Grid() const { return grid_; }

  private:
    void ShowGrid();
    void ShowCell(int32_t row, int32_t column);
    void ApplyTexts();
    void CellChanged(QTableWidgetItem* item);
    void tblChartSettingDblClickCell(int row, int column);
    void btnConfirmClick();

    TChartSettingGrid grid_;
    TNewVQChart* chart_ = nullptr;
    bool showing_ = false;
};

// The program's settings dialog, made with the main form as its owner at
// the first call.
TfrmChartSettingBox& ChartSettingDialog();
