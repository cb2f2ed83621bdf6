// "Cash In/Out": the dialog through which a dealer or AE books a cash
// movement, an unpresented change or a client withdrawal request for the
// current account in one currency. It sends one cash-change request on the
// trade link and closes; the reply and the balance update come as pushes.
#pragma once

#include "accounts/Cashio.h"
#include "platform/gui/Form.h"

#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Amounts typed as the cash box takes them: once two characters follow the
// first ".", every key but Backspace is refused (the dealer's other amount
// dialogs share it).
void TakeAmountKeys(QLineEdit* edit);

class TfrmCashBox : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmCashBox(QWidget* owner = nullptr);

    int ShowCashIn(const char* currency);
    int ShowUnpresented(const char* currency);
    int ShowWithdrawal(const char* currency);
    // Sets the mode and currency and fills the fields as showing does (the
    // openers call it before the modal loop; tests call it alone).
    void Prepare(int8_t mode, const char* currency);
    // Checks the input and sends; true when the request went out.
    bool Change();

    int8_t Mode() const { return mode_; }

    QLineEdit* txtAccNo = nullptr;
    QLineEdit* txtAccName = nullptr;
    QComboBox* cboCcy = nullptr;
    QGroupBox* grpCash = nullptr;
    QLabel* lblCashIn = nullptr;
    QLabel* lblCashOut = nullptr;
    QLineEdit* txtCashIn = nullptr;
    QLineEdit* txtCashOut = nullptr;
    QLineEdit* txtExisting = nullptr;
    QLineEdit* txtDesc = nullptr;
    QPushButton* btnChange = nullptr;

  private:
    int ShowMode(int8_t mode, const char* currency);
    void LoadCaptions();
    void InitFields();
    void ShowExisting();
    void AmountEdited(QLineEdit* edit);
    void UpdateControls();

    int8_t mode_ = cmCash;
    std::string initialCcy_;
    QLabel* lblAccNo_ = nullptr;
    QLabel* lblCcy_ = nullptr;
    QLabel* lblExisting_ = nullptr;
    QLabel* lblDesc_ = nullptr;
};
