// Connects the login session to the main window and the settings: the title
// and menu rights after login, logout and account access, the user's settings
// key, the user tag of the log lines and the close state.
#pragma once

#include <string>

void InstallSessionHooks();
// The current client account's number for the log's user tag; "" when no
// account is accessed.
std::string CurrentAccountNumber();
