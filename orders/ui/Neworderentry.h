// "Advance Order": the main order ticket. Five product tabs each keep their
// product and what was typed on every page (normal limit orders, market
// hit and join, stop, OCO, close position, open/close); the normal page
// sends limit, auction, market, inactive and trigger orders, the market page
// hit and join orders priced from the book, and the X buttons delete the
// product's orders. Every control carries its own name
// (objectName), which the control rules, the tests and the settings use.
#pragma once

#include "orders/Hotkeyctrl.h"
#include "orders/Neworderclose.h"
#include "orders/Neworderitem.h"
#include "orders/Newordermarket.h"
#include "orders/Neworderoco.h"
#include "orders/Neworderopenclose.h"
#include "orders/Newordersend.h"
#include "orders/Neworderstop.h"
#include "platform/gui/Form.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"

#include <QSize>
#include <QString>

#include <map>
#include <memory>
#include <string>

class QAction;
class TRegIniFile;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPoint;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTimeEdit;
class QToolButton;
class QVBoxLayout;
namespace qm::gui {
class CaptionButtons;
}
class TTicketControlState;

// The order hot keys changed: every open ticket takes them as its keys.
struct OrderHotKeysEvent {};

// A radio group with an item index (-1: none), as the ticket's mode and side
// choices keep it.
class TRadioGroup : public QWidget {
    Q_OBJECT

  public:
    explicit TRadioGroup(QWidget* parent);
    void SetItems(const std::vector<QString>& captions);
    int32_t ItemIndex() const;
    void SetItemIndex(int32_t index);

  signals:
    // A button of the group was clicked.
    void clicked(int32_t index);

  private:
    std::vector<QRadioButton*> buttons_;
};

