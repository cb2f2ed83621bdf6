// The classic chart's shape and line properties dialog: the points, colour,
// line type and width of the selected drawing (or the ticker line), and the
// key combination's choice of drawings. One dialog for the program, hidden
// between showings, serving the chart that showed it last.
#pragma once

#include "charts/Classictools.h"
#include "platform/gui/Form.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TChartForm;

class TSLWin : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TSLWin(QWidget* owner = nullptr);

    // Edits the drawing of `mode` of the chart's selection, modally.
    void ShowFor(TChartForm* chart, TClassicEdit mode);
    TClassicEdit Mode() const { return mode_; }

    QTabWidget* PageControl1 = nullptr;
    QWidget* position = nullptr;
    QWidget* Linepage = nullptr;
    QWidget* colorpage = nullptr;
    QWidget* TabToolsChoice = nullptr;
    QLineEdit* maxbar = nullptr;
    QLineEdit* startpointx = nullptr;
    QLineEdit* startpointy = nullptr;
    QLineEdit* endpointx = nullptr;
    QLineEdit* endpointy = nullptr;
    QLineEdit* linevalue = nullptr;
    QPushButton* Colorpanel = nullptr;
    QComboBox* linetypecombox1 = nullptr;
    QComboBox* linewidthcombox = nullptr;
    QCheckBox* ChkBoxFibo = nullptr;
    QCheckBox* ChkBoxFiboTime = nullptr;
    QCheckBox* ChkBoxGannfan = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void BuildControls();
    void ApplyLanguage();
    void ShowColor(int32_t color);
    void OKClick();
    void CancelClick();
    void ColorpanelClick();
    void linetypecombox1Change();

    QPointer<TChartForm> chart_;
    TClassicEdit mode_ = TClassicEdit::None;
    int32_t color_ = 0;
};
