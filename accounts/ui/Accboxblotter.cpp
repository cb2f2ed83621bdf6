/*
 * Builds a tab that shows one account's trade blotter rows and lets a status box narrow them
 * further. The rows live in `table_`, which drives the grid, and every filter change follows one
 * path: clear the filters, add the account row, add a status row if one applies, then apply,
 * refresh and recount. The status box and `statuses_` are filled together and must stay in step,
 * because a box position is matched against that list. Grid clicks and the table's handler
 * callback both end in the counter, which reads the table afresh each time.
 */
#include "accounts/ui/Accboxblotter.h"

#include "accounts/Fixstr.h"
#include "accounts/Tradeblotter.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Menus.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// The status box fills its list when it drops down.
class TStatusCombo : public QComboBox {
  public:
    using QComboBox::QComboBox;
    // Set by the owner of the box; while it is empty the popup opens with the items it already
    // has.
    std::function<void()> onDropDown;
    void showPopup() override
    {
        // The refill has to come before the base call, which sizes and shows the popup from the
        // items present at that moment.
        if (onDropDown)
            onDropDown();
        QComboBox::showPopup();
    }
};

} // namespace

TAccBoxBlotterTab::TAccBoxBlotterTab(QWidget* parent, QMenu* editColumns) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    LabelStatus = new QLabel(this);
    auto* status = new TStatusCombo(this);
    // Editable, so a status can be typed; `NoInsert` keeps typed text from becoming an item, which
    // would break the match between box positions and `statuses_`.
    status->setEditable(true);
    status->setInsertPolicy(QComboBox::NoInsert);
    status->onDropDown = [this] { FillStatusList(true); };
    cboStatus = status;
    btnOrderLog = new QPushButton(this);
    top->addWidget(LabelStatus);
    top->addWidget(cboStatus, 1);
    top->addWidget(btnOrderLog);
    top->addStretch(2);
    layout->addLayout(top);
    tblTradeBlotter = new qm::gui::Grid(this);
    layout->addWidget(tblTradeBlotter, 1);
    StatusBar2 = new QStatusBar(this);
    StatusBar2->setSizeGripEnabled(false);
    layout->addWidget(StatusBar2);

    popTradeblotter = new qm::gui::PopupMenu(this);
    mnuTBOrderLog_ = qm::gui::AddMenuItem(popTradeblotter, {}, [this] { table_->ShowOrderReport(); });
    mnuTBOrderReport_ =
        qm::gui::AddMenuItem(popTradeblotter, {}, [this] { table_->ShowOrderHistory(false); });

    // The table takes the finished grid and both menus, so it is created after them; the lambdas
    // above use `table_` only once a menu item is clicked.
    table_ = std::make_unique<TAllTradeBlotterTbl>(tblTradeBlotter);
    table_->SetHandler(this);
    table_->SetupGrid();
    table_->SetViewKind(kBlotterViewAll);
    table_->SetPopupMenus(popTradeblotter, editColumns);
    // The window's column menu serves several grids: it learns which one asks.
    auto rightClick = tblTradeBlotter->OnRightClickCell;
    // The handler present after the table's setup is kept and called first, so whatever it does
    // still happens. Row 0 is the heading, hence `row < 1` for a click that concerns the columns.
    tblTradeBlotter->OnRightClickCell = [rightClick, editColumns](int col, int row) {
        if (rightClick)
            rightClick(col, row);
        if (row < 1 && editColumns != nullptr)
            editColumns->setProperty("tag", kAccBoxBlotterColumnTag);
    };
    auto click = tblTradeBlotter->OnClickCell;
    // Chained in the same way; the counter comes second so that it sees the selection the earlier
    // handler may have changed.
    tblTradeBlotter->OnClickCell = [this, click](int col, int row) {
        if (click)
            click(col, row);
        ShowCounter();
    };

    connect(cboStatus, &QComboBox::currentTextChanged, this, [this] { ApplyBlotterFilters(); });
    connect(btnOrderLog, &QPushButton::clicked, this, [this] { table_->ShowOrderReport(); });
    // Runs late because it writes to the menu items, `table_` and the status bar. The list fill
    // after it blocks the box's signals, so construction does not start a filter run.
    UpdateLanguage();
    FillStatusList(false);
}

