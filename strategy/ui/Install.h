// Registers the strategy windows with the window manager; called once by
// the program after the shell's windows are installed.
#pragma once

#include "base/seam/Installation.h"

void InstallStrategyUi(qm::Installation& program);
