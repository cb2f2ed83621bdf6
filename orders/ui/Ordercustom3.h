// The base of the full order entry forms: the order-field controls they
// share (account, product, price, quantity, reference, condition, validity,
// the condition panels), the Buy and Sell buttons, the quantity-key panel
// and the price panel with its depth grid, built once here for every form
// that derives from it. The forms connect the controls to their own rules.
#pragma once

#include "orders/Orderbuild.h"
#include "orders/Orderfields.h"
#include "orders/Qtykeys.h"
#include "platform/gui/Form.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QToolButton;
class TEntryDepthTbl;
class TRegIniFile;
class TSideRadios;
namespace qm::gui {
class CaptionButtons;
class Grid;
class PopupMenu;
} // namespace qm::gui

class TfrmOrderCustom3 : public qm::gui::Form {
    Q_OBJECT

  public:
    // `baseHeight`: the client height of the fields above the optional panels.
    TfrmOrderCustom3(QWidget* owner, int baseHeight);
    // A form of its own style (a stay-on-top form, say) over the same controls.
    TfrmOrderCustom3(const qm::gui::FormOptions& options, QWidget* owner, int baseHeight);
    ~TfrmOrderCustom3() override;

    // The price panel: the product's day figures and its depth grid, whose
    // picked prices fill the form.
    void ShowPricePanel(bool flag);
    bool PricePanelShown() const { return showPrice_; }
    // The quantity-key panel, shown only to users with the quantity-key right.
    void ShowQtyKeys(bool flag);
    bool QtyKeysShown() const { return showQtyKeys_; }
    // The price stepped by the product's tick and the quantity by its lot,
    // while their fields take input.
    void StepPrice(int32_t direction);
    void StepQty(int32_t direction);
    // The largest quantity the account's cash buys at the typed price.
    void FillMaxQty();
    // Up and Down without Ctrl step the price or the quantity field that has
    // the focus; true when the key did.
    bool StepFocusedField(const qm::gui::KeyCode& key);
    // Ctrl+Enter: the button of the chosen side ('B' or 'S'); none without one.
    void ClickSideButton(char side);
    // With a side chosen the other button hides, and its place tells how to
    // leave the side; the price and quantity take the side's colour.
    void ShowSideButtons(char side);
    // Leaving the account box: an item of the list, the mapped or the masked number.
    void NormalizeAccount();
    // Simple mode: a narrow form without its panels.
    virtual void SetSimpleMode(bool simple, bool keepFields) = 0;
    virtual bool SimpleMode() const = 0;

