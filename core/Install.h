// Puts core's modules into their main-loop slots; called once by the program
// at start.
#pragma once

void InstallCore();
