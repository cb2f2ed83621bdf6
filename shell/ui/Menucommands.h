// Main-menu commands that open no window class of their own, given by the
// folders that own them from their install functions. Until a folder gives
// its command, the item stays disabled, saying it is not available yet.
#pragma once

#include <functional>
#include <string_view>

#include "base/seam/Installation.h"

namespace qm::wm {

// Makes the main window's menu item `name` run `command` and enables it,
// until the installation goes. Nothing without a main window.
void RegisterMenuCommand(qm::Installation& program, std::string_view name, std::function<void()> command);

} // namespace qm::wm
