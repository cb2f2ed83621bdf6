/*
 * Keeps one process-wide registry of the shared windows by name. Adding a window puts its place in
 * a step table and its spec in a slot under the same token, and the uninstall hook uses that token
 * to take both back. The owner then sets the slot's window reference, which lookups and fan-outs
 * read. Names that broadcasts reach are kept apart and compared with the windows only in
 * CheckSharedWindows. Anything that walks the windows goes through SharedWindowOrder, which caches
 * the table's names until an add or a removal marks them stale.
 */
#include "shell/ui/Sharedwindows.h"

#include <QPointer>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

namespace qm::wm {

namespace {

struct SharedWindowSlot {
    // The spec of each installation that added the window, the newest last.
    std::vector<std::pair<TStepTable::Token, TSharedWindowSpec>> specs;
    // Turns null by itself when the form is destroyed, so an owner that never clears its reference
    // leaves no dangling pointer.
    QPointer<gui::Form> window;
    // SharedWindows hands out the address of this flag. Map nodes do not move, so the address
    // holds until the slot is erased.
    bool saved = false;

    // Needs at least one spec; TakeBackSharedWindow erases a slot as soon as its last spec goes.
    const TSharedWindowSpec& Spec() const { return specs.back().second; }
};

struct SharedWindowRegistry {
    TStepTable order{"shared windows"};
    std::map<std::string, SharedWindowSlot, std::less<>> windows;
    std::map<uint64_t, std::string> reached; // by the token of each note
    // Incremented before use, so the first token is 1 and 0 is never given out.
    uint64_t lastReachToken = 0;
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

// Decides whether a second add under a name is the same window. The callbacks `allowed` and `show`
// take no part, since two std::function objects cannot be compared; the newest spec's callbacks
// are the ones used.
bool SameSharedWindowSpec(const TSharedWindowSpec& a, const TSharedWindowSpec& b)
{
    return a.place == b.place && a.closeWithAll == b.closeWithAll && a.staysOnTop == b.staysOnTop &&
           a.keepOne.has_value() == b.keepOne.has_value() &&
           (!a.keepOne ||
            (a.keepOne->section == b.keepOne->section && a.keepOne->flagName == b.keepOne->flagName));
}

// Takes back one installation's add: the window keeps the newest spec still
// added, and goes, with its place, when none is.
void TakeBackSharedWindow(const std::string& name, TStepTable::Token token)
{
    SharedWindowRegistry& registry = SharedWindowsRegistry();
    registry.order.Remove(token);
    registry.namesDirty = true;
    auto found = registry.windows.find(name);
    if (found == registry.windows.end())
        return;
    // Matched by token, not by position, because installations may go in any order. With tokens 3
    // and 7 added, removing 3 leaves 7 in use, while removing 7 makes 3 the current spec again.
    std::erase_if(found->second.specs, [token](const auto& added) { return added.first == token; });
    if (found->second.specs.empty())
        registry.windows.erase(found);
}

} // namespace

void AddSharedWindow(Installation& program, std::string name, TSharedWindowSpec spec)
{
    SharedWindowRegistry& registry = SharedWindowsRegistry();
    auto found = registry.windows.find(name);
    // Checked before anything is changed, so a conflicting add throws with the registry as it was.
    if (found != registry.windows.end() && !SameSharedWindowSpec(found->second.Spec(), spec))
        throw std::logic_error("Two shared windows are named \"" + name + "\"");
    // `spec.place` and `name` are read here, before either is moved from below. The step does
    // nothing: the table serves only to order the names.
    const TStepTable::Token token = registry.order.Add(name, spec.place, [] {});
    if (found == registry.windows.end())
        found = registry.windows.emplace(name, SharedWindowSlot{}).first;
    found->second.specs.emplace_back(token, std::move(spec));
    registry.namesDirty = true;
    program.OnUninstall([name = std::move(name), token] { TakeBackSharedWindow(name, token); });
}

void SetSharedWindow(std::string_view name, gui::Form* window)
{
    auto found = SharedWindowsRegistry().windows.find(name);
    if (found != SharedWindowsRegistry().windows.end())
        found->second.window = window;
    else if (window != nullptr)
        throw std::logic_error("No folder added the shared window \"" + std::string(name) + "\"");
}

gui::Form* SharedWindow(std::string_view name)
{
    // Null covers both an unknown name and a window that does not exist now; a caller cannot tell
    // them apart.
    auto found = SharedWindowsRegistry().windows.find(name);
    return found == SharedWindowsRegistry().windows.end() ? nullptr : found->second.window.data();
}

std::vector<TSharedWindowEntry> SharedWindows()
{
    std::vector<TSharedWindowEntry> entries;
    for (const std::string& name : detail::SharedWindowOrder()) {
        // The unchecked find relies on the step table and the map being changed together, in
        // AddSharedWindow and TakeBackSharedWindow.
        SharedWindowSlot& shared = SharedWindowsRegistry().windows.find(name)->second;
        const TSharedWindowSpec& spec = shared.Spec();
        const bool flagged = spec.keepOne && !spec.keepOne->flagName.empty();
        entries.push_back(
            {name, spec, shared.window.data(), flagged ? &shared.saved : nullptr, shared.specs.size()});
    }
    return entries;
}

void CheckSharedWindows()
{
    SharedWindowsRegistry().order.Check();
    // ReachSharedWindow does not look the name up, so a folder may name a window that another
    // folder adds later. This check therefore belongs after all the installs.
    for (const auto& [token, name] : SharedWindowsRegistry().reached)
        if (!SharedWindowsRegistry().windows.contains(name))
            throw std::logic_error("A broadcast reaches the shared window \"" + name +
                                   "\", which no folder adds");
}

std::vector<std::string> ReachedSharedWindows()
{
    std::vector<std::string> names;
    for (const auto& [token, name] : SharedWindowsRegistry().reached)
        names.push_back(name);
    // The map runs in token order; sorting gives name order and puts repeated names side by side
    // without dropping them.
    std::sort(names.begin(), names.end());
    return names;
}

namespace detail {

const std::vector<std::string>& SharedWindowOrder()
{
    SharedWindowRegistry& registry = SharedWindowsRegistry();
    // An add or removal only sets the flag, and the list is replaced at the next call here. A loop
    // over the returned reference must not change the registry and then call this again.
    if (registry.namesDirty) {
        registry.names = registry.order.Names();
        registry.namesDirty = false;
    }
    return registry.names;
}

uint64_t NoteReachedName(std::string name)
{
    SharedWindowRegistry& registry = SharedWindowsRegistry();
    registry.reached.emplace(++registry.lastReachToken, std::move(name));
    return registry.lastReachToken;
}

void ForgetReachedName(uint64_t token)
{
    SharedWindowsRegistry().reached.erase(token);
}

} // namespace detail

} // namespace qm::wm
