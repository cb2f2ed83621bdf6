// "Change Order": the small-style change dialog of one working order of the
// current account. Price, quantity, reference, the auction flag, the stop
// level of a stop order and the date of a dated order can change; it
// follows the order's updates while open and closes when the order goes or
// the server takes the change.
#pragma once

#include "orders/Ordersmall.h"
#include "platform/gui/Form.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm::gui {
class CaptionButtons;
}

class TfrmOrderChange2 : public qm::gui::Form, private TSmallChangeView {
    Q_OBJECT

  public:
    explicit TfrmOrderChange2(QWidget* owner = nullptr);

    // --- Entry points (through the window manager's order actions) ----------
    void ShowForOrder(const TAccOrder& order);
    int32_t DeleteOrder(const TAccOrder& order) { return TSmallOrderChange::SendDeleteRequest(order); }

    void SendChange();
    void SendDelete();
    TSmallOrderValues Values() const;
    TSmallOrderChange& Change() { return change_; }

    QLabel* lblAccNo;
    QLabel* lblAccName;
    QLabel* lblProdCode;
    QLineEdit* txtProdCode;
    QLabel* lblPrice;
    QLineEdit* txtPrice;
    QLabel* lblQty;
    QLineEdit* txtQty;
    QLabel* lblRef;
    QLineEdit* txtRef;
    QCheckBox* chkAuctionOrder;
    QCheckBox* chkMarketOrder;
    QCheckBox* chkInactive;
    QLabel* lblValidType;
    QComboBox* cboValidType;
    QLabel* lblSpecTime;
    QDateEdit* dtpSpecTime;
    QCheckBox* chkStopOrder;
    QComboBox* cboStopOrder;
    QLineEdit* txtStopPrice;
    QLabel* lblOrderValue;
    QLabel* txtOrderValue;
    QPushButton* btnChange;
    QPushButton* btnDelete;
    qm::gui::CaptionButtons* captionButtons;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;
    void hideEvent(QHideEvent* event) override;
    void FormKeyDown(qm::gui::KeyCode& key) override;

  private:
    // TSmallChangeView
    void EnableButtons(bool on) override;
    void CloseDialog(bool ok) override;
    std::string TypedQtyText() const override;
    void SetTypedQtyText(const std::string& text) override;

    void ApplyLanguageTexts();
    void LoadOrderIntoForm();
    void UpdateControls();
    void UpdateOrderValue();

    TSmallOrderChange change_{*this};
};
