// The option windows' logic: at start the pay-out list ("payout.csv" beside
// the program) is made and read, at the end freed. Called once by the
// program at start.
#pragma once

#include "base/seam/Installation.h"

void InstallOptionsData(qm::Installation& program);
