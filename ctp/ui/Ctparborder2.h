// "Spreader Order": a compact window that trades the current spread pair,
// the one every such window shows. It shows each leg's account, P/L and
// position with close buttons, the range of the buy and sell differences
// since the pair was chosen, and sends spread orders from its price box and
// four quick buttons. Its account box names the own account the orders use;
// an account executive may type any account, which becomes current. The
// order rules are ctp/Ctparbentry2.h.
#pragma once

#include <memory>
#include <string>

#include "ctp/Ctparb.h"
#include "ctp/ui/Ctparbshared.h"
#include "platform/gui/Form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;
class TRegIniFile;
class TCtpArbPriceTbl;
class TCtpGridControl;

namespace qm::gui {
class CaptionButtons;
class Grid;
} // namespace qm::gui

class TfrmCtpArbOrderEntry2 : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmCtpArbOrderEntry2(QWidget* owner = nullptr);
    ~TfrmCtpArbOrderEntry2() override;
    static void Register();

    // --- Entry points ----------------------------------------------------
    void Setup();
    void UpdateLanguage();
    void RefreshAll();
    // The pair every window shows, handed to each by the pair broadcast.
    void SelectPair(TCTPArbPrice pair);
    void ReloadPair();
    void AccountChanged();
    void AddPair(const TCTPArbPrice& pair);
    void ChangePair(const TCTPArbPrice& pair);
    void SyncAccount();
    void LoadAccMaskSettings();
    void SaveDesktop(TRegIniFile& ini, const std::string& section);
    void LoadDesktop(const TRegIniFile& ini, const std::string& section);
    // The pair grid's choice: the pair becomes the current pair of every
    // spread window.
    void OnPairChosen(const TCTPArbPrice& pair);

    // --- Actions -----------------------------------------------------------
    void SendSpreadOrder(char side, int32_t kind);
    void UpdateQuickButtons();
    void ShowLegFigures();
    void btnYClosePosClick();
    void btnYClosePos2Click();
    void btnXClosePosClick();
    void ShowClickTrade(int32_t kind);
    void mnuShowSpreaderProductClick();
    void mnuAddClick();
    void mnuChangeClick();
    void mnuDeleteClick();
    // Leaving the account box: the typed account completed and made current.
    void cboAccNoExit();
    void FormActivate();

    const TCTPArbPrice& WindowPair() const { return pair_; }
    bool PairGridShown() const { return showPairGrid_; }
    TCtpArbPriceTbl& PairTable() { return *pairTbl_; }

    QLabel* lblTotalPL;
    QGroupBox* grbNo1;
    QGroupBox* grbNo2;
    QLabel* lblYAcc;
    QLabel* lblXAcc;
    QLineEdit* txtYAcc;
    QWidget* pnlAccNo;
    QComboBox* cboAccNo;
    QCheckBox* chkLockAccNo;
    QLabel* lblYPLName;
    QLabel* lblXPLName;
    QLabel* lblYPL;
    QLabel* lblXPL;
    QPushButton* btnNo1ShowClick;
    QPushButton* btnNo2ShowClick;
    QPushButton* btnYClosePos;
    QPushButton* btnYClosePos2;
    QPushButton* btnXClosePos;
    QLabel* lblYProd;
    QLabel* lblXProd;
    QLineEdit* txtYProd;
    QLineEdit* txtXProd;
    QLabel* lblProp;
    QLineEdit* txtProp;
    QCheckBox* chkTPlus1;
    QCheckBox* chkYFirst;
    QCheckBox* chkXFirst;
    QCheckBox* chkFollow;
    QLabel* lblQty;
    QLineEdit* txtQty;
    QLabel* lblHighBid;
    QLabel* lblLowBid;
    QLabel* lblHighAsk;
    QLabel* lblLowAsk;
    QLabel* lblNowBid;
    QLabel* lblNowAsk;
    QLabel* txtHighBid;
    QLabel* txtLowBid;
    QLabel* txtHighAsk;
    QLabel* txtLowAsk;
    QLabel* lblBuyPrice;
    QLineEdit* txtSellPrice;
    QPushButton* btnBuy;
    QPushButton* btnSell;
    QGroupBox* grbQuickOrder;
    QLabel* lblHitTicks;
    QLabel* lblJoinTicks;
    QLineEdit* txtHitTicks;
    QLineEdit* txtJoinTicks;
    QPushButton* btnHitBuy;
    QPushButton* btnHitSell;
    QPushButton* btnJoinBuy;
    QPushButton* btnJoinSell;
    QLabel* txtTradeTime;
    QLabel* lblReminder;
    QPushButton* btnShowCTPOrderBox;
    qm::gui::Grid* tblArbitrage;
    QMenu* popArbProduct;
    QMenu* popArbEditColumn;
    QMenu* popForm;
    qm::gui::CaptionButtons* btnHelp;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildLegGroups(QWidget* parent);
    QWidget* BuildOrderPanel(QWidget* parent);
    void BuildQuickOrder(QWidget* parent);
    void BuildMenus();
    void ApplyTexts();
    void ApplyColours();
    void ClearFigures();
    void ShowPairTexts();
    void ShowRanges(const TCTPArbPrice& current);
    void ShowTradeTime();
    void ShowStartPrice();
    void LayOutLeg1Buttons();
    void ShowLegAccounts();
    void UpdateAccountControls();
    void UpdatePriceRange();
    bool LegsChanged() const;
    void CommitAccount();
    void ApplyPairGridShown();
    void ShowCtpClose(char direction);
    void ShowOwnClose(const char* code);
    std::string CaptionText() const;
    std::string BoxAccount() const;

    std::unique_ptr<TCtpGridControl> pairView_;
    std::unique_ptr<TCtpArbPriceTbl> pairTbl_;
    TCTPArbPrice pair_{};
    bool showPairGrid_ = true;
    bool closing_ = false;
    bool accountChosen_ = false;
    bool holdsList_ = false;
    TArbPairMenus pairMenus_;
};

void OpenCtpArbOrderEntry2();
