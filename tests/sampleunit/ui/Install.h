// The sample unit's windows join the program: one call after the program's
// folders and the unit's own install.
#pragma once

void InstallSampleUnitUi();
