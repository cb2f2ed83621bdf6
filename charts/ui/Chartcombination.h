// Chooses which of a Fibonacci retracement, Fibonacci time zones and a Gann
// fan the chart's combination tool draws, and sets that tool on the chart.
// One modal dialog for the whole program; its boxes keep their state from
// one opening to the next.
#pragma once

#include "platform/gui/Form.h"

#include <QPointer>

class QCheckBox;
class QPushButton;
class TChartWidget;

class TfrmCombinationShape : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmCombinationShape(QWidget* owner = nullptr);
    ~TfrmCombinationShape() override;

    // mrOk after the chart took the tool, mrCancel.
    int ShowModalFor(TChartWidget* window);

    QCheckBox* ChkBoxFibo;
    QCheckBox* ChkBoxFiboTime;
    QCheckBox* ChkBoxGannfan;
    QPushButton* btnOK;
    QPushButton* btnCancel;

  private:
    void ApplyTexts();
    void btnOKClick();

    QPointer<TChartWidget> window_;
};
