// The trading panel form that chart window 3 stands on: the account and
// order panel below the chart. Its figure strip shows the current account's
// figures; its order line sends orders for the current account from a quick
// tab (hit and join a number of ticks from the best prices) and a normal tab
// (limit, auction, market and stop orders with their validity). The derived
// window shows or hides it (the single-window desktop's trading-panel flag).
#pragma once

#include "orders/ui/Accountlist.h"
#include "platform/gui/Form.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

class QCheckBox;
class TRegIniFile;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
struct TProduct;
struct TSiniNetPos;
struct TSiniOrderInput;
class TSiniAccountTabs;

class TfrmNewSinicism : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmNewSinicism(QWidget* owner = nullptr);
    ~TfrmNewSinicism() override;

    QWidget* AccountPanel() const { return pnlSinicismMain_; }
    void ShowAccountPanel(bool shown);

    // One poll step of the panel: the account figures and the quick tab's
    // prices.
    void SinicismPoll();

    // --- What the derived window calls on its entry points ---------------------
    void RefreshAccount(bool force);
    void RefreshAll();
    void ShowAccountNo();
    void UpdateCaptions();
    void LoadMaskSettings();
    void FillAccountList();
    void RedrawTradeTables();
    void RefreshFilterMenu();
    // A product, price and quantity handed over by another window: nothing
    // while the product is locked on another code or for an underlying.
    void SetOrderInputs(const std::string& code, int32_t price, int32_t quantity, char side);
    // The normal tab's side chosen in the order menu is given up.
    void UnlockSide();
    // The order line's inputs under the derived window's desktop section.
    void SaveSettings(TRegIniFile& file, const std::string& section) const;
    void LoadSettings(const TRegIniFile& file, const std::string& section);
    char SelSide() const { return selSide_; }

    // Makes a product current: its prices subscribed, the old one's released.
    void SetProduct(const std::string& code);
    const std::string& ProdCode() const { return prodCode_; }
    void UpdateControls();
    // The normal tab's Buy and Sell.
    void SendOrder(char side);
    // The quick tab's hit (kind 1) and join (kind 0) buttons.
    void SendQuickOrder(char side, int32_t kind);
    // The position buttons: the market order window closing the product's
    // position, or reversing it at twice its size.
    void QuickClose();
    void Reverse();
    // The Max button: the largest quantity the buying power buys at the
    // typed price.
    void MaxQuantity();

    // Figure panels 1 to 11 at 0 to 10: caption and value.
    std::array<QLabel*, 11> lblSinicismMkt{};
    std::array<QLabel*, 11> lblSinicismMktTxt{};
    QWidget* pnlSinicismTop;
    QPushButton* btnSiniClose;
    // The account's tables below the order line.
    TSiniAccountTabs* accountTabs;
    QComboBox* cboSiniAccNo;
    // Keeps the box's account when the current one changes; the panel
    // creates it hidden, so it stays unticked unless shown elsewhere.
    QCheckBox* chkSiniLockAccNo;
    QLabel* lblSiniAccNo;
    // The name of the account the box shows, while it is the current one.
    QLabel* lblSiniAccName;
    QCheckBox* chkSiniLockId;
    QLineEdit* txtSinicismProdCode1;
    QLabel* lblSiniProdNameSinicism;
    QTabWidget* SiniPageControl1;
    QWidget* tabSiniSpeed;
    QWidget* tabSiniNormal;
    QLineEdit* txtSiniQtySD;
    QLineEdit* txtSiniHitTicks;
    QLineEdit* txtSiniJoinTicks;
    QPushButton* btnSiniHitBuy;
    QPushButton* btnSiniHitSell;
    QPushButton* btnSiniJoinBuy;
    QPushButton* btnSiniJoinSell;
    QLabel* lblSiniQtySD;
    QLabel* lblSiniHitTicks;
    QLabel* lblSiniJoinTicks;
    QLabel* lblSiniHitBuy;
    QLabel* lblSiniHitSell;
    QLabel* lblSiniJoinBuy;
    QLabel* lblSiniJoinSell;
    QLineEdit* txtSiniPrice;
    QLineEdit* txtSiniQty;
    QPushButton* btnSiniBuy;
    QPushButton* btnSiniSell;
    QCheckBox* chkSiniAuctionOrder;
    QCheckBox* chkSiniMarketOrder;
    QComboBox* cboSiniValidType;
    QDateEdit* dtpSiniSpecTime;
    QCheckBox* chkSiniStopOrder;
    QComboBox* cboSiniStopOrder;
    QLineEdit* txtSiniStopPrice;
    QCheckBox* chkSiniInactive;
    QCheckBox* chkSiniTPlus1;
    // The net-position label shows the record's total P/L, not the open P/L.
    QCheckBox* chkSiniToTalpl;
    QLabel* lblSiniNetPos;
    QPushButton* btnSiniReverse;
    QPushButton* btnSiniQuickClosePos;
    QPushButton* btnSiniMaxQty;
    QLabel* lblSiniOrderValue;
    QLineEdit* txtSiniOrderValue;
    QLabel* lblSinicismBid;
    QLabel* lblSinicismAsk;
    QLabel* lblSinicismLFell;

  private:
    void BuildFigureStrip(QWidget* parent);
    void BuildOrderLine(QWidget* parent);
    QWidget* BuildQuickTab();
    QWidget* BuildNormalTab();
    void SetLanguage();
    void SinicismPollMKT();
    void UpdateHitJoinCaptions();
    void UpdateProductLine();
    void UpdateAccountName();
    // `accountPanel`: the user may choose accounts at all.
    void UpdateAccountControls(bool accountPanel);
    bool AccountLocked() const;
    // After a send: the first field the next order starts from.
    void FocusAfterSend(std::initializer_list<QWidget*> next);
    void ResetAfterSend();
    void UpdatePriceLine();
    void UpdatePositionLabels();
    void UpdateNetPosLabel();
    void UpdateQuickCloseCaption();
    void UpdateOrderValue();
    bool ShowsCurrentAccount() const;
    // The product's net position and open P/L; notes a position out of sync.
    TSiniNetPos LookUpPosition(const TProduct& product);
    // Offers to delete the account's working orders of `code` against a
    // position on `side`; false when the user says No.
    bool CancelWorkingOrders(const char* code, char side);
    TSiniOrderInput NormalInput() const;
    // The typed code, normalised, becomes the current product.
    void NormalizeProductBox();
    // Enter in the product box: the product is taken and the order inputs
    // are emptied for it.
    void TakeTypedProduct();
    // Leaving the account box: the typed text as the list, the account
    // mapping or the mask makes it; then it becomes the current account.
    void ApplyAccountBox();
    void SwitchToAccountBox();

    QWidget* pnlSinicismMain_ = nullptr;
    std::string prodCode_;
    char selSide_ = 0;
    // The last net-position look-up found the position out of sync.
    bool noPositionInfo_ = false;
    TAccountRefusalWatch refusalWatch_{*this};
};
