/*
 * Shows the back-test pages of one strategy in a grid under a tab bar. OpenBacktestReport reuses
 * an open report window or makes one, and hands it the strategy number. A tab change lets the
 * table model build the page for that number, and DrawPage then copies the model into the grid.
 * The number must be set before a page is built, and it also decides which strategy's chart is
 * refreshed when the window moves on or closes.
 */
#include "strategy/ui/Btreportbox.h"

#include "shell/ui/Windowfactory.h"
#include "strategy/Strategybacktest.h"

#include <QHeaderView>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

void TfrmBTReport::Register()
{
    qm::wm::RegisterWindowClass<TfrmBTReport>({.instances = qm::wm::Instances::Restore});
}

TfrmBTReport::TfrmBTReport(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild}, owner), TabControl1(new QTabBar(this)),
      tblBTReport(new QTableWidget(this))
{
    setObjectName(QStringLiteral("frmBTReport"));
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    tblBTReport->setObjectName(QStringLiteral("tblBTReport"));
    for (const char* tab : {"Summary", "All Trades", "Winning Trades", "Lossing Trades"})
        TabControl1->addTab(QString::fromUtf8(tab));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TabControl1);
    layout->addWidget(tblBTReport);
    tblBTReport->horizontalHeader()->hide();
    tblBTReport->verticalHeader()->hide();
    tblBTReport->setShowGrid(false);
    tblBTReport->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblBTReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Connected after the tabs are added, because the first addTab already makes a tab current and
    // would build a page before a strategy is known.
    connect(TabControl1, &QTabBar::currentChanged, this, &TfrmBTReport::TabControl1Change);
    SetClientSize(800, 480);
}

void TfrmBTReport::FormShow()
{
    SetCaption(QStringLiteral("Backtesting Report"));
}

void TfrmBTReport::FormClose(qm::gui::CloseAction& action)
{
    // -1 means no strategy was ever set, so there is no chart to refresh.
    if (strategyNo_ != -1)
        RefreshStrategyChart(strategyNo_);
    action = qm::gui::CloseAction::Free;
}

void TfrmBTReport::SetStrategy(int32_t no)
{
    // Going from strategy 3 to 5 refreshes the chart of 3; the first number set, or the same one
    // again, refreshes none.
    if (strategyNo_ != -1 && strategyNo_ != no)
        RefreshStrategyChart(strategyNo_);
    strategyNo_ = no;
}

void TfrmBTReport::TabControl1Change(int index)
{
    tbl_.ShowPage(index, strategyNo_);
    DrawPage();
}

void TfrmBTReport::DrawPage()
{
    // Spans are dropped separately because clear() removes the items but leaves merged cells,
    // which would carry over to the next page.
    tblBTReport->clearSpans();
    tblBTReport->clear();
    tblBTReport->setColumnCount(tbl_.ColumnCount());
    // The grid keeps at least two rows even when the page has fewer, and its lines are drawn only
    // when there is something below the first row.
    tblBTReport->setRowCount(std::max(2, tbl_.RowCount()));
    tblBTReport->setShowGrid(tbl_.RowCount() > 1);
    for (int32_t col = 0; col < tbl_.ColumnCount(); ++col)
        tblBTReport->setColumnWidth(col, tbl_.ColumnWidth(col));
    for (int32_t row = 0; row < tbl_.RowCount(); ++row)
        for (int32_t col = 0; col < tbl_.ColumnCount(); ++col) {
            auto* item = new QTableWidgetItem(QString::fromStdString(tbl_.Cell(row, col)));
            if (row == 0 || col < tbl_.FixedColumns())
                item->setBackground(palette().button());
            // The grid takes ownership of the item here and deletes it at the next clear().
            tblBTReport->setItem(row, col, item);
        }
    for (int32_t row : tbl_.MergedRows()) {
        // Columns 0 and 5 each become one cell two rows high, starting at the listed row; the
        // other columns keep separate cells.
        tblBTReport->setSpan(row, 0, 2, 1);
        tblBTReport->setSpan(row, 5, 2, 1);
    }
}

void OpenBacktestReport(int32_t no)
{
    // An open report is reused unless it is already closing, since a closing window is about to go
    // away.
    for (const QPointer<qm::gui::Form>& child : qm::gui::MdiChildren())
        if (auto* report = qobject_cast<TfrmBTReport*>(child.data()); report && !report->Closing()) {
            report->SetStrategy(no);
            if (report->WindowState() == qm::gui::wsMinimized)
                report->SetWindowState(qm::gui::wsNormal);
            report->Show();
            report->SetFocus();
            return;
        }
    auto* report = qobject_cast<TfrmBTReport*>(qm::wm::OpenWindow("TfrmBTReport"));
    if (report == nullptr)
        return;
    report->SetStrategy(no);
    // A new window has drawn nothing yet, so the first page is built by a direct call once the
    // strategy number is in place.
    report->TabControl1Change(kReportSummary);
}
