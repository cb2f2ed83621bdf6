// Exceptions never cross into Qt's event loop: every handler the layer calls
// (timers, menu items, buttons, grid events) runs inside RunGuarded, which
// shows an escaped exception the way the class library's default display
// did: a message box with the exception's text.
#pragma once

#include <QString>

#include <exception>
#include <utility>

#include "base/seam/Seam.h"

namespace qm::gui {

namespace detail {
// Shows an escaped exception's text; null for an exception of no known type.
void ShowEscapedException(const char* what);
} // namespace detail

// A template, so that a grid asking for thousands of cells per paint pays no
// heap allocation per call for wrapping its handler.
template <class Handler> void RunGuarded(Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
        detail::ShowEscapedException(e.what());
    } catch (...) {
        detail::ShowEscapedException(nullptr);
    }
}

// The display of escaped exceptions; the default is the message box. One
// installed in its place (a test that records them) answers until its
// token goes.
class TExceptionDisplay {
  public:
    virtual ~TExceptionDisplay() = default;
    virtual void ShowException(const QString& message);
};
inline Seam<TExceptionDisplay> ExceptionDisplay{"ExceptionDisplay", SeamNeed::Optional};

} // namespace qm::gui
