/*
 * Reports on one order in two grids: a summary row on top and, below it, the order's history in
 * mode 0 or its trades in mode 1. ShowForOrder and ShowForTrade go through Open, which fills the
 * number box and calls ShowOrder; picking another number calls ShowOrder again. ShowOrder resets
 * both grids before filling them, and Refresh updates them when the trade log list has changed. In
 * mode 1 nextTrade_ carries the reading position from one fill to the next, so a refresh appends
 * rows.
 */
#include "orders/ui/Orderhistbox.h"

#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "orders/Orderhist.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Grid.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "session/Loginreq.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Resets a grid to its captions and one blank row, which also drops the rows of the order shown
// before. A grid selects either whole rows or ranges of cells, never both.
template <size_t N>
void SetupGrid(qm::gui::Grid* grid, const std::array<TextId, N>& captions, bool rowSelect, int lineWidth)
{
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->SetGridLineWidth(lineWidth);
    grid->SetColumnSizing(true);
    grid->SetRowSelect(rowSelect);
    grid->SetRangeSelect(!rowSelect);
    grid->SetClipboardKeys(true);
    grid->SetRowCount(2);
    grid->SetColCount(static_cast<int>(N));
    grid->ClearRows(1, 1);
    for (size_t col = 0; col < N; ++col)
        grid->SetCell(static_cast<int>(col), 0, qm::gui::LangText(captions[col]));
    grid->SetFontColor(DesktopColors.foreground);
    grid->SetColor(DesktopColors.background);
    grid->SetFixedFontColor(qm::gui::clMaroon);
    grid->SetFixedColor(qm::gui::clSilver);
    grid->SetSelectionColors(DesktopColors.background, DesktopColors.foreground);
    grid->SetBands(true, DesktopColors.background, DesktopColors.background2);
}

// Writes the rows from grid row first on and keeps those above it. With first 4 and two new rows,
// count is 5, the grid gets 6 rows with the header, and rows 4 and 5 are filled. A count of 0
// leaves one blank row without grid lines.
template <size_t N>
void FillRows(qm::gui::Grid* grid, const std::vector<std::array<std::string, N>>& rows, int first)
{
    const int count = first - 1 + static_cast<int>(rows.size());
    if (count > 0) {
        grid->SetRowCount(count + 1);
        grid->SetSelectionColors(qm::gui::clMaroon, qm::gui::clWhite);
        grid->SetGridLineWidth(1);
    } else {
        grid->SetRowCount(2);
        grid->ClearRows(1, 1);
        grid->SetGridLineWidth(0);
    }
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t col = 0; col < N; ++col)
            grid->SetCell(static_cast<int>(col), first + static_cast<int>(i),
                          QString::fromStdString(rows[i][col]));
}

void AutoSize(qm::gui::Grid* grid)
{
    grid->AutoSizeColumns(true, WindowOptions.AutoColumnPadding);
    grid->AutoSizeRows(WindowOptions.AutoRowPadding);
}

} // namespace

TfrmOrderHist::TfrmOrderHist(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog, .position = qm::gui::FormPosition::MainFormCenter}, owner)
{
    setObjectName(QStringLiteral("frmOrderHist"));
    SetClientSize(654, 311);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    lblAccOrderNo = new QLabel(this);
    cboAccOrderNo = new QComboBox(this);
    lblOrderLog = new QLabel(this);
    lblOrderLog->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline"));
    lblProdCode = new QLabel(this);
    top->addWidget(lblAccOrderNo);
    top->addWidget(cboAccOrderNo);
    top->addWidget(lblOrderLog);
    top->addWidget(lblProdCode);
    top->addStretch();
    layout->addLayout(top);
    tblOrderSmry = new qm::gui::Grid(this);
    tblOrderSmry->setMaximumHeight(60);
    tblOrderHist = new qm::gui::Grid(this);
    layout->addWidget(tblOrderSmry);
    layout->addWidget(tblOrderHist, 1);
    connect(cboAccOrderNo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Filling the box changes its index too; filling_ keeps that from loading an order.
        if (filling_ || index < 0)
            return;
        // A text that is not a number converts to 0 and is ignored.
        if (const int32_t number = cboAccOrderNo->itemText(index).toInt(); number != 0)
            ShowOrder(number);
    });
    connect(lblOrderLog, &QLabel::linkActivated, this, [this] {
        if (orderNo_ > 0)
            OpenSingleOrderLog(LoginSession.userId, ClientAcc.AccNo, orderNo_);
    });
}

