// "Two Factor Authentication": the modal dialog in which the user answers the
// trade server's challenge with the code the broker sent, typed or entered
// on the digit pad, asks for a new code, or gives up (which logs out).
#pragma once

#include <array>

#include "base/seam/Installation.h"
#include "platform/gui/Form.h"
#include "platform/gui/Timer.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class TfrmUserChallenge : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmUserChallenge(QWidget* owner = nullptr);

    // Sets the captions, the question and the hint; shows the dialog modally
    // (from its timer) unless it is on screen already.
    void PrepareUserChallenge(const char* question);
    void ResetUserChallenge();
    void ApproveUserChallenge();
    // At logout: closed without giving up.
    void CancelUserChallenge();

    QLabel* txtChlgQuestion;
    QLineEdit* txtChallenge;
    QWidget* pnlNumpad;
    std::array<QPushButton*, 10> btnNumPos;
    QPushButton* btnNumBack;
    QPushButton* btnSubmit;
    QPushButton* lblReSendToken;
    QPushButton* btnCancel;
    qm::gui::Timer* tmrShow;

    void btnSubmitClick();
    void btnRenewReqClick();
    void btnNumPosClick(int button);
    void btnNumBackClick();

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;
    void FormKeyDown(qm::gui::KeyCode& key) override;

  private:
    void ShowHint();
    void ClearHint();
    void CaretToEnd();

    std::array<int32_t, 10> digitMap_{};
    bool hintShown_ = false;
    bool cancelling_ = false;
};

// The dialog of the program, made on first use; the challenge's hooks reach it.
void InstallUserChallenge(qm::Installation& program);
TfrmUserChallenge* UserChallengeDialog();
