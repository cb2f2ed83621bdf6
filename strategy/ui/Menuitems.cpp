/*
 * Adds two groups of entries to the main menu, one for the stored orders window and one for the
 * strategy windows.
 */
#include "strategy/ui/Menuitems.h"

#include "core/Textids.h"
#include "shell/ui/Mainmenuitems.h"

namespace {

using I = TMenuItem;

// The rule holds only when the user has the stored-order right and MenuNotSingleEntry() is true as
// well.
constexpr TMenuItem kStoredOrdersItems[] = {
    {"mnuStoredOrder", "mnuOrder", txt::NoText, "Stored Order", I::Item, false, "TStoreOrderForm",
     QM_MENU_RULE(HasRight(Right::StoredOrder) && MenuNotSingleEntry())},
};

// The submenu's own row comes first; the three entries after it name it as their parent and carry
// no rule.
constexpr TMenuItem kStrategyItems[] = {
    {"mnuStrategyBox", "mnuTest", txt::StrategyProgram, "Strategy Program", I::Submenu, false, nullptr,
     QM_MENU_RULE(true)},
    {"mnuStrategyProgram", "mnuStrategyBox", txt::StrategyManager, "Strategy Manager", I::Item, false,
     "TfrmStrategyManager"},
    {"mnuShowScripter", "mnuStrategyBox", txt::StrategyEditor, "Strategy Editor", I::Item, false,
     "TfrmScripter"},
    {"mnuStrategyMessage", "mnuStrategyBox", txt::StrategyMessage, "Strategy Message", I::Item, false,
     "TfrmMsgBox"},
};
} // namespace

void AddStrategyMenuItems(qm::Installation& program)
{
    AddMainMenuItems(program, "grpStoredOrders", kStoredOrdersItems);
    AddMainMenuItems(program, "grpStrategy", kStrategyItems);
}
