/*
 * Shows the trades of TradeLogList in a grid with menus and plugs that tab into the account box. A
 * grid row leads to a key, which is an index into the list, and the trade is looked up again each
 * time, so no trade pointers are stored. New trades arrive through the base class's Poll, which
 * ends in LayOut, while changes within existing trades need just a repaint. Menu entries act on
 * the current row and pass its trade to dialogs or reports. The global FilterDeleted setting is
 * copied into the table whenever the account box refreshes the tab.
 */
#include "accounts/ui/Tradelogtbl.h"

#include "core/Textids.h"
#include "platform/gui/Controls.h"

#include "accounts/ui/Accbox.h"
#include "accounts/ui/Aetradeconf.h"
#include "core/Langtext.h"
#include "shell/ui/Fanout.h"

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "orders/Ordercells.h"
#include "platform/gui/Grid.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "session/Loginreq.h"
#include "shell/ui/Mainwin.h"

#include <QMenu>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cstring>

namespace {

constexpr int32_t kTradeLogEditTag = 2;

bool TradeLogSimpleStyle()
{
    // The hook may be unset, and calling an empty std::function throws, so it is tested first;
    // without it the answer is false.
    const auto& single = MainWindowHooks().isSingleWindow;
    return single && single();
}

int32_t TradeLogCount()
{
    return TradeLogList != nullptr ? TradeLogList->Count() : 0;
}

} // namespace

TTradeLogTbl::TTradeLogTbl(qm::gui::Grid* grid, QStatusBar* statusBar)
    : TTradeListTbl(grid, "TradeLog", kTradeLogEditTag), statusBar_(statusBar)
{
    captions_ = ColumnNames();
    // Read once from the user's rights, so a change of rights shows only in a table made later.
    // ReallocateTrade uses the same flag to offer rejecting.
    amsColumns_ = (UserRights.Word(1) & 1u) != 0;
    columnCount = kTradeLogColumnCount;
    DefaultColumns();
}

TTradeLogView TTradeLogTbl::View() const
{
    // The access flag is read on each call, so cells follow it without the table being told.
    return {amsColumns_, AccessedAsAE};
}

void TTradeLogTbl::DefaultColumns()
{
    defaultColumnList = TradeLogDefaultColumns();
    VisibleColumns() = defaultColumnList;
}

std::vector<std::string> TTradeLogTbl::ColumnNames()
{
    std::vector<std::string> names;
    for (int32_t id = 0; id < kTradeLogColumnCount; ++id)
        names.push_back(TradeLogCaption(id, TradeLogSimpleStyle()));
    return names;
}

void TTradeLogTbl::SetupGrid()
{
    SetupListGrid(true);
    qm::gui::Grid* grid = Grid();
    grid->OnClickCell = [this](int, int row) { ClickCell(row); };
    grid->OnDblClickCell = [this](int col, int row) { DoubleClickCell(col, row); };
    // Rows without a trade, such as the blank row of an empty list, give an empty hint.
    grid->OnGridHint = [this](int, int row) {
        const TTradeLogData* trade = TradeOfRow(row);
        return QString::fromUtf8(trade != nullptr ? TradeLogGroupHint(*trade).c_str() : "");
    };
    grid->SetRowCount(2);
    grid->SetColCount(VisibleColCount());
}

void TTradeLogTbl::UpdateLanguage()
{
    // The captions are copies and have to be fetched again; the columns are then sized, because
    // the new texts may differ in length.
    captions_ = ColumnNames();
    Grid()->RepaintAll();
    AutoSize();
}

void TTradeLogTbl::Refresh()
{
    captions_ = ColumnNames();
    Grid()->SetColCount(VisibleColCount());
    RefreshRows();
}

void TTradeLogTbl::RefreshRows()
{
    LayOut(true);
}

void TTradeLogTbl::SetFilterDeleted(bool on)
{
    // Turning the filter on or off changes which key each row stands for, so the rows are built
    // from the start.
    filterDeleted_ = on;
    RefreshRows();
}

