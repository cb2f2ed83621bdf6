// The sample unit joins the program: one call after the program's folders.
#pragma once

#include "base/seam/Installation.h"

void InstallSampleUnit(qm::Installation& program);
