// "Admin Message": an administrator's free text to one user or to all users
// through the trade server, typed or loaded from a text file. The server's
// result shows in the status bar, also while the window is hidden; the users
// receive the text as a general message. One window for the program's life,
// hidden when closed.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

#include "platform/gui/Form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

class TfrmAdminMsg : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmAdminMsg(QWidget* owner = nullptr);

    // The server's answer to the last message (3140).
    void ShowResult(int32_t code, const char* text);
    // The message as typed (lines joined with CR LF).
    std::string MessageText() const;

    void Send();
    void Load();
    void Save();
    void Clear();

    QPlainTextEdit* mmoMsg = nullptr;
    QStatusBar* sbStatus = nullptr;
    QLabel* lblUserId = nullptr;
    QLineEdit* txtUserId = nullptr;
    QCheckBox* chkAllUser = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnSend = nullptr;
    QPushButton* btnLoad = nullptr;
    QPushButton* btnSave = nullptr;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void SetTexts();
    void UpdateControls();
    void LimitTyping();

    QString typed_;       // the text before the last edit
    int typedCursor_ = 0; // the caret there
    bool loading_ = false;
};
