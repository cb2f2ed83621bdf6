/*
 * Connects the summary grid to the administration dialogs. Both wired handlers end in
 * RunSummaryAction, which asks the table what the row stands for; for a limit row a one-letter
 * kind then picks the dialog. An unknown kind, or a row without an action, does nothing.
 */
#include "accounts/ui/Summaryactions.h"

#include "accounts/Summarytbl.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Grid.h"
#include "services/Shareddlgs.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"

#include <string>

namespace {

constexpr uint16_t kEnterKey = 0x0D;

void ShowLimitChange(char kind)
{
    switch (kind) {
    case 'C':
        qm::wm::ShowCreditLimitChange();
        break;
    case 'G':
        qm::wm::ShowGLimitChange();
        break;
    case 'M':
        qm::wm::ShowMaxMarginChange();
        break;
    case 'L':
        qm::wm::ShowMaxLoanLimitChange();
        break;
    default:
        break;
    }
}

} // namespace

void RunSummaryAction(const TSummaryTbl& table, int row)
{
    switch (table.ActionAt(row)) {
    case TSummaryAction::LimitChange:
        ShowLimitChange(table.LimitChangeAt(row));
        break;
    case TSummaryAction::AccountControl:
        qm::wm::ShowAccControl();
        break;
    case TSummaryAction::CashInOut:
        (void)qm::wm::ShowCashBox("");
        break;
    case TSummaryAction::SelectAE:
        // An account without an AE has none to hand over.
        if (const std::string ae = table.AECode(); !ae.empty())
            qm::wm::Walk(qm::wm::SelectAccMgnAEEvent{ae});
        break;
    case TSummaryAction::None:
        break;
    }
}

void WireSummaryActions(qm::gui::Grid* grid, const TSummaryTbl& table)
{
    // Both handlers keep a reference to the table, not a copy, so the table must live for as long
    // as the grid can call them.
    grid->OnDblClickCell = [&table](int, int row) { RunSummaryAction(table, row); };
    grid->OnKeyDown = [grid, &table](qm::gui::KeyCode& key) {
        if (key.code == kEnterKey && key.shift == 0)
            RunSummaryAction(table, grid->Row());
    };
}
