// The risk settings dialog of a strategy's script window: trade size and
// its bounds, the stop-loss and stop-profit limits, the position-sync check,
// the run condition, and with the back-testing right the back-test's bars
// and execution price. It creates the strategy's record or updates it; a
// new strategy's dialog can only be left with valid settings.
#pragma once

#include "platform/gui/Form.h"
#include "strategy/Risksettings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TfrmScripter;

class TfrmRiskManager : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmRiskManager(QWidget* owner = nullptr);

    // Shows the dialog modally for the window's strategy: for its existing
    // record, or to create a new strategy's (existing false). Confirm
    // updates the record the strategy has and creates a missing one.
    int Execute(TfrmScripter& scriptWindow, bool existing);

    // The controls' values, and the checks and store of Confirm.
    TRiskSettings Settings() const;
    void btnConfirmClick();
    void btnCancelClick();

    QTabWidget* PageControl1;
    QWidget* tabFirst;
    QWidget* tabBacktesting;
    QLineEdit* txtProdCode;
    QLineEdit* txtPosLimit;
    QLineEdit* txtTradeSizeMax;
    QLineEdit* txtTradeSizeMin;
    QLineEdit* txtPerTradeStop;
    QLineEdit* txtDayTradeStop;
    QLineEdit* txtStopProfitTrade;
    QLineEdit* txtStopProfitDay;
    QGroupBox* gbxRunInterval;
    QLineEdit* txtRunInterval;
    QComboBox* cbxRunType;
    QCheckBox* cbxPosSync;
    QLineEdit* txtStartBar;
    QLineEdit* txtEndBar;
    QComboBox* cbxOrderAction;
    QPushButton* btnConfirm;
    QPushButton* btnCancel;

  protected:
    void FormShow() override;
    bool FormCloseQuery() override;

  private:
    void cbxRunTypeChange();
    bool RecordExists() const;

    TfrmScripter* window_ = nullptr;
};
