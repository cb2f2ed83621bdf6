// The trade server's business date. The first one after a login is where
// the desktop of the fresh login is restored; later ones of the same login
// only update the date and the title.
#pragma once

#include <cstdint>
#include <functional>

// yyyymmdd as the server sends it; 0 while none came in this login.
extern int32_t BusinessDate;

// What the business date needs of modules built elsewhere; unset entries are skipped.
struct TBusinessDateHooks {
    // The login reply asked to hold the top menus back until now: releases
    // them and applies the user rights; false when nothing was held back.
    std::function<bool()> releaseDeferredMenus{};
    std::function<bool()> multiServerSwitching{};
    std::function<void()> openSingleWindowMaximised{};
    std::function<bool()> singleWindowMode{};
    std::function<void()> loadSingleDesktop{};
    std::function<void()> loadDesktop{};
    // The broker list: its date, its state, and the reload request.
    std::function<int32_t()> brokerListDate{};
    std::function<int32_t()> brokerListState{};
    std::function<void()> reloadBrokerList{};
    std::function<void()> updateTitle{};
    std::function<void()> continueAccountAccess{};
};
TBusinessDateHooks& BusinessDateHooks();

void UpdateBusinessDate(int32_t date);
// The logout and trade-data resets: the next date restores the desktop again.
void ResetBusinessDate();
