// Connects the login session to the main window and the settings: the title
// and menu rights after login, logout and account access, the user's settings
// key and the close state.
#pragma once

#include <string>

#include "base/seam/Installation.h"

void InstallSessionHooks(qm::Installation& program);