// The items of the price windows in the main menu, each in its group of the menu's
// frame (shell/Mainmenu.h).
#pragma once

#include "base/seam/Installation.h"

void AddPricesMenuItems(qm::Installation& program);
