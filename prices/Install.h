// Puts the DDE price server into the main loop: started with the modules,
// polled after every window's data-change poll, closed and freed at the end;
// and the price alert lists, made at start and freed at the end. Called once
// by the program at start.
#pragma once

#include "base/seam/Installation.h"

void InstallPrices(qm::Installation& program);
