// Connects the web services to the login: the broker's web pages sign their
// queries with the session's values, and the navigation pages and the web
// links follow the server navigation the login loads. Called once by the
// program at start.
#pragma once

#include "base/seam/Installation.h"

void InstallServices(qm::Installation& program);
