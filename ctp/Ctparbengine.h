// The spread engine: one step over every spread order, last in each futures
// session poll whatever the session's state (own-only spreads need no
// futures login). A step drops or stops orders that may no longer run,
// completes fully traded ones, decides from the live price difference
// whether an order is triggered, withdraws or re-prices its leg orders and
// sends at most one new order per leg. It never waits: answers come back as
// leg events (ctp/Ctparblegs.h). GUI thread.
#pragma once

#include <cstdint>

#include "core/Signal.h"
#include "ctp/Ctparb.h"
#include "ctp/Ctphosts.h"

class TTccLink;

// -1 without the order list, else 0.
int32_t CtpArbEngineStep();
bool ArbCheckLogins(const TCTPArbPrice& pair);
bool ArbCheckTradingTime(const TCTPArbPrice& pair, bool showMessage, bool checkY, bool checkX);
// True when no spread order exists; otherwise the user is told that spread
// orders still work (paused and stopped ones count) and it is false.
bool CtpArbCanClose();

// The engine the program installs on the spread seam: its lists, its step
// at the end of every session poll, and the futures order records before
// they are stored. Own leg orders go to the own order queue.
class TCtpSpreadEngine final : public TCtpSpreadHost {
  public:
    TCtpSpreadEngine();
    void OnCtpOrder(const CThostFtdcOrderField& order) override;
    void EngineStep() override;
    TCtpArbStore* ArbStore() override { return &store_; }

  private:
    TCtpArbStore store_;
};

// The own trade link's replies, done trades and order removals of spread
// leg orders reach the engine; every other listener still sees them all,
// and only the replies of leg orders may have their pop-up suppressed.
// `linked` keeps the listeners that are signal connections.
void AttachSpreadEngine(TTccLink& link, qm::Connections& linked);
