// "Trade Time Setting": up to four daily trading periods for a spread pair
// or order, shown modally by the spread windows' "Set Trade Time" buttons.
// OK keeps the periods (ctp/Ctptratime.h) when they are valid; Cancel keeps
// those of the last OK. The per-product table above the periods is shown
// but has nothing to act on: its list is never filled. One window for the
// program's run.
#pragma once

#include <cstdint>

#include "ctp/Ctptratime.h"
#include "platform/gui/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace qm::gui {
class Grid;
}

class TfrmCtpTraTime : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmCtpTraTime(QWidget* owner = nullptr);
    static void Register();

    // Shows the window modally; the modal result (callers read the kept
    // periods whatever it is).
    int Execute();
    // The periods into the pickers; the highest set period gives the count.
    void ShowTimes(const TArbPeriods& periods);
    static bool IsSet() { return CtpTradingPeriodsSet(); }

    void UpdateLanguage();
    // Shows the pickers of the first `count` periods.
    void ShowPeriodCount(int32_t count);
    void btnConSendClick();

    qm::gui::Grid* tblSetTraTime;
    QLabel* lblProd;
    QLineEdit* txtProduct;
    QComboBox* cboTraTimeCount;
    QPushButton* btnConfirm;
    QPushButton* btnDel;
    QTimeEdit* dtpOpenTime[4];
    QTimeEdit* dtpCloseTime[4];
    QLabel* lblOpenTime[4];
    QLabel* lblCloseTime[4];
    QComboBox* cboSendTraTimeCount;
    QLabel* lblTraTimeCount;
    QPushButton* btnConSend;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void ResetInputs(bool full);
    void LoadTable();
};

// The one trading-time window, made on first use.
TfrmCtpTraTime* CtpTraTimeWindow();
