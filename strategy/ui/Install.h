// Registers the strategy windows with the window manager; called once by
// the program after the shell's windows are installed.
#pragma once

void InstallStrategyUi();
