// The chart settings dialog: adds an indicator to a chart, or changes the
// parameters, colours and line styles of the lines it already shows, in a
// grid of one row per line; for the main chart its style, interval and
// look on three pages; for a selected drawn object its colour, line and
// points. One modal dialog for the whole program; it works
// on the chart that opened it until it closes. The price list keeps its
// choice from one opening to the next.
#pragma once

#include "charts/Chartsettinggrid.h"
#include "charts/Mainchartsettings.h"
#include "charts/Newvqchartgraph.h"
#include "platform/gui/Form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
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
    // Opens the settings of the selected drawn object of `kind`; 0 without
    // a chart.
    int ExecuteObject(TNewVQChart* chart, int32_t kind);

    QWidget* pnlTop;
    QWidget* pnlSubwinSelect;
    QLabel* lblSetPosition;
    QComboBox* cbxSetPosition;
    QTableWidget* tblChartSetting;
    QWidget* pnlSettingsPrice;
    QLabel* lblPrice;
    QComboBox* pricecombox;
    QPushButton* btnConfirm;
    QPushButton* btnCancel;

    // The main chart's pages.
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QTableWidget* tblMainChart;
    QComboBox* cbxMainStyle;
    QLabel* lblPeriod;
    QLineEdit* txtPeriod;
    QToolButton* btnPeriodUp;
    QToolButton* btnPeriodDown;
    QRadioButton* tbSecond;
    QRadioButton* tbMinute;
    QLabel* Label37;
    QPushButton* bgcpanel;
    QLabel* Label41;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QGroupBox* GroupBox4;
    QCheckBox* xgridcheck;
    QCheckBox* ygridcheck;
    QLabel* Label40;
    QPushButton* gridpanel;
    QLabel* Label38;
    QComboBox* gridComboBoxEx1;
    QLabel* Label39;
    QComboBox* gridComboBoxEx2;
    QCheckBox* chkShowUniqueNo;

    // The drawn object's page.
    QWidget* pnlShape;
    QLabel* lblColor;
    QPushButton* pnlColor;
    QLabel* lblPattern;
    QComboBox* cbxPattern;
    QLabel* lblWidth;
    QComboBox* cmbWidth;
    QWidget* Panel3;
    QLabel* lblMax;
    QLineEdit* maxVol;
    QLabel* lblStart;
    QLineEdit* txtLeft;
    QLabel* lblPos;
    QLineEdit* txtTop;
    QLabel* lblEnd;
    QLineEdit* txtRight;
    QLabel* lblPos1;
    QLineEdit* txtBottom;

    // The grid of the opening under way.
    const TChartSettingGrid& Grid() const { return grid_; }

  private:
    void ShowGrid();
    void ShowCell(int32_t row, int32_t column);
    void ApplyTexts();
    void CellChanged(QTableWidgetItem* item);
    void tblChartSettingDblClickCell(int row, int column);
    void btnConfirmClick();
    void BuildMainChartPages(QWidget* parent);
    void BuildObjectPage(QWidget* parent);
    void ShowPanels(bool indicator, bool mainChart, bool object);
    void LoadChartProperties();
    void ApplyMainChartTexts();
    void ShowMainChartCell(int column);
    void tblMainChartDblClickCell(int column);
    void ShowObjectSettings();
    void ApplyObjectTexts();
    void ApplyMainChartSettingsPage();
    void ApplyObjectSettings();
    void StepPeriod(int direction);
    void SetSwatch(QPushButton* swatch, TColor& kept, TColor color);

    TChartSettingGrid grid_;
    TMainChartSettings mainChart_;
    TObjectStyle object_;
    int32_t objectKind_ = 0;
    TColor backColor_ = 0;
    TColor gridColor_ = 0;
    TColor objectColor_ = 0;
    TNewVQChart* chart_ = nullptr;
    bool showing_ = false;
};

// The program's settings dialog, made with the main form as its owner at
// the first call.
TfrmChartSettingBox& ChartSettingDialog();
