// "Account Info": the main window onto the current account. On the left the
// account box, the account summary and the net positions; on the right the
// tabs Order, Position, Clear Trade, Cash, Ref. Fx Rate and Trade Blotter.
// Choosing another account here switches the current account of the whole
// program; every open Account Info window follows it.
#pragma once

#include "accounts/Accinfo.h"
#include "accounts/Baltbl.h"
#include "accounts/Ccyratetbl.h"
#include "accounts/Netpostbl.h"
#include "accounts/Postbl.h"
#include "accounts/Summarytbl.h"
#include "base/seam/Seam.h"
#include "platform/gui/Form.h"
#include "shell/ui/Webhelpbox.h"

#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QWidget;
class TAccBoxBlotterTab;
class TAccBoxPosPanel;
class TBaseTbl;
class TComTradeTbl;
class TOrderTbl;
class TRegIniFile;

namespace qm::gui {
class CaptionButtons;
class Grid;
class PopupMenu;
} // namespace qm::gui

// The cleared trades' grid hosted in the Trade tab: it builds its widget
// into the tab and answers the window's entry points for that widget. Until
// one is installed the tab shows an empty page.
class TAccBoxTradeTab {
  public:
    virtual ~TAccBoxTradeTab() = default;
    // The tab's widget, or null: an empty page.
    virtual QWidget* Create(QWidget* /*parent*/) { return nullptr; }
    virtual void Refresh(QWidget* /*widget*/, bool /*whole*/) {}
    virtual void Poll(QWidget* /*widget*/) {}
    // Appends the grid's table to the account report's lines.
    virtual void AppendHtml(QWidget* /*widget*/, std::vector<std::string>& /*lines*/) {}
    // The grid's model, whose columns the desktop keeps; null: none.
    virtual TBaseTbl* Table(QWidget* /*widget*/) { return nullptr; }
};
inline qm::Seam<TAccBoxTradeTab> AccBoxTradeTab{"AccBoxTradeTab"};

// The logo pane's broker page, a web pane the account windows' installation
// installs; until then the window shows no logo. The pane reports to the
// window the address under the pointer and the page's requests for new
// windows.
class TAccBoxLogoPane {
  public:
    virtual ~TAccBoxLogoPane() = default;
    // The pane, or null: no logo.
    virtual QWidget* Create(QWidget* /*parent*/, TWebPaneEvents /*events*/) { return nullptr; }
    virtual void Navigate(QWidget* /*pane*/, const std::string& /*address*/) {}
};
inline qm::Seam<TAccBoxLogoPane> AccBoxLogoPane{"AccBoxLogoPane"};

// A product an account's order named before its price data came has loaded:
// its name is filled in the order lists now.
struct AccBoxProductLoadedEvent {
    std::string code;
};

