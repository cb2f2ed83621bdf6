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

#include "platform/gui/Form.h"
#include "platform/gui/Registry.h"

#include <algorithm>
#include <functional>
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

    static void Add(WindowClass windowClass, Handler handler)
    {
        auto& rows = Rows();
        auto it = Find(windowClass);
        if (it == rows.end() || it->windowClass != windowClass)
            it = rows.insert(it, Row{windowClass, {}});
        it->handlers.push_back(std::move(handler));
    }

    // The entry points of exactly this class, or nullptr.
    static const std::vector<Handler>* Of(WindowClass windowClass)
    {
        auto it = Find(windowClass);
        return it != Rows().end() && it->windowClass == windowClass ? &it->handlers : nullptr;
    }

    static void Clear() { Rows().clear(); }

  private:
    struct Row {
        WindowClass windowClass;
        std::vector<Handler> handlers;
    };
    static std::vector<Row>& Rows()
    {
        static std::vector<Row> rows; // sorted by class
        return rows;
    }
    static typename std::vector<Row>::iterator Find(WindowClass windowClass)
    {
        auto& rows = Rows();
        return std::lower_bound(rows.begin(), rows.end(), windowClass, [](const Row& row, WindowClass key) {
            return std::less<>{}(row.windowClass, key);
        });
    }
};

// Registers `entry` (called as entry(W&, Event&)) as an entry point of W.
template <class Event, class W, class Entry> void Answer(Entry entry)
{
    EntryPoints<Event>::Add(ClassOf<W>(), [entry = std::move(entry)](gui::Form& window, Event& event) {
        entry(static_cast<W&>(window), event);
    });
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
