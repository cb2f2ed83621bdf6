// The Click To Trade window: a product box, a quantity box and the price
// ladder on which the user places, moves and deletes limit orders with the
// mouse; two hit buttons that cross the spread by the hit ticks; the net
// position of the product; buttons that move the ladder and pull orders out.
// It trades for the current account and opens a new window on every call.
// On a futures instrument, while the futures session runs, it trades through
// the futures session instead: Open, Close and Close Today choose the
// orders' open/close code, and the caption carries the instrument's name.
#pragma once

#include "accounts/Clicktrade.h"
#include "accounts/Mousetradetbl.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"

#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class TRegIniFile;
namespace qm::gui {
class CaptionButtons;
}

class TfrmMouseTrade : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmMouseTrade(QWidget* owner = nullptr);
    ~TfrmMouseTrade() override;
    static void Register();

    // --- Entry points -----------------------------------------------------------
    void PollDataChg();
    void PriceReadyUpdate();
    void AccountLoaded();
    void UpdateLanguage();
    void ApplyDisplaySettings();
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);
    void SetProduct(const std::string& code);
    void SetProductLocked(const std::string& code);
    void SetProductIfUnlocked(const std::string& code);
    void SetProductPrice(const std::string& code, int32_t price, int32_t quantity, char side);
    // The futures gateway's calls: its instruments arrived (the window
    // turns to futures mode when its product is one), and the first price
    // of an instrument arrived.
    void OnCtpInstrumentsReady();
    void OnCtpPriceAdded(const std::string& code);
    // The spread leg the window follows: 0 none, 1 the first, 2 the second.
    void SetLegKind(int32_t kind);
    bool IsLegKind(int32_t kind) const { return clickTradeKind_ == kind; }
    bool IsProductLocked() const;

    TMouseTradeTbl& Ladder() { return table_; }
    // Copies the ladder into the grid, repainting what changed.
    void ShowLadder();

    QLabel* lblProdCode = nullptr;
    QLineEdit* txtProdCode = nullptr;
    QCheckBox* chkLockId = nullptr;
    QLabel* lblQty = nullptr;
    QLineEdit* txtQty = nullptr;
    QToolButton* udQtyUp = nullptr;
    QToolButton* udQtyDown = nullptr;
    QLabel* lblNetPosT = nullptr;
    QLabel* lblNetPosPL = nullptr;
    QLabel* lblNetPosPL2 = nullptr;
    QCheckBox* chkAutoCenter = nullptr;
    QLabel* lblHitTicks = nullptr;
    QLineEdit* txtHitTicks = nullptr;
    QToolButton* udHitTicksUp = nullptr;
    QToolButton* udHitTicksDown = nullptr;
    QPushButton* btnHitBuy = nullptr;
    QPushButton* btnHitSell = nullptr;
    QLabel* lblCond = nullptr;
    QComboBox* cboValidType = nullptr;
    QCheckBox* chkTPlus1 = nullptr;
    QRadioButton* rbCtpOpen = nullptr;
    QRadioButton* rbCtpClose = nullptr;
    QRadioButton* rbCtpCloseToday = nullptr;
    QPushButton* btnPollOutBuy = nullptr;
    QPushButton* btnPollOutSell = nullptr;
    QPushButton* btnHigh = nullptr;
    QPushButton* btnPreClose = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnLow = nullptr;
    QPushButton* btnCenterPrice = nullptr;
    QToolButton* UpDown1 = nullptr; // scrolls one tick up
    QToolButton* UpDown2 = nullptr; // scrolls one tick down
    qm::gui::Grid* tblMouseTrade = nullptr;
    // "?": the window's help page.
    qm::gui::CaptionButtons* captionButtons = nullptr;
    QMenu* popLadder = nullptr;
    QAction* mnuDeleteOrder = nullptr;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildControls();
    void ConnectHandlers();
    void ResetControls();
    void UpdateControlStates();
    void UpdateCaption();
    void UpdateHitCaptions();
    void RefreshPosition();
    void UpdateCtpCaption(std::string& caption);
    void UpdateCtpNetPosition();
    // The net position's three texts, in the window colour while not known,
    // else in the bid colour for a profit and the ask colour for a loss.
    void ShowNetPosition(const std::string& open, const std::string& floating, const std::string& realized,
                         bool known, bool profit);
    void ChooseCtpOpenClose();
    void SetProductFromEdit(bool enter);
    void SetQuantityFor(int64_t quantity, double multiplier);
    void SendHitOrder(char side);
    void ApplyColors();
    void FitRowsToGrid();
    void DropOnRow(int row);
    std::string ProductText() const;

    TMouseTradeTbl table_;
    char product_[kCodeSize + 1] = {};
    int32_t clickTradeKind_ = 0;
    THitTicksBox hitTicks_;
    bool positionUnavailable_ = false;
    bool accountLocked_ = false;
    bool shown_ = false;
    std::vector<std::string> paintedMarks_;
    int dragRow_ = -1;
    int dragCol_ = -1;
    QPoint dragStart_;
};

// Opens a new window locked on the product; null when the opener refused.
TfrmMouseTrade* OpenMouseTradeFor(const std::string& code);
