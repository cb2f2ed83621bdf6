// The program's composition root: every folder connects its modules to the
// layers below it and adds its steps, windows and routes here, and nowhere
// else. The program calls it once its main window and the forms created at
// start exist; tests call it to start from the program's own installation.
#pragma once

#include "base/seam/Installation.h"

// Installs every folder, then checks what they added together: a step or
// route that names one no folder added, or a circle of steps, throws
// std::logic_error naming it, and the program does not start. What the
// folders install on seams and signals stays until `program` goes; once all
// are installed, a call that reaches the default of a seam the program should
// have installed is reported (base/seam/Seam.h).
void InstallFolders(qm::Installation& program);
