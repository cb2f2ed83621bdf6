// Puts the shell's modules into their main-loop slots and hands the program's
// own tunnelling library to the tunnel port; called once by the program at
// start.
#pragma once

void InstallShell();
