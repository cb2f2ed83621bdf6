// "Auto Save Chart Data": asks whether a chart's data is saved
// automatically. The chart window passes its chart's current choice and,
// after OK, hands AutoSave to the chart. One dialog for the whole program
// keeps the last confirmed choice.
#pragma once

#include "platform/gui/Form.h"

class QCheckBox;
class QPushButton;

class TfrmNewVQChartSetting : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmNewVQChartSetting(QWidget* owner = nullptr);
    ~TfrmNewVQChartSetting() override;

    // Mode 0 sets the texts in the current language and the box to
    // `current`; any other mode leaves both as they are. Returns mrOk or
    // mrCancel.
    int Execute(int32_t mode, bool current);

    QPushButton* btnConfirm;
    QCheckBox* chkAutoSave;
    QPushButton* btnCancel;
    // The box's state when the dialog was last confirmed.
    bool AutoSave = false;

  private:
    void btnConfirmClick();
};
