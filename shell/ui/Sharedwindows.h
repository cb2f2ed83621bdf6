// The shared windows: windows outside the MDI child list (the keep-one
// windows and the shared dialogs), one of each, that the fan-outs reach
// through the reference their owner keeps here. The folder that owns such a
// window adds it from its install function with its place among the others
// (the order the fan-outs reach them in) and what the window manager does
// with it besides: close it with all windows, keep it on top, save it with
// the desktop. It also says which broadcasts reach it and when
// (ReachSharedWindow); a broadcast delivers to the shared windows after its
// walk over the MDI children (DeliverToSharedWindows). Nothing central lists
// them. Both belong to the installation that added them and go when the
// last installation that added them goes. All of it runs on the GUI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/seam/Installation.h"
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

// Adds a shared window until `program` goes. The same spec again (another
// installation of the folder) keeps the window and its reference, and the
// newest spec still installed is the one used; another spec under the name
// throws std::logic_error.
void AddSharedWindow(Installation& program, std::string name, TSharedWindowSpec spec);
// The owner sets its reference when it creates the window; throws
// std::logic_error when no installation holds the name. Clearing it (null)
// for a name no installation holds any more changes nothing: a window may
// outlive its folder's installation.
void SetSharedWindow(std::string_view name, gui::Form* window);
// Null while the window does not exist.
gui::Form* SharedWindow(std::string_view name);

// A shared window as the window manager keeps it.
struct TSharedWindowEntry {
    std::string name;
    TSharedWindowSpec spec;
    gui::Form* window;    // null while it does not exist
    bool* saved;          // the keep-one window's desktop flag (null without one)
    size_t installations; // how many installations added it
};
// Every shared window, in their order.
std::vector<TSharedWindowEntry> SharedWindows();

// The program's start-up check: the shared windows' order and every name
// a broadcast reaches (throws std::logic_error, naming it).
void CheckSharedWindows();

// Every name a broadcast reaches, once for each installation that asked.
std::vector<std::string> ReachedSharedWindows();

namespace detail {
const std::vector<std::string>& SharedWindowOrder();
// Notes a name a broadcast reaches; the token takes the note back.
uint64_t NoteReachedName(std::string name);
void ForgetReachedName(uint64_t token);

template <class Event> struct SharedRecipients {
    struct Row {
        std::string name;
        std::function<bool(gui::Form&)> when;
        uint64_t token;
    };
    // Never destroyed, as the registry: an installation kept to the end of
    // the process takes its rows back after the statics are gone.
    static std::vector<Row>& Rows()
    {
        static auto* rows = new std::vector<Row>;
        return *rows;
    }
    // The newest row for the name, or null.
    static const Row* Newest(std::string_view name)
    {
        const auto& rows = Rows();
        for (auto row = rows.rbegin(); row != rows.rend(); ++row)
            if (row->name == name)
                return &*row;
        return nullptr;
    }
};
} // namespace detail

// The broadcast of Event reaches the shared window while it exists and
// `when` (if given) holds for it, until `program` goes. Again for the same
// name (another installation) replaces the condition while it stands.
template <class Event>
void ReachSharedWindow(Installation& program, std::string name, std::function<bool(gui::Form&)> when = {})
{
    const uint64_t token = detail::NoteReachedName(name);
    detail::SharedRecipients<Event>::Rows().push_back({std::move(name), std::move(when), token});
    program.OnUninstall([token] {
        std::erase_if(detail::SharedRecipients<Event>::Rows(),
                      [token](const auto& row) { return row.token == token; });
        detail::ForgetReachedName(token);
    });
}

// Delivers the event to every shared window its broadcast reaches, in the
// shared windows' order.
template <class Event> void DeliverToSharedWindows(Event& event)
{
    if (detail::SharedRecipients<Event>::Rows().empty())
        return;
    for (const std::string& name : detail::SharedWindowOrder()) {
        const auto* row = detail::SharedRecipients<Event>::Newest(name);
        if (!row)
            continue;
        gui::Form* window = SharedWindow(name);
        if (window && (!row->when || row->when(*window)))
            Deliver(*window, event);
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
