// "Change/Delete Order": the full change dialog of one working order. It
// shows the order, lets the user change its price, quantity and reference
// (the condition's own values go out as they are), and sends the change or
// the delete through the order request queue; while it is open it follows
// the order's updates and closes when the order goes.
#pragma once

#include "orders/Orderchange.h"
#include "platform/gui/Form.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmOrderChange3 : public qm::gui::Form, private TOrderChangeView {
    Q_OBJECT

  public:
    explicit TfrmOrderChange3(QWidget* owner = nullptr);
    ~TfrmOrderChange3() override;

    // --- Entry points (through the window manager's order actions) ----------
    void ShowForOrder(const TAccOrder& order);
    void ShowForTrade(const TAccOrder& trade, int64_t tradeNo);
    int32_t DeleteOrder(const TAccOrder& order) { return change_.DeleteOrder(order); }
    void SetPresetText(bool on, const std::string& account) { change_.SetPresetText(on, account.c_str()); }

    void SendChange();
    void SendDelete();
    TOrderChange& Change() { return change_; }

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
    QPushButton* btnChange;
    QPushButton* btnDelete;

  protected:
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
    void UpdateCaptions();

    TOrderChange change_{*this};
    TChangeValues shown_;
};

extern TfrmOrderChange3* frmOrderChange3;
