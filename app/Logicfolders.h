// The half of the composition root that holds no window: every folder's
// modules connected to the layers below them, in the program's order. The
// program runs it first in InstallFolders(); programs without windows (the
// trade link's fuzz target) start from it, so their order cannot drift from
// the program's.
#pragma once

#include "base/seam/Installation.h"

void InstallLogicFolders(qm::Installation& program);