class TfrmNewOrderEntry : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmNewOrderEntry(QWidget* owner = nullptr);
    ~TfrmNewOrderEntry() override;
    // The window class, its menu and desktop openers and its fan-out answers.
    static void Register();

    // --- Entry points ----------------------------------------------------------
    void InitWindow();
    void UpdateLanguage();
    void UpdateControls();
    void PollDataChg();
    void ClearData() { RefreshAccount(); }
    void AccountLoaded() { RefreshAccount(); }
    void PriceReadyUpdate();
    void ShowProduct(const std::string& code);
    void ReloadAccountList();
    void FillClientAccounts();
    void ApplyDisplaySettings();
    // A product handed over by another window, with its price, quantity and
    // the side whose default price fills an empty price.
    void SetProductPrice(const std::string& code, int32_t price, int32_t qty, char side);

    // --- Tabs and pages --------------------------------------------------------
    void RebuildTabs();
    void SelectTab(int32_t index);
    void SwitchPage(int32_t page);
    int32_t OrderPage() const { return orderPage_; }
    const std::string& CurProdCode() const { return curProdCode_; }
    TNewOrderEntryList& Items() const { return *items_; }
    int32_t TabIndex() const;
    void SavePage(int32_t k);
    void LoadPage(int32_t k);
    void ClearPage(int32_t flag);
    void UpdateCaption();
    bool IsTabProductCurrent() const;

    // --- Entry -----------------------------------------------------------------
    void NormalizeAccountText();
    void SwitchToTypedAccount();
    void ApplyTypedProduct();
    void UpdateOrderValue(bool allowMax);
    void FillMaxQty();
    // The '.' and 'k' keys of a quantity edit; true when the key was taken.
    bool QtyKey(QLineEdit* edit, char16_t key);

    // --- Sending and deleting -------------------------------------------------
    void SendNormalOrder(char side);
    void DeleteProductOrders(char kind);
    TNormalOrderInput NormalInput() const;
    // A hit or join order of the market page.
    void SendMarketOrder(char side, int32_t kind);
    // The hit or join price from the page's tick edit; -1 when the depth has
    // none or the edit holds no whole number (its text then put back).
    int GetMarketOrderPrice(const TProduct& product, char side, int32_t* price, int32_t kind);
    // The stop page: its value label, its confirm button and its send.
    void UpdateStopLabel();
    void SendStopOrder();
    TStopOrderInput StopInput() const;
    // A confirm button in the colour and with the caption of `side` (0: none).
    void PaintConfirmButton(QPushButton* button, char side);
    // The OCO page: its value label, the mode tips of both closing pages, its send.
    void UpdateOcoLabel();
    void ShowOcoTip();
    void ShowStopTip();
    void SendOcoOrder();
    TOcoOrderInput OcoInput() const;
    // The close-position page.
    void UpdateClosePosLabel();
    void SendClosePosOrder();
    TClosePosInput ClosePosInput() const;
    // The open/close page: its side choice, its hit-price labels and its send.
    void UpdateOpenCloseLabels();
    void ApplyOpenCloseSide();
    void UpdateOpenTrailLabels();
    void SendOpenCloseOrder(char side);
    TOpenCloseInput OpenCloseInput() const;
    // The value labels of the closing pages.
    void RefreshPageLabels();

    // --- Keys ------------------------------------------------------------------
    bool TypingAllowed() const;
    void ApplySideLock();
    void ClearSideLock();
    void FollowPrice(char level, char lock);
    void Unselect();
    // True when the button was there to press.
    bool PressBuy();
    bool PressSell();
    void UpdateHotKeyCaptions();
    void ApplyOrderHotKeys();
    // "K": the order hot-key dialog; its OK stores the keys and re-keys
    // every open ticket.
    void SetOrderHotKeys();
    // The keys of the options as this ticket's shortcuts and captions.
    void RekeyOrderHotKeys();
    THotKeyCtrl& HotKeys() { return hotKeys_; }
    char SideLock() const { return sideLock_; }

    // --- Position line, quick close and reverse ------------------------------
    void UpdatePositionLabels();
    // The quick-close caption and the position's side ('B' long); -1 without
    // a position to close.
    int32_t BuildQuickCloseCaption(std::string& caption, char& side);
    void UpdateQuickCloseButton();
    void RefreshQuickClose();
    void QuickClosePosition();
    void ReversePosition();
    // Asks, then deletes the product's working orders against `side`; false
    // when the user declines.
    bool DeleteOpposingOrders(const char* code, char side);
    bool NoPosition() const { return noPosition_; }

    // --- Desktop -------------------------------------------------------------------
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);
    // The switches and the tabs, in `section`.
    void SaveSettings(TRegIniFile& file, const std::string& section);
    void LoadSettings(TRegIniFile& file, const std::string& section);
    void ApplyColours();
    // Single-window mode: the ticket without its title bar, at its place at
    // the main window's lower right (its show, resize and desktop restore
    // place it there; a window built on the ticket may stand elsewhere).
    static bool SingleWindowMode();
    void RemoveCaption();
    virtual void PlaceInSingleWindow();

    // --- Function keys ----------------------------------------------------------
    // Quantity key 1 to 10 (A to J) on the normal page's quantity.
    void ApplyQtyKey(int32_t key);
    // "Set Qty": the key's preset in the quantity-key dialog.
    void EditQtyKey(int32_t key);
    // "Save Settings": the page's values into the settings key's slot, under
    // a name the user types.
    void SaveSettingsKey(int32_t key);
    void ShowFuncKeyPanel(bool visible);

    // --- Layout ------------------------------------------------------------------
    // Layout 1 (the single window's) shows the logo panel and hides the help
    // and quick-mode caption buttons; layout 0 hides the logo panel and shows
    // the help button. Applied now and on every show.
    void ShowLogoPanel(bool shown);
    bool LogoShown() const { return logoShown_; }

    // A named control of the ticket; null for an unknown name.
    QWidget* Control(const std::string& name) const;
    template <class W> W* Named(const std::string& name) const { return qobject_cast<W*>(Control(name)); }

    // The caption buttons "?" (help) and "Q" (the quick-mode ticket, kept
    // hidden), and the logo panel above the ticket.
    qm::gui::CaptionButtons* captionButtons;
    static constexpr int kEntryHelpButton = 0;
    static constexpr int kQuickModeButton = 1;
    QWidget* pnlLogo;
    // Header.
    QComboBox* cboAccNo;
    QCheckBox* chkLockAccNo;
    QLabel* lblAccName;
    QLineEdit* txtProdCode;
    QCheckBox* chkLockId;
    QLabel* lblProdName;
    QTabBar* tabProduct;
    QCheckBox* chkHotKey;
    QCheckBox* chkKeepSettings;
    QPushButton* btnXBuy;
    QPushButton* btnXSell;
    QPushButton* btnXBuySell;
    QPushButton* btnXLast;
    // Normal page.
    QWidget* pnlGeneral;
    QLineEdit* txtPrice;
    QLineEdit* txtQty;
    QLineEdit* txtOrderValue;
    QLineEdit* txtReference;
    QLineEdit* txtStopPrice;
    QComboBox* cboValidType;
    QComboBox* cboStopOrder;
    QDateEdit* dtpSpecTime;
    QCheckBox* chkStopOrder;
    QCheckBox* chkAuctionOrder;
    QCheckBox* chkInactive;
    QCheckBox* chkMarket;
    QCheckBox* chkGenTPlus1;
    QCheckBox* chkLockQty;
    QCheckBox* chkLockType;
    QPushButton* btnMaxQty;
    QPushButton* btnBuy;
    QPushButton* btnSell;

  protected:
    // A ticket of another form style: the quick-mode ticket stays on top
    // outside the main window's MDI area.
    TfrmNewOrderEntry(QWidget* owner, qm::gui::FormStyle style);
    void FormShow() override;
    void FormResize() override;
    void FormClose(qm::gui::CloseAction& action) override;
    void FormKeyDown(qm::gui::KeyCode& key) override;
    void FormKeyUp(const qm::gui::KeyCode& key) override;
    void FormKeyPress(char16_t& ch) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildLayout();
    void BuildCaptionButtons(QHBoxLayout* row);
    void ApplyLayout();
    void BuildHeader(QVBoxLayout* root);
    void BuildFooter(QVBoxLayout* root);
    void BuildNormalPage();
    void BuildMarketPage();
    void BuildStopPage();
    void BuildOcoPage();
    void BuildClosePage();
    void BuildOpenClosePage();
    void BuildFuncKeys(QVBoxLayout* root);
    QHBoxLayout* FuncKeyRow(QWidget* page, int32_t first, int32_t last);
    void BuildActions();
    void ConnectHandlers();
    void ResetControls();
    void FillValidityLists();
    void FillItemLists();
    void RefreshAccount();
    void RefreshInfo();
    // The account box names the logged-in account.
    bool ShowsCurrentAccount() const;
    void UpdateMarketLabels();
    void ApplyControlState(const TTicketControlState& state);
    void ShowItemTab(const std::string& code);
    void SelectOrReplaceTab(const std::string& code);
    void ReplaceTabProduct(int32_t index, const std::string& code);
    void FinishTabSelect();
    void ReleaseAllItems();
    void ResetAfterSend();
    void SpinFocused(int32_t direction);
    void StepPrice(int32_t direction);
    void StepQty(int32_t direction);
    void StepStopPrice(int32_t direction);
    void StepTicks(const char* edit, int32_t direction);
    void StepStopLevel(int32_t direction);
    void StepFromLevel(const char* edit, bool below, int32_t minimum, int32_t direction);
    // An edit stepped one tick as a distance from the position's average price.
    void StepFromAverage(const char* edit, int32_t direction);
    void StepOcoLevel(const char* edit, int32_t direction);
    // An open/close exit edit stepped one tick at the open price plus its distance.
    void StepFromOpen(const char* edit, int32_t minimum, int32_t direction);
    void StepEdit(const char* edit, const std::function<void(std::string&)>& step);
    TMarketPrompts PagePrompts() const;
    // An edit's text, and whether it is enabled.
    std::string EditText(const char* name, bool* enabled) const;
    // The controls a closing page holds what the stop and OCO pages share in.
    struct TClosingPageNames {
        const char* mode;
        const char* tolerance;
        const char* side;
        const char* qty;
        const char* tPlus1;
    };
    // The account, the tab's product and the page's shared fields.
    void ReadClosingInput(const TClosingPageNames& names, TClosingOrderInput& in) const;
    // A securities position's closing side chosen in `group` (which only
    // then is locked) and its size in an empty quantity edit.
    void ShowClosingSide(const char* group, const char* qtyEdit, char side, int32_t positionQty);
    // The hit (kind 1) or join tick count, clamped into its range; false for
    // a text that is no whole number, which is put back to what it was.
    bool ReadTicks(int32_t kind, int32_t* ticks);
    void MoveFocusAfterSend(QLineEdit* last);
    TNewOrderItem* CurrentItem();
    // The product of a tab's key in the market-data store, or null.
    static const struct TProduct* ItemProduct(const TNewOrderItem& item);
    void SaveNormal(TNewOrderItem& item, int32_t slot);
    void LoadNormal(const TNewOrderItem& item, int32_t slot);
    void ClearNormal(int32_t flag);
    void SaveMarket(TNewOrderItem& item, int32_t slot);
    void LoadMarket(const TNewOrderItem& item, int32_t slot);
    void ClearMarket();
    void SaveStop(TNewOrderItem& item, int32_t slot);
    void LoadStop(const TNewOrderItem& item, int32_t slot);
    void ClearStop();
    void SaveOco(TNewOrderItem& item, int32_t slot);
    void LoadOco(const TNewOrderItem& item, int32_t slot);
    void ClearOco();
    void SaveOpenClose(TNewOrderItem& item);
    void LoadOpenClose(const TNewOrderItem& item);
    void ClearOpenClose();
    void SetFuncKeyCaption(int32_t key, const char* name);
    void BuildFuncKeyMenus();
    void PopupFuncKeyMenu(QPushButton* button, int32_t key, const QPoint& at);
    // The name field of a page's slot; null for a page without named slots.
    static char* SlotName(TNewOrderItem& item, int32_t page, int32_t slot);

    template <class W> W* Make(const char* name, QWidget* parent);
    QWidget* MakeSpin(const char* name, QWidget* parent, std::function<void(int32_t)> step);
    QLineEdit* MakeEdit(const char* name, QWidget* parent, int width);
    // An edit with its spin beside it, in a box of their own.
    QWidget* MakeSpinEdit(const char* edit, const char* spin, QWidget* parent, int width,
                          std::function<void(int32_t)> step);
    // A spin's step of an edit: one price tick, or one lot, of the product.
    std::function<void(int32_t)> PriceStepper(const char* edit);
    std::function<void(int32_t)> QtyStepper(const char* edit);
    // A page panel in the ticket's one page place.
    QWidget* MakePage(const char* name);
    // A page whose controls sit in a grid that reaches its edges.
    struct TGridPage {
        QWidget* page;
        QGridLayout* grid;
    };
    TGridPage MakeGridPage(const char* name);
    QPushButton* MakeConfirmButton(const char* name, QWidget* page);
    // Under an order page's fields: its tips over its T+1 box, beside its
    // confirm button.
    QHBoxLayout* ConfirmRow(QWidget* page, const char* tips, const char* tPlus1, const char* button);
    // A page's last row: its function keys `first` to `last` across its
    // `columns`; the row below and the last column take the room left.
    void EndPage(QGridLayout* grid, int row, int columns, int32_t first, int32_t last);
    void KeepPageRoom();

    std::map<std::string, QWidget*> controls_;
    QMenu* pmFuncKey_ = nullptr;
    QAction* mnuSetQty_ = nullptr;
    QAction* mnuSaveSettings_ = nullptr;
    QMenu* pmTab_ = nullptr;
    QAction* mnuShowFuncPanel_ = nullptr;
    // The key whose menu was opened last.
    int32_t popupKeyNo_ = 0;
    QGridLayout* pages_ = nullptr;
    int32_t layoutMode_ = 0;
    bool logoShown_ = false;
    QSize pageRoom_;
    std::unique_ptr<TNewOrderEntryList> items_;
    THotKeyCtrl hotKeys_{1};
    std::string curProdCode_;
    // The '.' key's presses in a row over every quantity box, and the
    // quantity typed before the first of them.
    int32_t thousandsKeyCount_ = 0;
    QString rememberedQtyText_;
    // A tick edit's text as it was when a key went down in it, to put back
    // a text that is no whole number.
    std::string ticksText_;
    int32_t orderPage_ = 0;
    char sideLock_ = 0;
    bool productUnknown_ = false;
    bool noPosition_ = false;
    bool updating_ = false;
    bool tabSwitching_ = false;
};

