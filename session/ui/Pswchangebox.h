// "Change Password": the logged-in user changes the login password on the
// trade server. The dialog stays open until the server answers: a refusal is
// shown with its code and text, an accepted change closes it.
#pragma once

#include "base/seam/Installation.h"
#include "platform/gui/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmPswChg : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmPswChg(QWidget* owner = nullptr);

    // The server refused the change: "code:text!" in a message box.
    void ShowPasswordResult(int32_t code, const char* text);
    void ClosePasswordChange();

    QLabel* lblOldPsw;
    QLabel* lblNewPsw;
    QLabel* lblConfirmPsw;
    QLineEdit* txtOldPsw;
    QLineEdit* txtNewPsw;
    QLineEdit* txtConfirmPsw;
    QLabel* lblWarnMsg;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QLabel* sbStatus;

    void btnOKClick();

  protected:
    void FormShow() override;

  private:
    void ClearFields();
};

// The dialog of the program: shown from the menu and when the login reply
// asks for a new password; the trade server's answers reach it.
void InstallPswChange(qm::Installation& program);
// The dialog shown; null when no user is logged in.
TfrmPswChg* ShowPswChange();
bool IsPswChangeVisible();
