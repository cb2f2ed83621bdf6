// The Price Alert Settings dialog: defines a new price alert or changes one
// (product, levels, watched figure, action, up to five linked inactive
// orders, auto start), showing the product's live bid, ask, last price and
// last quantity. It checks the entries (prices/Pricealertcheck.h) and hands
// the alert to the store. A new alert's product subscription, taken when the
// code is entered, becomes the alert's own on Add and is released on Cancel.
// One instance exists, created on first use and reused.
#pragma once

#include "base/seam/Installation.h"
#include "core/Vcltimer.h"
#include "platform/gui/Form.h"
#include "prices/Pricealertcheck.h"

#include <array>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TfrmPriceAlertSetting : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmPriceAlertSetting(QWidget* owner = nullptr);
    ~TfrmPriceAlertSetting() override;

    // Each shows the dialog modally; true when an alert was added or changed.
    bool NewAlert();
    bool NewAlertFor(const std::string& code);
    bool ChangeAlert(const TPriceAlertData& alert);
    // From the data-change poll: the live values, every half second while shown.
    void RefreshPrices();

    // The entries as the checks read them.
    TAlertEntry Entry() const;
    // Takes the typed code over: a new product is held (subscribed) and shown.
    void ApplyProductCode();
    void UpdateOrderControls();
    void StepLevel(QLineEdit* edit, int32_t direction);
    void AddClicked();
    void CancelClicked();
    const std::string& HeldCode() const { return heldCode_; }

    QLabel* lblProdCode = nullptr;
    QLineEdit* txtProdCode = nullptr;
    QLabel* lblUpLevel = nullptr;
    QLineEdit* txtUpLevel = nullptr;
    QToolButton* upnUpLevelUp = nullptr;
    QToolButton* upnUpLevelDown = nullptr;
    QLabel* lblDownLevel = nullptr;
    QLineEdit* txtDownLevel = nullptr;
    QToolButton* upnDownLevelUp = nullptr;
    QToolButton* upnDownLevelDown = nullptr;
    QGroupBox* rgpSide = nullptr;
    QButtonGroup* sideButtons = nullptr;
    std::array<QRadioButton*, 4> rbnSide{};
    // The live values of the four figures, in the order of the kinds.
    std::array<QLabel*, 4> lblFigure{};
    QLabel* lblAction = nullptr;
    QComboBox* cboAction = nullptr;
    QGroupBox* gbxOrders = nullptr;
    std::array<QCheckBox*, kAlertLinkedOrders> cbxOrder{};
    QComboBox* cbxLinkOrder = nullptr;
    std::array<QLineEdit*, kAlertLinkedOrders>
        txtLinkedOrder{}; // [0] unused: the first place is the combo box
    QCheckBox* chkStopStatus = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnCancel = nullptr;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void BuildControls();
    void SetTexts();
    void ResetFields();
    void FillFromAlert(const TPriceAlertData& alert);
    void SetLinkedOrder(int32_t place, int32_t orderNo);
    int32_t GetLinkedOrder(int32_t place) const;
    void FillInactiveOrders();
    void SideClicked(int32_t side);
    void ShowFigures();
    bool RunModal();
    void ReleaseHeld();

    std::string heldCode_;
    int32_t alertNo_ = -1;
    bool shown_ = false;
    bool added_ = false;
    TVclIntervalTimer priceTimer_;
};

// The dialog, made on first use.
TfrmPriceAlertSetting& PriceAlertSettingDialog();
// Adds the dialog to the shared windows and its live values to the data-change poll.
void InstallPriceAlertSetting(qm::Installation& program);
