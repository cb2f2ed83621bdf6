// "Master API Server Control": starts and stops the order relay's master,
// edits its port and lists the connected followers with their state. One
// window, created once; closing hides it and stops the master.
#pragma once

#include "base/seam/Installation.h"
#include "platform/gui/Form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm::gui {
class Grid;
class StatusBar;
} // namespace qm::gui

class TfrmReqApiSvrCtrl : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmReqApiSvrCtrl(QWidget* owner = nullptr);
    ~TfrmReqApiSvrCtrl() override;

    static constexpr const char* kSharedName = "ReqApiSvrCtrl";
    // The window class and its shared-window reference.
    static void Register();
    // The shared window and the broadcast that reaches it, until `program` goes.
    static void InstallSharedWindow(qm::Installation& program);

    void UpdateLanguage();
    // The enabling by the login state and the master's state.
    void UpdateControls();
    void RefreshGrid();

    void btnStartClick();
    void btnStopClick();
    void btnLogoutClientClick();

    QGroupBox* grpSettings;
    QLabel* lblPort;
    QLineEdit* txtPort;
    QLabel* lblMaxLink;
    QLineEdit* txtMaxLink;
    QLabel* lblAddr;
    QLineEdit* txtAddr;
    QPushButton* btnStart;
    QPushButton* btnStop;
    QPushButton* btnLogoutClient;
    qm::gui::Grid* tblUser;
    qm::gui::StatusBar* StatusBar1;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    // The port and the connection count typed: false after the message box.
    bool CheckAndSave();
    void ShowStatus();
};
