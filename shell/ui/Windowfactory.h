// The window factory: every working window class of the terminal by its id
// (its class name), how it is created and how its opener behaves.
//
// A window class registers itself from its own folder's install function
// (RegisterWindowClass<W>); the factory needs no edit per window. Registered
// through an installation, a class stands while that installation does, and
// a window may be handed the object the installation keeps for its folder,
// so that it reaches the folder's state through its owner. The list of
// classes keeps the terminal's order of window kinds, not the order of
// registration; a class that is not built yet is listed but creates nothing:
// opening it logs the fact and returns null, and the menu item that would
// open it is disabled (BindOpener).
//
// An opener does, in this order: the guard (a logged-in user, a right); for
// single-instance classes, the search for an open window of the class that
// it brings forward instead; the creation with the main window as owner; the
// latest-instance reference of the class; the window's own set-up.
#pragma once

#include "base/seam/Installation.h"
#include "core/Rights.h"
#include "platform/gui/Form.h"
#include "shell/ui/Entrypoints.h"

#include <QPointer>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QAction;

// A user is logged in on enabled client links.
bool IsUserLoggedIn();
// The current account is accessed on enabled client links.
bool IsAccountLoggedIn();

namespace qm::wm {

enum class Instances {
    New,     // a new window on every call
    Focus,   // an open one passing `reusable` gets the input focus
    Restore, // an open one passing `reusable` is restored and brought forward
    KeepOne, // one top-level window, created once; closing only hides it
};

struct OpenRule {
    bool needsLogin = true;
    std::vector<Right> forbiddenBy{}; // a set right refuses the opener
    std::vector<Right> required{};    // every right must be set
    Instances instances = Instances::New;
    // The extra test of a single-instance search (a closed flag, a mode).
    std::function<bool(gui::Form&)> reusable{};
    // The set-up entry points, called in order on a new window.
    std::function<void(gui::Form&)> setUp{};
    // Called on a found window after it was brought forward, and on the
    // keep-one window on every call.
    std::function<void(gui::Form&)> onFound{};
};

struct WindowClassInfo {
    std::string id{};
    WindowClass windowClass = nullptr; // null: not built yet
    bool listed = false;               // one of the terminal's own classes
};

// Registers W. `create` builds the window with the given owner.
void RegisterWindowClass(const QMetaObject& windowClass, std::function<gui::Form*(QWidget* owner)> create,
                         OpenRule rule);
template <class W> void RegisterWindowClass(OpenRule rule = {})
{
    RegisterWindowClass(
        *ClassOf<W>(), [](QWidget* owner) { return new W(owner); }, std::move(rule));
}

// What goes with a registration that an installation owns.
enum class MadeWindows {
    Stay,           // its windows need nothing the installation holds
    GoWithTheClass, // its windows hold the installation's object: they are deleted with it
};

// Registers the class until `program` goes. A class that several
// installations registered makes its windows with the newest one's
// registration; when the last goes, the class is no longer built (a class
// of the terminal's stays listed) and its openers are disabled.
void RegisterWindowClass(Installation& program, const QMetaObject& windowClass,
                         std::function<gui::Form*(QWidget* owner)> create, OpenRule rule, MadeWindows made);
template <class W> void RegisterWindowClass(Installation& program, OpenRule rule = {})
{
    RegisterWindowClass(
        program, *ClassOf<W>(), [](QWidget* owner) { return new W(owner); }, std::move(rule),
        MadeWindows::Stay);
}
// The same for a window made as W(folder, owner): `folder` is the object the
// installation keeps for the window's folder. The windows made go with the
// registration, so that none outlives the object it was handed.
template <class W, class Folder>
void RegisterWindowClass(Installation& program, Folder& folder, OpenRule rule = {})
{
    RegisterWindowClass(
        program, *ClassOf<W>(), [&folder](QWidget* owner) { return new W(folder, owner); }, std::move(rule),
        MadeWindows::GoWithTheClass);
}

bool IsWindowClassBuilt(std::string_view id);
// Every class: the terminal's in its order of kinds, then the others in
// the order registered.
std::vector<WindowClassInfo> WindowClasses();

// The plain opener of a class: the window opened or found, or null when the
// guard refused, the class is not built (logged) or unknown.
gui::Form* OpenWindow(std::string_view id);
template <class W> W* OpenWindow()
{
    return static_cast<W*>(OpenWindow(ClassOf<W>()->className()));
}

// The window the class's opener created last, while it exists and is
// visible; null otherwise.
gui::Form* LatestWindow(std::string_view id);
template <class W> W* LatestWindow()
{
    return static_cast<W*>(LatestWindow(ClassOf<W>()->className()));
}
// The same reference set by a window created outside the factory.
void SetLatestWindow(gui::Form* window);

// Every keep-one window the openers made, shown or hidden, in the order of
// the classes.
std::vector<gui::Form*> KeptWindows();

// Makes `action` open the class. It is enabled while the class is built;
// until then it is disabled with a tooltip, and it enables itself when the
// class registers.
void BindOpener(QAction* action, std::string_view id);
// The same state for a command that works on the windows of the class
// (a logout of the gateway they belong to): enabled while the class is built.
void BindAvailability(QAction* action, std::string_view id);
// Disables an item whose command is not built, with the same tooltip.
void MarkNotAvailable(QAction* action);
// Enables such an item once its command is there.
void MarkAvailable(QAction* action);
// Puts the tooltip of such an item in the current language.
void RecaptionNotAvailable(QAction* action);

namespace testing {
// Forgets every registration (the list of the terminal's classes stays).
void ClearWindowClasses();
// Takes a copy of every registration; calling the result puts them back.
std::function<void()> SaveWindowClasses();
} // namespace testing

} // namespace qm::wm
