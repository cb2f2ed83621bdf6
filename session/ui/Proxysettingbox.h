// "Proxy Settings": the modal dialog of the login dialog's proxy button. It
// edits the proxy tunnel settings in force; OK stores checked values, Cancel
// keeps the previous ones.
#pragma once

#include "platform/gui/Form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmProxyTunnel : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmProxyTunnel(QWidget* owner = nullptr);

    // Loads the settings, sets the captions and shows the dialog modally.
    int ShowProxyTunnel();

    QGroupBox* grpProxy;
    QLabel* lblProxyHost;
    QLineEdit* txtProxyHost;
    QLabel* lblProxyPort;
    QLineEdit* txtProxyPort;
    QLabel* lblUserName;
    QLineEdit* txtUserName;
    QLabel* lblPassword;
    QLineEdit* txtPassword;
    QGroupBox* grpMisc;
    QLabel* lblUserAgent;
    QComboBox* cboUserAgent;
    QLabel* lblBypassMode;
    QComboBox* cboBypassMode;
    QGroupBox* grpTunnel;
    QLabel* lblTunnelHost;
    QLineEdit* txtTunnelHost;
    QLabel* lblTunnelPort;
    QLineEdit* txtTunnelPort;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void btnOKClick();
};
