// What a switch to another trade server or system asks of the windows above
// the session.
#pragma once

#include "base/seam/Seam.h"

// Whether the spread engine, the script strategies and the price alerts let
// the session end, installed by the price alerts' folder. None installed: it
// may end.
class TSessionEndGuard {
  public:
    virtual ~TSessionEndGuard() = default;
    virtual bool SessionMayEnd() { return true; }
};
inline qm::Seam<TSessionEndGuard> SessionEndGuard{"SessionEndGuard"};

// The main menu reads the user's rights afresh once a switch starts,
// installed by the shell's windows. None installed: the menu stays as it is.
class TSwitchMenuRights {
  public:
    virtual ~TSwitchMenuRights() = default;
    virtual void Reapply() {}
};
inline qm::Seam<TSwitchMenuRights> SwitchMenuRights{"SwitchMenuRights"};
