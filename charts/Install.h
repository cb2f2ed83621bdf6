// Connects the chart engine to the login: the chart data service's address
// is the chart link the trade server gave, and the web queries are signed
// for the logged-in user. Called once by the program at start.
#pragma once

#include "base/seam/Installation.h"

void InstallCharts(qm::Installation& program);
