// The items of the dealer windows in the main menu, each in its group of the menu's
// frame (shell/Mainmenu.h).
#pragma once

#include "base/seam/Installation.h"

void AddDealerMenuItems(qm::Installation& program);
