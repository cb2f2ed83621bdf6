// The futures login box ("CTP Login"): the broker and server group from the
// broker directory, the futures user id and password and the proxy choice.
// Login loads the bridge and starts the trader API with the chosen group's
// fronts; the session then carries the login through the statement's
// confirmation, with a 20 s time-out watched here. One window, created
// once; closing it before the login completed ends the session.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Langtext.h"
#include "platform/gui/Form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TCtpComboChoices;

namespace qm::gui {
class CaptionButtons;
class StatusBar;
class Timer;
} // namespace qm::gui

class TfrmCtpLoginBox : public qm::gui::Form {
    Q_OBJECT

  public:
    static constexpr int64_t kLoginTimeOutMs = 20000;

    explicit TfrmCtpLoginBox(QWidget* owner = nullptr);
    ~TfrmCtpLoginBox() override;

    static void Register();

    // Prepares the box from the configuration files; false (and hidden)
    // when they cannot be loaded.
    bool Open();
    void UpdateLanguage();
    // The login's progress; with `enable` Login and Settings first.
    void SetStatusText(const QString& text, bool enable);
    // The session confirmed the statement: the choices are saved and the
    // box closes, leaving the session running.
    void LoginCompleted();
    // The statement was refused.
    void LoginRefused();
    bool Completed() const { return completed_; }
    QString StatusText() const;

    void btnLoginClick();
    void btnCloseClick();
    void btnSetClick();
    void cboHostChange();
    // At each tick of the box's timer: once 20 s passed since Login (on the
    // program's clock) and the session has not reached its statement, the
    // login is given up.
    void tmrCtpLoginTimeOutTimer();
    bool TimeOutArmed() const { return timeOutAt_ != 0; }

    QLabel* lblServer;
    QComboBox* cboHost;
    QLabel* lblNetWork;
    QComboBox* cboNetwork;
    QLabel* lblUserId;
    QLineEdit* txtUserId;
    QLabel* lblPassword;
    QLineEdit* txtPassword;
    QCheckBox* chkCtpProxy;
    QPushButton* btnLogin;
    QPushButton* btnClose;
    QPushButton* btnSet;
    QPlainTextEdit* mmoDisclaimer;
    qm::gui::StatusBar* sbCtpStatus;
    qm::gui::Timer* tmrCtpLoginTimeOut;
    qm::gui::CaptionButtons* btnHelp;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void EnableLoginControls(bool enabled);
    void ArmTimeOut();
    void LoadDisclaimer();
    // The chosen group's Trade and Price addresses into the session's fronts.
    void FillFronts();
    bool Refuse(TextId text);

    bool completed_ = false;
    int64_t timeOutAt_ = 0;
    std::unique_ptr<TCtpComboChoices> brokers_;
    std::unique_ptr<TCtpComboChoices> groups_;
};
