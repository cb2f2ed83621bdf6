// Creates the order windows that live for the whole program and connects
// them to the order request queue; called once after the main window exists.
#pragma once

void InstallOrdersUi();
