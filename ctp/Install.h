// Makes the futures session object, answers for the session's requests,
// subscriptions and shutdown, and puts its start, end, session-poll and
// change-flag steps into the main loop and the data-change poll; called once
// by the program at start.
#pragma once

#include "base/seam/Installation.h"

void InstallCtp(qm::Installation& program);
