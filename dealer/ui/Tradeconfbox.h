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

#include <string>

#include "core/Vcltimer.h"
#include "dealer/Tradeconf.h"
#include "dealer/ui/Confdialog.h"

class TfrmAETradeConf : public TConfDialog {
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

    QPushButton* btnUnmarkSelected = nullptr;

    void btnMarkAllClick() override;
    void btnUnmarkAllClick() override;
    void btnUnmarkSelectedClick();
    void btnOrderLogClick() override;

  private:
    void SetTexts();
    void ShowSummary();
    void ShowTrades();
    void UpdateButtons();
    // Sends the marks; closes with OK when every one went.
    void SendMarks(TMarkKind kind, int64_t tradeNo = 0);
    std::string TradeCell(int col, int row) const override;
    void DoubleClickTrade(int col, int row) override;

    TAETradeConfRows rows_;
    std::string summaryAccount_;
    int32_t summaryOrderNo_ = 0;
    bool showing_ = false;
    TVclIntervalTimer summaryTimer_;
};

// Opens the dialog for a trade of the AE trade list (`mark` false) or of
// the current account's trade list (`mark` true), as the trade grids ask.
void ShowTradeConfirmation(const TTradeLogData& trade, bool mark);
