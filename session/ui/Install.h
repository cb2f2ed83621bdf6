// Creates the login dialog and makes it the login's status sink; called once
// by the program after the main window exists.
#pragma once

void InstallSessionUi();
