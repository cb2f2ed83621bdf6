/*
 * Shows a trade list on a grid that is given no texts to store: the cell callback reads rows_ when
 * a cell is drawn, so a repaint is enough to show a change. The commands change rows_ first, then
 * ShowRows fits columns, row count and painting to it, and look_ adjusts the widths. The owner has
 * to keep calling Poll, which takes in new trades and drives the postponed auto-size.
 */
#include "dealer/ui/Aetradetbl.h"

#include <vector>

#include "accounts/ui/Aetradeconf.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "dealer/Aeorderrows.h"
#include "platform/gui/Grid.h"
#include "services/Shareddlgs.h"

TAETradeTbl::TAETradeTbl(qm::gui::Grid* grid) : TAETradeTbl(grid, false) {}

TAETradeTbl::TAETradeTbl(qm::gui::Grid* grid, bool compact) : grid_(grid), look_(grid), rows_(compact) {}

TAETradeTbl::~TAETradeTbl() = default;

void TAETradeTbl::ApplyColors()
{
    look_.ApplyColors(DesktopColors.tradeGrid);
    ShowRows(true);
}

void TAETradeTbl::UpdateLanguage()
{
    grid_->RepaintRow(0);
    look_.AutoSizeNow();
}

void TAETradeTbl::SetupGrid()
{
    look_.Setup();
    grid_->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return QString::fromUtf8(rows_.Cell(col, row).c_str());
    };
    grid_->OnDblClickCell = [this](int, int row) {
        if (row >= 1)
            OpenConfirmation(row);
    };
    ShowRows(true);
    look_.AutoSizeNow();
}

void TAETradeTbl::ShowRows(bool all)
{
    const int32_t cols = rows_.ColumnCount();
    if (grid_->ColCount() != cols)
        grid_->SetColCount(cols);
    for (int32_t col = 0; col < cols; ++col) {
        if (rows_.IsHiddenColumn(col))
            grid_->HideColumn(col);
        else if (grid_->IsHiddenColumn(col))
            grid_->UnHideColumn(col);
    }
    look_.ShowRowCount(rows_.DataRowCount(), rows_.HasRows());
    // The full repaint covers the changed rows too, so their list is taken and dropped; left in
    // place, the next partial pass would paint them again.
    if (all) {
        (void)rows_.TakeChangedRows();
        grid_->RepaintAll();
        // Row 0 holds the headings, so the data row count is also the last row's number: with 12
        // trades the focus goes to row 12, the end of the list.
        if (rows_.HasRows() && !WindowOptions.FocusRowOff)
            grid_->SetRow(rows_.DataRowCount());
        return;
    }
    const std::vector<int32_t> changed = rows_.TakeChangedRows();
    for (int32_t row : changed)
        grid_->RepaintRow(row);
    // An updated trade can read wider than before (a mark: "Reported").
    if (!changed.empty())
        look_.StartAutoSize();
}

void TAETradeTbl::AutoSize()
{
    if (rows_.DataRowCount() <= 1)
        look_.AutoSizeNow();
    else
        look_.StartAutoSize();
}

void TAETradeTbl::Refresh()
{
    rows_.Refresh();
    ShowRows(true);
    AutoSize();
}

void TAETradeTbl::UpdateChanged()
{
    ShowRows(rows_.UpdateChanged());
}

void TAETradeTbl::Poll()
{
    if (rows_.Poll()) {
        ShowRows(true);
        AutoSize();
    } else {
        ShowRows(false);
    }
    look_.Poll();
}

void TAETradeTbl::RefreshProduct(const std::string& code)
{
    rows_.RefreshProduct(code);
    ShowRows(false);
    AutoSize();
}

void TAETradeTbl::SetHideConfirmed(bool on)
{
    rows_.SetHideConfirmed(on);
    ShowRows(true);
    AutoSize();
}

void TAETradeTbl::GroupOn()
{
    rows_.GroupOn();
    ShowRows(true);
    AutoSize();
}

void TAETradeTbl::GroupOff()
{
    rows_.GroupOff();
    ShowRows(true);
    AutoSize();
}

void TAETradeTbl::SwitchToRowAccount()
{
    const std::string account = rows_.AccountOfRow(grid_->Row());
    if (!account.empty())
        (void)qm::wm::SwitchAccount(account.c_str(), 0);
}

void TAETradeTbl::OpenConfirmation(int32_t row)
{
    // The account changes before the right is checked, so a user without the right still gets the
    // row's account.
    if (AutoChangeAcc) {
        const std::string account = rows_.AccountOfRow(row);
        if (!account.empty())
            (void)qm::wm::SwitchAccount(account.c_str(), 0);
    }
    TTradeLogData trade{};
    if (!HasRight(Right::AeTrade) || !rows_.ConfirmationTrade(row, trade) || !AETradeConfHook())
        return;
    // The flag stands while the hook runs. A flat list then ends through ConfirmationClosed, a
    // grouped one just drops the flag.
    rows_.confirmationOpen = true;
    AETradeConfHook()(trade, false);
    if (rows_.Grouped())
        rows_.confirmationOpen = false;
    else
        rows_.ConfirmationClosed();
}
