// Creates the login dialog and makes it the login's status sink; called once
// by the program after the main window exists.
#pragma once

#include "base/seam/Installation.h"

void InstallSessionUi(qm::Installation& program);
