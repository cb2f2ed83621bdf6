#include "shell/ui/Sharedwindows.h"

#include <QPointer>

#include <map>
#include <set>
#include <stdexcept>
#include <utility>

namespace qm::wm {

namespace {

struct SharedWindowSlot {
    TSharedWindowSpec spec;
    QPointer<gui::Form> window;
    bool saved = false;
};

struct SharedWindowRegistry {
    TStepTable order{"shared windows"};
    std::map<std::string, SharedWindowSlot, std::less<>> windows;
    std::set<std::string> reached;
    std::vector<std::string> names; // in their order, taken from `order`
    bool namesDirty = true;
};

// Never destroyed: the windows it refers to live to the end of the program,
// past the destruction of the statics.
SharedWindowRegistry& SharedWindowsRegistry()
{
    static auto* registry = new SharedWindowRegistry;
    return *registry;
}

bool SameSharedWindowSpec(const TSharedWindowSpec& a, const TSharedWindowSpec& b)
{
    return a.place == b.place && a.closeWithAll == b.closeWithAll && a.staysOnTop == b.staysOnTop &&
           a.keepOne.has_value() == b.keepOne.has_value() &&
           (!a.keepOne ||
            (a.keepOne->section == b.keepOne->section && a.keepOne->flagName == b.keepOne->flagName));
}

} // namespace

void AddSharedWindow(std::string name, TSharedWindowSpec spec)
{
    SharedWindowRegistry& registry = SharedWindowsRegistry();
    if (auto found = registry.windows.find(name); found != registry.windows.end()) {
        if (!SameSharedWindowSpec(found->second.spec, spec))
            throw std::logic_error("Two shared windows are named \"" + name + "\"");
        found->second.spec = std::move(spec);
        return;
    }
    // A shared window keeps its place for the process.
    (void)registry.order.Add(name, spec.place, [] {});
    registry.windows.emplace(std::move(name), SharedWindowSlot{std::move(spec), nullptr, false});
    registry.namesDirty = true;
}

void SetSharedWindow(std::string_view name, gui::Form* window)
{
    auto found = SharedWindowsRegistry().windows.find(name);
    if (found == SharedWindowsRegistry().windows.end())
        throw std::logic_error("No folder added the shared window \"" + std::string(name) + "\"");
    found->second.window = window;
}

gui::Form* SharedWindow(std::string_view name)
{
    auto found = SharedWindowsRegistry().windows.find(name);
    return found == SharedWindowsRegistry().windows.end() ? nullptr : found->second.window.data();
}

std::vector<TSharedWindowEntry> SharedWindows()
{
    std::vector<TSharedWindowEntry> entries;
    for (const std::string& name : detail::SharedWindowOrder()) {
        SharedWindowSlot& shared = SharedWindowsRegistry().windows.find(name)->second;
        const bool flagged = shared.spec.keepOne && !shared.spec.keepOne->flagName.empty();
        entries.push_back({name, shared.spec, shared.window.data(), flagged ? &shared.saved : nullptr});
    }
    return entries;
}

void CheckSharedWindows()
{
    SharedWindowsRegistry().order.Check();
    for (const std::string& name : SharedWindowsRegistry().reached)
        if (!SharedWindowsRegistry().windows.contains(name))
            throw std::logic_error("A broadcast reaches the shared window \"" + name +
                                   "\", which no folder adds");
}

namespace detail {

const std::vector<std::string>& SharedWindowOrder()
{
    SharedWindowRegistry& registry = SharedWindowsRegistry();
    if (registry.namesDirty) {
        registry.names = registry.order.Names();
        registry.namesDirty = false;
    }
    return registry.names;
}

void NoteReachedName(std::string name)
{
    SharedWindowsRegistry().reached.insert(std::move(name));
}

} // namespace detail

} // namespace qm::wm
