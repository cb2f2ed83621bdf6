// The per-user lists of the account, dealer and strategy window folders,
// which the shell does not include. The logout and the pre-login resets
// (shell/ui/Accountreset.h) empty them so that the next user of the terminal
// starts without the last user's data; each folder empties its own lists
// through the consumer its install function installs (or a listener its
// installation connects). None installed: nothing is emptied.
#pragma once

#include "base/seam/Seam.h"
#include "core/Signal.h"

struct TSessionListHooks {
    // The AE orders of the accounts the user serves, and the AE trade reports.
    qm::Signal<void()> clearAEOrders;
};
TSessionListHooks& SessionListHooks();

// The account windows' lists.
class TAccountSessionLists {
  public:
    virtual ~TAccountSessionLists() = default;
    // The order trade log of the current account.
    virtual void ClearOrderTradeLog() {}
    // The trade blotter's entries and its load state, and the clear-trade downloads.
    virtual void ResetTradeBlotter() {}
};
inline qm::Seam<TAccountSessionLists> AccountSessionLists{"AccountSessionLists"};
// The account and AE margin lists and the margin-call lists.
class TMarginSessionLists {
  public:
    virtual ~TMarginSessionLists() = default;
    virtual void ClearMarginLists() {}
};
inline qm::Seam<TMarginSessionLists> MarginSessionLists{"MarginSessionLists"};
// The stored orders: saved for the user they belong to, then emptied.
class TStoredOrderSession {
  public:
    virtual ~TStoredOrderSession() = default;
    virtual void EndStoredOrders() {}
};
inline qm::Seam<TStoredOrderSession> StoredOrderSession{"StoredOrderSession"};
// The current spread pair, with the price references it holds.
class TSpreadPairSession {
  public:
    virtual ~TSpreadPairSession() = default;
    virtual void DropCurrentPair() {}
};
inline qm::Seam<TSpreadPairSession> SpreadPairSession{"SpreadPairSession"};
