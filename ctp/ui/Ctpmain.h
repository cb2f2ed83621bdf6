// The futures account window: working orders with their delete and change
// buttons, the log of every order, the positions with their close button,
// the day's trades, the net position per instrument and the account's
// figures, and a status line for the session's messages. It holds no data
// of its own: six grid models (ctp/Ctpgrids.h) render the session's lists
// on every pass of the data-change poll.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/gui/Form.h"

class QCheckBox;
class QPushButton;
class QSplitter;
class QTabWidget;
class QWidget;
class TRegIniFile;
class TCtpGridControl;
class TCtpOrderTbl;
class TCtpComTradeTbl;
class TCtpTradeLogTbl;
class TCtpPosTbl;
class TCtpSummaryTbl;
class TCtpNetPosTbl;

namespace qm::gui {
class CaptionButtons;
class Grid;
class StatusBar;
} // namespace qm::gui

class TfrmCTPMain : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmCTPMain(QWidget* owner = nullptr);
    ~TfrmCTPMain() override;
    static void Register();

    void Setup();
    void UpdateLanguage();
    void RefreshAll();
    // The caption: the investor, user, broker and business date, or
    // " [NOT LOGGED IN]".
    void ShowStatus();
    void SetStatusText(const QString& text);
    // A text of the table, which follows the language.
    void SetStatusText(TextId id);
    QString StatusText() const;
    // Desktop key "CTPMAIN": WindowState, Left, Top, Width, Height,
    // ShowOrderTradeMsg.
    void SaveDesktop(TRegIniFile& file, std::string_view section);
    void LoadDesktop(TRegIniFile& file, std::string_view section);

    void btnDeleteOrderClick();
    void btnDeleteAllClick();
    void btnChangeOrderClick();
    void btnClosePosClick();
    void chkMsgPopupClick();

    TCtpOrderTbl& Orders() { return *orderTbl_; }
    TCtpComTradeTbl& OrderLog() { return *comTradeTbl_; }
    TCtpTradeLogTbl& Trades() { return *tradeTbl_; }
    TCtpPosTbl& Positions() { return *posTbl_; }
    TCtpSummaryTbl& Figures() { return *summaryTbl_; }
    TCtpNetPosTbl& NetPositions() { return *netPosTbl_; }

    QTabWidget* pgcCtpMain;
    QWidget* tabOrder;
    QWidget* tabPos;
    QWidget* tabTrade;
    QWidget* pnlOrderTool;
    QPushButton* btnDeleteOrder;
    QPushButton* btnDeleteAll;
    QPushButton* btnChangeOrder;
    QCheckBox* chkMsgPopup;
    QWidget* Panel1;
    QPushButton* btnClosePos;
    QWidget* Panel2;
    QSplitter* splOrder;
    QSplitter* splNet;
    QSplitter* splCom;
    qm::gui::Grid* tblOrder;
    qm::gui::Grid* tblComTrade;
    qm::gui::Grid* tblPos;
    qm::gui::Grid* tblTrade;
    qm::gui::Grid* tblNetPos;
    qm::gui::Grid* tblMkt;
    qm::gui::StatusBar* sbrCtpMain;
    qm::gui::CaptionButtons* btnHelp;

  protected:
    void FormClose(qm::gui::CloseAction& action) override { action = qm::gui::CloseAction::Free; }

  private:
    void ApplyColors();
    void SetCaptions();
    void ReloadAll();

    std::unique_ptr<TCtpGridControl> orderView_;
    std::unique_ptr<TCtpGridControl> comTradeView_;
    std::unique_ptr<TCtpGridControl> tradeView_;
    std::unique_ptr<TCtpGridControl> posView_;
    std::unique_ptr<TCtpGridControl> mktView_;
    std::unique_ptr<TCtpGridControl> netPosView_;
    std::unique_ptr<TCtpOrderTbl> orderTbl_;
    std::unique_ptr<TCtpComTradeTbl> comTradeTbl_;
    std::unique_ptr<TCtpTradeLogTbl> tradeTbl_;
    std::unique_ptr<TCtpPosTbl> posTbl_;
    std::unique_ptr<TCtpSummaryTbl> summaryTbl_;
    std::unique_ptr<TCtpNetPosTbl> netPosTbl_;
    bool loggedInShown_ = false;
    TextId statusTextId_ = txt::NoText;
};
