// The entry points that window classes answer, and the walks that call them.
//
// A fan-out event is a small struct (Fanoutevents.h). Each window class
// registers, from its own folder's install function, the entry points it
// answers for each event, keyed by its exact class (its Qt meta-object): a
// window of a derived class answers only what its own class registered, and
// never its base class's calls. A class that registers two entry points for
// one event gets both, in the order registered.
//
// A walk reads the MDI child count once and visits the children by index
// (Registry.h): entry points may close windows, which stay listed until the
// event loop deletes them, but must not open windows. Events with a `stop`
// member end the walk as soon as an entry point sets it.
#pragma once

#include "base/seam/Installation.h"
#include "platform/gui/Form.h"
#include "platform/gui/Registry.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace qm::wm {

// A window class: its Qt meta-object.
using WindowClass = const QMetaObject*;

template <class W> WindowClass ClassOf()
{
    static_assert(QtPrivate::HasQ_OBJECT_Macro<W>::Value, "a window class declares Q_OBJECT");
    return &W::staticMetaObject;
}

template <class Event> class EntryPoints {
  public:
    using Handler = std::function<void(gui::Form&, Event&)>;
    // Names one registration of an installation's entry point, for its removal.
    using Token = uint64_t;

    static void Add(WindowClass windowClass, Handler handler)
    {
        FindOrAdd(windowClass).handlers.push_back(std::move(handler));
    }

    // Adds an entry point that an installation owns. `key` names the entry
    // point whatever installation adds it: another installation adding the
    // same key replaces its function while it stands, in its place, so that
    // a window answers once however many installations stand.
    static Token AddOwned(WindowClass windowClass, const void* key, Handler handler)
    {
        Row& row = FindOrAdd(windowClass);
        const Token token = ++Storage().lastToken;
        for (size_t i = 0; i < row.owned.size(); ++i) {
            if (row.owned[i].key == key) {
                row.handlers[i] = handler;
                row.owned[i].registered.emplace_back(token, std::move(handler));
                return token;
            }
        }
        row.owned.resize(row.handlers.size());
        row.handlers.push_back(handler);
        row.owned.push_back({key, {{token, std::move(handler)}}});
        return token;
    }

    // Takes back one registration: the entry point calls the newest function
    // still registered, and goes when none is. A token of cleared rows is
    // passed over.
    static void Remove(WindowClass windowClass, Token token)
    {
        auto& rows = Rows();
        auto it = Find(windowClass);
        if (it == rows.end() || it->windowClass != windowClass)
            return;
        for (size_t i = 0; i < it->owned.size(); ++i) {
            auto& registered = it->owned[i].registered;
            const auto found = std::find_if(registered.begin(), registered.end(),
                                            [token](const auto& entry) { return entry.first == token; });
            if (found == registered.end())
                continue;
            registered.erase(found);
            if (!registered.empty()) {
                it->handlers[i] = registered.back().second;
            } else {
                it->handlers.erase(it->handlers.begin() + static_cast<std::ptrdiff_t>(i));
                it->owned.erase(it->owned.begin() + static_cast<std::ptrdiff_t>(i));
                if (it->handlers.empty())
                    rows.erase(it);
            }
            return;
        }
    }

    // The entry points of exactly this class, or nullptr.
    static const std::vector<Handler>* Of(WindowClass windowClass)
    {
        auto it = Find(windowClass);
        return it != Rows().end() && it->windowClass == windowClass ? &it->handlers : nullptr;
    }

    static void Clear() { Rows().clear(); }

  private:
    struct Owned {
        const void* key = nullptr; // null: not owned by an installation
        std::vector<std::pair<Token, Handler>> registered{};
    };
    struct Row {
        WindowClass windowClass;
        std::vector<Handler> handlers;
        std::vector<Owned> owned; // beside `handlers`, as far as the last owned one
    };
    struct Table {
        std::vector<Row> rows; // sorted by class
        Token lastToken = 0;
    };
    // Never destroyed: an installation kept to the end of the process takes
    // its entry points back after the statics are gone.
    static Table& Storage()
    {
        static auto* rows = new Table;
        return *rows;
    }
    static std::vector<Row>& Rows() { return Storage().rows; }
    static typename std::vector<Row>::iterator Find(WindowClass windowClass)
    {
        auto& rows = Rows();
        return std::lower_bound(rows.begin(), rows.end(), windowClass, [](const Row& row, WindowClass key) {
            return std::less<>{}(row.windowClass, key);
        });
    }
    static Row& FindOrAdd(WindowClass windowClass)
    {
        auto it = Find(windowClass);
        if (it == Rows().end() || it->windowClass != windowClass)
            it = Rows().insert(it, Row{windowClass, {}, {}});
        return *it;
    }
};

// Registers `entry` (called as entry(W&, Event&)) as an entry point of W.
template <class Event, class W, class Entry> void Answer(Entry entry)
{
    EntryPoints<Event>::Add(ClassOf<W>(), [entry = std::move(entry)](gui::Form& window, Event& event) {
        entry(static_cast<W&>(window), event);
    });
}

namespace detail {
// One per entry point written in the code (each lambda has a type of its own).
template <class Entry> struct AnswerKey {
    static constexpr char key = 0;
};
} // namespace detail

// Registers `entry` as an entry point of W until `program` goes. The same
// entry point added by two installations is called once, with the newest
// installation's function.
template <class Event, class W, class Entry> void Answer(Installation& program, Entry entry)
{
    const auto token =
        EntryPoints<Event>::AddOwned(ClassOf<W>(), &detail::AnswerKey<Entry>::key,
                                     [entry = std::move(entry)](gui::Form& window, Event& event) {
                                         entry(static_cast<W&>(window), event);
                                     });
    program.OnUninstall([token] { EntryPoints<Event>::Remove(ClassOf<W>(), token); });
}

// True when the class answers the event.
template <class Event, class W> bool Answers()
{
    return EntryPoints<Event>::Of(ClassOf<W>()) != nullptr;
}

template <class Event> constexpr bool kStopsEarly = requires(Event event)
{
    event.stop;
};

// Calls the window's entry points for the event; false when the walk must stop.
template <class Event> bool Deliver(gui::Form& window, Event& event)
{
    const auto* handlers = EntryPoints<Event>::Of(window.metaObject());
    if (!handlers)
        return true;
    for (const auto& handler : *handlers) {
        handler(window, event);
        if constexpr (kStopsEarly<Event>)
            if (event.stop)
                return false;
    }
    return true;
}

enum class WalkOrder { Forward, Backward };

struct WalkOptions {
    WalkOrder order = WalkOrder::Forward;
    // The data-change poll passes over windows that are being destroyed;
    // every other walk still reaches them until they are freed.
    bool skipClosing = false;
};

template <class Event> void Walk(Event& event, WalkOptions options = {})
{
    const int count = gui::MdiChildCount();
    for (int step = 0; step < count; ++step) {
        const int index = options.order == WalkOrder::Forward ? step : count - 1 - step;
        gui::Form* window = gui::MdiChildAt(index);
        if (!window || (options.skipClosing && window->Closing()))
            continue;
        if (!Deliver(*window, event))
            return;
    }
}

template <class Event> void Walk(Event&& event, WalkOptions options = {})
{
    std::remove_cvref_t<Event> copy = event;
    Walk(copy, options);
}

} // namespace qm::wm
