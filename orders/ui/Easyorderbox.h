// "Easy Order": a narrow one-product ticket. Account, product, price and
// quantity, Buy and Sell, the close of the whole position, the X buttons
// that delete the product's working orders, lock profit, and fixed hot keys.
#pragma once

#include "orders/Easyorder.h"
#include "orders/ui/Accountlist.h"
#include "platform/gui/Form.h"

#include <string>

// The header uses these classes only through pointers or references, so forward declarations are
// enough. A source file that calls into one of the controls has to include its Qt header itself.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TRegIniFile;
namespace qm::gui {
class CaptionButtons;
}

// Q_OBJECT gives the ticket its own class name in Qt's metadata. Without it, className() would
// report the nearest base that has one, and a lookup by class name such as ControlClassIs would
// miss this form.
class TfrmEasyOrderBox : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmEasyOrderBox(QWidget* owner = nullptr);
    ~TfrmEasyOrderBox() override;
    static void Register();

    // --- Entry points -----------------------------------------------------------
    void UpdateControls();
    void ApplyDisplaySettings();
    void UpdateLanguage();
    void PollDataChg();
    void AccountLoaded();
    void SetProductPrice(const std::string& code, int32_t price, int32_t quantity, char side);
    void PriceReadyUpdate();
    void ReloadAccountList();
    void FillAccountList();
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);

    // --- Operations -------------------------------------------------------------
    void ApplyTypedProduct();
    void SetProduct(const std::string& code);
    void SendOrder(char side);
    void ClosePosition();
    void DeleteProductOrders(char kind);
    void RefreshClosePosition();
    TEasyOrderInput Input() const;

    // None of the control pointers below has an initialiser, so each is indeterminate until
    // construction assigns it. No method that touches a control may run before that.
    QLabel* lblAccNo;
    QComboBox* cboAccNo;
    QCheckBox* chkLockAccNo;
    QLabel* lblAccName;
    QLabel* lblProdCode;
    QLineEdit* txtProdCode;
    QCheckBox* chkLockId;
    QLabel* lblProdName;
    QLabel* lblPrice;
    QLineEdit* txtPrice;
    QToolButton* btnPriceUp;
    QToolButton* btnPriceDown;
    QCheckBox* chkClosePos;
    QCheckBox* chkAuctionOrder;
    QCheckBox* chkTPlus1;
    QLabel* lblQty;
    QLineEdit* txtQty;
    QToolButton* btnQtyUp;
    QToolButton* btnQtyDown;
    QLabel* lblOrderValue;
    QLabel* txtOrderValue;
    QPushButton* btnBuy;
    QPushButton* btnSell;
    QPushButton* btnClosePos;
    QPushButton* btnXBuy;
    QPushButton* btnXSell;
    QPushButton* btnXBuySell;
    QCheckBox* chkProfit;
    QLabel* lblProfit;
    QLineEdit* txtProfit;
    QToolButton* btnProfitUp;
    QToolButton* btnProfitDown;
    QCheckBox* chkHotKey;
    QCheckBox* chkKeepSettings;
    qm::gui::CaptionButtons* captionButtons;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;
    // The key arrives by non-const reference, so a handler can swallow it by setting its code to
    // 0, as THotKeyEntryBox does. FormKeyUp gets a const key and can only look at it.
    void FormKeyDown(qm::gui::KeyCode& key) override;
    void FormKeyPress(char16_t& ch) override;
    void FormKeyUp(const qm::gui::KeyCode& key) override;

  private:
    void BuildControls();
    void ConnectHandlers();
    void UpdateCaption();
    void UpdateOrderValue();
    // The X, Buy and Sell captions with or without their hot keys.
    void ShowHotKeyCaptions();
    void FocusFirstField();
    void SwitchToTypedAccount();
    void StepEdit(QLineEdit* edit, int32_t direction);

    std::string product_; // subscribed while set
    bool productMissing_ = false;
    // Receives the form while it is still being constructed: the Form base and the two members
    // above are ready, but the constructor's body has not run. As the last member it is also the
    // first one destroyed.
    TAccountRefusalWatch refusalWatch_{*this};
};
