// "Old Style Enter Order": the small-style order entry window. One order at
// a time for the current account, with the quote of its product (day
// figures, five depth levels and the latest trades) below the fields; a
// click on a depth cell takes its price and quantity.
#pragma once

#include "orders/Ordersmall.h"
#include "orders/ui/Accountlist.h"
#include "platform/gui/Form.h"

#include <string>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class TRegIniFile;
namespace qm::gui {
class CaptionButtons;
}

class TfrmOrderEntry2 : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmOrderEntry2(QWidget* owner = nullptr);
    ~TfrmOrderEntry2() override;
    static void Register();

    // --- Entry points -----------------------------------------------------------
    void UpdateControls();
    void LockOnProduct(const std::string& code);
    void FillFromClick(const std::string& code, int32_t price, int64_t quantity);
    void UpdateLanguage();
    void PollDataChg();
    void ReloadAccountList();
    void FillAccountCombo();
    void ApplyColors();
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);

    // --- Operations -------------------------------------------------------------
    void ApplyProductText();
    void SetProduct(const std::string& code);
    void SendOrder(char side);
    void SelectSide(char side);
    void MaxQty();
    void PickFromDepth(int row, int column);
    void ShowPriceDepth(bool on);
    void RefreshPrices();
    void OpenAccInfoPage();
    TSmallOrderValues Values() const;
    const std::string& ProductCode() const { return product_; }
    char Side() const { return side_; }

    QComboBox* cboAccNo;
    QLabel* lblAccNo;
    QLabel* lblAccName;
    QPushButton* btnAccInfo;
    qm::gui::CaptionButtons* captionButtons;
    QLineEdit* txtProdCode;
    QLabel* lblProdCode;
    QCheckBox* chkLockId;
    QLineEdit* txtPrice;
    QLabel* lblPrice;
    QToolButton* btnPriceUp;
    QToolButton* btnPriceDown;
    QLineEdit* txtQty;
    QLabel* lblQty;
    QToolButton* btnQtyUp;
    QToolButton* btnQtyDown;
    QPushButton* btnMaxQty;
    QLineEdit* txtRef;
    QLabel* lblRef;
    QCheckBox* chkAuctionOrder;
    QCheckBox* chkMarketOrder;
    QCheckBox* chkInactive;
    QLabel* lblValidity;
    QLabel* lblValidType;
    QComboBox* cboValidType;
    QLabel* lblSpecTime;
    QDateEdit* dtpSpecTime;
    QCheckBox* chkStopOrder;
    QComboBox* cboStopOrder;
    QLineEdit* txtStopPrice;
    QLabel* lblOrderValue;
    QLabel* txtOrderValue;
    QPushButton* btnBuy;
    QPushButton* btnSell;
    QPushButton* btnShowPrice;
    QWidget* pnlPrice;
    QLabel* lblQuote; // open, high, low, close, change, volume and turnover in one line
    QTableWidget* tblDepth;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;
    void FormKeyDown(qm::gui::KeyCode& key) override;

  private:
    void BuildControls();
    void BuildPricePanel();
    void ConnectHandlers();
    void ClearFields();
    void UpdateCaption();
    void ColorSideFields();
    void UpdateOrderValue();
    void NormalizeAccNo();
    void SwitchToTypedAccount();
    void StepPrice(QLineEdit* edit, int32_t direction);
    void StepQty(int32_t direction);

    std::string product_; // subscribed while set
    char side_ = 0;
    bool shown_ = false;
    bool captionLacksName_ = false;
    TAccountRefusalWatch refusalWatch_{*this};
};
