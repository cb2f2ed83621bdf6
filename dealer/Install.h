// Puts the dealer folder's margin module into its main-loop slots and
// connects it to the margin-check link and the dealer login; called once by
// the program at start.
#pragma once

#include "base/seam/Installation.h"

void InstallDealer(qm::Installation& program);
