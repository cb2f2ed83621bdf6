#include "dealer/ui/Tradeconfbox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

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
#include "platform/web/Webbrowser.h"
#include "services/Webopeners.h"
#include "services/Websession.h"
#include "session/Loginreq.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Sharedwindows.h"

namespace {

constexpr const char* kTradeConfWindow = "AETradeConf";
constexpr double kTradeConfSummaryInterval = 0.5;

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
    if (auto* dialog = static_cast<TfrmAETradeConf*>(qm::wm::SharedWindow(kTradeConfWindow)))
        return *dialog;
    auto* dialog = new TfrmAETradeConf(qm::gui::MainForm());
    qm::wm::SetSharedWindow(kTradeConfWindow, dialog);
    return *dialog;
}

TfrmAETradeConf::TfrmAETradeConf(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog, .position = qm::gui::FormPosition::MainFormCenter}, owner),
      look_(nullptr)
{
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(Qt::Vertical, this);
    webCustInfo = new qm::web::TCppWebBrowser(split);
    webCustInfo->setMinimumHeight(160);
    pnlTable = new QWidget(split);
    auto* tables = new QVBoxLayout(pnlTable);
    tables->setContentsMargins(0, 0, 0, 0);
    tblSmry = new qm::gui::Grid(pnlTable);
    tblConf = new qm::gui::Grid(pnlTable);
    tblSmry->setMaximumHeight(60);
    tables->addWidget(tblSmry);
    tables->addWidget(tblConf, 1);
    split->addWidget(webCustInfo);
    split->addWidget(pnlTable);
    layout->addWidget(split, 1);
    pnlBottom = new QWidget(this);
    auto* buttons = new QHBoxLayout(pnlBottom);
    btnMarkAll = new QPushButton(pnlBottom);
    btnUnmarkAll = new QPushButton(pnlBottom);
    btnUnmarkSelected = new QPushButton(pnlBottom);
    btnOrderLog = new QPushButton(pnlBottom);
    btnExit = new QPushButton(pnlBottom);
    for (QPushButton* b : {btnMarkAll, btnUnmarkAll, btnUnmarkSelected, btnOrderLog})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnExit);
    layout->addWidget(pnlBottom);
    connect(btnMarkAll, &QPushButton::clicked, this, [this] { btnMarkAllClick(); });
    connect(btnUnmarkAll, &QPushButton::clicked, this, [this] { btnUnmarkAllClick(); });
    connect(btnUnmarkSelected, &QPushButton::clicked, this, [this] { btnUnmarkSelectedClick(); });
    connect(btnOrderLog, &QPushButton::clicked, this, [this] { btnOrderLogClick(); });
    SetButtonResult(btnExit, qm::gui::mrCancel);
    SetCancelButton(btnExit);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    look_ = TAEGrid(tblConf);
    look_.Setup();
    tblConf->SetColCount(kTradeConfColumnCount);
    tblConf->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return QString::fromUtf8(rows_.Cell(col, row).c_str());
    };
    tblConf->OnDblClickCell = [this](int col, int row) { DoubleClickTrade(col, row); };
    SetupConfSummaryGrid(tblSmry, &summary_);
    resize(780, 540);
}

TfrmAETradeConf::~TfrmAETradeConf() = default;

void TfrmAETradeConf::SetTexts()
{
    using qm::gui::LangText;
    SetCaption(LangText(txt::TradeConfirmationDetails));
    btnMarkAll->setText(LangText(txt::MarkAllReported));
    btnUnmarkAll->setText(LangText(txt::UnmarkAll));
    btnUnmarkSelected->setText(LangText(txt::UnmarkIndividual));
    btnOrderLog->setText(LangText(txt::ConfOrderLog));
    btnExit->setText(LangText(txt::ConfExit));
}

void TfrmAETradeConf::OpenCustomerPage()
{
    customerPage_ = CustomerPageAddress(LoginSession.userId, rows_.Key().account);
    // The address carries the token and the key: the log sees them masked.
    WriteLog("AETradeConf:%s", MaskWebSecrets(customerPage_).c_str());
    if (!customerPage_.empty())
        webCustInfo->Navigate(customerPage_);
}