// Brings the grid in line with the list. From the start it forgets what was shown; otherwise it
// carries on from the shown count, so the filter looks at new trades alone. With 40 shown and 43
// in the list, filtering resumes at key 40.
void TTradeLogTbl::LayOut(bool fromStart)
{
    qm::gui::Grid* grid = Grid();
    if (fromStart) {
        check_.SetShownCount(0);
        filtered_.clear();
    }
    const int32_t count = TradeLogCount();
    // Decided here because the shown count is overwritten further down. The first layout sizes the
    // columns even when the option is off.
    const bool sizeAfter = check_.ShownCount() == 0 || MachineOptions.AutoSize;
    if (filterDeleted_) {
        AppendUndeletedTrades(check_.ShownCount(), filtered_);
        // The row keys are replaced by the filtered ones in arrival order, so a chosen sort has to
        // be applied again.
        RowKeys() = filtered_;
        if (SortColumn() >= 0)
            Sort();
    } else {
        SetRowCount(count);
    }
    const int32_t rows = DataRowCount();
    ShowRows(rows, VisibleColCount());
    // The count of the whole list is stored, not the number of rows. Poll compares it with
    // ListCount, and with deleted trades filtered out the row number would keep differing.
    check_.SetShownCount(count);
    if (rows > 0 && !WindowOptions.FocusRowOff)
        grid->SetRow(filterDeleted_ || SortAscending() ? rows : 1);
    if (statusBar_ != nullptr)
        statusBar_->showMessage(QString::fromUtf8(ComTradeStatusText(count, false).c_str()));
    grid->RepaintAll();
    if (sizeAfter)
        AutoSize();
}

int32_t TTradeLogTbl::ListCount() const
{
    return TradeLogCount();
}

void TTradeLogTbl::CountChanged(int32_t before)
{
    // A shorter list means the old keys no longer hold, so the rows are rebuilt from the start; a
    // longer one is continued. Going from 43 to 5 rebuilds, 43 to 45 appends.
    LayOut(TradeLogCount() < before);
}

void TTradeLogTbl::UpdateChanged()
{
    // The rows stay as they are, since cell texts are read from the list when painted.
    if (TradeLogList != nullptr && TradeLogList->IsChanged())
        Grid()->RepaintAll();
}

const TTradeLogData* TTradeLogTbl::TradeOfRow(int32_t row) const
{
    // ListRecordAt gives null for a missing list or a key outside it, so callers need to test for
    // null alone.
    return ListRecordAt(TradeLogList.get(), KeyOfRow(row));
}

const TTradeLogData* TTradeLogTbl::CurrentTrade() const
{
    return TradeOfRow(Grid()->Row());
}

bool TTradeLogTbl::LessRow(int32_t keyA, int32_t keyB)
{
    // Keys may be older than the list, so they are checked before At is called on them.
    if (TradeLogList == nullptr || keyA < 0 || keyB < 0 || keyA >= TradeLogList->Count() ||
        keyB >= TradeLogList->Count())
        return false;
    return TradeLogLess(*TradeLogList->At(keyA), *TradeLogList->At(keyB), ColumnIdAt(SortColumn()), View());
}

std::string TTradeLogTbl::RowCellText(int32_t row, int32_t id) const
{
    const TTradeLogData* trade = TradeOfRow(row);
    return trade != nullptr ? TradeLogCellText(*trade, id, View()) : std::string();
}

void TTradeLogTbl::CellStyle(int32_t, int32_t row, TCellColors& colors)
{
    colors.text = row == 0 ? Colour(kFixedFont) : Colour(kFore);
    colors.background = Colour(kBack);
    colors.fontStyle = 0;
}

void TTradeLogTbl::ClickCell(int32_t row)
{
    if (row < 1)
        return;
    Grid()->SetRow(row);
    // With AE access the row is still selected, but its colour does not follow the trade's side.
    if (AccessedAsAE)
        return;
    const TTradeLogData* trade = TradeOfRow(row);
    // Without a trade the zero side matches neither 'B' nor 'S', which gives the normal selection
    // colour.
    ColourSelectionBySide(trade != nullptr ? trade->Order.BuySell : '\0');
}

// Collects the keys in display order, so an export follows the current sort and filter.
std::vector<int32_t> TTradeLogTbl::ShownIndexes()
{
    std::vector<int32_t> indexes;
    for (int32_t row = 1; row <= DataRowCount(); ++row)
        indexes.push_back(KeyOfRow(row));
    return indexes;
}

std::string TTradeLogTbl::SelectionText() const
{
    std::vector<int32_t> indexes;
    for (int row : Grid()->SelectedRows())
        if (row >= 1)
            indexes.push_back(KeyOfRow(row));
    return TradeLogCopyText(indexes, ShownColumnIds(), View());
}

