/*
 * Turns clicks and Enter on a position grid into actions, and hands a picked position to the order
 * entries and linked windows. WireCellClicks decides when an action runs, and the pick functions
 * hand over nothing if the table yields no position.
 */
#include "accounts/ui/Posclicks.h"

#include "accounts/Poscell.h"
#include "core/Options.h"
#include "platform/gui/Grid.h"
#include "shell/ui/Fanout.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int kSingleClick = 1;
constexpr int kDoubleClick = 2;

} // namespace

void HandOverPosition(const TPosHandOver& pick)
{
    // Zero-filled and longer than the code, so the copy ends in a zero even when the code fills
    // its array.
    char product[17] = {};
    std::copy(std::begin(pick.code), std::end(pick.code), product);
    FillOrderEntries(product, 0, pick.quantity, pick.side, pick.keepQuantity);
    ShowProductInLinkedWindows(product);
}

void RunPosCellAction(const TPosTbl& table, int col)
{
    TPosHandOver pick;
    if (PosCellAction(table, col, pick))
        HandOverPosition(pick);
}

void PickNetPosProduct(const TNetPosTbl& table)
{
    TPosHandOver pick;
    if (NetPosPickHandOver(table, pick))
        HandOverPosition(pick);
}

void WireCellClicks(qm::gui::Grid* grid, std::function<void(int col, int row)> select,
                    std::function<void(int col, int row)> act)
{
    // Both click handlers read ClickMethod at click time, so a changed option needs no rewiring.
    grid->OnClickCell = [select, act](int col, int row) {
        select(col, row);
        if (row > 0 && WindowOptions.ClickMethod == kSingleClick)
            act(col, row);
    };
    grid->OnDblClickCell = [act](int col, int row) {
        if (row > 0 && WindowOptions.ClickMethod == kDoubleClick)
            act(col, row);
    };
    grid->OnKeyPress = [grid, act](char16_t& ch) {
        if (ch == u'\r' && grid->Row() > 0)
            act(grid->Col(), grid->Row());
    };
}
