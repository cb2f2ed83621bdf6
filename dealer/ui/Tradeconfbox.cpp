/*
 * Runs one shared modal dialog that lists an order's trades and sends marks for them over the
 * trade link. ShowForTrade derives the key of the list and the order of the summary from a trade,
 * fills the dialog and blocks until it closes. Meanwhile the fan-outs bound in Register drive
 * Poll, Refresh and ResetList, which check showing_ before they touch the display. The row model
 * works out which marks a button means, and SendMarks sends them and closes the dialog.
 */
#include "dealer/ui/Tradeconfbox.h"

#include <QPushButton>

#include <cstring>

#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientlog.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "services/Webopeners.h"
#include "session/Loginreq.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Sharedwindows.h"

namespace {

constexpr const char* kTradeConfWindow = "AETradeConf";
constexpr double kTradeConfSummaryInterval = 0.5;

// Takes at most 16 characters, so a full field without a closing zero is read correctly. The field
// passed in must have 16 bytes or end earlier.
std::string TradeConfText16(const char* field)
{
    return std::string(field, strnlen(field, 16));
}

} // namespace

void TfrmAETradeConf::Register()
{
    using namespace qm::wm;
    Answer<PollDataChgEvent, TfrmAETradeConf>([](TfrmAETradeConf& w, PollDataChgEvent&) { w.Poll(); });
    Answer<TradeResetEvent, TfrmAETradeConf>([](TfrmAETradeConf& w, TradeResetEvent&) { w.ResetList(); });
    Answer<TradeConfNoticeEvent, TfrmAETradeConf>(
        [](TfrmAETradeConf& w, TradeConfNoticeEvent&) { w.Refresh(); });
}

TfrmAETradeConf& TfrmAETradeConf::Instance()
{
    return SharedInstance<TfrmAETradeConf>(kTradeConfWindow);
}

TfrmAETradeConf::TfrmAETradeConf(QWidget* owner) : TConfDialog(owner)
{
    btnUnmarkSelected = AddOwnButton();
    connect(btnUnmarkSelected, &QPushButton::clicked, this, [this] { btnUnmarkSelectedClick(); });
}

TfrmAETradeConf::~TfrmAETradeConf() = default;

void TfrmAETradeConf::SetTexts()
{
    TConfDialog::SetTexts();
    btnUnmarkSelected->setText(qm::gui::LangText(txt::UnmarkIndividual));
}

// Restarts the timer on each call, so the next rebuild by Poll is counted from the latest summary,
// whoever asked for it.
void TfrmAETradeConf::ShowSummary()
{
    TConfDialog::ShowSummary(TradeConfSummary(rows_.Key().list, summaryAccount_, summaryOrderNo_));
    summaryTimer_.Start(kTradeConfSummaryInterval);
}

void TfrmAETradeConf::ShowTrades()
{
    TConfDialog::ShowTrades(rows_.RowCount());
}

void TfrmAETradeConf::UpdateButtons()
{
    UpdateSharedButtons(rows_.HasUnreported(), rows_.HasReported(), summaryOrderNo_ != 0);
    btnUnmarkSelected->setEnabled(rows_.HasReported());
}

int TfrmAETradeConf::ShowForTrade(const TTradeLogData& trade, TTradeConfList list)
{
    const std::string account = TradeConfText16(trade.AccNo);
    const std::string code582 = TradeConfText16(trade.Code582);
    // The summary can name another order than the list. With AccNo DEMO1, OrderNo 12, an empty
    // Code582 and Value583 40, the summary shows order 40 of DEMO1 while the key below still lists
    // order 12.
    summaryAccount_ = code582.empty() ? account : code582;
    summaryOrderNo_ = trade.Value583 != 0 ? trade.Value583 : trade.Order.OrderNo;
    // Must precede ShowSummary and the row refresh, which both work from this key.
    rows_.SetKey({account, TradeConfText16(trade.Order.ProdCode), trade.Order.OrderNo, trade.TradeNo, list});
    SetTexts();
    look_.ApplyColors(DesktopColors.tradeGrid);
    // The address carries the token and the key: the log sees them masked.
    (void)OpenCustomerPage(account);
    ShowSummary();
    rows_.Refresh(TradeConfNeeded);
    (void)rows_.TakeFlagsChanged();
    ShowTrades();
    UpdateButtons();
    // True just for the modal loop, so fan-outs between two showings do not repaint a hidden
    // dialog.
    showing_ = true;
    const int result = ShowModal();
    showing_ = false;
    return result;
}

