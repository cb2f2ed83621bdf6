// Puts the strategy engine into its main-loop slots and onto the trade
// link's order replies and updates; called once by the program at start.
#pragma once

#include "base/seam/Installation.h"

void InstallStrategy(qm::Installation& program);
