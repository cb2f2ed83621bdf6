// Puts the account folder's data modules into their main-loop slots and
// connects the trade blotter store to the blotter link; called once by the
// program at start.
#pragma once

#include "base/seam/Installation.h"

void InstallAccounts(qm::Installation& program);
