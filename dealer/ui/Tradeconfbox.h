// "Trade Confirmation Details": the dialog in which a dealer or AE marks a
// client order's trades as reported to the client, over the trade link.
// The client's information page on top, the order's summary and its trades
// below, and the buttons that mark all, unmark all or unmark the trade
// under the cursor. A mark closes the dialog once the trade server took
// every trade; when the trade link cannot send, the dialog stays and says
// so. Made once, shown modally per trade; the data-change poll refreshes it
// while it shows, the trade reset and the confirmation notice reach it as
// the shared window "AETradeConf".
#pragma once

#include <memory>
#include <string>

#include "core/Vcltimer.h"
#include "dealer/Tradeconf.h"
#include "dealer/ui/Aegrid.h"
#include "platform/gui/Form.h"

class QPushButton;
class QWidget;

namespace qm::gui {
class Grid;
}
namespace qm::web {
class TCppWebBrowser;
}

class TfrmAETradeConf : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmAETradeConf(QWidget* owner = nullptr);
    ~TfrmAETradeConf() override;

    // The window's answers to the fan-outs.
    static void Register();
    // The one dialog, made at its first use.
    static TfrmAETradeConf& Instance();

    // Shows the trade's order (or the trade alone without an order number)
    // from `list`; the modal result. `code582` and `number583` name the
    // order the summary and the order log show when they are set.
    int ShowForTrade(const TTradeLogData& trade, TTradeConfList list);

    // While shown: new trades of the order, the summary, the buttons.
    void Poll();
    // The current account asks for trade confirmation now.
    void Refresh();
    // The trade lists were emptied.
    void ResetList();

    bool Showing() const { return showing_; }
    const TAETradeConfRows& Rows() const { return rows_; }
    const std::string& CustomerPage() const { return customerPage_; }

    qm::web::TCppWebBrowser* webCustInfo = nullptr;
    QWidget* pnlTable = nullptr;
    qm::gui::Grid* tblSmry = nullptr;
    qm::gui::Grid* tblConf = nullptr;
    QWidget* pnlBottom = nullptr;
    QPushButton* btnMarkAll = nullptr;
    QPushButton* btnUnmarkAll = nullptr;
    QPushButton* btnUnmarkSelected = nullptr;
    QPushButton* btnOrderLog = nullptr;
    QPushButton* btnExit = nullptr;

    void btnMarkAllClick();
    void btnUnmarkAllClick();
    void btnUnmarkSelectedClick();
    void btnOrderLogClick();

  private:
    void SetTexts();
    void OpenCustomerPage();
    void ShowSummary();
    void ShowTrades();
    void UpdateButtons();
    // Sends the marks; closes with OK when every one went.
    void SendMarks(TMarkKind kind, int64_t tradeNo = 0);
    void DoubleClickTrade(int col, int row);

    TAETradeConfRows rows_;
    TAEGrid look_;
    TTradeConfSummary summary_{};
    std::string summaryAccount_;
    int32_t summaryOrderNo_ = 0;
    std::string customerPage_;
    bool showing_ = false;
    TVclIntervalTimer summaryTimer_;
};

// The one-row order summary both confirmation dialogs show: `cells` is
// read whenever the grid paints; ShowConfSummary colours and sizes it.
void SetupConfSummaryGrid(qm::gui::Grid* grid, const TTradeConfSummary* cells);
void ShowConfSummary(qm::gui::Grid* grid);

// Opens the dialog for a trade of the AE trade list (`mark` false) or of
// the current account's trade list (`mark` true), as the trade grids ask.
void ShowTradeConfirmation(const TTradeLogData& trade, bool mark);
