// The chart's other settings, one of two at a time: the colour, width and
// pen style of the last-price line (mode 0), or a custom bar interval in
// seconds or minutes (mode 1). One modal dialog for the whole program; its
// unit choice stays from one opening to the next.
#pragma once

#include "platform/gui/Form.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TChartWidget;

class TfrmVQChartOtherSetting : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmVQChartOtherSetting(QWidget* owner = nullptr);
    ~TfrmVQChartOtherSetting() override;

    // Mode 0 the last-price line, 1 the interval; mrOk after a change was
    // handed to the chart.
    int ShowModalFor(TChartWidget* window, int32_t mode);
    TColor LineColor() const { return lineColor_; }

    QWidget* pnlTickerLine;
    QLabel* lblColor;
    QLabel* lblLineWidth;
    QLabel* lblLinePattern;
    QPushButton* pnlColor;
    QComboBox* cbeLineWidth;
    QComboBox* cbeLinePattern;
    QWidget* pnlPeriod;
    QLabel* lblPeriod;
    QLabel* lblPeriodTitle;
    QLineEdit* txtPeriod;
    QToolButton* btnPeriodUp;
    QToolButton* btnPeriodDown;
    QRadioButton* tbSecond;
    QRadioButton* tbMinute;
    QPushButton* btnOK;
    QPushButton* btnCancel;

  private:
    void ApplyTexts();
    void ShowMode();
    void ShowInterval(int32_t seconds);
    void SetLineColor(TColor color);
    void StepPeriod(int direction);
    void UnitClick(bool seconds);
    bool CheckPeriod(int32_t& interval);
    void pnlColorClick();
    void btnOKClick();

    QPointer<TChartWidget> window_;
    int32_t mode_ = 0;
    TColor lineColor_ = 0;
    int32_t step_ = 5;
};
