// The chart windows join the program: their classes, openers and entry
// points. Called once by the program's composition root.
#pragma once

#include "base/seam/Installation.h"

void InstallChartsUi(qm::Installation& program);
