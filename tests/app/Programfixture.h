// The program as it starts: the main window and the forms created at start,
// then every folder installed by the program's composition root. Installed
// once per test program, as the program does once per run.
#pragma once

#include <string>
#include <vector>

#include "core/Steptable.h"

void InstallProgramOnce();

// Shows the main window as the program starts. Its show handler starts the
// main loop once per run; a test after one that stopped the program starts
// the loop and its timers again, as that first showing did.
void ShowStartedProgram();
// The program's stop without the close: the user logs out and the session
// ends, the timers stop, the main window hides and the main loop frees its
// modules.
void StopShownProgram();

// The table's steps in calling order as the program's installation left
// them, before any test added to them.
const std::vector<std::string>& InstalledOrder(const qm::TStepTable& table);
// The shared windows' names and the preference dialog's pages in their order
// as the program's installation left them.
const std::vector<std::string>& InstalledSharedWindows();
const std::vector<std::string>& InstalledPreferPages();
