/*
 * Builds the window frame for confirming an order's trades and fills it on request, while a
 * subclass supplies the trade cells and the button actions. The constructor wires everything once;
 * afterwards ShowSummary, ShowTrades and UpdateSharedButtons bring in new data. Neither grid is
 * handed its text: the summary grid reads summary_ and the trade grid asks TradeCell when a cell
 * is wanted, so the data must be in place before a repaint is requested.
 */
#include "dealer/ui/Confdialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Grid.h"
#include "platform/web/Webbrowser.h"
#include "services/Webopeners.h"
#include "services/Websession.h"
#include "session/Loginreq.h"

namespace {

// The one-row order summary: `cells` is read whenever the grid paints.
void SetupSummaryGrid(qm::gui::Grid* grid, const TTradeConfSummary* cells)
{
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->SetColCount(kTradeConfSummaryColumnCount);
    grid->SetRowCount(2);
    grid->SetDefaultRowHeight(18);
    grid->SetGridLineWidth(1);
    grid->SetRowSelect(true);
    grid->SetClipboardKeys(true);
    // Only the column is checked here. Row 0 gives the titles and any other row the values, which
    // fits the two rows set above.
    grid->OnGetCellText = [cells](int col, int row) -> std::optional<QString> {
        if (col < 0 || col >= kTradeConfSummaryColumnCount)
            return QString();
        return QString::fromUtf8(row == 0 ? TradeConfSummaryTitle(col).c_str()
                                          : (*cells)[static_cast<size_t>(col)].c_str());
    };
}

} // namespace

TConfDialog::TConfDialog(QWidget* owner)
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
    buttons_ = new QHBoxLayout(pnlBottom);
    btnMarkAll = new QPushButton(pnlBottom);
    btnUnmarkAll = new QPushButton(pnlBottom);
    btnOrderLog = new QPushButton(pnlBottom);
    btnExit = new QPushButton(pnlBottom);
    for (QPushButton* b : {btnMarkAll, btnUnmarkAll, btnOrderLog})
        buttons_->addWidget(b);
    buttons_->addStretch(1);
    buttons_->addWidget(btnExit);
    layout->addWidget(pnlBottom);
    // The clicks go through lambdas so that the subclass's override is found at click time. The
    // handlers are pure virtual in this class and must not be called while it is being
    // constructed.
    connect(btnMarkAll, &QPushButton::clicked, this, [this] { btnMarkAllClick(); });
    connect(btnUnmarkAll, &QPushButton::clicked, this, [this] { btnUnmarkAllClick(); });
    connect(btnOrderLog, &QPushButton::clicked, this, [this] { btnOrderLogClick(); });
    SetButtonResult(btnExit, qm::gui::mrCancel);
    SetCancelButton(btnExit);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    // look_ began with nullptr because tblConf did not exist yet in the initialiser list. It has
    // to be bound to the real grid before Setup runs.
    look_ = TAEGrid(tblConf);
    look_.Setup();
    tblConf->SetColCount(kTradeConfColumnCount);
    tblConf->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return QString::fromUtf8(TradeCell(col, row).c_str());
    };
    tblConf->OnDblClickCell = [this](int col, int row) { DoubleClickTrade(col, row); };
    SetupSummaryGrid(tblSmry, &summary_);
    resize(780, 540);
}

TConfDialog::~TConfDialog() = default;

QPushButton* TConfDialog::AddOwnButton()
{
    auto* button = new QPushButton(pnlBottom);
    // Inserting at the order log's index pushes that button to the right. With mark all at 0,
    // unmark all at 1 and the order log at 2, the first added button takes 2 and the order log
    // moves to 3.
    buttons_->insertWidget(buttons_->indexOf(btnOrderLog), button);
    setTabOrder(btnUnmarkAll, button);
    setTabOrder(button, btnOrderLog);
    return button;
}

void TConfDialog::SetTexts()
{
    using qm::gui::LangText;
    SetCaption(LangText(txt::TradeConfirmationDetails));
    btnMarkAll->setText(LangText(txt::MarkAllReported));
    btnUnmarkAll->setText(LangText(txt::UnmarkAll));
    btnOrderLog->setText(LangText(txt::ConfOrderLog));
    btnExit->setText(LangText(txt::ConfExit));
}

// The full address stays in customerPage_, and only the masked copy is logged and returned. An
// empty address opens nothing, so the browser keeps whatever it showed before.
std::string TConfDialog::OpenCustomerPage(const std::string& account)
{
    customerPage_ = CustomerPageAddress(LoginSession.userId, account);
    std::string shown = MaskWebSecrets(customerPage_);
    WriteLog("AETradeConf:%s", shown.c_str());
    if (!customerPage_.empty())
        webCustInfo->Navigate(customerPage_);
    return shown;
}

void TConfDialog::ShowSummary(const TTradeConfSummary& summary)
{
    // Assigned in place, because the grid's text callback holds the address of summary_.
    summary_ = summary;
    const TColor background = AlternateRowColor(DesktopColors, 1);
    for (int col = 0; col < kTradeConfSummaryColumnCount; ++col)
        tblSmry->SetCellColors(col, 1, DesktopColors.foreground, background);
    tblSmry->RepaintAll();
    tblSmry->AutoSizeColumns(true, WindowOptions.AutoColumnPadding);
}

void TConfDialog::ShowTrades(int32_t rowCount)
{
    // The count is set before the repaint, which asks TradeCell for the rows, so the subclass must
    // have its rows ready before calling this.
    look_.ShowRowCount(rowCount, rowCount > 0);
    tblConf->RepaintAll();
    look_.AutoSizeNow();
}

void TConfDialog::UpdateSharedButtons(bool unreported, bool reported, bool orderLog)
{
    btnMarkAll->setEnabled(unreported);
    btnUnmarkAll->setEnabled(reported);
    // Hidden rather than disabled, so the button row closes the gap.
    btnOrderLog->setVisible(orderLog);
}
