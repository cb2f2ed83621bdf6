// Which items the product menu of a chart window's category panel offers:
// the list-editing items on the Custom page only, the window-opening items
// by the user's rights and the single-window mode.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

struct TCategoryMenuState {
    bool customPage = false;
    bool singleWindow = false;
    bool testMenu = false;
    // Option bit n of the user's rights.
    std::function<bool(int bit)> right;
};

struct TCategoryMenuItem {
    std::string_view name;
    bool visible;
};

// Every item the menu carries, in menu order, with its visibility.
std::vector<TCategoryMenuItem> CategoryMenuVisibility(const TCategoryMenuState& state);
