// "General Preference": the modal dialog in which a logged-in user edits the
// user's option set. Every show reloads the controls from the options, so
// edits abandoned with Cancel do not survive; OK checks every edit, copies
// the values back (shell/Prefer.h) and writes the user's key.
#pragma once

#include "platform/gui/Form.h"
#include "shell/Prefer.h"

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

class TfrmPrefer : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmPrefer(QWidget* owner = nullptr);

    // Shows the dialog modally; the modal result (mrOk when stored).
    int Execute();

    // What the dialog opens beside itself, set by the folders that own
    // those windows; an unset opener hides its button.
    struct Openers {
        std::function<void()> priceDeviationTable{};
        std::function<void(const char* page)> webHelp{};
        // The disclaimer's modal result (mrYes when the user agreed).
        std::function<int()> disclaimer{};
    };
    static Openers& DialogOpeners();

    void ApplyRights();
    void ApplyLanguage();
    void LoadValues();
    bool Validate();
    void StoreValues();
    void btnOKClick();
    void chkClientMOClick();
    void txtIdleTimeMinChange();

    QTabWidget* PageControl1;
    QWidget* tabGeneral;
    QWidget* tabMgnAlert;
    QWidget* tabMarketOrder;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

    // General page.
    QGroupBox* rgpClickMethod;
    QRadioButton* rbSingleClick;
    QRadioButton* rbDoubleClick;
    QGroupBox* grpIdleTime;
    QCheckBox* chkCheckIdle;
    QLabel* lblIdleTime;
    QLineEdit* txtIdleTimeMin;
    QLabel* pnlMaxIdleTime;
    QGroupBox* grpAlert;
    QLabel* lblAlertText;
    QLabel* lblAlertSound;
    QLabel* lblAlertMsg;
    QLabel* lblOrderConfirm;
    QLabel* lblReqDoneAlert;
    QLabel* lblReqErrorAlert;
    QLabel* lblTradeAlert;
    QLabel* lblAlertSystemTime;
    QLabel* lblNewApprovalAlert;
    QLabel* lblAlertShortSell;
    QLabel* lblAlertCrossOrder;
    QCheckBox* chkOrderConfirm;
    QCheckBox* chkOrderConfirmSound;
    QCheckBox* chkReqDoneAlert;
    QCheckBox* chkReqDoneSound;
    QCheckBox* chkReqErrorAlert;
    QCheckBox* chkReqErrorSound;
    QCheckBox* chkTradeAlert;
    QCheckBox* chkTradeSound;
    QCheckBox* chkTradeSaveMsg;
    QCheckBox* chkAlertSystemTime;
    QCheckBox* chkNewApprovalSound;
    QCheckBox* chkAlertShortSell;
    QCheckBox* chkAlertCrossOrder;
    QGroupBox* grpOrderReq;
    QLabel* lblOrderPriceDev;
    QLineEdit* txtOrderPriceDev;
    QPushButton* btnMoreProdDev;
    QLabel* lblMaxOrderQty;
    QLineEdit* txtMaxOrderQty;
    QLabel* lblMaxSnapQty;
    QLineEdit* txtMaxSnapQty;
    QCheckBox* chkSnapQtyByMax;
    QLabel* lblMaxOrderValue;
    QLineEdit* txtMaxOrderValue;
    QLabel* lblMaxTicks;
    QLineEdit* txtOrderJoinHisTicks;
    QLabel* lblValRange;
    QLabel* lblResetAfterSend;
    QCheckBox* chkResetAfterSend;
    QLabel* lblAccNo;
    QCheckBox* chkAccNoClear;
    QGroupBox* grpLongDepth;
    QLabel* lblLPLevel1;
    QLineEdit* txtLPLevel1;
    QLabel* lblLPLevel2;
    QLineEdit* txtLPLevel2;
    QLabel* lblMaxLongDepth;
    QLineEdit* txtMaxLongDepth;
    QGroupBox* grpAdvanceOrder;
    QCheckBox* chkOneKeyClose;
    QLabel* lblOneKeyDef;
    QLineEdit* txtOneKeyTickes;
    QGroupBox* grpOrder;
    QCheckBox* chkBuySellHotKey;
    QCheckBox* chkPriceWheel;
    QCheckBox* chkClosePosMarprc;
    QCheckBox* chkChgOrdSAPrice;
    QCheckBox* chkCursorActivate;
    QCheckBox* chkPosPasNetQty;
    QCheckBox* chkHideStockAvgPrc;
    QCheckBox* chkWebPriceNewWin;
    QGroupBox* grpPos;
    QCheckBox* chkShowExpiryDate;
    QCheckBox* chkStrategySync;
    QLabel* lblReloginIntv;
    QLineEdit* txtReloginIntv;

    // Margin watchdog page, one set per level.
    struct LevelControls {
        QCheckBox* chkMALevel;
        QGroupBox* grpMALevel;
        QLabel* lblMALevel;
        QLineEdit* txtMALevel;
        QLabel* lblLALevel;
        QLineEdit* txtLALevel;
        QCheckBox* chkMAPopup;
        QCheckBox* chkMASound;
        QLabel* lblMAPopupMsg;
        QLineEdit* txtMAPopupMsg;
    };
    LevelControls level[2];
    QLabel* lblMASleepIntv;
    QLineEdit* txtMASleepIntv;

    // Simulated market order page.
    QCheckBox* chkClientMO;
    QLabel* lblClientMOTicks;
    QLineEdit* txtClientMOTicks;
    QCheckBox* chkQuickClose;

  protected:
    void FormShow() override;

  private:
    void BuildGeneralPage();
    void BuildWatchdogPage();
    void BuildMarketOrderPage();
    void ConnectHandlers();
    void ArrangeLayout();
    void ApplyLevelGroups();
    TPreferValues ControlValues() const;
    void ShowValues(const TPreferValues& values);

    TPreferRights rights_;
};

// Connects the dialog's logic to the windows it tells, and the inactivity
// time-out to the options it edits.
void InstallPreferences();
// The shared dialog, created on first use and kept.
void ShowPreferDialog();
