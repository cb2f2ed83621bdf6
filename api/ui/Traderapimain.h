// The "Trader API" control window: starts and stops the API ports, edits
// their settings and shows the Trader API log. One window, created once;
// closing hides it, and is refused while the API runs.
#pragma once

#include "platform/gui/Form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TTraderApiModule;

namespace qm::gui {
class StatusBar;
}

class TfrmTraderAPIMain : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmTraderAPIMain(QWidget* owner = nullptr);
    ~TfrmTraderAPIMain() override;

    // The window class and its opener's rule.
    static void Register();

    void UpdateLanguage();
    void RefreshStatus();

    void btnStartAPIClick();
    void btnStopAPIClick();
    void btnSendHeartbeatClick();
    void btnShowPendingClick();

    QPushButton* btnStartAPI;
    QPushButton* btnStopAPI;
    QPlainTextEdit* mmoText;
    qm::gui::StatusBar* sbStatus;
    QGroupBox* grpSettings;
    QLabel* lblAPIOrderPort;
    QLineEdit* txtAPIOrderPort;
    QLabel* lblAPIPricePort;
    QLineEdit* txtAPIPricePort;
    QLabel* lblApiTickerPort;
    QLineEdit* txtApiTickerPort;
    QCheckBox* chkLocalOnly;
    QCheckBox* chkAutoStart;
    QCheckBox* chkAutoLoadOrder;
    QCheckBox* chkShowAPIMsg;
    QPushButton* btnSendHeartbeat;
    QPushButton* btnShowPending;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void LoadSettings();
    void SaveSettings();
    void SetEnableStates();
    // A line of the window's own (without the user prefix).
    void Write(const QString& text);
};
