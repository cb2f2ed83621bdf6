// The GUI thread's side of the rings: each drain pops at most the session's
// drain limit (10) of its ring's records per call, stopping early when the
// ring is empty, and stores them in the futures lists by their rules.
#pragma once

void CtpDrainAccount();
void CtpDrainOrders();
void CtpDrainPositionDetails();
void CtpDrainTrades();
void CtpDrainMarketData();
void CtpDrainInstruments();
void CtpDrainInstrumentStatus();
void CtpDrainSettlementInfo();

// Applies the status texts the futures threads handed over: the login box's
// and the futures main window's.
void CtpApplyStatusTexts();
