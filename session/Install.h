// Connects the login to the link set and puts the session's modules into
// their main-loop slots; called once by the program at start.
#pragma once

#include "base/seam/Installation.h"

void InstallSession(qm::Installation& program);
