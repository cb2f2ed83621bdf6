// The small shared dialogs of the window manager: the product-code prompt,
// the text prompt of the desktop lock, the blank cover window of the desktop
// lock and the host and port dialog. The prompts are created once at start
// and reused; they keep nothing between calls but what their controls hold.
#pragma once

#include "platform/gui/Form.h"

#include <cstdint>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TfrmInputProduct : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmInputProduct(QWidget* owner = nullptr);

    // `product` is a 16-character field (zero-padded, not terminated when
    // full). 0 when confirmed (product and lock flag written back), -1 otherwise.
    int32_t Execute(char (&product)[16], bool* lockId);

    // The product selection window: fills `product` and returns 0 when the
    // user chose one. Set by the shell; without it the browse button does nothing.
    static void SetPickProduct(std::function<int32_t(char (&product)[16])> pick);

    QLabel* lblProdCode;
    QLineEdit* txtProdCode;
    QToolButton* btnBrowse;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QCheckBox* chkLockId;

  private:
    void btnOKClick();
    void txtProdCodeButtonClick();
};

class TfrmInput : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmInput(QWidget* owner = nullptr);

    // Shows `text` (a buffer of `size` bytes) for editing; whatever the
    // result, the edit's text cut to size - 1 bytes is copied back and the
    // edit is emptied, so a typed password does not stay in the form.
    // `passwordChar` 0 shows the text, any other hides it. True on OK.
    bool Execute(const char* caption, const char* label, char* text, int32_t size, char passwordChar);

    QLabel* lblInput;
    QLineEdit* txtInput;
    QPushButton* btnOK;

  protected:
    void FormShow() override;
};

// The blank window that covers the desktop while it is locked.
class TfrmLockDesktop : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmLockDesktop(QWidget* owner = nullptr);

  protected:
    void FormClose(qm::gui::CloseAction& action) override { action = qm::gui::CloseAction::Free; }
};

class TfrmEditHost : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmEditHost(QWidget* owner = nullptr);

    // Refuses a host with white space and a port that is not an integer text.
    bool ValidateInput();

    QLabel* lblHost;
    QLineEdit* txtHost;
    QLabel* lblPort;
    QLineEdit* txtPort;
    QPushButton* btnOK;
    QPushButton* btnCancel;

  protected:
    void FormShow() override;

  private:
    void btnOKClick();
};