void TfrmAETradeConf::Poll()
{
    if (!showing_)
        return;
    look_.Poll();
    // The AE list's dialog keeps what it showed at opening.
    if (rows_.Key().list != kConfListAccount)
        return;
    // A true result sets the row count anew; otherwise the same rows are repainted so that changed
    // cell texts appear.
    if (rows_.Scan(TradeConfNeeded))
        ShowTrades();
    else
        tblConf->RepaintAll();
    if (summaryTimer_.IsDue())
        ShowSummary();
    if (rows_.TakeFlagsChanged())
        UpdateButtons();
}

// Unlike Poll, this scans for either list and leaves the summary as it is.
void TfrmAETradeConf::Refresh()
{
    if (!showing_)
        return;
    if (rows_.Scan(TradeConfNeeded))
        ShowTrades();
    if (rows_.TakeFlagsChanged())
        UpdateButtons();
}

// The rows are emptied even while the dialog is hidden; only the display update depends on
// showing_.
void TfrmAETradeConf::ResetList()
{
    rows_.Reset();
    if (showing_)
        ShowTrades();
}

// Stops at the first mark that cannot be sent. If the second of three fails, the first has already
// gone out, the third is not tried and the dialog stays open. With no marks to send it closes with
// OK.
void TfrmAETradeConf::SendMarks(TMarkKind kind, int64_t tradeNo)
{
    for (const TTradeMark& mark : rows_.Marks(kind, tradeNo)) {
        if (SendTradeConfMark(mark.trade, static_cast<int8_t>(mark.status)) != 0) {
            WriteLog("Trade confirmation mark not sent: Trade#%lld",
                     static_cast<long long>(mark.trade.TradeNo));
            qm::gui::MessageBox(qm::gui::LangText(txt::NotSentLinkDown), Caption());
            return;
        }
    }
    SetModalResult(qm::gui::mrOk);
}

void TfrmAETradeConf::btnMarkAllClick()
{
    SendMarks(TMarkKind::MarkAll);
}

void TfrmAETradeConf::btnUnmarkAllClick()
{
    SendMarks(TMarkKind::UnmarkAll);
}

void TfrmAETradeConf::btnUnmarkSelectedClick()
{
    // Trade number 0 stands for a row without a trade, so nothing is sent for it.
    const int64_t tradeNo = rows_.TradeNoOfRow(tblConf->Row());
    if (tradeNo != 0)
        SendMarks(TMarkKind::UnmarkOne, tradeNo);
}

void TfrmAETradeConf::btnOrderLogClick()
{
    OpenSingleOrderLog(LoginSession.userId, summaryAccount_.c_str(), summaryOrderNo_);
}

std::string TfrmAETradeConf::TradeCell(int col, int row) const
{
    return rows_.Cell(col, row);
}

void TfrmAETradeConf::DoubleClickTrade(int col, int row)
{
    if (row < 1 || col == tcReport || !HasRight(Right::TradeConfirmationReport))
        return;
    const int64_t tradeNo = rows_.TradeNoOfRow(row);
    if (tradeNo != 0)
        OpenTradeConfirmReport(LoginSession.userId, rows_.Key().account.c_str(), tradeNo,
                               rows_.Key().orderNo);
}

// A request while the dialog is up is dropped. Going on would replace the key of the trade on
// screen and start a second modal loop on the same instance.
void ShowTradeConfirmation(const TTradeLogData& trade, bool mark)
{
    TfrmAETradeConf& dialog = TfrmAETradeConf::Instance();
    if (!dialog.Showing())
        (void)dialog.ShowForTrade(trade, mark ? kConfListAccount : kConfListAE);
}
