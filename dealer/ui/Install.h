// Registers the dealer and AE windows with the window factory and their
// entry points with the window manager.
#pragma once

#include "base/seam/Installation.h"

void InstallDealerUi(qm::Installation& program);
