// The balance table's cell actions, as the Account Info window and the
// single window wire them: a double click on a cell, or Enter without a
// modifier on the current cell, opens the cash dialog or the open trade
// report of the row's currency.
#pragma once

class TBalTbl;
namespace qm::gui {
class Grid;
}

void WireBalanceActions(qm::gui::Grid* grid, const TBalTbl& table);
