// "General Preference": the modal dialog in which a logged-in user edits the
// user's option set. Every show reloads the controls from the options, so
// edits abandoned with Cancel do not survive; OK checks every edit, copies
// the values back (shell/Prefer.h) and writes the user's key.
//
// The General page is the dialog's own. The folders whose options the other
// pages edit bring them from their install functions (AddPreferPage), each
// with its place among them; nothing here names them.
#pragma once

#include "base/seam/Installation.h"
#include "core/Steptable.h"
#include "platform/gui/Form.h"
#include "shell/Prefer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A page of the dialog that a folder brings for its own options.
class TPreferPage {
  public:
    virtual ~TPreferPage() = default;
    // The page's widget; the dialog's tab control takes it.
    virtual QWidget* Widget() = 0;
    // Puts the page's texts in the current language; the tab's caption.
    virtual QString ApplyLanguage() = 0;
    // At every showing: whether the logged-in user's rights show the page.
    // Only a shown page is loaded, checked and stored.
    virtual bool Shown() = 0;
    virtual void Load() = 0;
    // The first failed check's message (in the current language), or none.
    virtual std::optional<std::string> Validate() const = 0;
    virtual void Store() = 0;
};

// Adds a page until `program` goes; the dialog makes it when it is first
// created. The same name and place again (an install function run twice)
// makes the page with the newest maker still installed.
void AddPreferPage(qm::Installation& program, std::string name, qm::TStepPlace place,
                   std::function<std::unique_ptr<TPreferPage>()> make);
// The program's start-up check of the pages' order (throws std::logic_error).
void CheckPreferPages();
// The pages' names in their order.
std::vector<std::string> PreferPageNames();

// What the dialog opens beside itself, installed by the folders that own
// those windows; a button whose opener is not installed is hidden.
class TPreferPriceDeviationTable {
  public:
    virtual ~TPreferPriceDeviationTable() = default;
    virtual void Open() {}
};
inline qm::Seam<TPreferPriceDeviationTable> PreferPriceDeviationTable{"PreferPriceDeviationTable"};
class TPreferWebHelp {
  public:
    virtual ~TPreferWebHelp() = default;
    virtual void Open(const char* /*page*/) {}
};
inline qm::Seam<TPreferWebHelp> PreferWebHelp{"PreferWebHelp"};
// The disclaimer the simulated market orders need agreed: its modal result,
// mrYes when the user agreed.
class TPreferDisclaimer {
  public:
    virtual ~TPreferDisclaimer() = default;
    virtual int Ask() { return qm::gui::mrCancel; }
};
inline qm::Seam<TPreferDisclaimer> PreferDisclaimer{"PreferDisclaimer"};

class TfrmPrefer : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmPrefer(QWidget* owner = nullptr);

    // Shows the dialog modally; the modal result (mrOk when stored).
    int Execute();

    void ApplyRights();
    void ApplyLanguage();
    void LoadValues();
    bool Validate();
    void StoreValues();
    void btnOKClick();
    void txtIdleTimeMinChange();
    // A folder's page by the name it was added with; null when none.
    TPreferPage* Page(std::string_view name) const;

    QTabWidget* PageControl1;
    QWidget* tabGeneral;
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

  protected:
    void FormShow() override;

  private:
    struct FolderPage {
        std::string name;
        std::unique_ptr<TPreferPage> page;
        bool shown = false;
    };

    void BuildGeneralPage();
    void AddFolderPages();
    void ConnectHandlers();
    void ArrangeLayout();
    TPreferValues ControlValues() const;
    void ShowValues(const TPreferValues& values);

    TPreferRights rights_;
    std::vector<FolderPage> pages_;
};

// Connects the dialog's logic to the windows it tells, and the inactivity
// time-out to the options it edits.
void InstallPreferences(qm::Installation& program);
// The shared dialog, created on first use and kept.
void ShowPreferDialog();