// The fan-out answers of a window that is an Advance Order ticket: the
// ticket itself and the single window built on it, each by its own class.
template <class W> void AnswerAsAdvanceOrderTicket()
{
    using namespace qm::wm;
    Answer<PollDataChgEvent, W>([](W& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<ClearDataEvent, W>([](W& w, ClearDataEvent&) { w.ClearData(); });
    Answer<AccountLoadedEvent, W>([](W& w, AccountLoadedEvent&) { w.AccountLoaded(); });
    Answer<PriceReadyEvent, W>([](W& w, PriceReadyEvent&) { w.PriceReadyUpdate(); });
    Answer<LanguageEvent, W>([](W& w, LanguageEvent&) { w.UpdateLanguage(); });
    Answer<DisplaySettingsEvent, W>([](W& w, DisplaySettingsEvent&) { w.ApplyDisplaySettings(); });
    Answer<ReloadAccountListEvent, W>([](W& w, ReloadAccountListEvent&) { w.ReloadAccountList(); });
    Answer<RefreshOrderEntryControlsEvent, W>(
        [](W& w, RefreshOrderEntryControlsEvent&) { w.UpdateControls(); });
    Answer<FillOrderEntryEvent, W>([](W& w, FillOrderEntryEvent& e) {
        w.SetProductPrice(e.product.Text(), e.price, e.quantity, e.side);
    });
    Answer<FillFromCategoryEvent, W>([](W& w, FillFromCategoryEvent& e) {
        w.SetProductPrice(e.product.Text(), e.price, e.quantity, e.side);
    });
    Answer<OrderHotKeysEvent, W>([](W& w, OrderHotKeysEvent&) { w.RekeyOrderHotKeys(); });
    Answer<PositionChangeEvent, W>([](W& w, PositionChangeEvent&) { w.RefreshQuickClose(); });
    Answer<SingleWindowResizeEvent, W>([](W& w, SingleWindowResizeEvent&) { w.PlaceInSingleWindow(); });
}
