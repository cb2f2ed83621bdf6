// Puts the order logic into the main loop: the price-deviation table lives
// from the step after the links exist to the step before they go, and so do
// the order forms' connections to the trade link (change events, target
// positions and close commands, odd-lot queries and trades). Called once by
// the program at start.
#pragma once

#include "base/seam/Installation.h"

void InstallOrders(qm::Installation& program);
