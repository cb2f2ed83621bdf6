/*
 * Declares the Market menu's entries for the option windows and adds them to the main menu as one
 * group. The RT entry needs the test menu switched on besides its right.
 */
#include "options/ui/Menuitems.h"

#include "core/Textids.h"
#include "shell/ui/Mainmenuitems.h"

namespace {

using I = TMenuItem;

constexpr TMenuItem kOptionWindowsItems[] = {
    {"mnuOptPrice", "mnuMarket", txt::DezivaDevevoMenu, "&Deziva Devevo", I::Item, false, "TfrmOptPrice",
     QM_MENU_RULE(HasRight(Right::OptionTrading))},
    {"mnuRT", "mnuMarket", txt::NoText, "RT", I::Item, true, "TfrmRT",
     QM_MENU_RULE(HasRight(Right::RealTimeWindow) && s.testMenu)},
};
} // namespace

void AddOptionsMenuItems(qm::Installation& program)
{
    AddMainMenuItems(program, "grpOptionWindows", kOptionWindowsItems);
}
