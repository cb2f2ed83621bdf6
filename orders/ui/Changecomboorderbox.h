// "Change/Delete Order" for a combo order: a modal dialog that changes the
// price, quantity and close values of an opening order with its close
// (condition type 8) or of a closing order (condition type 9), or deletes
// it. The close type, the trigger and the time to close are shown but never
// change. It follows the order while open: a delete ends it with result 2,
// a change the server took with result 1.
#pragma once

#include "orders/Combochange.h"
#include "orders/Orderchange.h"
#include "platform/gui/Form.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

class TfrmChangeComboOrder : public qm::gui::Form, private TOrderChangeView {
    Q_OBJECT

  public:
    explicit TfrmChangeComboOrder(QWidget* owner = nullptr);

    // The window manager's entry point: the modal result, 0 when the
    // dialog was not shown.
    int ShowForComboOrder(const TAccOrder& order);

    void SendComboChange();
    void SendComboDelete();
    // What the controls hold now.
    TComboValues Values() const;

    QLabel* lblAccNo;
    QComboBox* cboAccNo;
    QLabel* lblAccName;
    QLabel* lblProdCode;
    QLineEdit* txtProdCode;
    QGroupBox* GroupBox7;
    QLabel* lblOpenPrice;
    QLineEdit* txtOpenPrice;
    QCheckBox* chkMarketTrailPrice;
    QLabel* lblMarketTrailPrice;
    QLineEdit* txtMarketTrailPrice;
    QLabel* lblQty5;
    QLineEdit* txtQty5;
    QCheckBox* chkStopOrder1;
    QComboBox* cboStopOrder1;
    QLabel* lblStopPrice1;
    QLineEdit* txtStopPrice1;
    QGroupBox* GroupBox6;
    QComboBox* cboOpenCloseType;
    QWidget* pnlProfitLoss;
    QLabel* lblProfit1;
    QLineEdit* txtProfit1;
    QLabel* lblLoss1;
    QLineEdit* txtLoss1;
    QLabel* lblLossTol1;
    QLineEdit* txtLossTol1;
    QWidget* pnlTrailLevel;
    QLabel* lblStopLoss;
    QLineEdit* txtStopLoss;
    QLabel* lblStopLossTol;
    QLineEdit* txtStopLossTol;
    QWidget* pnlTrailStop;
    QCheckBox* chkTrailStopTol;
    QLabel* lblTrailStop;
    QLineEdit* txtTrailStop;
    QCheckBox* chkTimeToPos;
    QDateEdit* dtDate;
    QTimeEdit* dtTime;
    QCheckBox* chkInactive1;
    QPushButton* btnChange;
    QPushButton* btnDelete;

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    // TOrderChangeView
    void EnableButtons(bool on) override;
    void CloseForm() override;
    void CloseAsDeleted() override;
    std::string FormCaption() const override;
    int64_t TypedQty() const override;
    void SetTypedQty(int64_t qty) override;

    void ClearComboFields();
    void ApplyComboTexts();
    void UpdateComboCaptions();
    void LoadComboOrder();
    void ApplyComboStates();
    void RecalcStopPrice();
    void FocusFirstField();
    // The up-down of one edit: the step applied to its text.
    void StepEdit(QLineEdit* edit, int32_t direction);

    TOrderChange change_{*this};
};
