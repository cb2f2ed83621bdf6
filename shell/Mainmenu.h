// The main menu as data: every item of the main window's menu tree in order,
// with its caption, what its click opens and the rule that shows or hides it
// from the user's rights. The main window builds its menus from this table
// and asks it which items to show; nothing here knows the widgets.
#pragma once

#include "core/Langtext.h"

#include <cstdint>
#include <map>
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
    enum Kind : uint8_t { Item, Separator, Submenu } kind = Item;
    bool hiddenAtStart = false;
    // The window class the click opens (through the window factory), or null
    // when the main window handles the click by the item's name.
    const char* opens = nullptr;
    // The item's rule; null keeps the visibility it has.
    bool (*shown)(const TMenuState&, const TMenuVisibility&) = nullptr;
    const char* shortcut = nullptr;
    bool disabled = false;
};

const std::vector<TMenuItem>& MainMenuItems();
const TMenuItem* FindMenuItem(const std::string& name);

// The visibility of every item as the menus are created.
TMenuVisibility InitialMenuVisibility();
// The rules of the top-level menus: applied at start, after each login
// reply and after each logout.
void ApplyTopMenuRules(const TMenuState& state, TMenuVisibility& visibility);
// Every item's rule in menu order (rules that name other items read them as
// already set in this pass), then the preset desktop buttons and their items.
void ApplyItemRules(const TMenuState& state, TMenuVisibility& visibility);

// The three preset desktop caption buttons.
extern const char* const kPresetButtons[3];
// The item checked for the account button font size (8, 10 or 12), or "".
std::string OrderButtonSizeItem(int32_t size);
// The account commands are enabled for a selected account accessed as a client.
bool AccountCommandsEnabled();
extern const char* const kAccountCommands[8];
