// The program as it starts: the main window and the forms created at start,
// then every folder installed by the program's composition root. Installed
// once per test program, as the program does once per run.
#pragma once

#include <string>
#include <vector>

#include "core/Steptable.h"

void InstallProgramOnce();

// The table's steps in calling order as the program's installation left
// them, before any test added to them.
const std::vector<std::string>& InstalledOrder(const qm::TStepTable& table);
// The shared windows' names and the preference dialog's pages in their order
// as the program's installation left them.
const std::vector<std::string>& InstalledSharedWindows();
const std::vector<std::string>& InstalledPreferPages();
