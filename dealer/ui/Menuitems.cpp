/*
 * Holds the dealer items of the main menu in constant tables and adds each table to its own named
 * group. A row ties an item and its parent menu to a text and a window class name, with an
 * optional rule on the user's rights.
 */
#include "dealer/ui/Menuitems.h"

#include "core/Textids.h"
#include "shell/ui/Mainmenuitems.h"

namespace {

using I = TMenuItem;

constexpr TMenuItem kBulkOrdersItems[] = {
    {"mnuBulkOrderEntry", "mnuOrder", txt::BulkEnterOrder, "Bulk Enter Order", I::Item, false,
     "TfrmBulkOrderBox",
     QM_MENU_RULE(HasRight(Right::BulkOrder) && MenuAdministrator() && MenuNotSingleEntry())},
};

// The one item here without a rule of its own; the others all require a right and
// MenuAdministrator.
constexpr TMenuItem kMarginCheckItems[] = {
    {"mnuMarginCheck", "mnuAdmin", txt::MarginCheckMenu, "&Margin Check", I::Item, false, "TfrmAccMgn"},
};

constexpr TMenuItem kTradeConfirmationItems[] = {
    {"mnuTradeConfirm", "mnuAdmin", txt::TradeConfirmationMenu, "Trade Confirmation", I::Item, false,
     "TfrmAETrade", QM_MENU_RULE(HasRight(Right::AeTrade) && MenuAdministrator())},
    {"mnuAETradeReport", "mnuAdmin", txt::TradeConfirmationWebMenu, "Trade Confirmation(Web)", I::Item, false,
     "TfrmAETradeReport", QM_MENU_RULE(HasRight(Right::DoneTradeReport) && MenuAdministrator())},
};

// Order Approval accepts either of two rights: a user with only ApprovalRequeue passes that part,
// but MenuAdministrator must hold as well.
constexpr TMenuItem kDealingItems[] = {
    {"mnuManualDeal", "mnuAdmin", txt::ManualDealingMenu, "Ma&nual Dealing", I::Item, false, "TfrmOrderDeal",
     QM_MENU_RULE(HasRight(Right::ManualDealing) && MenuAdministrator())},
    {"mnuOrderApproval", "mnuAdmin", txt::OrderApprovalMenu, "Order A&pproval", I::Item, false,
     "TfrmOrderApprove",
     QM_MENU_RULE((HasRight(Right::OrderApproval) || HasRight(Right::ApprovalRequeue)) &&
                  MenuAdministrator())},
};
} // namespace

void AddDealerMenuItems(qm::Installation& program)
{
    AddMainMenuItems(program, "grpBulkOrders", kBulkOrdersItems);
    AddMainMenuItems(program, "grpMarginCheck", kMarginCheckItems);
    AddMainMenuItems(program, "grpTradeConfirmation", kTradeConfirmationItems);
    AddMainMenuItems(program, "grpDealing", kDealingItems);
}
