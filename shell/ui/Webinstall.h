// Connects the embedded browser and the web windows to the terminal: the
// navigation policy from the broker's web links and the settings, the
// certificate check against the broker's CA, the web order list's hooks and
// resets, and the web window classes.
#pragma once

#include "base/seam/Installation.h"
#include "platform/web/Navpolicy.h"

void InstallWebWindows(qm::Installation& program);

// The navigation policy in force: the https origins of the broker's web
// links, the http hosts of the setting "Login" / "WebHttpHosts" (a comma-
// separated list), the program's web order page and the data folder.
qm::web::TNavPolicy WebNavPolicy();