// Members are destroyed before the QWidget base deletes its child widgets, so `table_` goes while
// its grid still exists.
TAccBoxBlotterTab::~TAccBoxBlotterTab() = default;

// The status box is not consulted and keeps its text; its choice takes effect again at the next
// `ApplyBlotterFilters`.
void TAccBoxBlotterTab::SetBlotterAccountFilter(const std::string& account)
{
    table_->ClearFilters();
    table_->AddFilteredRow(AccBlotterAccountFilter(account));
    table_->ApplyFilter();
    table_->Refresh();
    ShowCounter();
}

void TAccBoxBlotterTab::ApplyBlotterFilters()
{
    // Read before the clear, since a filter that has just been dropped also calls for a redraw.
    const bool had = table_->HasFilters();
    table_->ClearFilters();
    table_->AddFilteredRow(AccBlotterAccountFilter(FixStr16(ClientAcc.AccNo)));
    const std::string text = cboStatus->currentText().toStdString();
    // The position is looked up from the text because typing in an editable box need not move its
    // current index. Item 0 is "ALL" and item n stands for `statuses_[n - 1]`; text that matches
    // no item gives -1.
    const std::optional<TBlotterFilter> status =
        AccBlotterStatusFilter(cboStatus->findText(cboStatus->currentText()), text, statuses_);
    if (status)
        table_->AddFilteredRow(*status);
    if (!had && !status)
        return;
    table_->ApplyFilter();
    table_->Refresh();
    ShowCounter();
}

void TAccBoxBlotterTab::FillStatusList(bool keepIndex)
{
    const int kept = keepIndex ? cboStatus->currentIndex() : -1;
    // Clearing and adding items changes the current text, which would otherwise run
    // `ApplyBlotterFilters` against a half-filled list.
    const QSignalBlocker block(cboStatus);
    // Saved before `clear()`, which empties the edit text too.
    const QString typed = cboStatus->currentText();
    cboStatus->clear();
    cboStatus->addItem(qm::gui::LangText(txt::All));
    statuses_ = AccBlotterStatusList();
    for (const auto& [status, flags] : statuses_)
        cboStatus->addItem(QString::fromUtf8(OrderStatusText(status, flags)));
    // An old index of 3 is restored if the new list has at least four items; with only three, the
    // typed text is put back instead.
    if (kept >= 0 && kept < cboStatus->count())
        cboStatus->setCurrentIndex(kept);
    else if (keepIndex)
        cboStatus->setEditText(typed);
    else
        cboStatus->setCurrentIndex(0);
}

void TAccBoxBlotterTab::RecordChanged(int32_t index)
{
    table_->UpdateRow(index, false);
}

void TAccBoxBlotterTab::LinkState(bool up)
{
    table_->SetLinkState(up);
}

void TAccBoxBlotterTab::Reload()
{
    table_->ApplyFilter();
    table_->Refresh();
    ShowCounter();
}

void TAccBoxBlotterTab::Poll()
{
    table_->PeriodicResort();
}

void TAccBoxBlotterTab::UpdateLanguage()
{
    LabelStatus->setText(qm::gui::LangText(txt::OrderListStatus));
    btnOrderLog->setText(qm::gui::LangText(txt::OrderLog));
    mnuTBOrderLog_->setText(qm::gui::LangText(txt::OrderLog));
    mnuTBOrderReport_->setText(qm::gui::LangText(txt::OrderReportTitle));
    table_->UpdateLanguage();
    ShowCounter();
}

void TAccBoxBlotterTab::ApplyColors()
{
    table_->ApplyColors();
    table_->ApplyAllWidths();
}

// Takes nothing from the caller, so it must run after the rows or the selection have changed, not
// before.
void TAccBoxBlotterTab::ShowCounter()
{
    StatusBar2->showMessage(
        QString::fromUtf8(AccBlotterCounterText(table_->SelectedRow(), table_->RowCount())));
}

// Reached through the handler interface registered with `SetHandler`; the cell is ignored because
// the counter asks the table for its selected row.
void TAccBoxBlotterTab::CellChosen(int32_t, int32_t)
{
    ShowCounter();
}
