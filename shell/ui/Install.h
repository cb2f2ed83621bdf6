// Connects the logic to the shell's windows: status text, pop-up queue,
// message boxes, the language broadcast, the login session's main-window
// hooks, the options' main-window hooks, and the reply-message step of the
// main poll, which shows the queued pop-ups one per poll. Called once by the
// program after the auto-created forms exist.
#pragma once

#include "base/seam/Installation.h"

void InstallShellUi(qm::Installation& program);
