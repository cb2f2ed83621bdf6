/*
 * Declares the menu entries of the Trader API and the order relay as two constant tables and adds
 * them to the main menu under separate groups.
 */
#include "api/ui/Menuitems.h"

#include "core/Textids.h"
#include "shell/ui/Mainmenuitems.h"

namespace {

using I = TMenuItem;

// Start and Stop name no window class: the handler connected in InstallApiUi acts on their item
// names, so a rename must be made in both places.
constexpr TMenuItem kTraderApiItems[] = {
    {"mnuTraderAPI", "mnuTools", txt::NoText, "Trader API", I::Submenu, true, nullptr, MenuNever},
    {"mnuTraderAPIStart", "mnuTraderAPI", txt::NoText, "Start"},
    {"mnuTraderAPIStop", "mnuTraderAPI", txt::NoText, "Stop"},
    {"mnuTraderAPIMenu", "mnuTools", txt::TraderApi, "Trader API", I::Item, true, "TfrmTraderAPIMain",
     QM_MENU_RULE(HasRight(Right::TraderApiOrders) || HasRight(Right::TraderApiPrices))},
};

// The submenu's rule asks whether either child is shown, and each child depends on its own right.
constexpr TMenuItem kMasterApiItems[] = {
    {"mnuMasterAPI", "mnuPreference", txt::MasterApiMenu, "Master API", I::Submenu, true, nullptr,
     QM_MENU_RULE(MenuItemShown(v, "mnuMasterAPIServer") || MenuItemShown(v, "mnuMasterAPIClient"))},
    {"mnuMasterAPIServer", "mnuMasterAPI", txt::ServerControlMenu, "Server Control", I::Item, false,
     "TfrmReqApiSvrCtrl", QM_MENU_RULE(HasRight(Right::MasterApiServer))},
    {"mnuMasterAPIClient", "mnuMasterAPI", txt::ClientControlMenu, "Client Control", I::Item, false,
     "TfrmReqApiCliCtrl", QM_MENU_RULE(HasRight(Right::MasterApiClient))},
};
} // namespace

void AddApiMenuItems(qm::Installation& program)
{
    AddMainMenuItems(program, "grpTraderApi", kTraderApiItems);
    AddMainMenuItems(program, "grpMasterApi", kMasterApiItems);
}
