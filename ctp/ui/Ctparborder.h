// "Auto Spreader": the window in which a user keeps spread pairs and places
// spread orders. It holds a current pair of its own (not the one the other
// spread windows share), shows its live buy and sell differences with their
// high and low and the profit or loss of each leg, and hands new orders to
// the spread engine. Its rules are ctp/Ctparbentry.h; the pair list lives in
// the user's settings while the window is closed.
#pragma once

#include <memory>
#include <string>

#include "ctp/Ctparbentry.h"
#include "platform/gui/Form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;
class TRegIniFile;
class TCtpArbOrderTbl;
class TCtpArbPriceTbl;
class TCtpGridControl;

namespace qm::gui {
class CaptionButtons;
class Grid;
} // namespace qm::gui

class TfrmCtpArbOrderEntry : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmCtpArbOrderEntry(QWidget* owner = nullptr);
    ~TfrmCtpArbOrderEntry() override;
    static void Register();

    // --- Entry points ----------------------------------------------------
    void Setup();
    void UpdateLanguage();
    void RefreshAll();
    void SaveDesktop(TRegIniFile& ini, const std::string& section);
    void LoadDesktop(const TRegIniFile& ini, const std::string& section);
    // The pair grid's choice (a double click, a changed pair) and the
    // desktop's: the pair becomes the window's current pair.
    void SelectPair(TCTPArbPrice pair);

    const TCTPArbPrice& CurrentPair() const { return pair_; }
    TArbEntryBoxes Boxes() const;

    // --- Actions -----------------------------------------------------------
    void PlaceOrder(char side, TArbEntryKind kind);
    void ApplyFollowMode();
    void txtYIdExit();
    void txtXIdExit();
    void txtAMathExit();
    void txtCcyExit();
    void StepQty(QLineEdit* box, bool up);
    void StepYOffset(bool up);
    void StepXOffset(bool up);
    void StepHitJoin(QLineEdit* box, bool up);
    void StepPriceDiff(QLineEdit* box, bool up);
    void ShowClickTrade(int32_t kind);
    // The trading-time window's periods become the current pair's.
    void SetTradeTime();
    // Add (or change the selected pair) from the boxes, after a yes.
    void AddOrChangePair(bool add);

    TCtpArbPriceTbl& PairTable() { return *pairTbl_; }
    TCtpArbOrderTbl& OrderTable() { return *orderTbl_; }

    QWidget* pnlInput;
    QWidget* pnlMarket;
    QWidget* pnlArbitrageOrders;
    QLabel* lblTips;
    QLabel* lblYId;
    QLabel* lblXId;
    QLineEdit* txtYId;
    QLineEdit* txtXId;
    QPushButton* btnYShowClick;
    QPushButton* btnXShowClick;
    QLabel* lblBQty;
    QLabel* lblAQty;
    QLineEdit* txtYQty;
    QLineEdit* txtXQty;
    QLabel* lblAMath;
    QLabel* lblccy;
    QLineEdit* txtAMath;
    QLineEdit* txtCcy;
    QLabel* lblTickSize;
    QLabel* lblTickSize1;
    QLineEdit* txtTickSize;
    QLineEdit* txtTickSize1;
    QLabel* lblYTickSizeTip;
    QLabel* lblXTickSizeTip;
    QLabel* lblAutoDelOrder;
    QLabel* lblXTimeBreak;
    QLineEdit* txtAutoDelOrdBreak;
    QLineEdit* txtXTimeBreak;
    QCheckBox* chkYChangeOrder;
    QCheckBox* chkXChangeOrder;
    QCheckBox* chkYFirst;
    QCheckBox* chkXFirst;
    QCheckBox* chkTPlus1;
    QCheckBox* chkFollow;
    QLabel* lblBuyPrice;
    QLabel* lblSellPrice;
    QLineEdit* txtXPrice;
    QLineEdit* txtSellPrice;
    QToolButton* udXPriceUp;
    QToolButton* udXPriceDown;
    QToolButton* udYPriceUp;
    QToolButton* udYPriceDown;
    QLabel* lblBySx;
    QLabel* lblSyBx;
    QLabel* lblHighBid;
    QLabel* lblLowBid;
    QLabel* lblHighAsk;
    QLabel* lblLowAsk;
    QLabel* txtHighBid;
    QLabel* txtLowBid;
    QLabel* txtHighAsk;
    QLabel* txtLowAsk;
    QPushButton* btnBuy;
    QPushButton* btnSell;
    QLabel* lblHitTicks;
    QLabel* lblJoinTicks;
    QLineEdit* txtHitTicks;
    QLineEdit* txtJoinTicks;
    QPushButton* btnHitBuy;
    QPushButton* btnJoinBuy;
    QPushButton* btnHitSell;
    QPushButton* btnJoinSell;
    QLabel* lblMarketBid;
    QLabel* lblMarketAsk;
    QLabel* lblYPL;
    QLabel* lblXPL;
    QLabel* lblTotalPL;
    QLabel* txtTradeTime;
    QPushButton* btnAdd;
    QPushButton* btnChange;
    QPushButton* btnDel;
    QPushButton* btnSetTime;
    QLabel* lblArbPrice;
    QLabel* lblArbOrderCaption;
    QPushButton* btnDeleteOrder;
    QPushButton* btnDeleteAllOrder;
    qm::gui::Grid* tblArbitrage;
    qm::gui::Grid* tblArbOrder;
    qm::gui::Grid* tblArbComTrade;
    QMenu* mnuArbOrder;
    qm::gui::CaptionButtons* btnHelp;

  protected:
    bool FormCloseQuery() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void BuildInputPanel();
    void BuildMarketPanel();
    void ApplyCaptions();
    void ApplyColours();
    void ClearInputBoxes();
    void FillBoxesFromPair();
    void ShowTradeTime();
    void RefreshPriceDiffs();
    void ShowDiffLabels(double buyPD, double sellPD, int32_t decimals);
    void RefreshMarketButtons();
    // A leg without a price (the futures logout empties the futures
    // prices): the live figures go, the captions stay.
    void ShowNoLiveFigures();
    void RefreshBuySellCaptions();
    void TrackHighLow();
    void ShowHighLow();
    void ShowLegPL();
    bool LegPricesChanged() const;
    void ReplaceLegSubscription(bool yLeg, const std::string& code, int32_t source);
    void ReleaseCurrentPair();
    std::string CaptionText() const;
    void SetUpGrids();

    std::unique_ptr<TCtpGridControl> pairView_;
    std::unique_ptr<TCtpGridControl> orderView_;
    std::unique_ptr<TCtpGridControl> tradeView_;
    std::unique_ptr<TCtpArbPriceTbl> pairTbl_;
    std::unique_ptr<TCtpArbOrderTbl> orderTbl_;
    std::unique_ptr<TCtpArbOrderTbl> tradeTbl_;
    TCTPArbPrice pair_{};
    // The live differences are on show.
    bool liveFigures_ = false;
};
