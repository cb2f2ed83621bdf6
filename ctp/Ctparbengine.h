// The spread engine: one step over every spread order, last in each futures
// session poll whatever the session's state (own-only spreads need no
// futures login). A step drops or stops orders that may no longer run,
// completes fully traded ones, decides from the live price difference
// whether an order is triggered, withdraws or re-prices its leg orders and
// sends at most one new order per leg. It never waits: answers come back as
// leg events (ctp/Ctparblegs.h). GUI thread.
#pragma once

#include <cstdint>

#include "ctp/Ctparb.h"

// -1 without the order list, else 0.
int32_t CtpArbEngineStep();
bool ArbCheckLogins(const TCTPArbPrice& pair);
bool ArbCheckTradingTime(const TCTPArbPrice& pair, bool showMessage, bool checkY, bool checkX);
// True when no spread order exists; otherwise the user is told that spread
// orders still work (paused and stopped ones count) and it is false.
bool CtpArbCanClose();