void TTradeLogTbl::WriteHtml(std::vector<std::string>& lines)
{
    // The rows are laid out first so that trades which arrived since the last poll are exported
    // too; ShownIndexes reads the result.
    RefreshRows();
    AppendTradeLogHtml(lines, ShownIndexes(), ShownColumnIds(), TradeLogSimpleStyle(), View());
}

void TTradeLogTbl::ChangeTradeInfo()
{
    if (const TTradeLogData* trade = CurrentTrade())
        qm::wm::ShowChangeTradeInfo(*trade);
}

void TTradeLogTbl::ReallocateTrade()
{
    const TTradeLogData* trade = CurrentTrade();
    if (trade == nullptr)
        return;
    // The buffer starts zeroed, so the copy stays terminated even when the account number fills a
    // field of 16 bytes.
    char account[17] = {};
    std::memcpy(account, ClientAcc.AccNo, sizeof ClientAcc.AccNo);
    qm::wm::ShowReallocTrade(account, trade->Order, trade->TradeNo, amsColumns_ ? 1 : 0);
}

void TTradeLogTbl::ChangeManualTrade()
{
    if (const TTradeLogData* trade = CurrentTrade())
        qm::wm::ChangeManualTrade(trade->Order, trade->TradeNo);
}

void TTradeLogTbl::DeleteManualTrade()
{
    if (const TTradeLogData* trade = CurrentTrade())
        qm::wm::DeleteManualTrade(trade->Order, trade->TradeNo);
}

// What opens depends on the user's rights. With AeTrade, the status column calls the confirmation
// hook, if one is set, and other columns open the order's history. Without it, the confirmation
// report opens for users who hold that right, and for the rest the double click just selects the
// row.
void TTradeLogTbl::DoubleClickCell(int32_t col, int32_t row)
{
    ClickCell(row);
    const TTradeLogData* trade = TradeOfRow(row);
    if (trade == nullptr)
        return;
    if (HasRight(Right::AeTrade)) {
        if (ColumnIdAt(col) != tlStatus)
            qm::wm::ShowOrderHistoryOnly(trade->Order.OrderNo);
        else if (AETradeConfHook())
            AETradeConfHook()(*trade, true);
    } else if (HasRight(Right::TradeConfirmationReport)) {
        char account[17] = {};
        std::memcpy(account, ClientAcc.AccNo, sizeof ClientAcc.AccNo);
        OpenTradeConfirmReport(LoginSession.userId, account, trade->TradeNo, trade->Order.OrderNo);
    }
}

void TTradeLogTbl::ShowOrderReport()
{
    if (OrderListState.accountAccessFlag != 0)
        return;
    if (const TTradeLogData* trade = CurrentTrade())
        OpenSingleOrderLog(LoginSession.userId, ClientAcc.AccNo, trade->Order.OrderNo);
}

void TTradeLogTbl::ShowOrderHistory()
{
    if (const TTradeLogData* trade = CurrentTrade())
        qm::wm::ShowOrderHistory(trade->Order.OrderNo, false);
}

void TTradeLogTbl::ShowTradePriceReport()
{
    const TTradeLogData* trade = CurrentTrade();
    if (trade == nullptr)
        return;
    // The product is taken as the Id column shows it, and side 0 asks for neither buy nor sell in
    // particular.
    const std::string product = TradeLogCellText(*trade, tlId, View());
    qm::wm::ShowTradePrice(product.c_str(), 0);
}

// --- The Clear Trade tab ------------------------------------------------------------

