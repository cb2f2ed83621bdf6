// The classic chart's indicator properties dialog: adds an indicator to a
// sub-window, changes the parameters of one on the chart, sets the main
// chart's style, colours, grid, background, look and period, or asks for a
// customised period. One dialog for the program, hidden between uses,
// serving the chart that showed it last (charts/Classicindpro does the work).
#pragma once

#include "charts/Classicindpro.h"
#include "platform/gui/Form.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TChartForm;

class TIndProWin : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TIndProWin(QWidget* owner = nullptr);

    // One use, modal: the request of the chart; `kind` for an indicator. The
    // chart's EditIndicator edits its selected chart in `editSubwin`.
    void ShowFor(TChartForm* chart, TIndRequest request, int32_t kind = 0, int32_t editSubwin = 0);
    TIndRequest Request() const { return request_; }

    int32_t TargetSubwin = 0;
    int32_t CurrentLine = -1;
    int32_t ChosenStyle = 0;
    bool PeriodChanged = false;

    QTabWidget* PageControl1 = nullptr;
    QWidget* SetPosition = nullptr;
    QWidget* smaproperty = nullptr;
    QWidget* ColorPage = nullptr;
    QWidget* RSIproperty = nullptr;
    QWidget* dmiproperty = nullptr;
    QWidget* bollingerproperty = nullptr;
    QWidget* macdproperty = nullptr;
    QWidget* KDJproperty = nullptr;
    QWidget* ripage = nullptr;
    QWidget* sarpage = nullptr;
    QWidget* mainchart = nullptr;
    QWidget* MchtProPage = nullptr;
    QWidget* MchtProPage2 = nullptr;
    QComboBox* indicatorposcombox = nullptr;
    QSpinBox* smaperiod[5] = {};
    QComboBox* pricecombox = nullptr;
    QComboBox* Indicatorcombox = nullptr;
    QPushButton* Colorpanel = nullptr;
    QComboBox* linetypecombox1 = nullptr;
    QComboBox* ComboBoxEx1 = nullptr;
    QSpinBox* rsiedit = nullptr;
    QComboBox* rsipricecombox = nullptr;
    QSpinBox* dxperiodedit = nullptr;
    QSpinBox* adxperiodedit = nullptr;
    QSpinBox* bollingeredit = nullptr;
    QLineEdit* bollingerdeviedit = nullptr;
    QSpinBox* macdperiod1 = nullptr;
    QSpinBox* macdperiod2 = nullptr;
    QSpinBox* macdemaperiod = nullptr;
    QComboBox* macdcombox = nullptr;
    QSpinBox* kdjkedit = nullptr;
    QSpinBox* kdjslowedit = nullptr;
    QSpinBox* kdjdedit = nullptr;
    QSpinBox* riedit1 = nullptr;
    QSpinBox* riedit2 = nullptr;
    QLineEdit* saredit1 = nullptr;
    QLineEdit* saredit2 = nullptr;
    QComboBox* chartstylecombox = nullptr;
    QPushButton* upbarspanel = nullptr;
    QPushButton* downbarspanel = nullptr;
    QPushButton* outlinepanel = nullptr;
    QComboBox* linecombox = nullptr;
    QComboBox* mainlinewidth = nullptr;
    QSpinBox* periodedit = nullptr;
    QRadioButton* rbtMinute = nullptr;
    QRadioButton* rbtSecond = nullptr;
    QPushButton* bgcpanel = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QCheckBox* xgridcheck = nullptr;
    QCheckBox* ygridcheck = nullptr;
    QComboBox* gridComboBoxEx1 = nullptr;
    QComboBox* gridComboBoxEx2 = nullptr;
    QPushButton* gridpanel = nullptr;
    // The user indicator page: the strategy's signal slots in use, their
    // editor, and the signal drawn on OK when confirmed.
    QWidget* tabUserFunction = nullptr;
    QComboBox* cbxSelectScript = nullptr;
    QPushButton* btnEditView = nullptr;
    QCheckBox* cbxConfirm = nullptr;
    QPushButton* btnAddScript = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* Cancelbutton = nullptr;
    QPushButton* defaultbutton = nullptr;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void BuildControls();
    void BuildIndicatorPages();
    void BuildMainChartPages();
    void BuildUserFunctionPage();
    void ShowUserIndicator();
    // The slot of the chosen entry of the slot box; -1 with none chosen.
    int32_t ChosenSlot() const;
    void btnEditViewClick();
    void btnAddScriptClick();
    void ApplyLanguage();
    void ShowPage(QWidget* page, bool shown);
    QWidget* KindPage(int32_t kind) const;
    std::vector<QSpinBox*> PeriodBoxes(int32_t kind) const;
    QComboBox* PriceBox(int32_t kind) const;
    std::vector<QLineEdit*> TextBoxes(int32_t kind) const;
    void ShowIndicator(bool editing, int32_t editSubwin);
    void ShowPageValues(const TIndPageValues& values);
    TIndPageValues PageValues() const;
    void ShowMainChart();
    void ShowMainValues(const TMainChartValues& values);
    TMainChartValues MainValues() const;
    void ShowPeriod(int32_t period);
    int32_t BoxPeriod() const;
    TIndLineStyle CurrentStyle() const;
    void indicatorposcomboxChange();
    void IndicatorcomboxChange();
    void ColorpanelClick();
    void linetypecombox1Change();
    void ComboBoxEx1Change();
    void PriceBoxChange(QComboBox* box);
    void chartstylecomboxChange();
    void OKButtonClick();
    void defaultbuttonClick();

    QPointer<TChartForm> chart_;
    TIndRequest request_ = TIndRequest::None;
    int32_t kind_ = 0;
    bool editing_ = false;
};
