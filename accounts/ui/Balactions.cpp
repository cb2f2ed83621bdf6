/*
 * Opens the dialog or report that belongs to a balance cell. Mouse and keyboard both end in
 * RunBalanceAction(), which asks the table for the cell's action and currency and then switches on
 * the action.
 */
#include "accounts/ui/Balactions.h"

#include "accounts/Baltbl.h"
#include "links/Clientacc.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Grid.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"

#include <cstring>
#include <string>

namespace {

constexpr uint16_t kEnterKey = 0x0D;

void RunBalanceAction(const TBalTbl& table, int col, int row)
{
    std::string currency;
    switch (table.CellAction(col, row, currency)) {
    case TBalAction::CashInOut:
        (void)qm::wm::ShowCashBox(currency.c_str());
        break;
    case TBalAction::Unpresented:
        (void)qm::wm::ShowUnpresentedCash(currency.c_str());
        break;
    case TBalAction::Withdrawal:
        (void)qm::wm::ShowCashWithdrawal(currency.c_str());
        break;
    case TBalAction::OpenTradeReport: {
        // One byte longer than the account field and zeroed, so the copy is terminated even when
        // the number fills the field.
        char account[sizeof ClientAcc.AccNo + 1] = {};
        std::memcpy(account, ClientAcc.AccNo, sizeof ClientAcc.AccNo);
        OpenOpenTradeReport(account, "", currency.c_str());
        break;
    }
    case TBalAction::None:
        break;
    }
}

} // namespace

void WireBalanceActions(qm::gui::Grid* grid, const TBalTbl& table)
{
    // Both callbacks hold the table by reference, so it must outlive them.
    grid->OnDblClickCell = [&table](int col, int row) { RunBalanceAction(table, col, row); };
    grid->OnKeyDown = [grid, &table](qm::gui::KeyCode& key) {
        if (key.code == kEnterKey && key.shift == 0)
            RunBalanceAction(table, grid->Col(), grid->Row());
    };
}
