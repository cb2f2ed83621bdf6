// "Chart API": the settings of the outside chart program's feed. The symbol
// and product code the feed sends, whether the feed is on, and the buttons
// that apply them, start and stop the connection and start the program.
// One window, shown from the main menu; closing hides it. Its texts are its
// own English ones in every language.
#pragma once

#include "platform/gui/Form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmChartApiCtrl : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmChartApiCtrl(QWidget* owner = nullptr);

    static void Register();

    void btnApplyClick();
    void btnResetClick();
    void btnStartChartClick();
    void btnStopChartClick();
    void btnExecClick();
    void UpdateLanguage();

    QLabel* lblSymbol;
    QLineEdit* txtChartSymbol;
    QLineEdit* txtChartProdCode;
    QCheckBox* chkEnableHKStock;
    QPushButton* btnApply;
    QPushButton* btnReset;
    QPushButton* btnStartChart;
    QPushButton* btnStopChart;
    QPushButton* btnExec;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;
};
