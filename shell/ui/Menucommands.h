// Commands of main-menu items that open no window class. The folder that
// owns an item's command answers for it from its install function, through
// the installation (program.Connect(MenuCommands(), ...)), so that the menu
// table needs no edit per command. An item that nobody answers for is
// disabled, saying so; its state is asked again each time its menu opens.
#pragma once

#include <string>

#include "core/Signal.h"

class QAction;
class QMenu;

namespace qm::wm {

// One question to the listeners: whether they answer for `item` and, with
// `run`, to carry the command out.
struct TMenuCommandCall {
    const std::string& item;
    bool run = false;
    bool answered = false;
};
qm::Signal<void(TMenuCommandCall& call)>& MenuCommands();

bool HasMenuCommand(const std::string& item);
void RunMenuCommand(const std::string& item);
// Makes `action` in `menu` run the item's command, enabled while someone answers for it.
void BindMenuCommand(QAction* action, QMenu* menu, const std::string& item);

} // namespace qm::wm
