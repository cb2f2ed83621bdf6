// The items of the Trader API and order relay windows in the main menu, each in its group of the menu's
// frame (shell/Mainmenu.h).
#pragma once

#include "base/seam/Installation.h"

void AddApiMenuItems(qm::Installation& program);
