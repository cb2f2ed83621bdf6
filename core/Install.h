// Puts core's modules into their main-loop slots; called once by the program
// at start.
#pragma once

#include "base/seam/Installation.h"

void InstallCore(qm::Installation& program);
