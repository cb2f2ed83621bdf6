// "Master API Client Control": the order relay follower's settings, its
// login and logout to the master, its send mode and its log; and the
// "Change Product List" chooser of the instruments it follows.
#pragma once

#include <string>
#include <vector>

#include "base/seam/Installation.h"
#include "core/Langtext.h"
#include "platform/gui/Form.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace qm::gui {
class StatusBar;
}

// Colours of the window while the follower is logged in, by send mode.
constexpr TColor kRelayAutoColour = static_cast<TColor>(8454016);
constexpr TColor kRelayAskColour = static_cast<TColor>(8454143);
constexpr TColor kRelayOffColour = static_cast<TColor>(8421631);

class TfrmReqApiCliCtrl : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmReqApiCliCtrl(QWidget* owner = nullptr);
    ~TfrmReqApiCliCtrl() override;

    static constexpr const char* kSharedName = "ReqApiCliCtrl";
    static void Register();
    // The shared window and the broadcast that reaches it, until `program` goes.
    static void InstallSharedWindow(qm::Installation& program);

    void UpdateLanguage();
    void UpdateControls();
    void FillInstruments();

    void btnLoginClick();
    void btnLogoutClick();
    void btnAutoClick();
    void btnPromptClick();
    void btnOffClick();
    void lbInstMouseUp();

    QGroupBox* grpSettings;
    QLabel* lblHost;
    QLineEdit* txtHost;
    QLabel* lblAccNo;
    QLineEdit* txtAccNo;
    QLabel* lblRatio;
    QLineEdit* txtRatio;
    QLabel* lblMktTol;
    QLineEdit* txtMktTol;
    QLabel* lblInstList;
    QListWidget* lbInst;
    QLabel* lblSendMode;
    QToolButton* btnAuto;
    QToolButton* btnPrompt;
    QToolButton* btnOff;
    QCheckBox* chkCounterSide;
    QCheckBox* chkTPlus1;
    QLabel* lblTriggerMode;
    QGroupBox* rgpTriggerMode;
    QRadioButton* rbTriggerTrade;
    QRadioButton* rbTriggerOrder;
    QPushButton* btnLogin;
    QPushButton* btnLogout;
    qm::gui::StatusBar* StatusBar1;
    QPlainTextEdit* Memo1;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The field check: false after its message box.
    bool CheckFields();
    void SaveFields();
    void ShowStatus();
    void SendModeClicked(int32_t mode, bool check, TextId text);

    QButtonGroup* sendModes_;
};

// The modal chooser of the followed instruments.
class TfrmMstApiInst : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmMstApiInst(QWidget* owner = nullptr);

    // Fills and shows the chooser over `chosen` and the trade classes; 0 and
    // the new list in `chosen` when closed with OK, -1 otherwise.
    int Execute(std::vector<std::string>& chosen, const std::vector<std::string>& tradeClasses);

    void btnSelectClick();
    void btnUnselectClick();
    void UpdateEnabling();

    QLabel* lblUnselected;
    QListWidget* lbUnselected;
    QLabel* lblSelected;
    QListWidget* lbSelected;
    QPushButton* btnSelect;
    QPushButton* btnUnselect;
    QCheckBox* chkSelectAll;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
