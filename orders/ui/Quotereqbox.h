// "Quote Request": asks the market makers for prices of one product. The
// user gives a quantity (0 for any) and the side; Send stays locked for two
// seconds after a request, so one click cannot ask twice.
#pragma once

#include "platform/gui/Form.h"
#include "platform/gui/Timer.h"

class QAction;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmQuoteReq : public qm::gui::Form {
    Q_OBJECT

  public:
    static constexpr int kSendLockMs = 2000;

    explicit TfrmQuoteReq(QWidget* owner = nullptr);

    // Shows the form for the product; the modal result, or -1 without the
    // right to ask for quotes.
    int OpenQuoteRequest(const char* product);

    QLabel* lblQty;
    QLabel* lblProdCode;
    QLineEdit* txtQty;
    QRadioButton* rbBid;
    QRadioButton* rbAsk;
    QRadioButton* rbBoth;
    QPushButton* btnSend;
    QLabel* txtProdCode;
    QAction* actCancel;
    qm::gui::Timer* Timer1;

  private:
    void SetCaptions();
    void btnSendClick();
    void Timer1Timer();

    QButtonGroup* rgpBuySell;
};
