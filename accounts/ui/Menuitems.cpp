/*
 * Holds the main menu entries of the account windows as constant tables and adds each table to the
 * menu under its own group name. A row joins an item and its parent menu to a caption, the class
 * name of the window and, in most rows, a rule on the user's rights. InstallAccountsUi registers
 * the windows under these classes after it has added the items.
 */
#include "accounts/ui/Menuitems.h"

#include "core/Textids.h"
#include "shell/ui/Mainmenuitems.h"

namespace {

using I = TMenuItem;

constexpr TMenuItem kOrderTradeMessageItems[] = {
    {"mnuOrderTradeMessage", "mnuMarket", txt::OrderTradeMessage, "Order Trade Message", I::Item, false,
     "TfrmOrderTradeLog", QM_MENU_RULE(HasRight(Right::OrderTradeMessage))},
};

// The right alone is not enough for either item: MenuNotSingleEntry must hold as well.
constexpr TMenuItem kQuickOrdersItems[] = {
    {"mnuQuickEnterOrder", "mnuOrder", txt::QuickEnterOrderMenu, "&Quick Enter Order", I::Item, false,
     "TfrmQuickOrderEntry", QM_MENU_RULE(HasRight(Right::QuickOrderEntry) && MenuNotSingleEntry())},
    {"mnuMouseTrade", "mnuOrder", txt::ClickToTrade, "Click To Trade", I::Item, false, "TfrmMouseTrade",
     QM_MENU_RULE(HasRight(Right::ClickToTrade) && MenuNotSingleEntry())},
};

constexpr TMenuItem kTradeStatisticsItems[] = {
    {"mnuTradeStat", "mnuTrade", txt::TradeStatisticsMenu, "Trade &Statistics", I::Item, false, "TfrmPos"},
};

// NoAccountWindow works in reverse: holding that right makes the rule of the account item false.
constexpr TMenuItem kAccountWindowsItems[] = {
    {"mnuAccountInfo", "mnuAccount", txt::AccountInfoMenu, "&Account Info", I::Item, false, "TfrmAccBox",
     QM_MENU_RULE(!HasRight(Right::NoAccountWindow))},
    {"mnuPosBook", "mnuAccount", txt::OptionPositionBookMenu, "&Option Position Book", I::Item, true,
     "TfrmPosBookBox", MenuNever},
};

constexpr TMenuItem kTradeBlotterItems[] = {
    {"mnuTradeBlotter", "mnuAdmin", txt::TradeBlotter, "Trade Blotter", I::Item, false, "TfrmAllTradeBlotter",
     QM_MENU_RULE(HasRight(Right::TradeBlotter))},
};
} // namespace

// The tables have static storage, so they stay valid after this call returns.
void AddAccountsMenuItems(qm::Installation& program)
{
    AddMainMenuItems(program, "grpOrderTradeMessage", kOrderTradeMessageItems);
    AddMainMenuItems(program, "grpQuickOrders", kQuickOrdersItems);
    AddMainMenuItems(program, "grpTradeStatistics", kTradeStatisticsItems);
    AddMainMenuItems(program, "grpAccountWindows", kAccountWindowsItems);
    AddMainMenuItems(program, "grpTradeBlotter", kTradeBlotterItems);
}
