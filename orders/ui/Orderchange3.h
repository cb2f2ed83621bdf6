// "Change/Delete Order": the full change dialog of one working order. It
// shows the order, lets the user change its price, quantity and reference
// and the values its condition allows (trigger, stop level and tolerance,
// trailing step, good-till date, OCO level and tolerance, time to send), and
// sends the change or the delete through the order request queue; while it
// is open it follows the order's updates and closes when the order goes.
#pragma once

#include "orders/Orderchange.h"
#include "platform/gui/Form.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QTimer;

namespace qm::gui {
class CaptionButtons;
}

class TfrmOrderChange3 : public qm::gui::Form, private TOrderChangeView {
    Q_OBJECT

  public:
    explicit TfrmOrderChange3(QWidget* owner = nullptr);

    // --- Entry points (through the window manager's order actions) ----------
    void ShowForOrder(const TAccOrder& order);
    void ShowForTrade(const TAccOrder& trade, int64_t tradeNo);
    // Shows the order the form already holds again, change only.
    void ShowCurrent();
    int32_t DeleteOrder(const TAccOrder& order) { return change_.DeleteOrder(order); }
    void SetPresetText(bool on, const std::string& account) { change_.SetPresetText(on, account.c_str()); }
    // The opener took the product's price (kind 5); hiding releases it.
    void SetReleasePriceOnHide(bool on) { releasePriceOnHide_ = on; }
    bool ReleasePriceOnHide() const { return releasePriceOnHide_; }

    void SendChange();
    void SendDelete();
    TOrderChange& Change() { return change_; }
    // What the controls hold now.
    TChangeValues Values() const;
    // Which fields may change; the poll runs while nothing may.
    void ApplyFieldStates();
    // The limit price of an enhanced stop follows its level and tolerance.
    void ApplyCondition();
    // One step of an up-down beside an edit (kStepUp or kStepDown).
    void StepEdit(QLineEdit* edit, int32_t direction);

    qm::gui::CaptionButtons* captionButtons;
    QLabel* lblAccNo;
    QLabel* lblAccValue;
    QLabel* lblProdCode;
    QLineEdit* txtProdCode;
    QLabel* lblCond;
    QLabel* lblCondValue;
    QLabel* lblPrice;
    QLineEdit* txtPrice;
    QLabel* lblQty;
    QLineEdit* txtQty;
    QLabel* lblRef;
    QLineEdit* txtRef;
    QCheckBox* chkAuctionOrder;
    QCheckBox* chkMarketOrder;
    // A normal order's trigger.
    QWidget* pnlGeneral;
    QLabel* lblStopPrice;
    QLineEdit* txtStopPrice;
    // Enhanced stop.
    QWidget* pnlStopOrder;
    QLabel* lblStopLevel;
    QLineEdit* txtStopLevel;
    QLabel* lblStopTol;
    QLineEdit* txtStopTol;
    QCheckBox* chkTrailStop;
    QLineEdit* txtTrailStep;
    QCheckBox* chkStopGTD;
    QDateEdit* dtpStopSchedDate;
    // Time to send.
    QWidget* pnlTimeOrder;
    QDateEdit* dtpSchedDate;
    QTimeEdit* dtpSchedTime;
    // OCO.
    QWidget* pnlOCO;
    QLabel* lblOCOLevel;
    QLineEdit* txtOCOLevel;
    QLabel* lblOCOTol;
    QLineEdit* txtOCOTol;
    // Iceberg: shown, kept as it is.
    QWidget* pnlIceberg;
    QLabel* lblVisibleQty;
    QLineEdit* txtVisibleQty;
    QPushButton* btnChange;
    QPushButton* btnDelete;
    QTimer* tmrPoll;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;
    void hideEvent(QHideEvent* event) override;
    void FormKeyDown(qm::gui::KeyCode& key) override;

  private:
    // TOrderChangeView
    void EnableButtons(bool on) override;
    void CloseForm() override;
    std::string FormCaption() const override;
    int64_t TypedQty() const override;
    void SetTypedQty(int64_t qty) override;

    void PrepareFields();
    void LoadOrderIntoForm();
    void UpdateCaptions();
    void SelectPriceText();
    // A wheel turn steps the focused price.
    void WheelStep(int32_t direction);

    TOrderChange change_{*this};
    TChangeValues shown_;
    bool releasePriceOnHide_ = false;
};
