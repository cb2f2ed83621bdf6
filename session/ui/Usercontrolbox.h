// "User Control": an administrator puts a user under the second-factor
// challenge or releases the user (3195). The server's answer is not shown.
#pragma once

#include "platform/gui/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmUserCtrl : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmUserCtrl(QWidget* owner = nullptr);

    QLabel* lblUserId;
    QLineEdit* txtUserId;
    QPushButton* btnChallengeOn;
    QPushButton* btnChallengeOff;

    void btnChallengeOnClick();
    void btnChallengeOffClick();

  protected:
    void FormShow() override;

  private:
    void Send(uint8_t on);
};

// The form of the program, made on first use (the menu checks the right).
void ShowUserCtrl();
