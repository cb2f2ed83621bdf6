// "Enter Market Order": the one shared ticket for an order another window
// prepared (closing or reversing a position, or a clicked price). The user
// checks price, quantity, validity and T+1 and presses the side button; the
// ticket sends one add request and closes.
#pragma once

#include "orders/Marketentry.h"
#include "platform/gui/Form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace qm::gui {
class CaptionButtons;
}

class TfrmMarketOrderEntry : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmMarketOrderEntry(QWidget* owner = nullptr);

    // --- Entry points -----------------------------------------------------------
    void ShowOrder(int32_t mode, const char* code, char side, int32_t price, int32_t qty, char closeFlag,
                   bool tPlus1);
    void PollDataChg();

    void SendOrder();
    void UpdateControls(bool refill);
    TMarketEntryValues Values() const;
    const TMarketEntry& Entry() const { return entry_; }

    QLineEdit* txtAcc;
    QLabel* lblAccName;
    QLineEdit* txtProdCode;
    QLabel* lblProdName;
    QLabel* lblPrice;
    QLineEdit* txtPrice;
    QCheckBox* chkMarketOrder;
    QLabel* lblMktTol;
    QLineEdit* txtMktTol;
    QLineEdit* txtMarketPrice;
    QLabel* lblQty;
    QLineEdit* txtQty;
    QLabel* lblValidType;
    QComboBox* cboValidType;
    QCheckBox* chkTPlus1;
    QPushButton* btnSend;
    qm::gui::CaptionButtons* captionButtons; // "Always on top"

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void ApplyLanguage();
    void FillFields(bool refillQty);
    void UpdateMarketPrice();
    void SaveSettings() const;
    void LoadSettings();
    void StepPrice(int32_t direction);
    void StepQty(int32_t direction);
    // A wheel turn steps the focused price, else the focused quantity.
    void WheelStep(int32_t direction);
    void StepTolerance(int32_t direction);
    void SetTopmost(bool on);

    TMarketEntry entry_;
    bool marketAllowed_ = false;
    int32_t tolerance_ = 5;
    int32_t storedValidity_ = -1;
};
