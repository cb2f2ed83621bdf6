// Puts the shell's modules into their main-loop slots and hands the program's
// own tunnelling library to the tunnel port; called once by the program at
// start.
#pragma once

#include "base/seam/Installation.h"

void InstallShell(qm::Installation& program);
// The order grids learn from each account access whether the account is seen
// on a net basis (the access reply's flag), when they refuse order actions.
void InstallOrderAccessFlag(qm::Installation& program);
