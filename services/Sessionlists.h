// The per-user lists of the account, dealer and strategy window folders,
// which the shell does not include. The logout and the pre-login resets
// (shell/ui/Accountreset.h) empty them so that the next user of the terminal
// starts without the last user's data; each folder empties its own lists
// through its entry, set from its install function (or a listener its
// installation connects). An unset entry is skipped.
#pragma once

#include <functional>

#include "core/Signal.h"

struct TSessionListHooks {
    // The order trade log of the current account.
    std::function<void()> clearOrderTradeLog;
    // The trade blotter's entries and its load state, and the clear-trade downloads.
    std::function<void()> resetTradeBlotter;
    // The account and AE margin lists and the margin-call lists.
    std::function<void()> clearMarginLists;
    // The AE orders of the accounts the user serves, and the AE trade reports.
    qm::Signal<void()> clearAEOrders;
    // The stored orders: saved for the user they belong to, then emptied.
    std::function<void()> endStoredOrders;
    // The current spread pair, with the price references it holds.
    std::function<void()> dropSpreadCurrentPair;
};
TSessionListHooks& SessionListHooks();