    QComboBox* cboAccNo;
    QLabel* lblAccNo;
    QLabel* lblAccName;
    QToolButton* btnAccInfo; // the account information page of the typed account
    QCheckBox* chkLockAccNo;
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
    QPushButton* btnMaxQty; // shown for securities
    QLineEdit* txtRef;
    QLabel* lblRef;
    QComboBox* cboCond;
    QLabel* lblCond;
    QComboBox* cboValidType;
    QLabel* lblValidType;
    QCheckBox* chkAuctionOrder;
    QCheckBox* chkMarketOrder;
    QCheckBox* chkInactive;
    QCheckBox* chkTPlus1;
    // Normal orders: validity, auction, market and the trigger.
    QWidget* pnlGeneral;
    QLabel* lblSpecTime;
    QDateEdit* dtpSpecTime;
    QCheckBox* chkStopOrder;
    QComboBox* cboStopOrder;
    QLineEdit* txtStopPrice; // with its arrows, which start from the limit price
    QLabel* lblStopPrice;
    // Higher/lower to send and the enhanced stop.
    QWidget* pnlStopOrder;
    TSideRadios* rgpStopBuySell;
    QLabel* lblStopLevel;
    QLineEdit* txtStopLevel;
    QCheckBox* chkStopTol;
    QLabel* lblStopTol;
    QLineEdit* txtStopTol;
    QCheckBox* chkTrailStop;
    QLabel* lblTrailStep;
    QLineEdit* txtTrailStep;
    QCheckBox* chkStopGTD;
    QDateEdit* dtpStopSchedDate;
    // One cancels the other.
    QWidget* pnlOCO;
    QLabel* lblOCOName;
    TSideRadios* rgpOCOBuySell;
    QLabel* lblOCOLevel;
    QLineEdit* txtOCOLevel;
    QLabel* lblOCOTol;
    QLineEdit* txtOCOTol;
    QLabel* lblOCOPrice;
    QLabel* lblOCOTolPrice;
    // Bull and bear, with its market opening.
    QWidget* pnlHighLow;
    QLabel* lblProfit;
    QLineEdit* txtProfit;
    QLabel* lblLoss;
    QLineEdit* txtLoss;
    QLabel* lblLossTol;
    QLineEdit* txtLossTol;
    QLabel* lblBBValidType;
    QComboBox* cboBBValidType;
    QWidget* pnlBBMarket;
    QCheckBox* chkBBMarket;
    QLabel* lblOpenTol;
    QLineEdit* txtOpenTol;
    // Time to send.
    QWidget* pnlTimeOrder;
    QLabel* lblSchedDate;
    QDateEdit* dtpSchedDate;
    QLabel* lblSchedTime;
    QTimeEdit* dtpSchedTime;
    QLabel* lblTimeWarning;
    // Trade booking.
    QWidget* pnlBookTrade;
    QLabel* lblAECode;
    QLineEdit* txtAECode;
    QLabel* lblGrpBroker;
    QLabel* lblExecBrokerId;
    QLineEdit* txtExecBrokerId;
    QLabel* lblClearBrokerId;
    QLineEdit* txtClearBrokerId;
    // Manual trade.
    QWidget* pnlStockTrade;
    QLabel* lblTradeInd;
    QComboBox* cboTradeInd;
    QLabel* lblBrokerNo;
    QLineEdit* txtBrokerNo;
    QLabel* lblShortCode;
    QLineEdit* txtShortCode;
    // Stock order options (a condition the list never offers).
    QWidget* pnlStock;
    QLabel* lblOrderType;
    QComboBox* cboOrderType;
    QLabel* lblOrigin;
    QComboBox* cboOrigin;
    QLabel* lblHedge;
    QComboBox* cboHedge;
    QLabel* lblShortSell;
    QComboBox* cboShortSell;
    QCheckBox* chkAllNothing;
    QCheckBox* chkConfirm;
    // Iceberg.
    QWidget* pnlIceberg;
    QLabel* lblVisibleQty;
    QLineEdit* txtVisibleQty;
    QLabel* lblOrderValue;
    QLabel* txtOrderValue;
    QCheckBox* chkKeepAll;
    QPushButton* btnBuy;
    QPushButton* btnSell;
    // Under the two buttons: with a side chosen, the other button's place
    // tells how to leave it.
    QLabel* lblEscBuy;
    QLabel* lblEscSell;
    QWidget* pnlPrice;
    QLabel* lblOpen;
    QLabel* lblHigh;
    QLabel* lblLow;
    QLabel* lblClose;
    QLabel* lblChange;
    QLabel* lblVolume;
    QLabel* lblTurnoverAmt;
    QLabel* txtOpen;
    QLabel* txtHigh;
    QLabel* txtLow;
    QLabel* txtClose;
    QLabel* txtChange;
    QLabel* txtVolume;
    QLabel* txtTurnover;
    qm::gui::Grid* tblDepth;
    QCheckBox* chkAutoPrice;
    QAction* mnuShowPriceDepth;
    QWidget* pnlQtyButtons;
    std::array<QPushButton*, kQtyKeyCount> btnFunc; // keys A to J
    qm::gui::PopupMenu* popForm;
    QAction* mnuShowQtyKeys;
    QAction* mnuSimpleMode;
    qm::gui::PopupMenu* mnuQtySetting;
    QAction* mnuSetQty;
    qm::gui::CaptionButtons* captionButtons; // "?": the form's help page

  protected:
    // "k" in the quantity appends ",000".
    void FormKeyPress(char16_t& ch) override;

    // Where every option panel sits: one shows at a time.
    static constexpr int kPanelLeft = 186;
    static constexpr int kPanelTop = 56;
    static constexpr int kPanelWidth = 200;
    static constexpr int kPanelHeight = 160;
    static constexpr int kFormWidth = 390;

