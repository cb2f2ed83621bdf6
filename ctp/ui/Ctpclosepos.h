// The close-position and change-order ticket of the futures account: one
// window for the life of the program, not modal, that hides itself once it
// sent something. Its logic is ctp/Ctpclosebox.h.
#pragma once

#include "ctp/Ctpclosebox.h"
#include "platform/gui/Form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TfrmCtpClosePositionBox : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmCtpClosePositionBox(QWidget* owner = nullptr);
    static void Register();

    void ShowFor(const char* code, char direction, double price, int32_t ydQty, int32_t todayQty,
                 char offset);
    void ShowForOrder(int32_t orderSeq, const char* code, char direction, double price, int32_t remaining,
                      char offset);
    void ShowRequest(const TCtpCloseBoxRequest& request);
    // The labels and captions in the language in use.
    void ShowTexts();

    void btnSendClick();
    void udPriceChangingEx(bool up);
    void udQtyChangingEx(bool up);
    void txtQtyChange();
    void rgpClosePosTypeClick(int32_t item);

    const TCtpCloseBox& Ticket() const { return box_; }

    QWidget* Panel1;
    QWidget* Panel3;
    QWidget* Panel4;
    QLabel* lblAcc;
    QLabel* lblProdCode;
    QLabel* lblPrice;
    QLabel* lblQty;
    QLineEdit* txtAcc;
    QLineEdit* txtProdCode;
    QLineEdit* txtPrice;
    QLineEdit* txtQty;
    QToolButton* udPriceUp;
    QToolButton* udPriceDown;
    QToolButton* udQtyUp;
    QToolButton* udQtyDown;
    QGroupBox* rgpClosePosType;
    QRadioButton* rbCloseToday;
    QRadioButton* rbClosePrev;
    QLabel* lblCombOffsetFlag;
    QPushButton* btnSend;

  protected:
    void FormClose(qm::gui::CloseAction& action) override { action = qm::gui::CloseAction::Hide; }

  private:
    // The ticket's texts into the controls, and the user's edits back.
    void ShowTicket();
    void ReadEdits();

    TCtpCloseBox box_;
    bool showing_ = false;
};

// The ticket on a grid's request: opened (created once) and filled.
void OpenCtpCloseBox(const TCtpCloseBoxRequest& request);
