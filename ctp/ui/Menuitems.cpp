/*
 * Adds the spread-order and CTP entries to the main menu from two constant tables, each under its
 * own group name. A row gives an item's name, parent and texts, and some rows add a window class
 * or a rule for when the item shows.
 */
#include "ctp/ui/Menuitems.h"

#include "core/Textids.h"
#include "shell/ui/Mainmenuitems.h"

namespace {

using I = TMenuItem;

constexpr TMenuItem kSpreadOrdersItems[] = {
    {"mnuCtpArbOrderEntry2", "mnuOrder", txt::SpreaderOrder, "Spreader Order", I::Item, false,
     "TfrmCtpArbOrderEntry2", QM_MENU_RULE(!HasRight(Right::NoSpreaderOrder) && MenuNotSingleEntry())},
};

// mnuCTP is both a row here and the parent of the rows after it. mnuCTPLogin names no window class
// because InstallCtpUi connects a handler that answers it.
constexpr TMenuItem kCtpItems[] = {
    {"mnuAutoSpreader", "mnuTools", txt::AutoSpreader, "Auto Spreader", I::Item, false,
     "TfrmCtpArbOrderEntry", MenuNever},
    {"mnuCTP", "mnuTools", txt::Ctp, "CTP", I::Submenu, false, nullptr,
     QM_MENU_RULE(!HasRight(Right::NoCtpLoginBox))},
    {"mnuCTPLogin", "mnuCTP", txt::CtpLogin, "CTP Login"},
    {"mnuCTPAccInfo", "mnuCTP", txt::CtpAccountInfo, "CTP Account Info", I::Item, false, "TfrmCTPMain"},
    {"mnuCTPPrice", "mnuCTP", txt::CtpMarketPrice, "CTP Market Price", I::Item, false, "TfrmCtpPrice"},
    {"mnuLogoutCTP", "mnuCTP", txt::CtpLogout, "CTP Logout"},
    {"mnuCtpArbOrderBox", "mnuCTP", txt::SpreaderInfo, "Spreader Info", I::Item, false, "TfrmCtpArbOrderBox",
     MenuNever},
    {"mnuCtpArbProdEntry", "mnuCTP", txt::SpreaderProduct, "Spreader Product", I::Item, false,
     "TfrmCtpArbProductEntry", MenuNever},
};
} // namespace

void AddCtpMenuItems(qm::Installation& program)
{
    AddMainMenuItems(program, "grpSpreadOrders", kSpreadOrdersItems);
    AddMainMenuItems(program, "grpCtp", kCtpItems);
}
