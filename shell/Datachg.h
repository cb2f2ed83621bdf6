// The data-change poll of every main poll step and the flags it owns.
//
// The shared data lists carry change flags for one viewer, viewer 0, shared
// by every window. A step runs in three parts: the modules that push data out
// take their turn, every open window repaints what the flags say changed, and
// the flags are cleared. A window therefore sees a change on exactly one
// step, the first one after it; a window opened later fills itself whole.
//
// Parts 1 and 3 are step tables (core/Datachgsteps.h): each folder adds its
// own steps from its install function, naming the steps they follow or
// precede, and the order is derived from those declarations.
#pragma once

#include <string_view>

#include "base/seam/Seam.h"
#include "core/Datachgsteps.h"

// Part 2: the walk over the open windows, each repainting what the flags say
// changed; the window manager's. None installed: no window polls.
class TDataChgWindows {
  public:
    virtual ~TDataChgWindows() = default;
    virtual void Poll() {}
};
inline qm::Seam<TDataChgWindows> DataChgWindows{"DataChgWindows"};

// The shell's own steps: the account lists', the product stores' and the
// account-control flags are cleared after every window polled.
void InstallDataChgSteps(qm::Installation& program);

// One data-change poll. Each part runs inside its own handler: an exception
// ends that part only and is reported through FatalError ("Poll Exception:
// PollDataChg Exception!, Part n[<message>]"), which closes the program at
// the next tick; the later parts still run, so the flags are always cleared.
void PollDataChg();

// Right byte 105 bit 3 at the last user login: the FX future windows are on.
extern bool FxWindowsEnabled;
// Right byte 105 bit 6 or right byte 116 bit 2 at the last user login: the
// tickets offer the market-order choice.
extern bool MarketOrderAllowed;
// Set by the trade link when an account-control message arrives; read by
// the windows during their poll, cleared by the poll after the walk.
extern bool AccountControlChanged;

// Sets FxWindowsEnabled and MarketOrderAllowed from the user's rights.
void TakeLoginRightFlags();

namespace qm::testing {
// Empties both step tables.
void ClearDataChgSteps();
} // namespace qm::testing
