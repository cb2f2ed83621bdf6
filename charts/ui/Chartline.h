// Picks a line width (mode 0) or a pen style (mode 1) for a row of the
// indicator settings grids; the caller reads LineWidthIndex or
// LinePatternIndex after OK. One modal dialog for the whole program.
#pragma once

#include "platform/gui/Form.h"

class QComboBox;
class QPushButton;

class TfrmVQChartLine : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmVQChartLine(QWidget* owner = nullptr);
    ~TfrmVQChartLine() override;

    // Shows the list of the mode with item `index` chosen; mrOk or mrCancel.
    int ShowModalFor(int32_t mode, int32_t index);

    QComboBox* LineWeightBox;
    QComboBox* LinePatternBox;
    QPushButton* btnOK;
    int32_t DialogMode = 0;
    // Item i: width i + 1.
    int32_t LineWidthIndex = 0;
    // Item i: pen style i (0 solid .. 4 dash-dot-dot).
    int32_t LinePatternIndex = 0;

  private:
    void btnOKClick();
};

// The program's line dialog, made with the main form as its owner at the
// first call.
TfrmVQChartLine& ChartLineDialog();
