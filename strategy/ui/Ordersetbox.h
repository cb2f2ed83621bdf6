// "OrderSetting": the modal dialog that defines a new stored order or
// changes one. Made once at start and shown again for every use; each close
// puts it back to its defaults, so an add always starts afresh. It holds one
// price subscription for the product in use, moved only when another
// product is applied.
#pragma once

#include "platform/gui/Form.h"
#include "strategy/Storeorderdefine.h"
#include "strategy/Storeordersetting.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QToolButton;

class TOrderSetting : public qm::gui::Form {
    Q_OBJECT

  public:
    enum Mode : uint8_t { kAdd = 0, kChange = 1 };

    explicit TOrderSetting(TStoreOrderStore& store, QWidget* owner = nullptr);
    ~TOrderSetting() override;

    // Shows the dialog modally; `stored` is called after an order was stored
    // (the owner redraws its table). The owner sets the mode first, and for a
    // change calls LoadOrder.
    int Execute(std::function<void()> stored);
    void SetMode(Mode mode) { mode_ = mode; }
    void LoadOrder(const TStoreOrder& order);

    // The dialog's fields as they stand, and the same put into its controls.
    TOrderSettingFields Fields() const;
    void ShowFields(const TOrderSettingFields& f);
    void ApplyProduct();

    QLineEdit* txtProdCode;
    QToolButton* btnInputProduct;
    QRadioButton* rbManual;
    QRadioButton* rbFollowAsk;
    QRadioButton* rbFollowBid;
    QRadioButton* rbFollowLast;
    QLineEdit* txtPrice;
    QLineEdit* txtPriceOffset;
    QGroupBox* cgbQty;
    QLineEdit* txtQty;
    QComboBox* cboCond;
    QWidget* splValidity;
    QComboBox* cboType;
    QDateEdit* DateTimePicker;
    QGroupBox* cgbStopPrice;
    QComboBox* cboStopType;
    QLineEdit* txtStopPrice;
    QLineEdit* txtOffset;
    QWidget* splEnhancedStop;
    QRadioButton* rbStopBuy;
    QRadioButton* rbStopSell;
    QLineEdit* txtStopLevel;
    QLineEdit* txtStopToler;
    QLineEdit* txtStopOffset;
    QGroupBox* cgbTrailingStop;
    QLineEdit* txtTrailStep;
    QWidget* splOCO;
    QRadioButton* rbOcoBuy;
    QRadioButton* rbOcoSell;
    QLineEdit* txtOCOLevel;
    QLineEdit* txtOCOTol;
    QLineEdit* txtOCOOffset;
    QLabel* lblOCOTolPrice;
    QWidget* splTimeToSend;
    QDateEdit* DatePicker;
    QTimeEdit* TimePicker;
    QCheckBox* cbInactive;
    QGroupBox* cgbHotkey;
    QLineEdit* txtHotkey;
    QLineEdit* txtRef;
    QPushButton* btBuy;
    QPushButton* btSell;
    QLabel* lblCancelBuy;
    QLabel* lblCancelSell;

  protected:
    void FormKeyUp(const qm::gui::KeyCode& key) override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void BuildControls();
    void UpdateLanguage();
    void ResetDialog();
    void ShowConditionPanels();
    void ApplyPriceMode();
    void ApplyValidity();
    void ApplyStopGroup();
    void ApplySideLock(char side);
    void ApplyHotkey();
    void DeriveEnhanced();
    void DeriveOco();
    void StepEdit(QLineEdit* edit, const std::function<void(std::string&)>& step);
    int32_t GetDefaultBid() const;
    void Store(char side);
    int32_t Tick() const;
    int32_t Decimals() const;
    void Subscribe(const std::string& code);

    QButtonGroup* followGroup_;
    QButtonGroup* stopSideGroup_;
    QButtonGroup* ocoSideGroup_;
    QLabel* lblProd_;
    QLabel* lblPrice_;
    QLabel* lblQty_;
    QLabel* lblCond_;
    QLabel* lblNote_;
    QLabel* lblType_;
    QLabel* lblDate_;
    QLabel* lblLevel_;
    QLabel* lblToler_;
    QLabel* lblStep_;
    QLabel* lblOcoLevel_;
    QLabel* lblOcoToler_;
    QLabel* lblOcoTitle_;
    QLabel* lblTimeDate_;
    QLabel* lblTime_;
    QLabel* lblServerTime_;
    QLabel* lblRef_;
    QLabel* lblSend_;
    QLabel* lblDelete_;
    QLabel* lblCtrl_;
    QLabel* lblCtrlShift_;
    QLabel* lblOffsets_[4];
    QWidget* offsetRows_[4];
    TStoreOrderStore& store_;
    Mode mode_ = kAdd;
    int32_t number_ = 0;
    int32_t storedTick_ = 0;
    int32_t storedDecimals_ = 0;
    std::string product_;
    std::function<void()> stored_;
};

// Owns the one definition dialog, made with the owner; the main window may
// have freed it already when the owner goes.
class TOrderSettingOwner {
  public:
    explicit TOrderSettingOwner(std::shared_ptr<TStoreOrderStore> store);
    ~TOrderSettingOwner();
    TOrderSettingOwner(const TOrderSettingOwner&) = delete;
    TOrderSettingOwner& operator=(const TOrderSettingOwner&) = delete;
    // Null once the main window freed it.
    TOrderSetting* Dialog() const { return dialog_.data(); }

  private:
    std::shared_ptr<TStoreOrderStore> store_;
    QPointer<TOrderSetting> dialog_;
};
