// The shared windows: windows outside the MDI child list (the keep-one
// windows and the shared dialogs), one of each, that the fan-outs reach
// through the reference their owner keeps here. The folder that owns such a
// window adds it from its install function with its place among the others
// (the order the fan-outs reach them in) and what the window manager does
// with it besides: close it with all windows, keep it on top, save it with
// the desktop. It also says which broadcasts reach it and when
// (ReachSharedWindow); a broadcast delivers to the shared windows after its
// walk over the MDI children (DeliverToSharedWindows). Nothing central lists
// them. All of it runs on the GUI thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/Steptable.h"
#include "platform/gui/Form.h"
#include "shell/ui/Entrypoints.h"

namespace qm::wm {

// Saved with the desktop after the MDI children, as "Form_<section>".
struct TKeepOne {
    std::string section;
    // The desktop's flag that the window was saved; empty: the desktop keeps none.
    std::string flagName{};
    // The user's rights allow the window.
    std::function<bool()> allowed{};
    // Opens the window when a desktop that saved it is restored.
    std::function<void()> show{};
    // Saved only while it shows; otherwise whenever it exists.
    bool savedWhenShown = false;
};

enum class TCloseWithAll { No, Always, WhenVisible };

struct TSharedWindowSpec {
    qm::TStepPlace place{};
    // Closed when every window closes (a logout, a new desktop).
    TCloseWithAll closeWithAll = TCloseWithAll::No;
    // A tool window that stays on top of the main window when it does.
    bool staysOnTop = false;
    std::optional<TKeepOne> keepOne{};
};

// Adds a shared window; the same spec again (an install function run twice)
// changes nothing.
void AddSharedWindow(std::string name, TSharedWindowSpec spec);
// The owner sets its reference when it creates the window; throws
// std::logic_error when no folder added the name.
void SetSharedWindow(std::string_view name, gui::Form* window);
// Null while the window does not exist.
gui::Form* SharedWindow(std::string_view name);

// A shared window as the window manager keeps it.
struct TSharedWindowEntry {
    std::string name;
    TSharedWindowSpec spec;
    gui::Form* window; // null while it does not exist
    bool* saved;       // the keep-one window's desktop flag (null without one)
};
// Every shared window, in their order.
std::vector<TSharedWindowEntry> SharedWindows();

// The program's start-up check: the shared windows' order and every name
// a broadcast reaches (throws std::logic_error, naming it).
void CheckSharedWindows();

namespace detail {
const std::vector<std::string>& SharedWindowOrder();
void NoteReachedName(std::string name);

template <class Event> struct SharedRecipients {
    struct Row {
        std::string name;
        std::function<bool(gui::Form&)> when;
    };
    static std::vector<Row>& Rows()
    {
        static std::vector<Row> rows;
        return rows;
    }
};
} // namespace detail

// The broadcast of Event reaches the shared window while it exists and
// `when` (if given) holds for it. Again for the same name replaces the
// condition.
template <class Event> void ReachSharedWindow(std::string name, std::function<bool(gui::Form&)> when = {})
{
    detail::NoteReachedName(name);
    auto& rows = detail::SharedRecipients<Event>::Rows();
    for (auto& row : rows) {
        if (row.name == name) {
            row.when = std::move(when);
            return;
        }
    }
    rows.push_back({std::move(name), std::move(when)});
}

// Delivers the event to every shared window its broadcast reaches, in the
// shared windows' order.
template <class Event> void DeliverToSharedWindows(Event& event)
{
    const auto& rows = detail::SharedRecipients<Event>::Rows();
    if (rows.empty())
        return;
    for (const std::string& name : detail::SharedWindowOrder()) {
        for (const auto& row : rows) {
            if (row.name != name)
                continue;
            gui::Form* window = SharedWindow(name);
            if (window && (!row.when || row.when(*window)))
                Deliver(*window, event);
        }
    }
}

template <class Event> void DeliverToSharedWindows(Event&& event)
{
    std::remove_cvref_t<Event> copy = event;
    DeliverToSharedWindows(copy);
}

// Delivers the event to one shared window, when it exists.
template <class Event> void DeliverToSharedWindow(std::string_view name, Event event)
{
    if (gui::Form* window = SharedWindow(name))
        Deliver(*window, event);
}

} // namespace qm::wm
