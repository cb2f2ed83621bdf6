// "Login Information": shown on top of the other windows right after each
// successful login, it tells under which identity the terminal is connected:
// the user id, the organisation of the trade server's certificate and the
// certificate's subject fields. The user may stop it from appearing.
#pragma once

#include "platform/gui/Form.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmLoginInfo : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmLoginInfo(QWidget* owner = nullptr);

    // Fills the window from the trade link and shows it, unless the user
    // chose to skip it ("SkipInfo" in the root key's "Login" section).
    void ShowLoginInfo();
    // The captions and the certificate's field names in the language in
    // use, the fields read again from the trade link.
    void UpdateLanguage();

    QLabel* pnlCompanyName;
    QPlainTextEdit* mmoText;
    QCheckBox* chkSkipInfo;
    QPushButton* btnOK;

  private:
    void chkSkipInfoClick();
    void btnOKClick();
    void ApplyLanguageTexts();
    void FillFromTradeLink();
};

extern QPointer<TfrmLoginInfo> frmLoginInfo;

// The login's hook: the window of the main form, made at its first use.
void ShowLoginInfo();
// A language switch: the window, shown or not, takes the language in use.
void RecaptionLoginInfo();
