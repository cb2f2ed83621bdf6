// The single window: a whole trading desk in one window, built on the
// Advance Order ticket, whose controls, tabs, keys and sending it keeps. Beside
// the ticket stand the quote area (five quote grids of the ticket's product,
// the broker's streaming page or a provider's quote page, never the panel and
// a page together) with its toolbar and news list, and below both the
// current account's tables: summary, orders with the company trades,
// positions, done trades and cash.
#pragma once

#include "accounts/Baltbl.h"
#include "accounts/Postbl.h"
#include "accounts/Summarytbl.h"
#include "orders/ui/Neworderentry.h"
#include "prices/ui/Pricedetail.h"

#include <array>
#include <memory>
#include <string>

class QListWidget;
class QRadioButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class TComTradeTbl;
class TOrderTbl;
class TTradeLogTab;

namespace qm::gui {
class Grid;
class PopupMenu;
class Timer;
} // namespace qm::gui
namespace qm::web {
class TCppWebBrowser;
}

class TfrmNewSingleWin : public TfrmNewOrderEntry {
    Q_OBJECT

  public:
    explicit TfrmNewSingleWin(QWidget* owner = nullptr);
    ~TfrmNewSingleWin() override;
    static void Register();

    // The opener's set-up: the ticket, the tables, the texts and the rights.
    void InitWindow();
    void PollDataChg();
    void AccountLoaded();
    void PriceReadyUpdate();
    void UpdateLanguage();
    void ApplyDisplaySettings();
    void ApplyPreferences();
    void RedrawTradeLog();
    void RefreshAllTables();
    // The broker's logo page, once an account has arrived.
    void RefreshWebPane();
    // Shows the quote area of the current quote mode.
    void ShowPage();
    // The single window is the whole desk, maximised or where its user put
    // it: in single-window mode it keeps that place, never taking the lone
    // ticket's at the main window's lower right (which moved its maximised
    // frame's contents off the frame and left most of the frame empty).
    void PlaceInSingleWindow() override {}

    void SetQuotePanelVisible(bool visible);
    void ShowCustomUrl();
    void ShowStreamingPage();
    void UpdateWebModeUrl();
    void GoToTypedUrl();
    void ToggleWebSettings();
    // A status or title text of the page at `pageUrl`: a product hand-over
    // when it comes from the page this window loaded.
    void HandOverFromPage(const std::string& text, const std::string& pageUrl);
    // Section "SingleWindow" of the user's key.
    void SaveSettings();
    void LoadSettings();

    int32_t QuoteMode() const { return quoteMode_; }
    int32_t WebMode() const { return webMode_; }
    bool QuotePanelShown() const { return quotePanelShown_; }
    const std::string& CurrentUrl() const { return currentUrl_; }
    const std::string& CustomUrl() const { return customUrl_; }
    const std::string& QuoteProduct() const { return quoteProduct_; }
    bool WaitingForWebProduct() const { return waitingWebClick_; }

    QWidget* tbTools;
    QPushButton* btnSettings;
    QPushButton* btnKeySettings;
    QPushButton* btnOrderLog;
    QPushButton* btnTradeLog;
    QPushButton* btnSetWeb;
    QPushButton* btnAastock;
    QPushButton* btnQuote;
    QPushButton* btnHelp;
    QPushButton* btnLogout;
    QPushButton* btnDevice;
    QLabel* lblTime;
    QWidget* pnlWebSettings;
    QRadioButton* rbtQQ;
    QRadioButton* rbtAAstock;
    QRadioButton* rbtGoogle;
    QRadioButton* rbtCustom;
    QLabel* lblUrl;
    QLineEdit* txtUrl;
    QPushButton* btnGo;
    QPushButton* btnDefault;
    qm::web::TCppWebBrowser* CppWebBrowser1;
    QWidget* pnlQuote;
    QLineEdit* txtCode;
    qm::gui::Grid* tblDetail;
    qm::gui::Grid* tblBidAsk;
    qm::gui::Grid* tblLast;
    qm::gui::Grid* tblOrderQ;
    qm::gui::Grid* tblRelatedLink;
    QListWidget* lbNewsMsg;
    // The broker's logo page, in the ticket's logo panel.
    qm::web::TCppWebBrowser* webLogo = nullptr;
    qm::gui::Grid* tblMkt;
    QTabWidget* pgcAccInfo;
    qm::gui::Grid* tblOrder;
    qm::gui::Grid* tblComTrade;
    qm::gui::Grid* tblPos;
    qm::gui::Grid* tblBal;
    TTradeLogTab* tabTrade;
    QPushButton* btnDeleteOrder;
    QPushButton* btnActivateOrder;
    QPushButton* btnInactivateOrder;
    QPushButton* btnDeleteAll;
    QPushButton* btnActivateAll;
    QPushButton* btnInactivateAll;
    QPushButton* btnClosePosition;
    qm::gui::PopupMenu* popOrder;
    QAction* mnuChangeOrder;
    QAction* mnuDeleteOrder;
    QAction* mnuActivateOrder;
    QAction* mnuInactivateOrder;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void BuildPricePanel(QWidget* panel);
    void BuildQuotePanel(QWidget* panel);
    void BuildAccountPanel(QWidget* panel);
    void SizeToTicket();
    void ConnectToolbar();
    void SetCaptions();
    void ApplyRights();
    void ShowModelGrids();
    void SetQuoteProduct(const std::string& code);
    void RefreshQuoteGrids();
    void FitQuoteDetail();
    void FitQuoteDepth();
    void NavigateCurrentUrl();
    void EnableUrlInput();
    void CheckWebModeRadio();
    void OpenOrderPopup();
    void OpenTradeLog();
    void LogOut();
    void FinishWebHandOver();

    QScrollArea* ticketScroll_ = nullptr;
    QSplitter* ticketAndPrice_ = nullptr; // the ticket left, the price panel right
    QSplitter* desk_ = nullptr;
    std::unique_ptr<TOrderTbl> orderTbl_;
    std::unique_ptr<TComTradeTbl> comTradeTbl_;
    TPosTbl posTbl_{0};
    TBalTbl balTbl_;
    TSummaryTbl summaryTbl_;
    std::array<std::unique_ptr<TDetailGridView>, 5> quoteViews_;
    qm::gui::Timer* tmrClock;
    std::string currentUrl_;
    std::string customUrl_;
    std::string quoteProduct_;
    std::string webProduct_;
    std::string webClickProduct_;
    double webClickPrice_ = 0;
    bool waitingWebClick_ = false;
    bool quotePanelShown_ = false;
    bool logoLoaded_ = false;
    bool priceReadySeen_ = false;
    bool clockDue_ = false;
    int32_t quoteMode_ = 2;
    int32_t webMode_ = 3;
    int32_t popupOrderNo_ = 0;
};