TTradeLogTab::TTradeLogTab(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Tbl = new qm::gui::Grid(this);
    auto* status = new QStatusBar(this);
    layout->addWidget(Tbl, 1);
    layout->addWidget(status);
    // The table is given the grid and status bar, which belong to this widget. It is made before
    // the menus and before SetupGrid, which work on it.
    table_ = std::make_unique<TTradeLogTbl>(Tbl, status);
    popTrade = new QMenu(this);
    popEditColumn_ = new QMenu(this);
    // Adds one menu entry that calls a table method and notes its text id. When shown names a flag
    // of TAccBoxControls, SetMenuTexts uses that flag to show or hide the entry; with null the
    // entry stays visible.
    const auto add = [this](TextId textId, bool TAccBoxControls::*shown, void (TTradeLogTbl::*action)()) {
        QAction* item = popTrade->addAction(QString(), this, [this, action] { (table_.get()->*action)(); });
        menuTexts_.emplace_back(item, textId);
        if (shown)
            shownBy_.emplace_back(item, shown);
    };
    add(txt::ChangeSecuritiesTradeInfo, &TAccBoxControls::stockChangeTrade, &TTradeLogTbl::ChangeTradeInfo);
    add(txt::ReallocateRejectMTrade, &TAccBoxControls::rejectTrade, &TTradeLogTbl::ReallocateTrade);
    add(txt::ChangeManualTrade, &TAccBoxControls::manualTradeEntries, &TTradeLogTbl::ChangeManualTrade);
    add(txt::DeleteManualTrade, &TAccBoxControls::manualTradeEntries, &TTradeLogTbl::DeleteManualTrade);
    add(txt::OrderLog, &TAccBoxControls::orderLogEntries, &TTradeLogTbl::ShowOrderReport);
    add(txt::OrderReport, nullptr, &TTradeLogTbl::ShowOrderHistory);
    add(txt::TradePriceReport, nullptr, &TTradeLogTbl::ShowTradePriceReport);
    add(txt::CopyAllTrade, nullptr, &TTradeLogTbl::CopyAll);
    mnuFilterDeleted_ = popTrade->addAction(QString(), this, [this](bool on) { SetFilterDeleted(on); });
    menuTexts_.emplace_back(mnuFilterDeleted_, txt::FilterDeleted);
    mnuFilterDeleted_->setCheckable(true);
    // This entry depends on the Administrator right as it stands when the tab is built, and is not
    // among those SetMenuTexts shows or hides.
    mnuFilterDeleted_->setVisible(HasRight(Right::Administrator));
    QAction* edit = popEditColumn_->addAction(QString(), this, [this] { table_->EditColumns(); });
    menuTexts_.emplace_back(edit, txt::EditColumns);
    // Texts and visibility are set each time a menu opens, so a changed language or right shows
    // without rebuilding the menus.
    connect(popTrade, &QMenu::aboutToShow, this, [this] { SetMenuTexts(); });
    connect(popEditColumn_, &QMenu::aboutToShow, this, [this] { SetMenuTexts(); });
    table_->SetupGrid();
    table_->ApplyColors();
    table_->SetPopupMenus(popTrade, popEditColumn_);
    // Comes last because it lays out the rows, which needs the handlers and colours set above.
    table_->SetFilterDeleted(FilterDeleted);
}

TTradeLogTab::~TTradeLogTab() = default;

void TTradeLogTab::SetMenuTexts()
{
    for (const auto& [item, text] : menuTexts_)
        item->setText(qm::gui::LangText(text));
    const TAccBoxControls controls = AccBoxControls(false);
    for (const auto& [item, shown] : shownBy_)
        item->setVisible(controls.*shown);
    // The tick follows the global setting, which may have changed elsewhere. setChecked does not
    // emit triggered, so the filter handler does not run from here.
    mnuFilterDeleted_->setChecked(FilterDeleted);
}

namespace {

// The widget is always the tab this consumer made.
class TTradeLogTabs final : public TAccBoxTradeTab {
  public:
    // The parent owns the new tab through Qt and deletes it.
    QWidget* Create(QWidget* parent) override { return new TTradeLogTab(parent); }
    void Refresh(QWidget* widget, bool whole) override
    {
        TTradeLogTbl& table = TableOf(widget);
        // One of three steps runs. A changed filter already rebuilds the rows, a whole refresh
        // renews captions and columns as well, and otherwise a repaint is enough if trades have
        // changed.
        if (table.FilterDeleted() != FilterDeleted)
            table.SetFilterDeleted(FilterDeleted);
        else if (whole)
            table.Refresh();
        else
            table.UpdateChanged();
    }
    void Poll(QWidget* widget) override { TableOf(widget).Poll(); }
    void AppendHtml(QWidget* widget, std::vector<std::string>& lines) override
    {
        TableOf(widget).WriteHtml(lines);
    }
    TBaseTbl* Table(QWidget* widget) override { return &TableOf(widget); }

  private:
    // The cast is not checked at run time, so passing a widget that Create did not make would be
    // undefined behaviour.
    static TTradeLogTbl& TableOf(QWidget* widget) { return static_cast<TTradeLogTab*>(widget)->Table(); }
};

} // namespace

void InstallTradeLogTab(qm::Installation& program)
{
    // From here on the account box reaches the tab through AccBoxTradeTab; no widget exists until
    // it calls Create.
    program.Install<TTradeLogTabs>(AccBoxTradeTab);
}
