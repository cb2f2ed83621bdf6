// The day's settlement statement the futures user must accept before the
// session may trade ("Settlement Info Confirm"). OK sends the confirmation
// and leaves the window to the session, which closes it once confirmed;
// closing it unconfirmed refuses the statement. One window, created once.
#pragma once

#include "platform/gui/Form.h"

class QPlainTextEdit;
class QPushButton;

class TfrmCtpSettlementInfo : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmCtpSettlementInfo(QWidget* owner = nullptr);

    static void Register();

    // A statement to confirm: captions, its text, shown unconfirmed.
    void Open();
    // More lines of the statement arrived.
    void RefreshIfChanged();
    // The session confirmed it or ended: closed without refusing.
    void CloseQuietly();
    bool Confirmed() const { return confirmed_; }

    void btnSettlementInfoOkClick();
    void btnSettlementInfoCancelClick();

    QPlainTextEdit* mmoSettlementInfo;
    QPushButton* btnSettlementInfoOk;
    QPushButton* btnSettlementInfoCancel;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void UpdateLanguage();
    void ShowStatement();

    bool confirmed_ = false;
    bool quiet_ = false;
};