void TfrmOrderHist::ShowForOrder(int32_t orderNo, bool showOrderLog, bool modal)
{
    Open(0, orderNo, showOrderLog, modal);
}

void TfrmOrderHist::ShowForTrade(int32_t orderNo, bool modal)
{
    Open(1, orderNo, false, modal);
}

// Prepares the dialog for either mode and shows it; order number 0 opens nothing. The captions are
// set on each opening, so they follow the current language.
void TfrmOrderHist::Open(int32_t mode, int32_t orderNo, bool showOrderLog, bool modal)
{
    mode_ = mode;
    if (orderNo == 0)
        return;
    lblOrderLog->setVisible(mode == 0 && showOrderLog);
    filling_ = true;
    cboAccOrderNo->clear();
    for (int32_t number : OrderReportChoices(mode == 1))
        cboAccOrderNo->addItem(QString::number(number));
    // With nothing selected, picking any entry, the first included, counts as a change and loads
    // that order.
    cboAccOrderNo->setCurrentIndex(-1);
    filling_ = false;
    SetCaption(qm::gui::LangText(mode == 0 ? txt::OrderReportTitle : txt::TradeDetails));
    lblAccOrderNo->setText(qm::gui::LangText(txt::OrderNoLabel));
    lblProdCode->setText(qm::gui::LangText(txt::ProductIdLabel));
    // The label raises linkActivated only for an anchor in its text, so the caption is wrapped in
    // one and escaped to keep its own characters from being read as markup.
    lblOrderLog->setText(QStringLiteral("<a href=\"log\">") +
                         qm::gui::LangText(txt::AccountInfoOrderLog).toHtmlEscaped() +
                         QStringLiteral("</a>"));
    // Filled before showing, because ShowModal does not return until the dialog closes.
    ShowOrder(orderNo);
    if (modal)
        ShowModal();
    else
        Show();
}

// The order matters: the fills read orderNo_ and need the columns that SetupGrids lays out for the
// mode.
void TfrmOrderHist::ShowOrder(int32_t orderNo)
{
    orderNo_ = orderNo;
    SetupGrids();
    FillSummary();
    FillHistory(true);
}

void TfrmOrderHist::SetupGrids()
{
    SetupGrid(tblOrderSmry, kSummaryCaptionIds, true, 1);
    if (mode_ == 1)
        SetupGrid(tblOrderHist, kTradeDetailCaptionIds, false, 0);
    else
        SetupGrid(tblOrderHist, kHistoryCaptionIds, false, 0);
    nextTrade_ = 0;
}

void TfrmOrderHist::FillSummary()
{
    if (!OrderReportListsExist())
        return;
    const TSummaryRow row = OrderSummaryRow(orderNo_);
    for (int col = 0; col < kSummaryColumns; ++col)
        tblOrderSmry->SetCell(col, 1, QString::fromStdString(row[static_cast<size_t>(col)]));
    AutoSize(tblOrderSmry);
}

// Mode 0 rebuilds the history whatever restart says. Mode 1 starts again at row 1 on a restart and
// otherwise appends.
void TfrmOrderHist::FillHistory(bool restart)
{
    if (!OrderReportListsExist())
        return;
    if (mode_ == 0) {
        FillRows(tblOrderHist, OrderHistoryRows(orderNo_), 1);
    } else {
        if (restart)
            nextTrade_ = 0;
        // An empty first data cell means the grid holds just its blank row, which is then reused:
        // 2 rows less 1 gives row 1. With three trades shown the row count is 4, so new ones start
        // at row 4.
        const int first =
            restart ? 1 : tblOrderHist->RowCount() - (tblOrderHist->Cell(0, 1).isEmpty() ? 1 : 0);
        FillRows(tblOrderHist, TradeDetailRows(orderNo_, nextTrade_, &nextTrade_), std::max(first, 1));
    }
    AutoSize(tblOrderHist);
}

void TfrmOrderHist::Refresh()
{
    if (orderNo_ == 0 || !TradeLogList || !TradeLogList->IsChanged())
        return;
    FillSummary();
    // True for the history, which is rebuilt; false for trades, where only those from nextTrade_
    // on are added.
    FillHistory(mode_ == 0);
}
