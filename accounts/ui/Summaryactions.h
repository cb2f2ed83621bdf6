// The account summary's row actions, as the Account Info window and the
// single window wire them: a double click on a row, or Enter without Shift
// or another modifier on the current row, opens the row's administration dialog (Account
// Control, Cash In/Out, a limit change) or hands the account's AE to the
// Margin Check windows.
#pragma once

class TSummaryTbl;
namespace qm::gui {
class Grid;
}

void RunSummaryAction(const TSummaryTbl& table, int row);
void WireSummaryActions(qm::gui::Grid* grid, const TSummaryTbl& table);
