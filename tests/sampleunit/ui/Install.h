// The sample unit's windows join the program: one call after the program's
// folders and the unit's own install.
#pragma once

#include "base/seam/Installation.h"

void InstallSampleUnitUi(qm::Installation& program);
