// Mouse movement over the order windows that come forward under the mouse
// (Click To Trade, Quick Order Entry, Old Style Enter Order): a window that
// is not the active one comes to the front while the "CursorActivateOrderBox"
// option is on, except for users with the multi-account right, who pick
// windows themselves; any movement over the watched areas counts as user
// activity for the idle timer.
#pragma once

#include <initializer_list>

class QWidget;
namespace qm::gui {
class Form;
}

// Watches `areas` (the window itself among them, usually) for the life of the window.
void WatchOrderWindowHover(qm::gui::Form& window, std::initializer_list<QWidget*> areas);
