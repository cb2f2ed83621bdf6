// The main menu as data: every item of the main window's menu tree in order,
// with its caption, what its click opens and the rule that shows or hides it
// from the user's rights. The main window builds its menus from this table
// and asks it which items to show; nothing here knows the widgets.
//
// The shell keeps the menu's frame: the menus, its own items and, between
// them, named groups. Each folder places its items in a group from its
// install function (AddMenuItems), so a window's item comes with its folder.
#pragma once

#include "core/Langtext.h"
#include "core/Rights.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

// What the rules read besides the right bytes.
struct TMenuState {
    bool logged = false;   // a user is logged in and the trade link is open
    bool single = false;   // single-window mode
    bool testMenu = false; // the general setting "EnableTestMenu"
    bool internalDdePrice = false;
    bool toolKitPage = false; // the profile names a tool kit page
    bool eLearningPage = false;
    bool customerOpinionPage = false;
    // The preset desktop files "f", "o" and "s" exist.
    bool presetFile[3] = {};
};

// Item name -> shown.
using TMenuVisibility = std::map<std::string, bool>;

struct TMenuItem {
    const char* name;
    const char* parent;          // null: an item of the menu bar
    TextId textId = txt::NoText; // NoText: the form caption stays in every language
    const char* formCaption;
    // A Group is a place in the frame that the items a folder adds fill; it
    // is never an item of the menu itself.
    enum Kind : uint8_t { Item, Separator, Submenu, Group } kind = Item;
    bool hiddenAtStart = false;
    // The window class the click opens (through the window factory), or null
    // when the main window handles the click by the item's name.
    const char* opens = nullptr;
    // The item's rule; null keeps the visibility it has.
    bool (*shown)(const TMenuState&, const TMenuVisibility&) = nullptr;
    const char* shortcut = nullptr;
    bool disabled = false;
};

// The main window's menu table: the shell's frame with the items the folders
// added to its groups.
class TMainMenuTable {
  public:
    // The frame with every group filled, in menu order; valid until items
    // are added.
    const std::vector<TMenuItem>& Items() const { return filled_; }
    const TMenuItem* Find(const std::string& name) const;
    // Places `items` (with their submenus and the items under those) in
    // `group`, after the items added there before. Adding the same table
    // again changes nothing, so an installation may run twice; false then.
    bool Add(const char* group, std::span<const TMenuItem> items);
    // Takes out a table added before; false when it is not there.
    bool Remove(std::span<const TMenuItem> items);
    // Groups items were added to that the frame does not name (empty when
    // the installation is right).
    std::vector<std::string> UnplacedGroups() const;

    // The visibility of every item as the menus are created.
    TMenuVisibility InitialVisibility() const;
    // Every item's rule in menu order (rules that name other items read them
    // as already set in this pass), then the preset desktop buttons and their
    // items.
    void ApplyItemRules(const TMenuState& state, TMenuVisibility& visibility) const;

    TMainMenuTable();

  private:
    struct Added {
        std::string group;
        std::span<const TMenuItem> items;
    };
    void Fill();
    std::vector<Added>::iterator FindAdded(std::span<const TMenuItem> items);

    std::vector<Added> added_;
    std::vector<TMenuItem> filled_;
};

// The rules of the top-level menus: applied at start, after each login
// reply and after each logout.
void ApplyTopMenuRules(const TMenuState& state, TMenuVisibility& visibility);

// What the items' rules often ask.
inline bool MenuAdministrator()
{
    return HasRight(Right::Administrator);
}
// The single-entry (booking only) user has no other entry windows.
inline bool MenuNotSingleEntry()
{
    return !HasRight(Right::BookingOnly);
}
inline bool MenuNever(const TMenuState&, const TMenuVisibility&)
{
    return false;
}
inline bool MenuItemShown(const TMenuVisibility& visibility, const char* name)
{
    auto it = visibility.find(name);
    return it != visibility.end() && it->second;
}
// An item's rule written as an expression of `s` (TMenuState) and `v`
// (TMenuVisibility).
#define QM_MENU_RULE(expression)                                                                             \
    +[](const TMenuState& s, const TMenuVisibility& v) -> bool { return (void)s, (void)v, (expression); }

// The three preset desktop caption buttons.
extern const char* const kPresetButtons[3];
// The item checked for the account button font size (8, 10 or 12), or "".
std::string OrderButtonSizeItem(int32_t size);
// The account commands are enabled for a selected account accessed as a client.
bool AccountCommandsEnabled();
extern const char* const kAccountCommands[8];
