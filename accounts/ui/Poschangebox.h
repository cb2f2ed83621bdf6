// "Stock/Commodity In/Out": the dialog with which a dealer records a deposit
// (In) or a withdrawal (Out) of units in a position of the current account,
// with an optional price and a description. It sends one position change
// request on the trade link and closes; the reply comes as a push. It keeps
// the price of the product it shows subscribed.
#pragma once

#include "platform/gui/Form.h"

#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmPosChange : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmPosChange(QWidget* owner = nullptr);
    ~TfrmPosChange() override;

    // Makes the product the one in use and shows the dialog modally.
    int ShowModalFor(const char* product);
    // Takes the product and fills the fields as showing does (the opener
    // calls it before the modal loop; tests call it alone).
    void Prepare(const char* product);
    // Checks the input and sends; false when a check failed (its message
    // shown, the dialog kept open) or the link refused.
    bool Send();
    // The typed product, normalised, becomes the one in use.
    void ProductEntered();
    const std::string& Product() const { return product_; }

    QLineEdit* txtAccNo = nullptr;
    QLabel* txtAccName = nullptr;
    QLineEdit* txtProdCode = nullptr;
    QGroupBox* grpQty = nullptr;
    QLabel* lblPosIn = nullptr;
    QLabel* lblPosOut = nullptr;
    QLineEdit* txtPosIn = nullptr;
    QLineEdit* txtPosOut = nullptr;
    QLineEdit* txtPrice = nullptr;
    QLineEdit* txtDesc = nullptr;
    QPushButton* btnSend = nullptr;

  private:
    void SetTexts();
    void UseProduct(const std::string& product);
    void UpdateInOut();

    std::string product_; // subscribed while not empty
    QObject* productFilter_ = nullptr;
    QLabel* lblAccNo_ = nullptr;
    QLabel* lblProdCode_ = nullptr;
    QLabel* lblPrice_ = nullptr;
    QLabel* lblDesc_ = nullptr;
};
