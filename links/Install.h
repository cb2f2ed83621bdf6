// Puts the link set into its main-loop slots; called once by the program at
// start.
#pragma once

#include "base/seam/Installation.h"

void InstallLinks(qm::Installation& program);
