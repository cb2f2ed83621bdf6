// The trade server's business date. The first one after a login is where
// the desktop of the fresh login is restored; later ones of the same login
// only update the date and the title.
#pragma once

#include <cstdint>

#include "base/seam/Seam.h"

// yyyymmdd as the server sends it; 0 while none came in this login.
extern int32_t BusinessDate;

// What the business date needs of modules built elsewhere; by default
// nothing is done, and every answer is false or 0.
class TBusinessDateHost {
  public:
    virtual ~TBusinessDateHost() = default;
    // The login reply asked to hold the top menus back until now: releases
    // them and applies the user rights; false when nothing was held back.
    virtual bool ReleaseDeferredMenus() { return false; }
    virtual bool MultiServerSwitching() { return false; }
    virtual void OpenSingleWindowMaximised() {}
    virtual bool SingleWindowMode() { return false; }
    virtual void LoadSingleDesktop() {}
    virtual void LoadDesktop() {}
    // The broker list: its date, its state, and the reload request.
    virtual int32_t BrokerListDate() { return 0; }
    virtual int32_t BrokerListState() { return 0; }
    virtual void ReloadBrokerList() {}
    virtual void UpdateTitle() {}
    virtual void ContinueAccountAccess() {}
};
// The host answering for those modules; none installed means the defaults.
inline qm::Seam<TBusinessDateHost> BusinessDateHost{"BusinessDateHost"};

void UpdateBusinessDate(int32_t date);
// The logout and trade-data resets: the next date restores the desktop again.
void ResetBusinessDate();
