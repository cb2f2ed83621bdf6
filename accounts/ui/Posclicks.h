// The clicks of the position grids: by the "ClickMethod" option a single or
// a double click on a data cell runs the cell's action (Enter always does),
// and a picked position's product goes to the order tickets and the linked
// windows.
#pragma once

#include <functional>

class TNetPosTbl;
class TPosTbl;
struct TPosHandOver;
namespace qm::gui {
class Grid;
}

void HandOverPosition(const TPosHandOver& pick);
void RunPosCellAction(const TPosTbl& table, int col);
void PickNetPosProduct(const TNetPosTbl& table);

// Wires the grid's click to `select` (every cell clicked, before any
// action) and click, double click or Enter to `act` (the data cell acted on;
// Enter acts on the grid's current cell). A title-row click only selects.
void WireCellClicks(qm::gui::Grid* grid, std::function<void(int col, int row)> select,
                    std::function<void(int col, int row)> act);
