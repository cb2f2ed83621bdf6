// The items of the order windows in the main menu, each in its group of the menu's
// frame (shell/Mainmenu.h).
#pragma once

#include "base/seam/Installation.h"

void AddOrdersMenuItems(qm::Installation& program);
