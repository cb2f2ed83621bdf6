// The login dialog: the user chooses a login profile and one of its servers
// (or types a host), types the user id and the password and presses Login.
// The dialog never talks to a server itself: it hands the choice to the
// login state machine (session/Loginreq.h) and shows what the state machine
// reports through TLoginStatusSink (status line, progress, the close on
// success). It is created once at start and shown again for every login.
//
// The profile's home values add the trial (demo) login, whose account comes
// from the broker's demo service, and the help and reset-password pages,
// which open in the desktop's browser. Above the inputs the broker's login
// page is shown when the profile or a file beside the program has one; below
// them the disclaimer (a page, or a text file), or on small screens one line
// that opens the disclaimer window. The server row shows the profile's
// manual server groups when it offers them.
#pragma once

#include "base/seam/Seam.h"
#include "platform/gui/Form.h"
#include "session/Loginhooks.h"

#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTimer;
class QToolButton;
class QWidget;
class TIniFile;

namespace qm {
class TDemoLogin;
struct TDemoAccount;
} // namespace qm

namespace qm::gui {
class PopupMenu;
class StatusBar;
} // namespace qm::gui

namespace qm::web {
class TCppWebBrowser;
} // namespace qm::web

class TfrmLoginBox : public qm::gui::Form, public TLoginStatusSink {
    Q_OBJECT

  public:
    explicit TfrmLoginBox(QWidget* owner = nullptr);
    ~TfrmLoginBox() override;

    // TLoginStatusSink.
    bool ShowLogin(const char* userId, bool autoRelogin, bool defPort80) override;
    void SetStatus(const char* text, int32_t code) override;
    void SetProgress(TLoginStep step) override;
    void CloseLoggedIn() override;
    void OnLoginRequest() override;
    // From an accepted demo answer to the next Login press.
    bool IsDemoLogin() const override { return demoLogin_; }
    // The profile's login page as the dialog loads it; empty without one.
    const std::string& LoginPageAddress() const { return loginPageUrl_; }
    // Writes the server groups into the chosen profile's section.
    void WriteManualServers();

    int32_t StatusCode() const { return statusCode_; }
    QString StatusText() const;

    // Published components. The browsers are made when a page first needs them.
    qm::web::TCppWebBrowser* webLogin = nullptr;
    QWidget* pnlLogin;
    QWidget* pnlHost;
    QWidget* pnlServer;
    QLabel* lblChangeServer;
    QComboBox* cboChangeServer;
    QCheckBox* chkAutoNav;
    QWidget* pnlProfile;
    QLabel* lblProfile;
    QComboBox* cboProfile;
    QToolButton* imgAdd;
    qm::gui::PopupMenu* pmuProfile;
    QAction* mnuDeleteProfile;
    QWidget* pnlHosts;
    QLabel* lblNewHost;
    QComboBox* cboNewHost;
    QLineEdit* txtNewHost;
    qm::gui::PopupMenu* pmuHost;
    QAction* mnuDeleteHost;
    QCheckBox* chkDefPort80;
    QCheckBox* chkUseProxy;
    QPushButton* btnProxy;
    QWidget* pnlInputs;
    QLabel* lblUserId;
    QComboBox* cboUserId;
    QCheckBox* chkLoadUserId;
    QLabel* lblPassword;
    QLineEdit* txtPassword;
    QLabel* aclForgotPsw;
    QCheckBox* chkAutoRelogin;
    QLabel* lblLang;
    QTabBar* tbcLang;
    QWidget* pnlBottom;
    QPushButton* btnLogin;
    QPushButton* btnCancel;
    QToolButton* btnHelp;
    QCheckBox* chkSingle;
    QPushButton* btnDemoLogin;
    QPushButton* btnSeekHelp;
    QWidget* pnlMemo;
    QPlainTextEdit* mmoDisclaimer;
    QWidget* pnlWeb;
    qm::web::TCppWebBrowser* webDisclaimer = nullptr;
    QWidget* pnlMinMeno;
    QLabel* lblInfo;
    QLabel* lblMinDisclaimer;
    // Delivers the demo service's answer while the request runs.
    QTimer* tmrDemoAnswer;
    qm::gui::StatusBar* sbStatus;
    QLabel* lblStatus;

  protected:
    void FormShow() override;
    bool FormCloseQuery() override;

  private:
    void btnLoginClick();
    void btnCancelClick();
    void tbcLangChange(int index);
    void cboProfileChange();
    void imgAddClick();
    void mnuDeleteProfileClick();
    void mnuDeleteHostClick();
    void chkAutoNavClick();
    void chkLoadUserIdClick();
    void chkUseProxyClick();
    void chkSingleClick();
    void btnDemoLoginClick();
    void btnSeekHelpClick();
    // The help page; it names the last login error when there is one.
    void btnHelpButtonClick();
    void tmrDemoAnswerTimer();
    void DemoLoginInfo(qm::TDemoAccount& account);

    void ApplyLanguageTexts();
    void ApplyLanguage();
    void ClearInputs();
    void PrepareOptions();
    void FocusInput();
    void ShowServerPanel();
    void FillServerGroups();
    void ShowServerChoice(bool manual, int32_t index);
    bool CheckInputs();

    // The login profiles (the profile file of LoginProfileIni).
    TIniFile ProfileFile() const;
    void FillProfiles(const std::string& wantedSection);
    std::string FindSection();
    void ChooseProfile();
    void ReadServerHost(const std::string& section);
    void SetNewHost(const std::string& host, const std::string& hostList, const std::string& nameList);
    void FillUserIds(const std::string& userIdList);
    void ShowHostInput();
    void SaveProfileChoice(const std::string& host);
    void NewProfile();
    void ForgetProfile();

    // The profile's home values: help and reset-password pages, demo service.
    int32_t ReadLoginHome();
    void SetHomeLinks(const std::string& help, const std::string& demo, const std::string& page,
                      const std::string& systemId, const std::string& reset);
    void SetDemoLink(const std::string& url, const std::string& systemId);
    void NewDemoRequest();

    // The login page above the inputs, the disclaimer below them and the
    // dialog's height, by the main window's height.
    void LoadLoginPage();
    void Arrange();
    void LoadDisclaimer();
    void ShowWebDisclaimer(const std::string& address);
    void ShowTextDisclaimer();
    void LayoutPanels();

    int32_t statusCode_ = 0;
    std::string hostList_;
    std::string hostNameList_;
    std::string demoUrl;
    std::string demoSystemId;
    std::string helpUrl;
    std::string resetUrl_;
    std::string loginPageUrl_;
    // The address under the pointer in the login page.
    std::string webStatusText;
    bool webLoginShown_ = false;
    std::unique_ptr<qm::TDemoLogin> demoRequest;
    bool demoLogin_ = false;
};

extern QPointer<TfrmLoginBox> frmLoginBox;

// What the dialog asks of the shell; none installed: no broker address, no
// disclaimer window and no help.
class TLoginBoxHost {
  public:
    virtual ~TLoginBoxHost() = default;
    // The base address of the broker's disclaimer pages for the chosen system.
    virtual std::string DisclaimerBaseAddress() { return {}; }
    virtual void ShowDisclaimer() {}
    // The broker's web help page of the id.
    virtual void OpenHelp(const char* /*helpId*/) {}
};
inline qm::Seam<TLoginBoxHost> LoginBoxHost{"LoginBoxHost"};

// Creates the login dialog right after the main window, which owns it; the
// program's install makes it the login's dialog.
void RegisterLoginBox();
