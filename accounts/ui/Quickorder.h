// The Quick Order Entry window: one product, a lots box and four buttons
// that send a limit order at once: Hit Buy and Hit Sell take the other side
// of the market a number of ticks beyond it, Join Buy and Join Sell join the
// own side a number of ticks behind it. F1, F4, F9 and F12 send the same
// orders while Hot Key is ticked.
#pragma once

#include "accounts/Clicktrade.h"
#include "links/Pricedata.h"
#include "platform/gui/Form.h"

#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TRegIniFile;
namespace qm::gui {
class CaptionButtons;
}

class TfrmQuickOrderEntry : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmQuickOrderEntry(QWidget* owner = nullptr);
    ~TfrmQuickOrderEntry() override;
    static void Register();

    // --- Entry points -----------------------------------------------------------
    void PollDataChg();
    void PriceReadyUpdate();
    void UpdateLanguage();
    void UpdateControls();
    void SetProductPrice(const std::string& code);
    void SetProductLocked(const std::string& code);
    void SetProductQty(const std::string& code, int32_t price, int32_t quantity, char side);
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);
    // The four buttons: side 'B' or 'S', mode 1 hit or 0 join.
    void SendOrder(char side, int32_t mode);

    QLabel* lblProdCode = nullptr;
    QLineEdit* txtProdCode = nullptr;
    QLabel* lblProdName = nullptr;
    QLabel* lblLots = nullptr;
    QLineEdit* txtLots = nullptr;
    QToolButton* udLotsUp = nullptr;
    QToolButton* udLotsDown = nullptr;
    QCheckBox* chkLockQty = nullptr;
    QLabel* lblQty = nullptr;
    QCheckBox* chkLockId = nullptr;
    QCheckBox* chkHotKey = nullptr;
    QGroupBox* grpHit = nullptr;
    QPushButton* btnHitBuy = nullptr;
    QPushButton* btnHitSell = nullptr;
    QLabel* lblHitTicks = nullptr;
    QLineEdit* txtHitTicks = nullptr;
    QToolButton* udHitTicksUp = nullptr;
    QToolButton* udHitTicksDown = nullptr;
    QLabel* lblHitBuyHotKey = nullptr;
    QLabel* lblHitSellHotKey = nullptr;
    QGroupBox* grpJoin = nullptr;
    QPushButton* btnJoinBuy = nullptr;
    QPushButton* btnJoinSell = nullptr;
    QLabel* lblJoinTicks = nullptr;
    QLineEdit* txtJoinTicks = nullptr;
    QToolButton* udJoinTicksUp = nullptr;
    QToolButton* udJoinTicksDown = nullptr;
    QLabel* lblJoinBuyHotKey = nullptr;
    QLabel* lblJoinSellHotKey = nullptr;
    QLabel* lblCond = nullptr;
    QComboBox* cboValidType = nullptr;
    QCheckBox* chkTPlus1 = nullptr;
    qm::gui::CaptionButtons* captionButtons = nullptr; // "*" and "J"

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;
    void FormKeyUp(const qm::gui::KeyCode& key) override;

  private:
    void BuildControls();
    void ConnectHandlers();
    void SetProduct(const std::string& code);
    void ShowProduct(const std::string& code);
    void ApplyProductText();
    void UpdateCaption();
    void UpdateButtonCaptions();
    void UpdateQtyLabel();
    void ApplyShowJoin();
    void StepLots(int32_t direction);
    void StepTicks(QLineEdit* box, int32_t direction);
    void ChooseProduct();

    char product_[kCodeSize + 1] = {};
    bool locked_ = false;
    bool nameMissing_ = false;
    bool subscribed_ = false;
    bool showJoin_ = false;
    bool shown_ = false;
    THitTicksBox hitTicks_;
    THitTicksBox joinTicks_;
};