class TfrmAccBox : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmAccBox(QWidget* owner = nullptr);
    ~TfrmAccBox() override;
    static void Register();

    // --- Entry points -----------------------------------------------------------
    void PollDataChg();
    void AccountLoaded(bool whole);
    void AccountChanged();
    void PriceReadyUpdate();
    void ApplyDisplaySettings();
    void ApplyButtonFont();
    void UpdateLanguage();
    void UserLoggedIn();
    void RefreshAll(bool force);
    void ReloadAccountList();
    void FillClientAccounts();
    void FilterDeletedChanged();
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);
    void ApplyEditColumnOption();
    // Loads the profile's logo page once per window: an administrator's at
    // once, other users' once their account information arrived.
    void LoadLogoPage();
    // The logo page's link under the pointer, kept for its new windows.
    void webLogoStatusTextChange(const std::string& text);
    // Where a new window the logo page asks for opens in the desktop's browser.
    std::string webLogoNewWindow2(const std::string& url, const std::string& firstScript) const;

    // --- Account box --------------------------------------------------------------
    void NormalizeAccountText();
    // Asks for the typed account when it is not the current one. Leaving
    // the box or a pick on the page asks only for an account the box has not
    // asked for since the user last typed: a refused account is not asked
    // for again each time the focus moves. Enter and the list always ask.
    enum class AskAgain { No, Yes };
    void ApplyAccountText(AskAgain again);
    // Lets the user pick an account on the account information page.
    void OpenAccInfoPicker();
    // An account chosen on the account information page.
    void AccInfoPagePicked(const std::string& account);

    // --- Actions --------------------------------------------------------------------
    void QuickChange(bool up);
    void OpenOrderPopup();
    void ShowSummary(bool on);
    void ShowComTrade(bool on);
    void SetShowPosition(bool on);
    void ReloadAccount();
    // Writes the account status report; its path, empty when none was written.
    std::string WriteReport();
    // Pops up the one-time password of the login's single-sign-on token.
    void ShowOneTimePassword();
    // The "More" buttons: shown with the broker's done-trade page to an
    // administrator, "More..." in pink while a trade confirmation is due.
    void UpdateMoreButtons();
    // The done-trade page of the current account.
    void OpenMoreTrades();
    // "CS": the customer-service page, in the desktop's browser for users
    // with that right, else in the program's web window.
    void OpenCustomerService();

    TOrderTbl& Orders() const { return *orderTbl_; }
    TPosTbl& Positions() { return posTbl_; }
    TPosTbl& OrderTabPositions() { return comPosTbl_; }
    TBalTbl& Balances() { return balTbl_; }
    TSummaryTbl& Summary() { return summaryTbl_; }
    TNetPosTbl& NetPositions() { return netPosTbl_; }
    TCcyRateTbl& Rates() { return rateTbl_; }
    TComTradeTbl& ComTrades() const { return *comTradeTbl_; }
    // The Order tab shows the combined trades under its orders.
    bool IsComTradeShown() const;
    std::string CaptionText() const { return caption_; }
    TAccBoxBlotterTab& BlotterTab() { return *blotterTab_; }

    // Controls, named as the form names them.
    QWidget* pnlMkt = nullptr;
    QComboBox* cboAccNo = nullptr;
    QLabel* lblAccNo = nullptr;
    QPushButton* btnAccInfo = nullptr;
    QToolButton* btnSummary = nullptr;
    QPushButton* btnReport = nullptr;
    QPushButton* btnOPT = nullptr;
    QPushButton* btnAccAdmin = nullptr;
    QPushButton* btnCS = nullptr;
    // "?", report, order log, online statement, margin distribution.
    qm::gui::CaptionButtons* captionButtons = nullptr;
    QToolButton* btnMarginDist = nullptr;
    QWidget* pnlLogo = nullptr;
    QWidget* webLogo = nullptr; // made on the first load
    qm::gui::Grid* tblMkt = nullptr;
    qm::gui::Grid* tblNetPos = nullptr;
    QTabWidget* pgcClientAcc = nullptr;
    QWidget* tabOrder = nullptr;
    QWidget* tabPos = nullptr;
    QWidget* tabTrade = nullptr;
    QWidget* tabBal = nullptr;
    QWidget* tabCcyRate = nullptr;
    QWidget* tabTradeBlotter = nullptr;
    QWidget* pnlOrder = nullptr;
    qm::gui::Grid* tblOrder = nullptr;
    QStatusBar* stbOrder = nullptr;
    QPushButton* btnDeleteOrder = nullptr;
    QPushButton* btnActivateOrder = nullptr;
    QPushButton* btnInactivateOrder = nullptr;
    QPushButton* btnAcDeleteAll = nullptr;
    QPushButton* btnAcActivateAll = nullptr;
    QPushButton* btnAcInactivateAll = nullptr;
    QWidget* gbxQuickChangeOrder = nullptr;
    QPushButton* btnUpChange = nullptr;
    QPushButton* btnDownChange = nullptr;
    QLineEdit* txtQukChgTick = nullptr;
    QToolButton* udQuickChangeUp = nullptr;
    QToolButton* udQuickChangeDown = nullptr;
    QCheckBox* chkShowPos = nullptr;
    // Under the orders: the combined trades, or with Show Position the
    // positions; their count goes to the second status bar.
    QWidget* pnlOrderBottom = nullptr;
    QWidget* pnlComTrade = nullptr;
    qm::gui::Grid* tblComTrade = nullptr;
    QPushButton* btnMoreTrade2 = nullptr;
    QStatusBar* stbOrderBottom = nullptr;
    QWidget* pnlComPos = nullptr;
    qm::gui::Grid* tblComPos = nullptr;
    qm::gui::Grid* tblPos = nullptr;
    QStatusBar* stbPos = nullptr;
    // The close buttons over the Position tab's grid and over the Order
    // tab's, each acting on its own grid's selected position.
    TAccBoxPosPanel* pnlPos = nullptr;
    TAccBoxPosPanel* pnlPos2 = nullptr;
    qm::gui::Grid* tblBal = nullptr;
    qm::gui::Grid* tblCcyRate = nullptr;
    QWidget* tradeTabWidget = nullptr;
    QPushButton* btnMoreTrade = nullptr;
    qm::gui::PopupMenu* popOrder = nullptr;
    QAction* mnuChangeOrder = nullptr;
    QAction* mnuDeleteOrder = nullptr;
    QAction* mnuActivateOrder = nullptr;
    QAction* mnuInactivateOrder = nullptr;
    QAction* mnuOrderLog = nullptr;
    QAction* mnuOrderReport = nullptr;
    QAction* mnuCopyOrder = nullptr;
    QAction* mnuBulkDeleteAll = nullptr;
    QAction* mnuBulkDeleteSide = nullptr;
    QAction* mnuBulkActivateAll = nullptr;
    QAction* mnuBulkActivateSide = nullptr;
    QAction* mnuBulkInactivateAll = nullptr;
    QAction* mnuBulkInactivateSide = nullptr;
    qm::gui::PopupMenu* popMkt = nullptr;
    QAction* mnuReloadAcc = nullptr;
    qm::gui::PopupMenu* popNetPos = nullptr;
    QAction* mnuClosePosition = nullptr;
    QAction* mnuNetPosOnly = nullptr;
    QAction* mnuNotShowNoPos = nullptr;
    qm::gui::PopupMenu* popPos = nullptr;
    QAction* mnuNetPosChange = nullptr;
    QAction* mnuPosChange = nullptr;
    QAction* mnuAllOptionsPosQuoteReq = nullptr;
    QAction* mnuSinglePosQuoteReq = nullptr;
    QAction* mnuPosQuotePrice = nullptr;
    QAction* mnuCopyAllPos = nullptr;
    QAction* mnuOptionsPayOut = nullptr;
    QAction* mnuPosSave = nullptr;
    QMenu* popComTrade = nullptr;
    QAction* mnuComTradeOrderLog = nullptr;
    QAction* mnuComTradeOrderReport = nullptr;
    QAction* mnuCopyAllComTrade = nullptr;
    QMenu* popEditColumn = nullptr;
    QAction* mnuEditColumn = nullptr;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void BuildLeftPanel(QSplitter* split);
    static std::string CurrentAccountText();
    void OpenReport();
    void CaptionButtonClick(int index);
    // The Clear Trade tab's model; null until that tab is installed.
    TBaseTbl* TradeTable() const;
    // The help page of the grid holding the keyboard focus.
    const char* HelpIdOfFocus() const;
    QWidget* BuildOrderTab();
    QWidget* BuildPositionTab();
    void BuildMenus();
    void SetTexts();
    void UpdateCaption();
    void ApplyAccountColor();
    void ShowPositions(TPosTbl& table, qm::gui::Grid* grid, bool all);
    void ShowModelGrids();
    void RestoreComTradeHeight(int height);
    // A window opened without a desktop gives its orders three fifths of the
    // Order tab and the pane under them the rest.
    void SplitOrderTab();
    void PosSelectionChanged(int32_t col, int32_t row);
    // The in/out dialog for the table's selected product.
    void ShowPosChangeFor(const TPosTbl& table);
    void ShowPosChangeFor(const TNetPosTbl& table);
    // Writes the Position tab's rows to a file the user chooses.
    void SavePositions();
    // Both position panels' close buttons by their grids' selected rows.
    void UpdateCloseButtons();
    void EditColumns();
    int EditColumnTag() const;
    TPosTbl& ActivePositions();
    bool IsOrderTabActive() const;

    std::unique_ptr<TOrderTbl> orderTbl_;
    std::unique_ptr<TComTradeTbl> comTradeTbl_;
    TAccBoxBlotterTab* blotterTab_ = nullptr; // owned by its tab
    TPosTbl posTbl_{0};
    TPosTbl comPosTbl_{1};
    TBalTbl balTbl_;
    TSummaryTbl summaryTbl_;
    TNetPosTbl netPosTbl_;
    TCcyRateTbl rateTbl_;
    std::vector<std::string> accountList_;
    std::string caption_;
    bool shown_ = false;
    bool orderTabSplit_ = false;
    bool selectionPending_ = false;
    std::string askedAccount_; // the account the box last asked for, until the user types
    bool productDataLatch_ = false;
    bool showPosition_ = false;
    bool logoLoaded_ = false;
    std::string logoStatusText_;
    // The order under the order pop-up, taken when it opened.
    int32_t popupOrderNo_ = 0;
    char popupProduct_[16] = {};
    char popupSide_ = 0;
};

// The account grids shared by the account windows: a grid with one title
// row and no lines, its desktop colours, a model's rows copied in, the
// summary's captions and figures, never narrower than they are, and a
// position table's rows (only the changed ones unless `all` or reshaped);
// the column dialog over a position table, true when it took the user's
// choice (the caller shows it).
qm::gui::Grid* NewAccountGrid(QWidget* parent);
void ApplyAccountGridColors(qm::gui::Grid* grid, TColor fixedColor);
void ShowAccountRows(qm::gui::Grid* grid, int32_t dataRows, int32_t cols);
void ShowSummaryRows(qm::gui::Grid* grid, const TSummaryTbl& table);
void ShowPositionRows(TPosTbl& table, qm::gui::Grid* grid, bool all);
bool EditPositionColumns(TPosTbl& table);
// The order pop-up's change, delete, activate and inactivate items, acting
// on the order number the window remembered when the pop-up opened.
struct TOrderNoItems {
    QAction* change = nullptr;
    QAction* remove = nullptr;
    QAction* activate = nullptr;
    QAction* inactivate = nullptr;
};
TOrderNoItems AddOrderNoItems(QMenu* menu, const std::unique_ptr<TOrderTbl>& table, const int32_t& orderNo);
