// Exceptions never cross into Qt's event loop: every handler the layer calls
// (timers, menu items, buttons, grid events) runs inside RunGuarded, which
// shows an escaped exception the way the class library's default display
// did: a message box with the exception's text.
#pragma once

#include <QString>

#include <functional>

namespace qm::gui {

void RunGuarded(const std::function<void()>& handler);

// Replaces the display of escaped exceptions (the main window logs them too);
// an empty function restores the message box.
void SetExceptionHandler(std::function<void(const QString& message)> handler);

} // namespace qm::gui
