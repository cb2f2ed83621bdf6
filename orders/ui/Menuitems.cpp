/*
 * Lists the order windows' main menu items in four constant tables, one for each menu group, and
 * registers them in one call. Each row ties a menu entry to the class name of its window, and most
 * rows add a rule on the user's rights.
 */
#include "orders/ui/Menuitems.h"

#include "core/Textids.h"
#include "shell/ui/Mainmenuitems.h"

namespace {

using I = TMenuItem;

// The second rule fails only for a user with BookingOnly who has neither TradeBooking nor
// ManualTrade; either of those two brings it back.
constexpr TMenuItem kOrderEntriesItems[] = {
    {"mnuOldEnterOrder", "mnuOrder", txt::OldStyleEnterOrderMenu, "&Old Style Enter Order", I::Item, false,
     "TfrmOrderEntry2", QM_MENU_RULE(HasRight(Right::OldStyleOrderEntry))},
    {"mnuEnterOrder", "mnuOrder", txt::EnterOrderMenu, "&Enter Order", I::Item, false, "TfrmOrderEntry3",
     QM_MENU_RULE(!HasRight(Right::BookingOnly) || HasRight(Right::TradeBooking) ||
                  HasRight(Right::ManualTrade))},
};

// The two rights work in opposite directions: AdvanceOrder has to be held, while holding
// NoEasyOrder rules Easy Order out.
constexpr TMenuItem kOrderTicketsItems[] = {
    {"mnuNewOrderEntry1", "mnuOrder", txt::AdvanceOrder, "Advance Order", I::Item, false, "TfrmNewOrderEntry",
     QM_MENU_RULE(HasRight(Right::AdvanceOrder) && MenuNotSingleEntry())},
    {"mnuEasyOrderEntry", "mnuOrder", txt::EasyOrder, "Easy Order", I::Item, false, "TfrmEasyOrderBox",
     QM_MENU_RULE(!HasRight(Right::NoEasyOrder) && MenuNotSingleEntry())},
};

constexpr TMenuItem kInlandOrdersItems[] = {
    {"mnuInlandEnterOrder", "mnuOrder", txt::EnterOrderInland, "Enter Order(Inland)", I::Item, false,
     "TfrmOrderEntry4", QM_MENU_RULE(HasRight(Right::InlandOrderEntry) && MenuNotSingleEntry())},
    {"mnuEnterOrderTest", "mnuOrder", txt::NoText, "Enter Order(Test)", I::Item, true, "TfrmOrderEntry5"},
};

constexpr TMenuItem kClosePositionMonitorItems[] = {
    {"mnuClosePositionMonitor", "mnuAdmin", txt::ClosePositionMonitorMenu, "Close Position Monitor", I::Item,
     false, "TfrmClosePosMonitor", QM_MENU_RULE(HasRight(Right::ClosePositionMonitor))},
};
} // namespace

void AddOrdersMenuItems(qm::Installation& program)
{
    AddMainMenuItems(program, "grpOrderEntries", kOrderEntriesItems);
    AddMainMenuItems(program, "grpOrderTickets", kOrderTicketsItems);
    AddMainMenuItems(program, "grpInlandOrders", kInlandOrdersItems);
    AddMainMenuItems(program, "grpClosePositionMonitor", kClosePositionMonitorItems);
}
