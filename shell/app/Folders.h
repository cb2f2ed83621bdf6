// The program's composition root: every folder connects its modules to the
// layers below it and adds its steps, windows and routes here, and nowhere
// else. The program calls it once its main window and the forms created at
// start exist; tests call it to start from the program's own installation.
#pragma once

// Installs every folder, then checks what they added together: a step or
// route that names one no folder added, or a circle of steps, throws
// std::logic_error naming it, and the program does not start.
void InstallFolders();
