// "Re-login": the count-down shown modally after a lost link. Yes (or the
// end of the count-down) relogs in now, No gives up the relogin.
#pragma once

#include "platform/gui/Form.h"
#include "platform/gui/Timer.h"
#include "session/Relogincount.h"

class QLabel;
class QPushButton;

class TfrmRelogin : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmRelogin(QWidget* owner = nullptr);

    // True when the relogin goes ahead.
    bool AskRelogin();

    QLabel* lblMessage;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    qm::gui::Timer* tmrCount;

    void tmrCountTimer();

  protected:
    void FormShow() override;

  private:
    void Refresh();

    TReloginCountdown countdown_;
};
