// The price windows join the window manager.
#pragma once

#include "base/seam/Installation.h"

void InstallPricesUi(qm::Installation& program);
