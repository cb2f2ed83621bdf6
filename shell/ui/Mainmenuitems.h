// How a folder's install function puts its items in the main window's
// menus: in a group of the shell's frame (shell/Mainmenu.cpp), after the items
// added there before. They go when the installation does. Without a main
// window there is no menu to add to.
#pragma once

#include <span>

#include "base/seam/Installation.h"
#include "shell/Mainmenu.h"

void AddMainMenuItems(qm::Installation& program, const char* group, std::span<const TMenuItem> items);
