// The program's one DDE service, "quelmont": the price server, the program
// orders and the charts each add their own topics to it. It starts before
// those owners, is polled after them in the data-change poll and stops after
// they have gone.
#pragma once

#include "base/dde/Ddeserver.h"

constexpr const char* kDdeServiceName = "quelmont";

// Starts the service in the runtime folder; 0, or -1 (logged: the terminal
// runs on without it, its owners still keep their topics).
int DdeServiceInit();
// Connections: accepts, answers and writes.
void DdeServicePoll();
void DdeServiceFree();
// Null before DdeServiceInit and after DdeServiceFree.
qm::dde::Server* DdeService();