    // Builds every control of the base; called once by the derived constructor.
    void BuildOrderForm();
    // The condition list of the user's table, the validity and stop lists and
    // the captions of the base's controls in the current language; the
    // selections stay.
    void RecaptionConditionList(const TConditionTable& table);
    // What the condition panels hold, as the checks and the order builder read them.
    void ConditionValues(TOrderEntryValues& values) const;
    // What the whole form holds for the condition, as the checks and the order builder read it.
    TOrderEntryValues FormValues(int32_t condition) const;
    // The condition panels' captions and the bull-and-bear validity list in
    // the current language.
    void CaptionConditionPanels();
    // The OCO's limit price beside its level: the level plus the tolerance
    // for a buy, minus it for a sell.
    void UpdateOCOPrices();
    // The order value of securities, and the Max button with it.
    void UpdateOrderValue() { ShowOrderValue(product_); }
    // The same, the Max button shown for a securities `code`.
    void ShowOrderValue(const std::string& code);
    // A level picked in the depth grid: code, price, quantity and side.
    virtual void PickPrice(const std::string& code, int32_t price, int32_t qty, char side) = 0;
    // A step of a condition edit's arrows; forms without conditions of
    // their own leave the arrows alone.
    virtual void StepConditionEdit(QLineEdit* edit, int32_t direction);
    // Steps a condition edit of the base from the boxes it starts from;
    // false when it did not step (a disabled edit among them).
    bool StepConditionText(QLineEdit* edit, int32_t direction);
    void ShowQtyCaptions();
    // The account's name beside the lock, right up to the caption buttons:
    // a longer name takes the room the lock's text leaves, and one wider
    // than all the room shows cut with an ellipsis, whole in its hint.
    void ShowAccountName(const QString& name);
    void PressQtyKey(int32_t key);
    // The depth grid hands the selected price over only while the panel shows it.
    void UpdateAutoPrice();
    // The price and quantity arrows and the Max button step and fill their fields.
    void ConnectStepButtons();
    // The fields both full tickets handle alike: a chosen account item, or a
    // typed account when the box is left (put in its sent form first),
    // becomes current through `switchAccount`, a chosen item then `update`s;
    // the info button opens the account's page; AO and market clear the price
    // and `update`; leaving the quantity puts it in its normal form.
    void ConnectSharedFields(const std::function<void()>& switchAccount, const std::function<void()>& update);
    // Enter from the account to the Buy or Sell button. In the product it
    // takes the typed code through `takeProduct`, shows the product in the
    // linked windows and moves on to the price, else the quantity; in the
    // price it runs `leavePrice` (when given) and moves on to the quantity.
    void ConnectEnterKeys(const std::function<void()>& takeProduct, const std::function<void()>& leavePrice);
    // After the product is taken: it shows in the linked windows and the
    // focus moves on to the price, else the quantity.
    void HandOnFromProduct();
    // What a ticket's keys do where the tickets differ.
    struct TicketKeys {
        char side;          // the chosen side, 0 for none
        bool plainSideKeys; // + and - choose a side only with no Shift, Ctrl or Alt held
        std::function<void(char)> selectSide;
        std::function<void()> leaveSide;
        std::function<void()> startOver; // Escape with no side chosen
    };
    // Up and Down step the focused field; with "BuySellHotKey" the keypad's
    // + and - choose a side; Escape leaves the chosen side, or starts the
    // order over without one; Ctrl+Enter presses the chosen side's button.
    // A key it answers is cleared.
    void AnswerTicketKey(qm::gui::KeyCode& key, const TicketKeys& keys);
    // The form takes `code` in place of its product (false when it already
    // works on it), then the depth grid follows the product (back at its top
    // when `scrollDepth`) and its full prices are subscribed.
    bool FollowProduct(const std::string& code, bool scrollDepth);
    // After a send, unless "keep all" is ticked (false then): with the reset
    // option on, the condition goes back to the first of `conditionCount`,
    // an administrator's unlocked account clears when the option asks, the
    // unlocked product, the price and the quantity clear.
    bool ClearSentFields(int32_t conditionCount);
    // Runs `reset`, then puts back the locked account, the locked product
    // (through `takeProduct`) and both locks; an unlocked product's code
    // clears when `clearUnlocked`.
    void ResetKeepingLocks(const std::function<void()>& reset,
                           const std::function<void(const std::string&)>& takeProduct, bool clearUnlocked);
    // The Buy and Sell captions, with their hot keys while those are on, and
    // the marks under them.
    void ShowSideCaptions();
    // The controls that simple mode hides, the lock's text and the menu's tick.
    void ShowSimpleModeControls(bool simple);
    // The desktop values every ticket on these fields keeps: its place, the
    // locks with the product and the account, the kept validity, the panels,
    // the quantity keys and simple mode.
    void SaveTicketDesktop(TRegIniFile& file, const std::string& section);
    // Reads them back in two halves, around the form taking its typed
    // product: first the place, the locks and the fields, then the panels,
    // the keys and simple mode.
    void LoadTicketFields(TRegIniFile& file, const std::string& section);
    void LoadTicketPanels(TRegIniFile& file, const std::string& section);
    int BaseHeight() const { return baseHeight_; }

    std::string product_; // the product the form works on; subscribed while set
    bool showQtyKeys_ = false;
    bool showPrice_ = false;
    std::unique_ptr<TEntryDepthTbl> depth_;
    TUserDefinedQty qtyKeys_;

  private:
    void BuildControls();
    void BuildConditionPanels();
    // The stored lists of the stock options.
    void BuildStockPanel();
    void BuildQtyKeys();
    void BuildPricePanel();
    // The key panel lies under the fields and the price panel under whatever shows above it.
    void ArrangePanels();

    int baseHeight_;
};