void TfrmAETradeConf::ShowSummary()
{
    summary_ = TradeConfSummary(rows_.Key().list, summaryAccount_, summaryOrderNo_);
    ShowConfSummary(tblSmry);
    summaryTimer_.Start(kTradeConfSummaryInterval);
}

void TfrmAETradeConf::ShowTrades()
{
    look_.ShowRowCount(rows_.RowCount(), rows_.RowCount() > 0);
    tblConf->RepaintAll();
    look_.AutoSizeNow();
}

void TfrmAETradeConf::UpdateButtons()
{
    btnMarkAll->setEnabled(rows_.HasUnreported());
    btnUnmarkAll->setEnabled(rows_.HasReported());
    btnUnmarkSelected->setEnabled(rows_.HasReported());
    btnOrderLog->setVisible(summaryOrderNo_ != 0);
}

int TfrmAETradeConf::ShowForTrade(const TTradeLogData& trade, TTradeConfList list)
{
    const std::string account = TradeConfText16(trade.AccNo);
    const std::string code582 = TradeConfText16(trade.Code582);
    summaryAccount_ = code582.empty() ? account : code582;
    summaryOrderNo_ = trade.Value583 != 0 ? trade.Value583 : trade.Order.OrderNo;
    rows_.SetKey({account, TradeConfText16(trade.Order.ProdCode), trade.Order.OrderNo, trade.TradeNo, list});
    SetTexts();
    look_.ApplyColors(DesktopColors.tradeGrid);
    OpenCustomerPage();
    ShowSummary();
    rows_.Refresh(TradeConfNeeded);
    (void)rows_.TakeFlagsChanged();
    ShowTrades();
    UpdateButtons();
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
    if (rows_.Scan(TradeConfNeeded))
        ShowTrades();
    else
        tblConf->RepaintAll();
    if (summaryTimer_.IsDue())
        ShowSummary();
    if (rows_.TakeFlagsChanged())
        UpdateButtons();
}

void TfrmAETradeConf::Refresh()
{
    if (!showing_)
        return;
    if (rows_.Scan(TradeConfNeeded))
        ShowTrades();
    if (rows_.TakeFlagsChanged())
        UpdateButtons();
}

void TfrmAETradeConf::ResetList()
{
    rows_.Reset();
    if (showing_)
        ShowTrades();
}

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
    const int64_t tradeNo = rows_.TradeNoOfRow(tblConf->Row());
    if (tradeNo != 0)
        SendMarks(TMarkKind::UnmarkOne, tradeNo);
}

void TfrmAETradeConf::btnOrderLogClick()
{
    OpenSingleOrderLog(LoginSession.userId, summaryAccount_.c_str(), summaryOrderNo_);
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

void SetupConfSummaryGrid(qm::gui::Grid* grid, const TTradeConfSummary* cells)
{
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->SetColCount(kTradeConfSummaryColumnCount);
    grid->SetRowCount(2);
    grid->SetDefaultRowHeight(18);
    grid->SetGridLineWidth(1);
    grid->SetRowSelect(true);
    grid->SetClipboardKeys(true);
    grid->OnGetCellText = [cells](int col, int row) -> std::optional<QString> {
        if (col < 0 || col >= kTradeConfSummaryColumnCount)
            return QString();
        return QString::fromUtf8(row == 0 ? TradeConfSummaryTitle(col).c_str()
                                          : (*cells)[static_cast<size_t>(col)].c_str());
    };
}

void ShowConfSummary(qm::gui::Grid* grid)
{
    const TColor background = AlternateRowColor(DesktopColors, 1);
    for (int col = 0; col < kTradeConfSummaryColumnCount; ++col)
        grid->SetCellColors(col, 1, DesktopColors.foreground, background);
    grid->RepaintAll();
    grid->AutoSizeColumns(true, WindowOptions.AutoColumnPadding);
}

void ShowTradeConfirmation(const TTradeLogData& trade, bool mark)
{
    TfrmAETradeConf& dialog = TfrmAETradeConf::Instance();
    if (!dialog.Showing())
        (void)dialog.ShowForTrade(trade, mark ? kConfListAccount : kConfListAE);
}
