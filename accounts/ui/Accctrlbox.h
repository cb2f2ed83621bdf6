// "Account Control": a dealer or AE sees whether the current account's
// client is logged in, forces the client off and sets the account's
// access-control level. Asked on every showing; the status arrives with the
// trade server's account-control push.
#pragma once

#include "platform/gui/Form.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmAccCtrl : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmAccCtrl(QWidget* owner = nullptr);

    // Captions, fields and the query for the current account (what showing does).
    void Prepare();
    void UpdateStatus();
    void KickOut();
    // Sends the selected level and closes; nothing without a selection.
    void ChangeLevel();
    // The level selected, -1 for none.
    int SelectedLevel() const;

    QLineEdit* txtAccNo = nullptr;
    QLineEdit* txtLogin = nullptr;
    QPushButton* btnKickOut = nullptr;
    QGroupBox* rgpCtrlLevel = nullptr;
    QPushButton* btnChange = nullptr;

  protected:
    void FormShow() override;

  private:
    void LoadCaptions();

    QLabel* lblAccNo_ = nullptr;
    QLabel* lblLoginStatus_ = nullptr;
    QGroupBox* grpLoginCtrl_ = nullptr;
    QButtonGroup* levels_ = nullptr;
};
