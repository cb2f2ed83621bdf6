// The items of the account windows in the main menu, each in its group of the menu's
// frame (shell/Mainmenu.h).
#pragma once

#include "base/seam/Installation.h"

void AddAccountsMenuItems(qm::Installation& program);
